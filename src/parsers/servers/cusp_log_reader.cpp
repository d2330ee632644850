#include "parsers/servers/cusp_log_reader.h"

#include <algorithm>

#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr std::string_view kWire = "DsSipLlApi.Wire";

// The first line of a log record, "[thread] LEVEL yyyy.mm.dd hh:mm:ss:mmm
// ...": a level word at the start, or after a bracketed thread name, then a
// date. No line of a SIP message has that shape.
bool StartsLogRecord(std::string_view line) {
  static constexpr std::string_view kLevels[] = {"TRACE", "DEBUG", "INFO",
                                                 "WARN",  "ERROR", "FATAL"};
  size_t i = 0;
  if (StartsWith(line, "[")) {
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
      return false;
    i = close + 1;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  const std::string_view rest = line.substr(i);
  for (std::string_view level : kLevels) {
    if (!StartsWith(rest, level))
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

class CuspLogReader {
public:
  static constexpr bool kEndLogLine = true;

  CuspLogReader(const ParseContext& ctx, const SourceFileRef& file) : ctx_(ctx), file_(file) {}

  int StartsEntry(std::string_view line) const { return Contains(line, kWire) ? 1 : 0; }
  // A message ends at the next log record, whether or not it is a packet
  // line: the server writes other records between its packets.
  BodyEnd EndsBody(int, std::string_view line) const {
    return Contains(line, kWire) || StartsLogRecord(line) ? BodyEnd::kGiveBack : BodyEnd::kNo;
  }
  // The empty line before the SDP belongs to the message.
  bool KeepsLine(int, std::string_view) const { return true; }

  void Entry(int, std::string&& body, int64_t lineNumber) {
    const size_t end = std::min(body.find('\n'), body.size());
    const std::string_view header = std::string_view(body).substr(0, end);
    const CuspPacketLine packet = ReadCuspPacketLine(header);
    if (packet.direction.empty())
      ctx_.debugLog.Append("Tried to parse CUSP message but did not find Sending or Received");
    // The packet without the header line and without the blank lines that
    // stand before the next packet line.
    std::string_view text = std::string_view(body).substr(std::min(end + 1, body.size()));
    while (!text.empty() && IsSpace(text.back()))
      text.remove_suffix(1);
    auto message = ctx_.state.New<SIPMessage>(
        ctx_.state.sip, ctx_.debugLog, text, packet.sourceIp, packet.sourcePort,
        packet.destinationIp, packet.destinationPort, packet.epochMsec, packet.direction);
    KeepSipCall(ctx_, message, file_, lineNumber);
  }
  void AtEnd() {}

private:
  const ParseContext& ctx_;
  const SourceFileRef& file_;
};

} // namespace

CuspPacketLine ReadCuspPacketLine(std::string_view line) {
  static const Regex sending(
      R"(DEBUG (\d\d\d\d)\.(\d+)\.(\d+) (\d+):(\d+):(\d+):(\d+) DsSipLlApi.Wire - Sending (UDP|TCP) packet on (\d+\.\d+\.\d+\.\d+):(\d+) *, *destination (\d+\.\d+\.\d+\.\d+):(\d+))");
  static const Regex received(
      R"(DEBUG (\d\d\d\d)\.(\d+)\.(\d+) (\d+):(\d+):(\d+):(\d+) DsSipLlApi.Wire - Received (UDP|TCP) packet on (\d+\.\d+\.\d+\.\d+):(\d+) *, *source (\d+\.\d+\.\d+\.\d+):(\d+))");
  CuspPacketLine p;
  const Regex* pattern = nullptr;
  if (Contains(line, "Sending")) {
    p.direction = "TX";
    pattern = &sending;
  } else if (Contains(line, "Received")) {
    p.direction = "RX";
    pattern = &received;
  } else {
    return p;
  }
  thread_local Match m;
  if (!pattern->Search(line, m))
    return p;
  // Group 9 and 10: the server's own side; 11 and 12: the far end.
  const bool sent = p.direction == "TX";
  (sent ? p.sourceIp : p.destinationIp).assign(m.Group(9));
  (sent ? p.sourcePort : p.destinationPort).assign(m.Group(10));
  (sent ? p.destinationIp : p.sourceIp).assign(m.Group(11));
  (sent ? p.destinationPort : p.sourcePort).assign(m.Group(12));
  // Fields of any length roll over in the calendar; a run of digits too long
  // for a date is held to a bound first.
  auto field = [&](int g) { return std::min<int64_t>(LeadingNumber(m.Group(g)), 999'999); };
  const int64_t seconds =
      CivilToSeconds1904(field(1), field(2), field(3), field(4), field(5), field(6));
  p.epochMsec = std::max<int64_t>(0, (seconds - kSeconds1904To1970) * 1000 + field(7));
  return p;
}

void ParseCuspLogTraceFile(const ParseContext& ctx, arrayIterator& lines, const SourceFileRef& file,
                           const messagesToRead&) {
  CuspLogReader reader(ctx, file);
  RunTextReader(ctx, lines, reader);
}

} // namespace sorvane
