// The SIP wrapper of the CSF client log (Jabber): a "[platform_print_sip_msg]
// sipio-sent/recv" entry, each SIP line behind a "csf.sip-call-control: " prefix.
#pragma once

#include <string_view>

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

class Message;

// The time of a CSF log entry: "YYYY-MM-DD hh:mm:ss.mmm DEBUG", else
// "MM-DD hh:mm:ss.mmm " in the current year.
void SetCsfTimestamp(Message& message, std::string_view text);

extern const SipTraceFlavour kCsfSipFlavour;

} // namespace sorvane
