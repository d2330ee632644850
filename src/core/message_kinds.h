// Six switches per signalling protocol: which protocols the Unified CM
// readers extract in one load (`messagesToRead`) and which protocols a load
// produced (`containsMessageType`). Plain records; every field starts false.
#pragma once

namespace sorvane {

struct messagesToRead {
  bool H245 = false;
  bool MGCP = false;
  bool MGCPBH = false;
  bool q931 = false;
  bool sccp = false;
  bool SIP = false;

  // The switches of an ordinary load: every protocol on.
  static messagesToRead All() {
    messagesToRead m;
    m.H245 = m.MGCP = m.MGCPBH = m.q931 = m.sccp = m.SIP = true;
    return m;
  }
};

// Readers raise a flag when they create a message of that protocol and
// never lower one.
struct containsMessageType {
  bool containsH245Message = false;
  bool containsMGCPBHMessage = false;
  bool containsMGCPMessage = false;
  bool containsQ931Message = false; // also raised for H.225 (VCS) messages
  bool containsSIPMessage = false;
  bool containsSkinnyMessage = false;
};

} // namespace sorvane
