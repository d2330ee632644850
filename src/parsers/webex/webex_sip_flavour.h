// The SIP wrapper of the Webex (Tahoe) log: a "Send message ==>",
// "Receive message <==", "Transmitting to ==> V4" or "incoming from <== V4"
// entry naming the far end.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

extern const SipTraceFlavour kWebexSipFlavour;

} // namespace sorvane
