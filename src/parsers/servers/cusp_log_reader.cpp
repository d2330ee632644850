#include "parsers/servers/cusp_log_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/byte_scan.h"
#include "core/civil_day_memo.h"
#include "core/text.h"
#include "core/text_shape.h"
#include "core/time_model.h"
#include "input/array_iterator.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

// The level word `c` is the first letter of, empty when none: no two start
// alike.
constexpr std::string_view LevelOf(char c) {
  switch (c) {
  case 'T':
    return "TRACE";
  case 'D':
    return "DEBUG";
  case 'I':
    return "INFO";
  case 'W':
    return "WARN";
  case 'E':
    return "ERROR";
  case 'F':
    return "FATAL";
  default:
    return {};
  }
}

// The first line of a log record, "[thread] LEVEL yyyy.mm.dd hh:mm:ss:mmm
// ...": a level word at the start, or after a bracketed thread name, then a
// date. No line of a SIP message has that shape.
bool StartsLogRecord(std::string_view line) {
  size_t i = 0;
  if (!line.empty() && line[0] == '[') {
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
      return false;
    i = close + 1;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  const std::string_view rest = line.substr(i);
  // Most lines of a message start with no level's first letter.
  const std::string_view level = rest.empty() ? std::string_view() : LevelOf(rest[0]);
  if (level.empty() || !rest.starts_with(level))
    return false;
  size_t j = level.size();
  const size_t blanks = j;
  while (j < rest.size() && rest[j] == ' ')
    ++j;
  // Four digits of the year and the dot after them.
  return j > blanks && j + 5 <= rest.size() && IsDigit(rest[j]) && IsDigit(rest[j + 1]) &&
         IsDigit(rest[j + 2]) && IsDigit(rest[j + 3]) && rest[j + 4] == '.';
}

// By a line's first byte: 1 where a bracket or a blank may stand before a
// level word, the level's second letter where its first stands, 0 else.
constexpr std::array<char, 256> kRecordStarts = [] {
  std::array<char, 256> starts{};
  starts['['] = starts[' '] = starts['\t'] = 1;
  for (const char c : std::string_view("TDIWEF"))
    starts[static_cast<unsigned char>(c)] = LevelOf(c)[1];
  return starts;
}();

// Whether a line may start a log record: a bracket or a blank first, or a
// level's first two letters. Most lines of a message are told at once.
inline bool MayStartLogRecord(std::string_view line) {
  if (line.empty())
    return false;
  const char start = kRecordStarts[static_cast<unsigned char>(line[0])];
  return start == 1 || (start != 0 && line.size() > 1 && line[1] == start);
}

// Whether the line holds the packet line's marker: looked for in every
// line, from its "L", which SIP lines hold far less often than its "D".
// Lines shorter than the marker, as most SDP lines are, are told at once.
inline bool HasWireMarker(std::string_view line) {
  constexpr size_t kL = kCuspWireMarker.find('L');
  constexpr size_t kAfterL = kCuspWireMarker.size() - kL;
  if (line.size() < kCuspWireMarker.size())
    return false;
  const char* const last = line.data() + line.size() - kAfterL; // the last place of the "L"
  for (const char* p = line.data() + kL;; ++p) {
    p = static_cast<const char*>(std::memchr(p, 'L', static_cast<size_t>(last - p) + 1));
    if (!p)
      return false;
    if (std::memcmp(p - kL, kCuspWireMarker.data(), kCuspWireMarker.size()) == 0)
      return true;
    if (p == last)
      return false;
  }
}

// The packet line's marker looked for in the text of the lines to be read,
// one search to the next marker in place of one per line: a view of that
// text from the search's start on holds no marker while it ends before the
// first marker found ends. A search starts at the line at hand and stays in
// the piece's text, which is kept from there on. A line from elsewhere is
// searched on its own.
class WireMarkerScan {
public:
  explicit WireMarkerScan(const ArrayIterator& lines) {
    const LineStore* store = lines.Lines().get();
    if (!store || store->LineCount() == 0)
      return;
    const int64_t first = std::max<int64_t>(lines.counter, 0);
    const int64_t last = std::min(lines.size, static_cast<int64_t>(store->LineCount()) - 1);
    if (first > last)
      return;
    const std::string_view lastLine = store->Line(static_cast<size_t>(last));
    text_ = store->Line(static_cast<size_t>(first)).data();
    begin_ = Address(text_);
    end_ = Address(lastLine.data() + lastLine.size());
  }

  bool In(std::string_view line) {
    const uintptr_t at = Address(line.data());
    // Most lines end before the next marker does.
    if (at + line.size() < markEnd_ && at >= from_)
      return false;
    if (at < begin_ || at > end_ || line.size() > end_ - at)
      return HasWireMarker(line);
    if (at < from_ || at + kCuspWireMarker.size() > markEnd_) {
      from_ = at;
      markEnd_ = FindEnd(at);
    }
    return markEnd_ <= at + line.size();
  }

private:
  static uintptr_t Address(const char* p) { return reinterpret_cast<uintptr_t>(p); }
  // The end of the first marker at or after `at`, or a place past the
  // text's end.
  uintptr_t FindEnd(uintptr_t at) const {
    constexpr size_t kL = kCuspWireMarker.find('L');
    constexpr size_t kAfterL = kCuspWireMarker.size() - kL;
    if (end_ - at < kCuspWireMarker.size())
      return end_ + 1;
    const char* const text = text_ + (at - begin_);
    const char* const last = text_ + (end_ - begin_) - kAfterL; // the last place of an "L"
    for (const char* p = text + kL;; ++p) {
      p = static_cast<const char*>(std::memchr(p, 'L', static_cast<size_t>(last - p) + 1));
      if (!p)
        return end_ + 1;
      if (std::memcmp(p - kL, kCuspWireMarker.data(), kCuspWireMarker.size()) == 0)
        return Address(p + kAfterL);
      if (p == last)
        return end_ + 1;
    }
  }

  const char* text_ = nullptr;    // the first line's start
  uintptr_t begin_ = 1, end_ = 0; // the text's bounds: none, at first
  uintptr_t from_ = UINTPTR_MAX;  // where the last search began
  uintptr_t markEnd_ = 0;         // the end of the first marker from there
};

class CuspLogReader {
public:
  static constexpr bool kEndLogLine = true;
  static constexpr bool kKeepsViews = true;

  CuspLogReader(const ParseContext& ctx, const SourceFileRef& file, const ArrayIterator& lines)
      : ctx_(ctx), file_(file), markers_(lines) {}

  int StartsEntry(std::string_view line) {
    // The line the body loop gave back for its marker holds it.
    const bool marked =
        (!marked_.empty() && line.data() == marked_.data() && line.size() == marked_.size()) ||
        markers_.In(line);
    const int kind = marked ? 1 : 0;
    if (kind != 0) {
      packet_ = {};
      header_ = line;
    }
    return kind;
  }
  // A message ends at the next log record, whether or not it is a packet
  // line: the server writes other records between its packets.
  BodyEnd EndsBody(int, std::string_view line) {
    if (markers_.In(line)) {
      marked_ = line;
      return BodyEnd::kGiveBack;
    }
    return MayStartLogRecord(line) && StartsLogRecord(line) ? BodyEnd::kGiveBack : BodyEnd::kNo;
  }
  // The empty line before the SDP belongs to the message.
  bool KeepsLine(int, std::string_view) const { return true; }
  // The packet is the file's own text while its lines follow one another
  // there; only then is it copied into `body`, each line after a line end.
  void AppendLine(int, std::string& body, std::string_view line) {
    // The usual line: the next one of the store, one line end on.
    const auto at = reinterpret_cast<uintptr_t>(line.data());
    if (at == packet_.end + 1 && line.data()[-1] == '\n') {
      packet_.end = at + line.size();
      return;
    }
    if (!packet_.started) {
      packet_.started = true;
      packet_.inFile = true;
      packet_.begin = line.data();
      packet_.end = at + line.size();
      return;
    }
    if (packet_.inFile) {
      AppendBodyLine(body, packet_.Text());
      packet_.inFile = false;
      packet_.end = 0;
    }
    AppendBodyLine(body, line);
  }

  void Entry(int, std::string&& body, int64_t lineNumber) {
    const CuspPacketLine packet = ReadCuspPacketLine(header_, days_);
    if (packet.direction.empty())
      ctx_.debugLog.Append("Tried to parse CUSP message but did not find Sending or Received");
    // The packet without the header line and without the blank lines that
    // stand before the next packet line.
    std::string_view text = packet_.inFile
                                ? packet_.Text()
                                : std::string_view(body).substr(std::min<size_t>(1, body.size()));
    while (!text.empty() && IsSpace(text.back()))
      text.remove_suffix(1);
    auto message = ctx_.state.New<SIPMessage>(ctx_.debugLog,
                                              SipSplitText{.text = text,
                                                           .sourceIp = packet.sourceIp,
                                                           .destinationIp = packet.destinationIp,
                                                           .epochMsec = packet.epochMsec,
                                                           .rxTx = packet.direction});
    KeepSipCall(ctx_, message, file_, lineNumber);
  }
  void AtEnd() {}

private:
  // The lines after the packet line, as views the line store keeps.
  struct Packet {
    bool started = false; // a line was appended
    bool inFile = false;  // the lines so far are a span of the file
    const char* begin = nullptr;
    uintptr_t end = 0; // the span's end while in the file, else 0
    std::string_view Text() const {
      return std::string_view(begin, end - reinterpret_cast<uintptr_t>(begin));
    }
  };
  const ParseContext& ctx_;
  const SourceFileRef& file_;
  Packet packet_;
  CivilDayMemo days_; // of the packet lines read so far
  WireMarkerScan markers_;
  std::string_view marked_; // the last line the body loop found the marker in
  std::string_view header_; // the packet line of the entry at hand
};

} // namespace

namespace {

// A packet line is read part by part along its pattern: each step takes the
// place it starts at and gives the place after its part, null where the
// part is not there (and at once when given null). Letters match in either
// case, as in the pattern the line is defined by; each part has one way to
// match, so the first miss ends the try.
using Place = const char*;

// A word given as a literal: its length is known where it is compared.
template <size_t N> Place Word(Place at, Place end, const char (&word)[N]) {
  constexpr size_t n = N - 1;
  if (!at || static_cast<size_t>(end - at) < n)
    return nullptr;
  // The case as written is tried first: it is the usual one.
  if (std::memcmp(at, word, n) != 0 && !EqualsNoCase(std::string_view(at, n), {word, n}))
    return nullptr;
  return at + n;
}
Place Byte(Place at, Place end, char c) {
  return at && at != end && *at == c ? at + 1 : nullptr;
}
// One byte of any kind but a line end.
Place AnyByte(Place at, Place end) {
  return at && at != end && *at != '\n' ? at + 1 : nullptr;
}
// None or more.
Place Blanks(Place at, Place end) {
  while (at && at != end && *at == ' ')
    ++at;
  return at;
}
// One or more digits.
Place Digits(Place at, Place end, std::string_view& digits) {
  if (!at)
    return nullptr;
  Place start = at;
  while (at != end && IsDigit(*at))
    ++at;
  digits = std::string_view(start, static_cast<size_t>(at - start));
  return at != start ? at : nullptr;
}
// One or more digits (exactly `count` when given) as a number held to
// 999,999: a run of digits too long for a date.
Place Number(Place at, Place end, int64_t& value, size_t count = 0) {
  if (!at)
    return nullptr;
  Place start = at;
  int64_t v = 0;
  for (; at != end && IsDigit(*at); ++at)
    v = std::min<int64_t>(v * 10 + (*at - '0'), 999'999);
  value = v;
  const auto n = static_cast<size_t>(at - start);
  return n > 0 && (count == 0 || n == count) ? at : nullptr;
}
// d+.d+.d+.d+
Place Address(Place at, Place end, std::string_view& address) {
  if (!at)
    return nullptr;
  const Place start = at;
  for (int part = 0;; ++part) {
    const Place digits = at;
    while (at != end && IsDigit(*at))
      ++at;
    if (at == digits)
      return nullptr;
    if (part == 3)
      break;
    if (at == end || *at != '.')
      return nullptr;
    ++at;
  }
  address = std::string_view(start, static_cast<size_t>(at - start));
  return at;
}

#if defined(SORVANE_BYTE_SCAN_SSE2)
// "a.b.c.d:p" at `at` told from the classes of 32 bytes at once, the bytes
// of [lineStart, end) only: the place after the port, null where the text
// there is of another shape or runs on past the bytes seen.
inline Place UsualEndpoint(Place at, Place lineStart, Place end, std::string_view& ip,
                           std::string_view& port) {
  constexpr ptrdiff_t kWindow = 32;
  // Near the line's end, the window that ends there.
  Place from = at;
  if (end - at < kWindow) {
    if (end - lineStart < kWindow)
      return nullptr;
    from = end - kWindow;
  }
  const auto classes = [](const char* p, uint64_t& digits, uint64_t& dots) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    digits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)))));
    dots = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  };
  uint64_t digits, dots, digitsHigh, dotsHigh;
  classes(from, digits, dots);
  classes(from + 16, digitsHigh, dotsHigh);
  // Bit i for the byte at + i; none for bytes past the window.
  const auto shift = static_cast<unsigned>(at - from);
  digits = (digits | digitsHigh << 16) >> shift;
  dots = (dots | dotsHigh << 16) >> shift;
  const size_t seen = static_cast<size_t>(kWindow) - shift;
  // Four runs of digits with a dot between each two, then the colon.
  const auto ipSize = static_cast<size_t>(std::countr_zero(~(digits | dots)));
  const uint64_t ipDots = dots & ((uint64_t{1} << ipSize) - 1);
  const uint64_t twoDots = ipDots & (ipDots - 1);
  const uint64_t oneDot = twoDots & (twoDots - 1);
  if ((digits & 1) == 0 || oneDot == 0 || (oneDot & (oneDot - 1)) != 0 ||
      (ipDots & (ipDots << 1)) != 0 || ((digits >> (ipSize - 1)) & 1) == 0 || ipSize == seen ||
      at[ipSize] != ':')
    return nullptr;
  const auto portSize = static_cast<size_t>(std::countr_zero(~(digits >> (ipSize + 1))));
  const size_t stop = ipSize + 1 + portSize;
  // The port ends before the bytes seen end, or at the line's end.
  if (portSize == 0 || (stop >= seen && from + kWindow != end))
    return nullptr;
  ip = std::string_view(at, ipSize);
  port = std::string_view(at + ipSize + 1, portSize);
  return at + stop;
}
#endif

// "a.b.c.d:p" at `at`.
inline Place Endpoint(Place at, Place lineStart, Place end, std::string_view& ip,
                      std::string_view& port) {
  if (!at)
    return nullptr;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  if (const Place usual = UsualEndpoint(at, lineStart, end, ip, port))
    return usual;
#else
  (void)lineStart;
#endif
  return Digits(Byte(Address(at, end, ip), end, ':'), end, port);
}

// The usual date, "yyyy.mm.dd hh:mm:ss:mmm" and the blank after it, read at
// its fixed places: the same numbers as the reading run by run below.
Place UsualDate(Place at, Place end, int64_t* d) {
  static constexpr TextShape kUsual("dddd.dd.dd dd:dd:dd:ddd ");
  if (!at || !kUsual.At(std::string_view(at, static_cast<size_t>(end - at)), 0))
    return nullptr;
  const auto two = [at](size_t i) { return (at[i] - '0') * 10 + (at[i + 1] - '0'); };
  d[0] = two(0) * 100 + two(2);
  for (size_t f = 1; f < 6; ++f)
    d[f] = two(3 * f + 2);
  d[6] = two(20) * 10 + (at[22] - '0');
  return at + kUsual.size() - 1;
}

struct PacketParts {
  int64_t date[7]; // year, month, day, hour, minute, second, msec
  bool sent = false;
  std::string_view verb; // "Sending" or "Received" as written
  std::string_view ownIp, ownPort, farIp, farPort;
  size_t end = 0; // the place after the far port
};

// The verb the pattern takes: one of the two, or the one the line holds.
enum class Verb { kSending, kReceived, kEither };

// "DEBUG yyyy.m.d h:m:s:ms DsSipLlApi.Wire - Sending UDP packet on A:p ,
// destination B:q" (or "Received ... source") from `at`.
bool ReadPacketPartsAt(std::string_view line, size_t at, Verb verb, PacketParts& p) {
  const Place end = line.data() + line.size();
  int64_t* d = p.date;
  Place q = Word(line.data() + at, end, "DEBUG ");
  if (const Place usual = UsualDate(q, end, d)) {
    q = usual;
  } else {
    q = Number(q, end, d[0], 4);
    q = Number(Byte(q, end, '.'), end, d[1]);
    q = Number(Byte(q, end, '.'), end, d[2]);
    q = Number(Byte(q, end, ' '), end, d[3]);
    for (int i = 4; i < 7; ++i)
      q = Number(Byte(q, end, ':'), end, d[i]);
  }
  // The usual text up to the first address, as written: one comparison
  // for the parts below.
  constexpr size_t kVerbAt = 19;
  static constexpr std::string_view kSendingUdp = " DsSipLlApi.Wire - Sending UDP packet on ";
  static constexpr std::string_view kReceivedUdp = " DsSipLlApi.Wire - Received UDP packet on ";
  const auto usual = [&](std::string_view text) {
    return q && static_cast<size_t>(end - q) >= text.size() &&
           std::memcmp(q, text.data(), text.size()) == 0;
  };
  if (verb != Verb::kReceived && usual(kSendingUdp)) {
    p.sent = true;
    p.verb = std::string_view(q + kVerbAt, 7);
    q += kSendingUdp.size();
  } else if (verb != Verb::kSending && usual(kReceivedUdp)) {
    p.sent = false;
    p.verb = std::string_view(q + kVerbAt, 8);
    q += kReceivedUdp.size();
  } else {
    q = Word(AnyByte(Word(q, end, " DsSipLlApi"), end), end, "Wire - ");
    if (!q)
      return false;
    // The two verbs differ in their first letter.
    p.sent = verb == Verb::kEither ? q != end && (*q | 0x20) == 's' : verb == Verb::kSending;
    const Place verbAt = q;
    q = p.sent ? Word(q, end, "Sending") : Word(q, end, "Received");
    if (!q)
      return false;
    p.verb = std::string_view(verbAt, static_cast<size_t>(q - verbAt));
    q = Byte(q, end, ' ');
    const Place tcp = Word(q, end, "TCP");
    q = Word(tcp ? tcp : Word(q, end, "UDP"), end, " packet on ");
  }
  q = Endpoint(q, line.data(), end, p.ownIp, p.ownPort);
  q = Blanks(Byte(Blanks(q, end), end, ','), end);
  q = p.sent ? Word(q, end, "destination ") : Word(q, end, "source ");
  q = Endpoint(q, line.data(), end, p.farIp, p.farPort);
  if (!q)
    return false;
  p.end = static_cast<size_t>(q - line.data());
  return true;
}

// Whether the five bytes before `p` spell "DEBUG", letters in any case:
// set, the case bit folds the letters only onto themselves.
inline bool DebugBefore(const char* p) {
  uint32_t debu, want;
  std::memcpy(&debu, p - 5, 4);
  std::memcpy(&want, "debu", 4);
  return (debu | 0x20202020u) == want && (p[-1] | 0x20) == 'g';
}

// The first "DEBUG " at or after `from`, letters in any case: looked for at
// the blanks, each the end of one place.
size_t FindDebugWord(std::string_view line, size_t from) {
  constexpr size_t kDebug = std::string_view("DEBUG ").size();
  size_t b = from + kDebug - 1;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  // Sixteen places at a time where the processor compares sixteen at once.
  const __m128i blank = _mm_set1_epi8(' ');
  for (; b + 16 <= line.size(); b += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + b));
    for (auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)));
         found != 0; found &= found - 1) {
      const size_t at = b + static_cast<size_t>(std::countr_zero(found));
      if (DebugBefore(line.data() + at))
        return at + 1 - kDebug;
    }
  }
#endif
  for (; b < line.size(); ++b)
    if (line[b] == ' ' && DebugBefore(line.data() + b))
      return b + 1 - kDebug;
  return npos;
}

// The first place of the line where the packet pattern matches.
bool ReadPacketParts(std::string_view line, Verb verb, PacketParts& p) {
  for (size_t at = FindDebugWord(line, 0); at != npos; at = FindDebugWord(line, at + 1))
    if (ReadPacketPartsAt(line, at, verb, p))
      return true;
  return false;
}

} // namespace

CuspPacketLine ReadCuspPacketLine(std::string_view line) {
  CivilDayMemo days;
  return ReadCuspPacketLine(line, days);
}

CuspPacketLine ReadCuspPacketLine(std::string_view line, CivilDayMemo& days) {
  CuspPacketLine p;
  PacketParts parts;
  // The direction is the first of "Sending" and "Received" (as written) the
  // line holds, and the pattern of that verb is looked for at each "DEBUG ".
  // The usual line holds the pattern at its first "DEBUG ", its verb as
  // written there: "Sending" is then the direction, and so is "Received"
  // when no "Sending" stands anywhere. None stands in the part read or
  // across its ends: that starts with "DEBUG", ends with a digit and holds
  // no word "Sending" can be part of.
  const size_t first = FindDebugWord(line, 0);
  bool read =
      first != npos && ReadPacketPartsAt(line, first, Verb::kEither, parts) &&
      (parts.sent ? parts.verb == "Sending"
                  : parts.verb == "Received" && !Contains(line.substr(0, first), "Sending") &&
                        !Contains(line.substr(parts.end), "Sending"));
  if (!read) {
    if (Contains(line, "Sending"))
      parts.sent = true;
    else if (Contains(line, "Received"))
      parts.sent = false;
    else
      return p;
    const bool sent = parts.sent;
    read = ReadPacketParts(line, sent ? Verb::kSending : Verb::kReceived, parts);
    parts.sent = sent;
  }
  const bool sent = parts.sent;
  p.direction = sent ? "TX" : "RX";
  if (!read)
    return p;
  // The own side and the far end.
  (sent ? p.sourceIp : p.destinationIp) = parts.ownIp;
  (sent ? p.sourcePort : p.destinationPort) = parts.ownPort;
  (sent ? p.destinationIp : p.sourceIp) = parts.farIp;
  (sent ? p.destinationPort : p.sourcePort) = parts.farPort;
  // Fields of any length roll over in the calendar.
  const int64_t* d = parts.date;
  const int64_t seconds = days.Seconds1904(d[0], d[1], d[2], d[3], d[4], d[5]);
  p.epochMsec = std::max<int64_t>(0, (seconds - kSeconds1904To1970) * 1000 + d[6]);
  return p;
}

void ParseCuspLogTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                           const MessagesToRead&) {
  CuspLogReader reader(ctx, file, lines);
  RunTextReader(ctx, lines, reader);
}

} // namespace sorvane
