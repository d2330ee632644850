// The SIP wrapper of the MPP phone log: a "voice- =====> Send" or
// "voice- <===== Recv" entry naming the far end before "SIP MSG::", each line
// ended by a printed "^M".
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

extern const SipTraceFlavour kMppSipFlavour;

} // namespace sorvane
