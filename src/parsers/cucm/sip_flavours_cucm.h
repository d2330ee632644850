// The SIP wrappers of Unified CM traces: an SDL trace line, and the SDI
// trace that every text no other flavour claims is read as. Both name
// direction, far end and port on an "Incoming/Outgoing SIP ... message" line.
#pragma once

#include <optional>
#include <string_view>

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

// What the "Incoming/Outgoing SIP ... message" line names; views into it.
struct SipAddressLine {
  bool inbound = false;
  std::string_view address;
  std::string_view port;
};

// The line read as the wrapper's patterns read it: a line naming UDP by
//   (Incoming|Outgoing) SIP.*message .*(to|from) (.*):[[](\d*)[]]
// any other by
//   (Incoming|Outgoing) SIP.*message (to|from) (.*) on port (\d*)
// (letters in either case); none when it does not match.
std::optional<SipAddressLine> FindSipAddressLine(std::string_view line);

extern const SipTraceFlavour kCucmSdlSipFlavour;
extern const SipTraceFlavour kCucmSdiSipFlavour;

} // namespace sorvane
