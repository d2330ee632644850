// The SIP wrapper of the Synergy Lite phone log: a "JAVA-sipio-sent/recv"
// entry, each line ended by a printed "^M", and one trailing line.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

extern const SipTraceFlavour kSynergyLiteSipFlavour;

} // namespace sorvane
