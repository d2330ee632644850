#include "parsers/servers/vcs_sip_flavour.h"

#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/sip_message.h"
#include "protocols/vcs_far_end.h"

namespace sorvane {

namespace {

constexpr Needle kNeedles[] = {{R"(Module="network.sip" )"}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

// The node's own address: the digits and dots of the first
// `Local-ip="d.d.d.d"`; empty when none.
std::string_view FindLocalIp(std::string_view text) {
  // "Local" stands before the mark.
  constexpr size_t kLead = 5;
  for (size_t p = FindVcsIpMark(text, kLead); p != npos; p = FindVcsIpMark(text, p + 1)) {
    if (!EqualsNoCase(text.substr(p - kLead, kLead), "Local"))
      continue;
    const size_t start = p + 5; // past `-ip="`
    size_t i = start;
    int dots = 0;
    for (;;) {
      while (i < text.size() && IsDigit(text[i]))
        ++i;
      if (dots == 3 || i >= text.size() || text[i] != '.')
        break;
      ++dots;
      ++i;
    }
    if (dots == 3 && i < text.size() && text[i] == '"')
      return text.substr(start, i - start);
  }
  return {};
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  s.vcsFlavour = true;
  s.headerLine = 2;
  message.SetVcsTimestamp(s.text);
  s.Split();
  static const Regex addresses(R"re((Src|Dst)-ip="(\d*.\d*.\d*.\d*)" +(Src|Dst)-port="(\d*)")re");
  if (VcsFarEnd far; FindVcsFarEnd(s.text, addresses, 0, far)) {
    message.direction = EqualsNoCase(far.side, "Src") ? "In" : "Out";
    message.SetIpAddress(far.ip);
    message.portNumber.assign(far.port);
  }
  if (const std::string_view ip = FindLocalIp(s.text); !ip.empty())
    s.wrapperNodeIp.assign(ip);
}

} // namespace

const SipTraceFlavour kVcsSipFlavour{"vcs", Matches, Apply, kNeedles};
const SipTraceFlavour kVcsEntrySipFlavour{
    "vcs-entry", [](std::string_view, const SipFlavourInput&) { return true; }, Apply};

} // namespace sorvane
