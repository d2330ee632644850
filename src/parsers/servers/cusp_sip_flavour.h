// The SIP wrappers of CUSP: an entry of the SIP log ("Request received at
// ... on port ... from the Remote IP ...") and a line of the SIP trace with a
// TX or RX column.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

class Regex;

extern const SipTraceFlavour kCuspLogSipFlavour;
extern const SipTraceFlavour kCuspTraceSipFlavour;

// The pattern of a CUSP "Request received at ..." entry line.
const Regex& CuspEntryPattern();

} // namespace sorvane
