/*
 * Recognises Webex log entries that wrap a SIP message and takes the entry's time, direction and
 * far-end address from them. Matches looks for the needles; Apply sets the time from the whole
 * text, splits it into lines, lets the first line choose direction and pattern, then searches the
 * whole text for the peer. The time and the plain-arrow peer each have two routes, a hand-written
 * scan where regex lines end at LF alone and a regex otherwise, so a change to one route must be
 * matched in the other.
 */
#include "parsers/webex/webex_sip_flavour.h"

#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

bool AllDigits(const char* at, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (!IsDigit(at[i]))
      return false;
  return true;
}

// The first match of `\[(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d).(\d{3}) .*\] INFO .*`
// (any letter case), read by hand where lines end at LF alone.
bool FindWebexTime(std::string_view text, FoundTime& f) {
  constexpr size_t kStamp = 21; // "[yyyymmdd-hhmmss.mmm "
  for (size_t p = text.find('['); p != npos; p = text.find('[', p + 1)) {
    // Later brackets leave even less text, so the search can end here. The check also keeps the
    // fixed offsets into s below inside the text.
    if (text.size() - p < kStamp)
      return false;
    const char* s = text.data() + p;
    // The pattern's unescaped dot between seconds and milliseconds takes any character but a line
    // feed, hence the test on s[16].
    if (!AllDigits(s + 1, 8) || s[9] != '-' || !AllDigits(s + 10, 6) || s[16] == '\n' ||
        !AllDigits(s + 17, 3) || s[20] != ' ')
      continue;
    size_t lineEnd = text.find('\n', p + kStamp);
    if (lineEnd == npos)
      lineEnd = text.size();
    if (FindNoCase(text.substr(p + kStamp, lineEnd - p - kStamp), "] info ") != npos) {
      f = {true,
           text.substr(p + 1, 4),
           text.substr(p + 5, 2),
           text.substr(p + 7, 2),
           text.substr(p + 10, 2),
           text.substr(p + 12, 2),
           text.substr(p + 14, 2),
           text.substr(p + 17, 3)};
      return true;
    }
    // A later stamp on this line sees less of it: none matches either.
    p = lineEnd;
  }
  return false;
}

} // namespace

bool SetWebExTimestamp(Message& message, std::string_view text) {
  static const Regex re(R"(\[(\d\d\d\d)(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d).(\d\d\d) .*\] INFO .*)");
  FoundTime f;
  if (Regex::LinesEndAtLfOnly()) {
    if (!FindWebexTime(text, f))
      return false;
  } else {
    Match m;
    if (!re.Search(text, m))
      return false;
    f = {true, m.Group(1), m.Group(2), m.Group(3), m.Group(4), m.Group(5), m.Group(6), m.Group(7)};
  }
  message.SetWallClockTime(ComposeSeconds(f, LeadingNumber(f.month)) * 1000 +
                           LeadingNumber(f.msec));
  return true;
}

std::optional<std::string_view> FindWebexPeer(std::string_view text, std::string_view arrow) {
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // The last colon of the line, and the last arrow before it.
    const size_t colon = line.rfind(':');
    if (colon != npos && colon >= arrow.size()) {
      const size_t at = line.rfind(arrow, colon - arrow.size());
      if (at != npos)
        return line.substr(at + arrow.size(), colon - at - arrow.size());
    }
    start = end + 1;
  }
  return std::nullopt;
}

namespace {

constexpr Needle kNeedles[] = {{"Send message ==>"},
                               {"Receive message <=="},
                               {"| Transmitting to ==> V"},
                               {"| incoming from <== V"}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  static const Regex receive(R"(.* <== (.*):(.*))");
  static const Regex send(R"(.* ==> (.*):(.*))");
  // The address class takes colons too and is greedy, so only the last colon is left to part off
  // the port: "[::1]:5060" gives "[::1]".
  static const Regex transmitting(R"(.* ==> V[46] ([\[\]:\d\.]*):(\d*))");
  static const Regex incoming(R"(.* <== V[46] ([\[\]:\d\.]*):(\d*))");
  s.tahoeFlavour = true;
  SetWebExTimestamp(message, s.text);
  s.SplitTrimmed();
  if (s.lineCount == 0)
    return;
  const std::string_view l0 = s.lines[0];
  // Stays null when the first line has none of the four phrases; direction and address are then
  // not set here.
  const Regex* pattern = nullptr;
  if (Contains(l0, "Receive")) {
    message.direction = "In";
    pattern = &receive;
  } else if (Contains(l0, "Send")) {
    message.direction = "Out";
    pattern = &send;
  } else if (Contains(l0, "Transmitting to")) {
    message.direction = "Out";
    pattern = &transmitting;
  } else if (Contains(l0, "incoming from")) {
    message.direction = "In";
    pattern = &incoming;
  }
  // The two plain arrows are read by hand where the patterns' lines end at LF.
  if ((pattern == &receive || pattern == &send) && Regex::LinesEndAtLfOnly()) {
    const std::string_view arrow = pattern == &receive ? " <== " : " ==> ";
    if (const auto peer = FindWebexPeer(s.text, arrow))
      message.SetIpAddress(*peer);
    return;
  }
  Match m;
  if (pattern && pattern->Search(s.text, m))
    message.SetIpAddress(m.Group(1));
}

} // namespace

const SipTraceFlavour kWebexSipFlavour{"webex", Matches, Apply, kNeedles};

} // namespace sorvane
