// Six switches per signalling protocol: which protocols the Unified CM
// readers extract in one load (`MessagesToRead`) and which protocols a load
// produced (`ContainsMessageType`). Plain records; every field starts false.
#pragma once

namespace sorvane {

struct MessagesToRead {
  bool h245 = false;
  bool mgcp = false;
  bool mgcpBh = false;
  bool q931 = false;
  bool sccp = false;
  bool sip = false;

  // The switches of an ordinary load: every protocol on.
  static MessagesToRead All() {
    MessagesToRead m;
    m.h245 = m.mgcp = m.mgcpBh = m.q931 = m.sccp = m.sip = true;
    return m;
  }
};

// Readers raise a flag when they create a message of that protocol and
// never lower one.
struct ContainsMessageType {
  bool containsH245Message = false;
  bool containsMGCPBHMessage = false;
  bool containsMGCPMessage = false;
  bool containsQ931Message = false; // also raised for H.225 (VCS) messages
  bool containsSIPMessage = false;
  bool containsSkinnyMessage = false;
};

} // namespace sorvane
