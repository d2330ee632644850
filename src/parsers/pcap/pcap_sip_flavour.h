// The SIP payload of a captured packet: the capture record gives addresses
// and time, and a heading naming them goes before the text.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

extern const SipTraceFlavour kPcapSipFlavour;

} // namespace sorvane
