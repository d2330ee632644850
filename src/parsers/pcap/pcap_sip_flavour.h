// The SIP payload of a captured packet: the capture record gives addresses
// and time, and a heading naming them goes before the text.
#pragma once

#include <cstdint>
#include <string_view>

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

class Message;

// The UTC time of a capture record: seconds and microseconds since 1970
// (unsigned 32-bit each).
void SetPcapTimestamp(Message& message, uint32_t seconds, uint32_t microseconds);

extern const SipTraceFlavour kPcapSipFlavour;

} // namespace sorvane
