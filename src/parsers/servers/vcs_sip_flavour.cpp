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

// Whether `text` at `at` has the shape `shape`: 'd' a digit, any other byte
// itself ('T' either letter case).
bool HasShapeAt(std::string_view text, size_t at, std::string_view shape) {
  if (at > text.size() || text.size() - at < shape.size())
    return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = text[at + i];
    const char want = shape[i];
    if (want == 'd' ? !IsDigit(c) : want == 'T' ? ToUpperAscii(c) != 'T' : c != want)
      return false;
  }
  return true;
}

int64_t Digits(std::string_view text, size_t at, size_t count) {
  int64_t v = 0;
  for (size_t i = 0; i < count; ++i)
    v = v * 10 + (text[at + i] - '0');
  return v;
}

// The first `name="` (the name in either letter case) that starts at or
// after `from`: the place of its name, npos when none. The quotes are
// sought, as they are fewer than the names' first letters.
size_t FindAttribute(std::string_view text, std::string_view name, size_t from) {
  const size_t skip = name.size() + 1;
  for (size_t q = from > text.size() ? npos : text.find('"', from + skip); q != npos;
       q = text.find('"', q + 1)) {
    if (text[q - 1] == '=' && EqualsNoCase(text.substr(q - skip, name.size()), name))
      return q - skip;
  }
  return npos;
}

// Where the first `UTCTime="yyyy-mm-dd hh:mm:ss,mmm"` of the text has its
// year, npos when none.
size_t FindUtcTime(std::string_view text) {
  constexpr std::string_view kName = "UTCTime";
  for (size_t p = FindAttribute(text, kName, 0); p != npos; p = FindAttribute(text, kName, p + 1)) {
    if (HasShapeAt(text, p + kName.size() + 2, "dddd-dd-dd dd:dd:dd,ddd\""))
      return p + kName.size() + 2;
  }
  return npos;
}

// The first local time with its offset, "yyyy-mm-ddThh:mm:ss[.f]+hh:mm":
// the offset's hours and minutes, both negative west of Greenwich. False
// when there is none.
bool FindLocalOffset(std::string_view text, int64_t& hours, int64_t& minutes) {
  // Each dash that may be the one after the year, in order of the start.
  for (size_t dash = text.find('-', 4); dash != npos; dash = text.find('-', dash + 1)) {
    const size_t start = dash - 4;
    if (!HasShapeAt(text, start, "dddd-dd-ddTdd:dd:dd"))
      continue;
    size_t i = start + 19;
    if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
      ++i;
      while (i < text.size() && IsDigit(text[i]))
        ++i;
    }
    if (i >= text.size() || (text[i] != '+' && text[i] != '-') || !HasShapeAt(text, i + 1, "dd:dd"))
      continue;
    const int64_t sign = text[i] == '-' ? -1 : 1;
    hours = sign * Digits(text, i + 1, 2);
    minutes = sign * Digits(text, i + 4, 2);
    return true;
  }
  return false;
}

// The entry's time: UTC from its UTCTime attribute, local from the offset
// of its first local time.
void SetEntryTime(SIPMessage& message, std::string_view text) {
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  int64_t offHours = 0, offMinutes = 0;
  if (const size_t t = FindUtcTime(text); t != npos) {
    year = Digits(text, t, 4);
    month = Digits(text, t + 5, 2);
    day = Digits(text, t + 8, 2);
    hour = Digits(text, t + 11, 2);
    minute = Digits(text, t + 14, 2);
    second = Digits(text, t + 17, 2);
    ms = Digits(text, t + 20, 3);
    FindLocalOffset(text, offHours, offMinutes);
  }
  const int64_t gmt = CivilToSeconds1904(year, month, day, hour, minute, second) * 1000 + ms;
  const int64_t local =
      CivilToSeconds1904(year, month, day, hour + offHours, minute + offMinutes, second) * 1000 +
      ms;
  message.SetWallClockTime(local);
  message.SetNewGmtOffset((local - gmt) / 1000);
  message.usingGlobalGmtOffset = false;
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
    size_t p = FindAttribute(text, "-ip", from + 3);
    while (p != npos && !EqualsNoCase(text.substr(p - 3, 3), "Src") &&
           !EqualsNoCase(text.substr(p - 3, 3), "Dst"))
      p = FindAttribute(text, "-ip", p + 1);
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
  for (size_t p = FindAttribute(text, kName, 0); p != npos; p = FindAttribute(text, kName, p + 1)) {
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
  SetEntryTime(message, s.text);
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
