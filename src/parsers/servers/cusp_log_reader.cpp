#include "parsers/servers/cusp_log_reader.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"
#include "core/time_model.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

// The first line of a log record, "[thread] LEVEL yyyy.mm.dd hh:mm:ss:mmm
// ...": a level word at the start, or after a bracketed thread name, then a
// date. No line of a SIP message has that shape.
bool StartsLogRecord(std::string_view line) {
  static constexpr std::string_view kLevels[] = {"TRACE", "DEBUG", "INFO",
                                                 "WARN",  "ERROR", "FATAL"};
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
  if (rest.empty())
    return false;
  switch (rest[0]) {
  case 'T':
  case 'D':
  case 'I':
  case 'W':
  case 'E':
  case 'F':
    break;
  default:
    return false;
  }
  for (std::string_view level : kLevels) {
    if (!rest.starts_with(level))
      continue;
    size_t j = level.size();
    const size_t blanks = j;
    while (j < rest.size() && rest[j] == ' ')
      ++j;
    // Four digits of the year and the dot after them.
    return j > blanks && j + 5 <= rest.size() && IsDigit(rest[j]) && IsDigit(rest[j + 1]) &&
           IsDigit(rest[j + 2]) && IsDigit(rest[j + 3]) && rest[j + 4] == '.';
  }
  return false;
}

// Whether a line's first byte may start a log record: a bracket, a blank or
// a level's first letter. Most lines of a message are told by it at once.
inline bool MayStartLogRecord(std::string_view line) {
  if (line.empty())
    return false;
  switch (line[0]) {
  case '[':
  case ' ':
  case '\t':
  case 'T':
  case 'D':
  case 'I':
  case 'W':
  case 'E':
  case 'F':
    return true;
  default:
    return false;
  }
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

class CuspLogReader {
public:
  static constexpr bool kEndLogLine = true;

  CuspLogReader(const ParseContext& ctx, const SourceFileRef& file) : ctx_(ctx), file_(file) {}

  int StartsEntry(std::string_view line) {
    // The line the body loop gave back for its marker holds it.
    const bool marked =
        (!marked_.empty() && line.data() == marked_.data() && line.size() == marked_.size()) ||
        HasWireMarker(line);
    const int kind = marked ? 1 : 0;
    if (kind != 0)
      packet_ = {};
    return kind;
  }
  // A message ends at the next log record, whether or not it is a packet
  // line: the server writes other records between its packets.
  BodyEnd EndsBody(int, std::string_view line) {
    if (HasWireMarker(line)) {
      marked_ = line;
      return BodyEnd::kGiveBack;
    }
    return MayStartLogRecord(line) && StartsLogRecord(line) ? BodyEnd::kGiveBack : BodyEnd::kNo;
  }
  // The empty line before the SDP belongs to the message.
  bool KeepsLine(int, std::string_view) const { return true; }
  // The packet is the file's own text while its lines follow one another
  // there; only then is it copied after the packet line in `body`.
  void AppendLine(int, std::string& body, std::string_view line) {
    if (packet_.lines++ == 0) {
      packet_.text = line;
      packet_.inFile = true;
      return;
    }
    if (packet_.inFile && FollowsInStore(packet_.text, line, 1)) {
      packet_.text =
          std::string_view(packet_.text.data(), line.data() + line.size() - packet_.text.data());
      return;
    }
    if (packet_.inFile) {
      AppendBodyLine(body, packet_.text);
      packet_.inFile = false;
    }
    AppendBodyLine(body, line);
  }

  void Entry(int, std::string&& body, int64_t lineNumber) {
    const size_t end = std::min(body.find('\n'), body.size());
    const std::string_view header = std::string_view(body).substr(0, end);
    const CuspPacketLine packet = ReadCuspPacketLine(header);
    if (packet.direction.empty())
      ctx_.debugLog.Append("Tried to parse CUSP message but did not find Sending or Received");
    // The packet without the header line and without the blank lines that
    // stand before the next packet line.
    std::string_view text = packet_.inFile
                                ? packet_.text
                                : std::string_view(body).substr(std::min(end + 1, body.size()));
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
    int64_t lines = 0;
    bool inFile = false; // the lines so far are `text`, a span of the file
    std::string_view text;
  };
  const ParseContext& ctx_;
  const SourceFileRef& file_;
  Packet packet_;
  std::string_view marked_; // the last line the body loop found the marker in
};

} // namespace

namespace {

// A cursor over a packet line that takes the parts of its pattern one by
// one; letters match in either case, as in the pattern the line is defined
// by. Each part has one way to match, so the first try decides.
struct PacketCursor {
  std::string_view line;
  size_t at = 0;
  bool ok = true;

  void Word(std::string_view word) {
    // The case as written is tried first: it is the usual one.
    ok = ok && line.size() - at >= word.size() &&
         (line.substr(at, word.size()) == word || EqualsNoCase(line.substr(at, word.size()), word));
    if (ok)
      at += word.size();
  }
  // One byte of any kind but a line end.
  void AnyByte() {
    ok = ok && at < line.size() && line[at] != '\n';
    if (ok)
      ++at;
  }
  void Byte(char c) {
    ok = ok && at < line.size() && line[at] == c;
    if (ok)
      ++at;
  }
  void Blanks() {
    while (ok && at < line.size() && line[at] == ' ')
      ++at;
  }
  // One or more digits, or exactly `count` when given.
  std::string_view Digits(size_t count = 0) {
    const size_t start = at;
    while (ok && at < line.size() && IsDigit(line[at]) && (count == 0 || at - start < count))
      ++at;
    ok = ok && at > start && (count == 0 || at - start == count);
    return line.substr(start, at - start);
  }
  // d+.d+.d+.d+
  std::string_view Address() {
    const size_t start = at;
    Digits();
    for (int i = 0; i < 3; ++i) {
      Byte('.');
      Digits();
    }
    return line.substr(start, at - start);
  }
};

struct PacketParts {
  std::string_view date[7]; // year, month, day, hour, minute, second, msec
  std::string_view ownIp, ownPort, farIp, farPort;
};

// "DEBUG yyyy.m.d h:m:s:ms DsSipLlApi.Wire - Sending UDP packet on A:p ,
// destination B:q" (or "Received ... source") from `at`.
bool ReadPacketPartsAt(std::string_view line, size_t at, bool sent, PacketParts& p) {
  PacketCursor c{line, at};
  c.Word("DEBUG ");
  p.date[0] = c.Digits(4);
  c.Byte('.');
  p.date[1] = c.Digits();
  c.Byte('.');
  p.date[2] = c.Digits();
  c.Byte(' ');
  for (int i = 3; i < 7; ++i) {
    if (i > 3)
      c.Byte(':');
    p.date[i] = c.Digits();
  }
  c.Word(" DsSipLlApi");
  c.AnyByte();
  c.Word(sent ? "Wire - Sending " : "Wire - Received ");
  if (c.ok && c.line.size() - c.at >= 3 && EqualsNoCase(c.line.substr(c.at, 3), "TCP"))
    c.Word("TCP");
  else
    c.Word("UDP");
  c.Word(" packet on ");
  p.ownIp = c.Address();
  c.Byte(':');
  p.ownPort = c.Digits();
  c.Blanks();
  c.Byte(',');
  c.Blanks();
  c.Word(sent ? "destination " : "source ");
  p.farIp = c.Address();
  c.Byte(':');
  p.farPort = c.Digits();
  return c.ok;
}

// A field of digits as a number, held to 999,999 (a run of digits too long
// for a date).
int64_t BoundedNumber(std::string_view digits) {
  int64_t v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    if (v > 999'999)
      return 999'999;
  }
  return v;
}

// The first place of the line where the packet pattern matches.
bool ReadPacketParts(std::string_view line, bool sent, PacketParts& p) {
  for (size_t at = FindNoCase(line, "DEBUG "); at != npos; at = FindNoCase(line, "DEBUG ", at + 1))
    if (ReadPacketPartsAt(line, at, sent, p))
      return true;
  return false;
}

} // namespace

CuspPacketLine ReadCuspPacketLine(std::string_view line) {
  CuspPacketLine p;
  if (Contains(line, "Sending"))
    p.direction = "TX";
  else if (Contains(line, "Received"))
    p.direction = "RX";
  else
    return p;
  const bool sent = p.direction == "TX";
  PacketParts parts;
  if (!ReadPacketParts(line, sent, parts))
    return p;
  // The own side and the far end.
  (sent ? p.sourceIp : p.destinationIp).assign(parts.ownIp);
  (sent ? p.sourcePort : p.destinationPort).assign(parts.ownPort);
  (sent ? p.destinationIp : p.sourceIp).assign(parts.farIp);
  (sent ? p.destinationPort : p.sourcePort).assign(parts.farPort);
  // Fields of any length roll over in the calendar.
  auto field = [&](int i) { return BoundedNumber(parts.date[i]); };
  const int64_t seconds =
      CivilToSeconds1904(field(0), field(1), field(2), field(3), field(4), field(5));
  p.epochMsec = std::max<int64_t>(0, (seconds - kSeconds1904To1970) * 1000 + field(6));
  return p;
}

void ParseCuspLogTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                           const MessagesToRead&) {
  CuspLogReader reader(ctx, file);
  RunTextReader(ctx, lines, reader);
}

} // namespace sorvane
