#include "parsers/servers/vcs_sip_flavour.h"

#include "core/regex.h"
#include "core/text.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr Needle kNeedles[] = {{R"(Module="network.sip" )"}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  static const Regex addresses(R"re((Src|Dst)-ip="(\d*.\d*.\d*.\d*)" +(Src|Dst)-port="(\d*)")re");
  static const Regex localIp(R"re(Local-ip="(\d*\.\d*\.\d*\.\d*)\")re");
  s.vcsFlavour = true;
  s.headerLine = 2;
  message.SetVcsTimestamp(s.text);
  s.Split();
  Match m;
  if (addresses.Search(s.text, m)) {
    message.direction = EqualsNoCase(m.Group(1), "Src") ? "In" : "Out";
    message.SetIpAddress(m.Group(2));
    message.portNumber.assign(m.Group(4));
  }
  if (localIp.Search(s.text, m))
    s.wrapperNodeIp.assign(m.Group(1));
}

} // namespace

const SipTraceFlavour kVcsSipFlavour{"vcs", Matches, Apply, kNeedles};

} // namespace sorvane
