#include "parsers/cucm/sip_flavours_cucm.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/byte_scan.h"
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

// Whether the first `N` bytes of `word` (lower case, eight at most, a
// letter first) stand at `pos`, letters in either case.
template <size_t N> bool WordAt(std::string_view line, size_t pos, const char* word) {
  static_assert(N >= 1 && N <= 8);
  if (pos > line.size() || line.size() - pos < N)
    return false;
  // Most places fail at the first byte, read with bit 5 set.
  if ((line[pos] | 0x20) != word[0])
    return false;
  uint64_t have = 0, want = 0;
  std::memcpy(&have, line.data() + pos, N);
  std::memcpy(&want, word, N);
  return FoldAsciiWord(have) == want;
}
template <size_t N> bool WordAt(std::string_view line, size_t pos, const char (&word)[N]) {
  return WordAt<N - 1>(line, pos, word);
}

// Where the digits from `pos` end.
size_t DigitsEnd(std::string_view line, size_t pos) {
  while (pos < line.size() && IsDigit(line[pos]))
    ++pos;
  return pos;
}

// One bit a byte of a hand-read line, for each of the bytes the patterns'
// words turn on. Every word but "udp" (at a u) and the UDP tail (at a
// colon) starts or ends at a blank; the blanks next to the letters the
// words start or end with are kept apart, so a search stops at few places.
class LineMarks {
public:
  explicit LineMarks(std::string_view line);
  // The first mark in [from, end), the last in [from, last]; npos when none.
  static size_t Next(const uint64_t* marks, size_t from, size_t end);
  static size_t Prev(const uint64_t* marks, size_t from, size_t last);

  static constexpr size_t kWords = kHandLineLimit / 64;
  uint64_t blanks[kWords] = {};
  uint64_t colons[kWords] = {};
  uint64_t us[kWords] = {};
  uint64_t sipBlanks[kWords] = {};  // an s follows: " sip"
  uint64_t portBlanks[kWords] = {}; // an o follows: " on port "
  uint64_t toBlanks[kWords] = {};   // after an o: "to "

private:
  static constexpr size_t kCount = 5; // blank, colon, u, s, o
  // The marks of the 64 bytes from `at`.
  static void MarkBlock(const char* at, uint64_t (&marks)[kCount]);
};

void LineMarks::MarkBlock(const char* at, uint64_t (&marks)[kCount]) {
  // The letters in either case: with bit 5 set each reads as its small
  // letter and no other byte does.
  static constexpr char kBytes[kCount] = {' ', ':', 'u', 's', 'o'};
  constexpr size_t kLetters = 2;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  for (size_t k = 0; k < kCount; ++k)
    marks[k] = 0;
  for (size_t c = 0; c < 64; c += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + c));
    const __m128i folded = _mm_or_si128(b, _mm_set1_epi8(0x20));
    for (size_t k = 0; k < kCount; ++k) {
      const __m128i eq = _mm_cmpeq_epi8(k < kLetters ? b : folded, _mm_set1_epi8(kBytes[k]));
      marks[k] |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(eq))) << c;
    }
  }
#else
  for (size_t k = 0; k < kCount; ++k) {
    marks[k] = 0;
    for (size_t i = 0; i < 64; ++i)
      marks[k] |= uint64_t{ToLowerAscii(at[i]) == kBytes[k]} << i;
  }
#endif
}

LineMarks::LineMarks(std::string_view line) {
  const size_t words = (line.size() + 63) / 64;
  uint64_t found[kCount][kWords + 1] = {};
  for (size_t w = 0; w < words; ++w) {
    uint64_t marks[kCount];
    const size_t at = w * 64;
    if (line.size() - at >= 64) {
      MarkBlock(line.data() + at, marks);
    } else {
      // The last bytes, with zeros after them: no zero is marked.
      char rest[64] = {};
      std::memcpy(rest, line.data() + at, line.size() - at);
      MarkBlock(rest, marks);
    }
    for (size_t k = 0; k < kCount; ++k)
      found[k][w] = marks[k];
  }
  const uint64_t* s = found[3];
  const uint64_t* o = found[4];
  for (size_t w = 0; w < words; ++w) {
    blanks[w] = found[0][w];
    colons[w] = found[1][w];
    us[w] = found[2][w];
    sipBlanks[w] = blanks[w] & (s[w] >> 1 | s[w + 1] << 63);
    portBlanks[w] = blanks[w] & (o[w] >> 1 | o[w + 1] << 63);
    toBlanks[w] = blanks[w] & (o[w] << 1 | (w ? o[w - 1] >> 63 : 0));
  }
}

size_t LineMarks::Next(const uint64_t* marks, size_t from, size_t end) {
  while (from < end) {
    if (const uint64_t w = marks[from >> 6] >> (from & 63)) {
      const size_t at = from + static_cast<size_t>(std::countr_zero(w));
      return at < end ? at : npos;
    }
    from = (from | 63) + 1;
  }
  return npos;
}

size_t LineMarks::Prev(const uint64_t* marks, size_t from, size_t last) {
  if (from > last)
    return npos;
  for (size_t i = last;;) {
    if (const uint64_t w = marks[i >> 6] << (63 - (i & 63))) {
      const size_t at = i - static_cast<size_t>(std::countl_zero(w));
      return at >= from ? at : npos;
    }
    const size_t base = i & ~size_t{63};
    if (base <= from)
      return npos;
    i = base - 1;
  }
}

// The first "Incoming SIP" or "Outgoing SIP": a later one leaves the rest
// less room, so the patterns match from the first or not at all.
size_t FindStart(std::string_view line, const LineMarks& m) {
  constexpr size_t kWord = 8; // "Incoming", "Outgoing"
  for (size_t p = LineMarks::Next(m.sipBlanks, kWord, line.size()); p != npos;
       p = LineMarks::Next(m.sipBlanks, p + 1, line.size())) {
    if (WordAt(line, p + 1, "sip") &&
        (WordAt(line, p - kWord, "incoming") || WordAt(line, p - kWord, "outgoing")))
      return p - kWord;
  }
  return npos;
}

bool HasUdp(std::string_view line, const LineMarks& m) {
  for (size_t p = LineMarks::Next(m.us, 0, line.size()); p != npos;
       p = LineMarks::Next(m.us, p + 1, line.size()))
    if (WordAt(line, p + 1, "dp"))
      return true;
  return false;
}

// The last `word` that starts in [from, last], by the blank it ends at.
template <size_t N>
size_t LastWord(std::string_view line, const uint64_t* blanks, const char (&word)[N], size_t from,
                size_t last) {
  constexpr size_t blank = N - 2;
  for (size_t p = LineMarks::Prev(blanks, from + blank, last + blank); p != npos;
       p = p > from + blank ? LineMarks::Prev(blanks, from + blank, p - 1) : npos)
    if (WordAt<blank>(line, p - blank, word))
      return p - blank;
  return npos;
}

// The greedy patterns take the last of each part that still leaves the rest
// a match: the UDP tail ":[digits]" last, the "to " or "from " before it,
// the "message " before that.
std::optional<SipAddressLine> ReadUdpLine(std::string_view line, const LineMarks& m, size_t after) {
  constexpr size_t kLeast = 8 + 3; // "message " and "to "
  if (line.size() < after + kLeast + 1)
    return std::nullopt;
  size_t tail = npos;
  for (size_t p = LineMarks::Prev(m.colons, after + kLeast, line.size() - 1); p != npos;
       p = p > after + kLeast ? LineMarks::Prev(m.colons, after + kLeast, p - 1) : npos) {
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
  const size_t to = LastWord(line, m.toBlanks, "to ", after + 8, tail - 3);
  const size_t from = LastWord(line, m.blanks, "from ", after + 8, tail - 5);
  if (to == npos && from == npos)
    return std::nullopt;
  const bool isTo = from == npos || (to != npos && to > from);
  const size_t q = isTo ? to : from;
  if (LastWord(line, m.blanks, "message ", after, q - 8) == npos)
    return std::nullopt;
  const size_t peer = q + (isTo ? 3 : 5);
  return SipAddressLine{.address = line.substr(peer, tail - peer),
                        .port = line.substr(tail + 2, DigitsEnd(line, tail + 2) - tail - 2)};
}

std::optional<SipAddressLine> ReadTcpLine(std::string_view line, const LineMarks& m, size_t after) {
  constexpr std::string_view kPort = " on port ";
  constexpr char kPortWords[] = "on port ";
  constexpr size_t kLeast = 8 + 3; // "message " and "to "
  if (line.size() < after + kLeast + kPort.size())
    return std::nullopt;
  // The last " on port ": its first blank.
  size_t port = npos;
  for (size_t p = LineMarks::Prev(m.portBlanks, after + kLeast, line.size() - kPort.size());
       p != npos;
       p = p > after + kLeast ? LineMarks::Prev(m.portBlanks, after + kLeast, p - 1) : npos)
    if (WordAt(line, p + 1, kPortWords)) {
      port = p;
      break;
    }
  if (port == npos)
    return std::nullopt;
  // The last "message " before the port that "to " or "from " follows,
  // with room for them.
  size_t peer = npos;
  for (size_t r = LastWord(line, m.blanks, "message ", after, port - 8); r != npos;
       r = r > after ? LastWord(line, m.blanks, "message ", after, r - 1) : npos) {
    if (r + 11 <= port && WordAt(line, r + 8, "to ")) {
      peer = r + 11;
      break;
    }
    if (r + 13 <= port && WordAt(line, r + 8, "from ")) {
      peer = r + 13;
      break;
    }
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
  if (line.size() > kHandLineLimit || !Regex::LinesEndAtLfOnly()) {
    Match m;
    if (!(ContainsNoCase(line, "UDP") ? UdpLine() : TcpLine()).Search(line, m))
      return std::nullopt;
    return SipAddressLine{
        .inbound = EqualsNoCase(m.Group(1), "Incoming"), .address = m.Group(3), .port = m.Group(4)};
  }
  const LineMarks marks(line);
  const size_t start = FindStart(line, marks);
  if (start == npos)
    return std::nullopt;
  std::optional<SipAddressLine> a = HasUdp(line, marks) ? ReadUdpLine(line, marks, start + 12)
                                                        : ReadTcpLine(line, marks, start + 12);
  if (a)
    a->inbound = ToLowerAscii(line[start]) == 'i';
  return a;
}

const SipTraceFlavour kCucmSdlSipFlavour{"cucm-sdl", MatchesSdl, ApplySdl};
const SipTraceFlavour kCucmSdiSipFlavour{"cucm-sdi", MatchesSdi, ApplySdi};

} // namespace sorvane
