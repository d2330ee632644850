// The SIP wrappers of IOS gateways: a record of the binary SIP event trace,
// and a "ccsipDisplayMsg" entry of the debug log.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

extern const SipTraceFlavour kIosEventSipFlavour;
extern const SipTraceFlavour kIosDebugSipFlavour;

} // namespace sorvane
