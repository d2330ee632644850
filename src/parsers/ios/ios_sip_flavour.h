// The SIP wrappers of IOS gateways: a record of the binary SIP event trace,
// and a "ccsipDisplayMsg" entry of the debug log.
#pragma once

#include <optional>
#include <string_view>

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

class SIPMessage;

extern const SipTraceFlavour kIosEventSipFlavour;
extern const SipTraceFlavour kIosDebugSipFlavour;

// The addresses of a debug block's line "Received: SIP UDP message from
// 10.1.1.1:5060 to 10.1.1.2:5060" (or "Sent: ...", TCP or TLS, letter case
// aside), anywhere in the line; the first such text counts.
struct IosAddressLine {
  bool received = false;
  std::string_view from;
  std::string_view to;
};
std::optional<IosAddressLine> ReadIosAddressLine(std::string_view line);

// Blanks around a debug block's addresses, as a Via header written with two
// blanks before its host leaves them, removed: one gateway is one node.
void TrimDebugBlockAddresses(SIPMessage& message);

} // namespace sorvane
