#include "parsers/servers/vcs_sip_flavour.h"

#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr Needle kNeedles[] = {{R"(Module="network.sip" )"}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

// The end of the line that holds `at`.
size_t LineEnd(std::string_view text, size_t at) {
  const size_t end = text.find('\n', at);
  return end == npos ? text.size() : end;
}

struct FarEnd {
  std::string_view side, ip, port;
};

// The far end's address in the common shape the pattern takes first:
// `Src-ip="d.d.d.d" Src-port="d"` from `at`.
bool ReadPlainFarEnd(std::string_view text, size_t at, FarEnd& out) {
  size_t i = at + 8; // past `Src-ip="`
  const size_t ipStart = i;
  for (int dot = 0; dot < 4; ++dot) {
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    if (dot < 3) {
      if (i >= text.size() || text[i] != '.')
        return false;
      ++i;
    }
  }
  const size_t ipEnd = i;
  if (i >= text.size() || text[i] != '"')
    return false;
  ++i;
  const size_t blanks = i;
  while (i < text.size() && text[i] == ' ')
    ++i;
  if (i == blanks || text.size() - i < 10)
    return false;
  const std::string_view side = text.substr(i, 3);
  if ((!EqualsNoCase(side, "Src") && !EqualsNoCase(side, "Dst")) ||
      !EqualsNoCase(text.substr(i + 3, 7), "-port=\""))
    return false;
  i += 10;
  const size_t portStart = i;
  while (i < text.size() && IsDigit(text[i]))
    ++i;
  if (i >= text.size() || text[i] != '"')
    return false;
  out = {text.substr(at, 3), text.substr(ipStart, ipEnd - ipStart),
         text.substr(portStart, i - portStart)};
  return true;
}

// The first match of the far end's address pattern. A match starts with
// `Src-ip="` or `Dst-ip="` and stays within its line: the common shape is
// read by hand, anything else by the pattern on the rest of that line.
bool FindFarEnd(std::string_view text, FarEnd& out) {
  static const Regex addresses(R"re((Src|Dst)-ip="(\d*.\d*.\d*.\d*)" +(Src|Dst)-port="(\d*)")re");
  size_t from = 0;
  while (from < text.size()) {
    size_t p = FindAttributeNoCase(text, "-ip", from + 3);
    while (p != npos && !EqualsNoCase(text.substr(p - 3, 3), "Src") &&
           !EqualsNoCase(text.substr(p - 3, 3), "Dst"))
      p = FindAttributeNoCase(text, "-ip", p + 1);
    if (p == npos)
      return false;
    p -= 3;
    if (ReadPlainFarEnd(text, p, out))
      return true;
    const size_t end = LineEnd(text, p);
    Match m;
    if (addresses.Search(text.substr(p, end - p), m)) {
      out = {m.Group(1), m.Group(2), m.Group(4)};
      return true;
    }
    from = end;
  }
  return false;
}

// The node's own address: the digits and dots of the first
// `Local-ip="d.d.d.d"`; empty when none.
std::string_view FindLocalIp(std::string_view text) {
  constexpr std::string_view kName = "Local-ip";
  for (size_t p = FindAttributeNoCase(text, kName, 0); p != npos;
       p = FindAttributeNoCase(text, kName, p + 1)) {
    const size_t start = p + kName.size() + 2;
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
  if (FarEnd far; FindFarEnd(s.text, far)) {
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
