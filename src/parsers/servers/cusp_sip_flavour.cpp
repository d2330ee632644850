#include "parsers/servers/cusp_sip_flavour.h"

#include <array>
#include <initializer_list>

#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

#define SORVANE_CUSP_ENTRY                                                                         \
  R"((Request|Response) (received|sent) at.*(\d\d) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\d\d\d\d) (\d\d):(\d\d):(\d\d),(\d\d\d).*(on|to the Remote IP) (.*\..*\..*\..*) on port (.*) from the (Local|Remote) IP (.*\..*\..*\..*) on port (.*))"

bool IsMonthAt(std::string_view s) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  for (std::string_view m : kMonths)
    if (EqualsNoCase(s, m))
      return true;
  return false;
}

// "dd Mon yyyy hh:mm:ss,mmm" at the start of `s`.
bool IsCuspDateAt(std::string_view s) {
  static constexpr std::string_view kShape = "dd Mmm dddd dd:dd:dd,ddd";
  if (s.size() < kShape.size())
    return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const char want = kShape[i];
    if (want == 'd') {
      if (!IsDigit(s[i]))
        return false;
    } else if (want == 'M' || want == 'm') {
      continue;
    } else if (s[i] != want) {
      return false;
    }
  }
  return IsMonthAt(s.substr(3, 3));
}

// End (0-based, one past) of the earliest occurrence of any needle at or
// after `from`, or npos.
size_t EarliestEnd(std::string_view line, size_t from,
                   std::initializer_list<std::string_view> needles) {
  size_t best = npos;
  for (std::string_view n : needles) {
    const size_t p = FindNoCase(line, n, from);
    if (p != npos && (best == npos || p + n.size() < best))
      best = p + n.size();
  }
  return best;
}

// End of three dots and then " on port " at or after `from`, or npos.
size_t DotsThenPort(std::string_view line, size_t from) {
  size_t p = from;
  for (int dots = 0; dots < 3; ++dots) {
    p = line.find('.', p);
    if (p == npos)
      return npos;
    ++p;
  }
  return EarliestEnd(line, p, {" on port "});
}

} // namespace

// True exactly when the entry pattern has a match inside this one line. Each
// part of the pattern is sought at its earliest place after the previous
// one, which decides a match in linear steps; the pattern itself then runs
// only on a line where it will match.
bool CuspEntryCanMatch(std::string_view line) {
  size_t endA = npos;
  for (std::string_view verb : {std::string_view("received at"), std::string_view("sent at")}) {
    for (size_t p = FindNoCase(line, verb); p != npos; p = FindNoCase(line, verb, p + 1)) {
      const std::string_view before = line.substr(0, p);
      if (EndsWithNoCase(before, "request ") || EndsWithNoCase(before, "response ")) {
        if (endA == npos || p + verb.size() < endA)
          endA = p + verb.size();
        break;
      }
    }
  }
  if (endA == npos)
    return false;
  size_t endD = npos;
  for (size_t p = endA; p + 24 <= line.size(); ++p) {
    if (IsDigit(line[p]) && IsCuspDateAt(line.substr(p))) {
      endD = p + 24;
      break;
    }
  }
  if (endD == npos)
    return false;
  const size_t endB = EarliestEnd(line, endD, {"on ", "to the Remote IP "});
  if (endB == npos)
    return false;
  const size_t endPort1 = DotsThenPort(line, endB);
  if (endPort1 == npos)
    return false;
  const size_t endFrom =
      EarliestEnd(line, endPort1, {" from the Local IP ", " from the Remote IP "});
  if (endFrom == npos)
    return false;
  return DotsThenPort(line, endFrom) != npos;
}

namespace {

// The first line of the text that holds a CUSP entry; empty when none.
std::string_view FindCuspEntryLine(std::string_view text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (CuspEntryCanMatch(line))
      return line;
    start = end + 1;
  }
  return {};
}

constexpr Needle kLogNeedles[] = {
    {"Request received at"}, {"Response sent at"}, {"Response received at"}, {"Request sent at"}};

bool MatchesLog(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kLogNeedles);
}

void ApplyLog(SIPMessage& message, SipFlavourInput& s) {
  // The entry pattern backtracks heavily on long lines that nearly match:
  // it runs only on the one line that a linear check shows to match.
  const std::string_view entry = FindCuspEntryLine(s.text);
  SetCuspLogTimestamp(message, entry);
  s.Split();
  Match m;
  if (s.lineCount == 0 || entry.empty() || !CuspEntryPattern().Search(entry, m))
    return;
  s.Trim();
  const std::string_view l0 = s.lines[0];
  if (Contains(l0, " received at")) {
    message.direction = "In";
    message.SetNodeId(m.Group(11));
    message.SetIpAddress(m.Group(14));
  } else if (Contains(l0, " sent at")) {
    message.direction = "Out";
    message.SetNodeId(m.Group(14));
    message.SetIpAddress(m.Group(11));
  }
}

constexpr Needle kTraceNeedles[] = {{"\tTX"}, {"\tRX"}, {"  RX  "}, {"  TX  "}};

bool MatchesTrace(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kTraceNeedles);
}

void ApplyTrace(SIPMessage& message, SipFlavourInput& s) {
  s.cuspTraceFlavour = true;
  SetCuspTimestamp(message, s.text);
  s.SplitTrimmed();
  if (s.lineCount == 0)
    return;
  const std::string_view l0 = s.lines[0];
  if (Contains(l0, "RX"))
    message.direction = "In";
  else if (Contains(l0, "TX"))
    message.direction = "Out";
}

} // namespace

const Regex& CuspEntryPattern() {
  static const Regex re(SORVANE_CUSP_ENTRY);
  return re;
}

const SipTraceFlavour kCuspLogSipFlavour{"cusp-log", MatchesLog, ApplyLog, kLogNeedles};
const SipTraceFlavour kCuspTraceSipFlavour{"cusp-trace", MatchesTrace, ApplyTrace, kTraceNeedles};
const SipTraceFlavour kCuspTraceEntrySipFlavour{
    "cusp-trace-entry", [](std::string_view, const SipFlavourInput&) { return true; }, ApplyTrace};

void SetCuspLogTimestamp(Message& message, std::string_view entry) {
  Match m;
  FoundTime f;
  f.hasYear = true;
  if (CuspEntryPattern().Search(entry, m)) {
    f.year = m.Group(5);
    f.day = m.Group(3);
    f.hour = m.Group(6);
    f.minute = m.Group(7);
    f.second = m.Group(8);
    f.msec = m.Group(9);
  }
  const int64_t month =
      LeadingNumber(Message::MonthToDigit(m.Matched() ? m.Group(4) : std::string_view()));
  const int64_t secs = ComposeSeconds(f, month);
  message.SetWallClockTime(secs * 1000 + LeadingNumber(f.msec));
}

namespace {

// "yyyy-mm-dd hh:mm:ss?mmm" at `at`, the '?' any byte but a line end.
bool IsTraceDateAt(std::string_view text, size_t at) {
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd?ddd";
  if (at > text.size() || text.size() - at < kShape.size())
    return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const char c = text[at + i];
    const char want = kShape[i];
    if (want == 'd' ? !IsDigit(c) : want == '?' ? c == '\n' : c != want)
      return false;
  }
  return true;
}

// Whether "TX" or "RX" (either letter case) stands within [from, to).
bool HasDirectionWordIn(std::string_view text, size_t from, size_t to) {
  for (size_t i = from; i + 1 < to; ++i) {
    const char x = text[i + 1];
    if (x != 'X' && x != 'x')
      continue;
    const char c = ToUpperAscii(text[i]);
    if (c == 'T' || c == 'R')
      return true;
  }
  return false;
}

} // namespace

// The first date of the text with "TX" or "RX" after it on its line; its
// second colon comes 13 bytes after its start.
void SetCuspTimestamp(Message& message, std::string_view text) {
  constexpr size_t kColon = 13;
  auto number = [&](size_t at, size_t count) {
    int64_t v = 0;
    for (size_t i = 0; i < count; ++i)
      v = v * 10 + (text[at + i] - '0');
    return v;
  };
  for (size_t c = text.find(':', kColon); c != npos; c = text.find(':', c + 1)) {
    const size_t at = c - kColon;
    if (!IsTraceDateAt(text, at))
      continue;
    const size_t lineEnd = std::min(text.find('\n', at), text.size());
    if (HasDirectionWordIn(text, at + 23, lineEnd)) {
      const int64_t seconds =
          CivilToSeconds1904(number(at, 4), number(at + 5, 2), number(at + 8, 2),
                             number(at + 11, 2), number(at + 14, 2), number(at + 17, 2));
      message.SetWallClockTime(seconds * 1000 + number(at + 20, 3));
      return;
    }
    // No later date of this line has a direction after it either.
    c = lineEnd;
  }
  message.SetWallClockTime(CivilToSeconds1904(0, 0, 0, 0, 0, 0) * 1000);
}

} // namespace sorvane
