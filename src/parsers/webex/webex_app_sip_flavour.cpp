/*
 * Recognises the marked lines of the log and reads time stamps and peer addresses out of them,
 * keeping no state between calls. Marker tests ignore letter case and accept the marker anywhere
 * in the line. WebexAppIsoTime tries StampAt at each possible year until one fits, and both the
 * entry line test and the transport reading rest on it.
 */
#include "parsers/webex/webex_app_sip_flavour.h"

#include "core/text.h"
#include "core/time_model.h"

namespace sorvane {

namespace {

bool DigitAt(std::string_view s, size_t i) {
  return i < s.size() && IsDigit(s[i]);
}

// A run of at least one digit at `p`; its value (capped, so that long runs
// cannot overflow) and the position after it.
bool ReadDigits(std::string_view s, size_t& p, int64_t& value) {
  if (!DigitAt(s, p))
    return false;
  value = 0;
  for (; DigitAt(s, p); ++p) {
    // Stops growing at nine digits, at most 999,999,999; further digits are still stepped over, so
    // `p` ends after the whole run.
    if (value < 100'000'000)
      value = value * 10 + (s[p] - '0');
  }
  return true;
}

// Checks nothing: the caller must have found digits at `i` and `i + 1`.
int64_t TwoDigits(std::string_view s, size_t i) {
  return (s[i] - '0') * 10 + (s[i + 1] - '0');
}

// The stamp whose year begins at `i`.
std::optional<int64_t> StampAt(std::string_view s, size_t i, bool entry) {
  if (i + 11 > s.size() || s[i + 4] != '-' || s[i + 7] != '-' || s[i + 10] != 'T')
    return std::nullopt;
  for (size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!IsDigit(s[i + k]))
      return std::nullopt;
  }
  size_t p = i + 11;
  int64_t hour = 0, minute = 0, second = 0;
  if (!ReadDigits(s, p, hour) || p >= s.size() || s[p++] != ':' || !ReadDigits(s, p, minute) ||
      p >= s.size() || s[p++] != ':' || !ReadDigits(s, p, second) || p >= s.size())
    return std::nullopt;
  ++p; // the separator before the fraction, whatever it is
  if (!DigitAt(s, p))
    return std::nullopt;
  int64_t msec = 0;
  int digits = 0;
  for (; DigitAt(s, p); ++p, ++digits) {
    if (digits < 3)
      msec = msec * 10 + (s[p] - '0');
  }
  // Pads short fractions: ".05" reads as 5 with two digits, and one round makes it 50.
  for (int d = digits; d < 3; ++d)
    msec *= 10;
  int64_t offsetMinutes = 0;
  if (p < s.size() && s[p] == 'Z') {
    ++p;
  } else if (p + 6 <= s.size() && (s[p] == '+' || s[p] == '-') && IsDigit(s[p + 1]) &&
             IsDigit(s[p + 2]) && s[p + 3] == ':' && IsDigit(s[p + 4]) && IsDigit(s[p + 5])) {
    // "+05:30" gives 330 minutes. The offset is subtracted below, so 14:22 at +05:30 becomes 08:52
    // UTC.
    offsetMinutes = TwoDigits(s, p + 1) * 60 + TwoDigits(s, p + 4);
    if (s[p] == '-')
      offsetMinutes = -offsetMinutes;
    p += 6;
  } else {
    return std::nullopt;
  }
  if (entry && s.substr(p, 2) != " <")
    return std::nullopt;
  const int64_t seconds1904 = CivilToSeconds1904(LeadingNumber(s.substr(i, 4)), TwoDigits(s, i + 5),
                                                 TwoDigits(s, i + 8), hour, minute, second) -
                              offsetMinutes * 60;
  return seconds1904 * 1000 + msec - kMsec1904To1970;
}

} // namespace

std::optional<int64_t> WebexAppIsoTime(std::string_view line, bool entry) {
  // Starting at 4 leaves room for the year before the dash, so `dash - 4` cannot wrap. The second
  // dash of a date is tried too, but fails on the shape.
  for (size_t dash = line.find('-', 4); dash != std::string_view::npos;
       dash = line.find('-', dash + 1)) {
    if (const auto t = StampAt(line, dash - 4, entry))
      return t;
  }
  return std::nullopt;
}

bool IsWebexAppEntryLine(std::string_view line) {
  // Cheap test first: an entry line holds " <" after a zone's last
  // character ("Z" or a digit); "<" is rarer than a blank in SIP lines.
  for (size_t lt = line.find('<', 2); lt != std::string_view::npos; lt = line.find('<', lt + 1)) {
    const char zone = line[lt - 2];
    // One full check settles the line, since WebexAppIsoTime searches all of it and a later "<"
    // would give the same answer.
    if (line[lt - 1] == ' ' && (zone == 'Z' || IsDigit(zone)))
      return WebexAppIsoTime(line, true).has_value();
  }
  return false;
}

bool MayBeWebexAppMarkedLine(std::string_view line) {
  // Must stay a part of every marker the three line tests look for, or Run would skip their lines.
  return ContainsNoCase(line, "BWC:");
}

std::optional<WebexAppTransport> ReadWebexAppTransportLine(std::string_view line) {
  if (!ContainsNoCase(line, "transport_tcp.cpp"))
    return std::nullopt;
  WebexAppTransport t;
  t.sent = ContainsNoCase(line, ":BWC:INTERNAL: Writing");
  if (!t.sent && !ContainsNoCase(line, ":BWC:INTERNAL: Received"))
    return std::nullopt;
  t.request = ContainsNoCase(line, "request");
  // A line without a stamp is still a transport line; MessageStep then uses the previous message's
  // time.
  t.epochMsec = WebexAppIsoTime(line);
  return t;
}

bool IsWebexAppSocketLine(std::string_view line) {
  return ContainsNoCase(line, "stream_socket.cpp") && ContainsNoCase(line, "BWC:SCORTCH_IO") &&
         ContainsNoCase(line, "remote: std::shared_ptr");
}

std::optional<std::string_view> WebexAppSocketPeer(std::string_view line) {
  constexpr std::string_view kIp = " >{ ip: ";
  constexpr std::string_view kPort = ", port";
  const size_t port = line.rfind(kPort);
  if (port == std::string_view::npos || port < kIp.size())
    return std::nullopt;
  // Starting the search at `port - kIp.size()` makes the marker end no later than the port, so the
  // length below cannot wrap. With the marker at 20 and the port at 36, the address is the 8
  // characters from 28.
  const size_t ip = line.rfind(kIp, port - kIp.size());
  if (ip == std::string_view::npos)
    return std::nullopt;
  return line.substr(ip + kIp.size(), port - ip - kIp.size());
}

bool IsWebexAppSdpMarkerLine(std::string_view line) {
  return ContainsNoCase(line, "BWC:INTERNAL: v=0");
}

} // namespace sorvane
