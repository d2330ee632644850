// The SIP wrappers of IOS gateways: a record of the binary SIP event trace,
// and a "ccsipDisplayMsg" entry of the debug log.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

class SIPMessage;

extern const SipTraceFlavour kIosEventSipFlavour;
extern const SipTraceFlavour kIosDebugSipFlavour;

// Blanks around a debug block's addresses, as a Via header written with two
// blanks before its host leaves them, removed: one gateway is one node.
void TrimDebugBlockAddresses(SIPMessage& message);

} // namespace sorvane
