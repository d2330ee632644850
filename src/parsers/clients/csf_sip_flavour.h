// The SIP wrapper of the CSF client log (Jabber): a "[platform_print_sip_msg]
// sipio-sent/recv" entry, each SIP line behind a "csf.sip-call-control: " prefix.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

extern const SipTraceFlavour kCsfSipFlavour;

} // namespace sorvane
