// One record of an IOS binary SIP event trace.
#pragma once

#include <cstdint>

namespace sorvane {

struct IosTraceBufferElement {
  uint32_t is_sent = 0;   // not 0: the gateway sent the message
  uint64_t timestamp = 0; // milliseconds since 1970-01-01 00:00
};

} // namespace sorvane
