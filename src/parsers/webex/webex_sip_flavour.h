// The SIP wrapper of the Webex (Tahoe) log: a "Send message ==>",
// "Receive message <==", "Transmitting to ==> V4" or "incoming from <== V4"
// entry naming the far end.
#pragma once

#include <optional>
#include <string_view>

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

class Message;

// The time of a Webex log entry "[YYYYMMDD-hhmmss.mmm ...] INFO ...". A
// text without one leaves the message's time as it was (0 when new) and
// gives false.
bool SetWebExTimestamp(Message& message, std::string_view text);

// The far end of the first line with `arrow` (" <== " or " ==> ") and a
// colon after it, as `.* <arrow> (.*):(.*)` gives it: after the line's last
// such arrow, up to its last colon; none when no line has one.
std::optional<std::string_view> FindWebexPeer(std::string_view text, std::string_view arrow);

extern const SipTraceFlavour kWebexSipFlavour;

} // namespace sorvane
