// The SIP wrappers of Unified CM traces: an SDL trace line, and the SDI
// trace that every text no other flavour claims is read as. Both name
// direction, far end and port on an "Incoming/Outgoing SIP ... message" line.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

extern const SipTraceFlavour kCucmSdlSipFlavour;
extern const SipTraceFlavour kCucmSdiSipFlavour;

} // namespace sorvane
