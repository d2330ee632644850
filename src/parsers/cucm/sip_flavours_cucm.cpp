#include "parsers/cucm/sip_flavours_cucm.h"

#include <optional>

#include "core/regex.h"
#include "core/text.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

// The lines read by hand: on longer ones the patterns' backtracking limit
// may decide, so they are left to the patterns.
constexpr size_t kHandLineLimit = 512;

const Regex& UdpLine() {
  static const Regex udpLine(R"((Incoming|Outgoing) SIP.*message .*(to|from) (.*):[[](\d*)[]])");
  return udpLine;
}

const Regex& TcpLine() {
  static const Regex tcpLine(R"((Incoming|Outgoing) SIP.*message (to|from) (.*) on port (\d*))");
  return tcpLine;
}

// The last `word` that starts in [from, last], letters in either case.
size_t LastNoCase(std::string_view line, std::string_view word, size_t from, size_t last) {
  if (from > last || last > line.size())
    return npos;
  const std::string_view room = line.substr(0, last + word.size());
  size_t found = npos;
  for (size_t p = FindNoCase(room, word, from); p != npos; p = FindNoCase(room, word, p + 1))
    found = p;
  return found;
}

// Where the digits from `pos` end.
size_t DigitsEnd(std::string_view line, size_t pos) {
  while (pos < line.size() && IsDigit(line[pos]))
    ++pos;
  return pos;
}

// The first "Incoming SIP" or "Outgoing SIP": a later one leaves the rest
// less room, so the patterns match from the first or not at all.
size_t FindStart(std::string_view line) {
  constexpr size_t kWord = 8; // "Incoming", "Outgoing"
  for (size_t p = FindNoCase(line, " sip", kWord); p != npos; p = FindNoCase(line, " sip", p + 1)) {
    const std::string_view word = line.substr(p - kWord, kWord);
    if (EqualsNoCase(word, "incoming") || EqualsNoCase(word, "outgoing"))
      return p - kWord;
  }
  return npos;
}

// The greedy patterns take the last of each part that still leaves the rest
// a match: the UDP tail ":[digits]" last, the "to " or "from " before it,
// the "message " before that.
std::optional<SipAddressLine> ReadUdpLine(std::string_view line, size_t after) {
  constexpr size_t kLeast = 8 + 3; // "message " and "to "
  size_t tail = npos;
  for (size_t p = line.rfind(':'); p != npos && p >= after + kLeast;
       p = p ? line.rfind(':', p - 1) : npos) {
    if (p + 1 < line.size() && line[p + 1] == '[') {
      const size_t e = DigitsEnd(line, p + 2);
      if (e < line.size() && line[e] == ']') {
        tail = p;
        break;
      }
    }
  }
  if (tail == npos)
    return std::nullopt;
  const size_t to = LastNoCase(line, "to ", after + 8, tail - 3);
  const size_t from = LastNoCase(line, "from ", after + 8, tail - 5);
  if (to == npos && from == npos)
    return std::nullopt;
  const bool isTo = from == npos || (to != npos && to > from);
  const size_t q = isTo ? to : from;
  if (LastNoCase(line, "message ", after, q - 8) == npos)
    return std::nullopt;
  const size_t peer = q + (isTo ? 3 : 5);
  return SipAddressLine{.address = line.substr(peer, tail - peer),
                        .port = line.substr(tail + 2, DigitsEnd(line, tail + 2) - tail - 2)};
}

std::optional<SipAddressLine> ReadTcpLine(std::string_view line, size_t after) {
  constexpr std::string_view kPort = " on port ";
  constexpr size_t kLeast = 8 + 3; // "message " and "to "
  if (line.size() < after + kLeast + kPort.size())
    return std::nullopt;
  const size_t port = LastNoCase(line, kPort, after + kLeast, line.size() - kPort.size());
  if (port == npos)
    return std::nullopt;
  // The last "message " before the port that "to " or "from " follows,
  // with room for them.
  const std::string_view room = line.substr(0, port);
  size_t peer = npos;
  for (size_t r = FindNoCase(room, "message ", after); r != npos;
       r = FindNoCase(room, "message ", r + 1)) {
    const std::string_view next = room.substr(r + 8);
    if (next.size() >= 3 && EqualsNoCase(next.substr(0, 3), "to "))
      peer = r + 11;
    else if (next.size() >= 5 && EqualsNoCase(next.substr(0, 5), "from "))
      peer = r + 13;
  }
  if (peer == npos)
    return std::nullopt;
  const size_t digits = port + kPort.size();
  return SipAddressLine{.address = line.substr(peer, port - peer),
                        .port = line.substr(digits, DigitsEnd(line, digits) - digits)};
}

// Direction, far end and port from the first line.
void ReadAddressLine(SIPMessage& message, SipFlavourInput& s) {
  s.SplitTrimmed();
  if (s.lineCount == 0)
    return;
  if (const std::optional<SipAddressLine> a = FindSipAddressLine(s.lines[0])) {
    message.direction = a->inbound ? "In" : "Out";
    message.SetIpAddress(a->address);
    message.portNumber.assign(a->port);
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

std::optional<SipAddressLine> FindSipAddressLine(std::string_view line) {
  const bool udp = ContainsNoCase(line, "UDP");
  if (line.size() > kHandLineLimit || !Regex::LinesEndAtLfOnly()) {
    Match m;
    if (!(udp ? UdpLine() : TcpLine()).Search(line, m))
      return std::nullopt;
    return SipAddressLine{
        .inbound = EqualsNoCase(m.Group(1), "Incoming"), .address = m.Group(3), .port = m.Group(4)};
  }
  const size_t start = FindStart(line);
  if (start == npos)
    return std::nullopt;
  std::optional<SipAddressLine> a =
      udp ? ReadUdpLine(line, start + 12) : ReadTcpLine(line, start + 12);
  if (a)
    a->inbound = ToLowerAscii(line[start]) == 'i';
  return a;
}

const SipTraceFlavour kCucmSdlSipFlavour{"cucm-sdl", MatchesSdl, ApplySdl};
const SipTraceFlavour kCucmSdiSipFlavour{"cucm-sdi", MatchesSdi, ApplySdi};

} // namespace sorvane
