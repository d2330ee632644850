#include "parsers/cucm/sip_flavours_cucm.h"

#include "core/regex.h"
#include "core/text.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

// Direction, far end and port from the first line.
void ReadAddressLine(SIPMessage& message, SipFlavourInput& s) {
  static const Regex udpLine(R"((Incoming|Outgoing) SIP.*message .*(to|from) (.*):[[](\d*)[]])");
  static const Regex tcpLine(R"((Incoming|Outgoing) SIP.*message (to|from) (.*) on port (\d*))");
  s.Split();
  if (s.lineCount == 0)
    return;
  s.Trim();
  const std::string_view l0 = s.lines[0];
  const Regex& pattern = ContainsNoCase(l0, "UDP") ? udpLine : tcpLine;
  Match m;
  if (pattern.Search(l0, m)) {
    message.direction = EqualsNoCase(m.Group(1), "Incoming") ? "In" : "Out";
    message.SetIpAddress(m.Group(3));
    message.portNumber.assign(m.Group(4));
  }
}

bool MatchesSdl(std::string_view, const SipFlavourInput& in) {
  return in.time.sdl;
}

void ApplySdl(SIPMessage& message, SipFlavourInput& s) {
  message.SetSdlTimestamp(s.text, s.time);
  ReadAddressLine(message, s);
}

bool MatchesSdi(std::string_view, const SipFlavourInput&) {
  return true;
}

void ApplySdi(SIPMessage& message, SipFlavourInput& s) {
  message.SetTimestamp(s.text, s.time);
  ReadAddressLine(message, s);
}

} // namespace

const SipTraceFlavour kCucmSdlSipFlavour{"cucm-sdl", MatchesSdl, ApplySdl};
const SipTraceFlavour kCucmSdiSipFlavour{"cucm-sdi", MatchesSdi, ApplySdi};

} // namespace sorvane
