// Six switches per message kind: which kinds a load extracts
// (`messagesToRead`) and which kinds a load found (`containsMessageType`).
#pragma once

namespace sorvane {

struct MessageKindFlags {
  bool q931 = false;
  bool sccp = false;
  bool mgcp = false;
  bool mgcpBackhaul = false;
  bool sip = false;
  bool h245 = false;
};

struct messagesToRead : MessageKindFlags {
  static messagesToRead All() {
    messagesToRead m;
    m.q931 = m.sccp = m.mgcp = m.mgcpBackhaul = m.sip = m.h245 = true;
    return m;
  }
};

struct containsMessageType : MessageKindFlags {};

}  // namespace sorvane
