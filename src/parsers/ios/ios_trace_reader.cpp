#include "parsers/ios/ios_trace_reader.h"

#include <vector>

#include "core/regex.h"
#include "core/text.h"
#include "parsers/ios/cover_buffer.h"
#include "parsers/ios/ios_sip_flavour.h"
#include "parsers/text_reader_frame.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr std::string_view kNoCorrelationId = "xxxxxxxxxxxx";

enum Kind { kNone = 0, kSip = 1, kQ931 = 2, kCover = 3 };

int EntryKind(std::string_view line) {
  if (ContainsNoCase(line, "ccsipDisplayMsg"))
    return kSip;
  if (ContainsNoCase(line, " Q931: TX -> ") || ContainsNoCase(line, " Q931: RX <- "))
    return kQ931;
  if (ContainsNoCase(line, kCoverBufferMarker))
    return kCover;
  return kNone;
}

// The second field of the block's debug path, "//<id>/<correlation id>/SIP/Msg/ccsipDisplayMsg".
std::string_view CorrelationId(std::string_view markerLine) {
  static const Regex path(R"(\/\/([^\/]+)\/([^\/]+)\/SIP\/Msg\/ccsipDisplayMsg)");
  Match m;
  if (!path.Search(markerLine, m))
    return kNoCorrelationId;
  return m.Group(2);
}

// Skips a run of digits from i; gives the index after it (i when none).
size_t SkipDigits(std::string_view s, size_t i) {
  while (i < s.size() && IsDigit(s[i]))
    ++i;
  return i;
}

size_t SkipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && s[i] == ' ')
    ++i;
  return i;
}

// A gateway time stamp at i: month, blanks, day, an optional year, the clock
// with an optional fraction and an optional zone name, then its colon. Gives
// the index of that colon, npos when there is no such stamp at i.
size_t StampColonAt(std::string_view s, size_t i) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  constexpr size_t npos = std::string_view::npos;
  if (i + 3 > s.size())
    return npos;
  bool month = false;
  for (std::string_view m : kMonths)
    month = month || EqualsNoCase(s.substr(i, 3), m);
  if (!month)
    return npos;
  size_t j = SkipBlanks(s, i + 3);
  if (j == i + 3 || SkipDigits(s, j) == j)
    return npos;
  j = SkipDigits(s, j);
  size_t k = SkipBlanks(s, j);
  if (k == j)
    return npos;
  // A year stands between the day and the clock when digits end in a blank.
  if (const size_t y = SkipDigits(s, k); y > k && y < s.size() && s[y] == ' ')
    k = SkipBlanks(s, y);
  auto twoDigits = [&](size_t p) { return p + 1 < s.size() && IsDigit(s[p]) && IsDigit(s[p + 1]); };
  if (!(twoDigits(k) && k + 8 <= s.size() && s[k + 2] == ':' && twoDigits(k + 3) &&
        s[k + 5] == ':' && twoDigits(k + 6)))
    return npos;
  k += 8;
  if (k < s.size() && s[k] == '.')
    k = SkipDigits(s, k + 1);
  if (k + 1 < s.size() && s[k] == ' ') {
    size_t z = k + 1;
    while (z < s.size() && ((s[z] >= 'A' && s[z] <= 'Z') || (s[z] >= 'a' && s[z] <= 'z')))
      ++z;
    if (z > k + 1)
      k = z;
  }
  return k < s.size() && s[k] == ':' ? k : npos;
}

// A line of the gateway's time-stamped debug output. Besides the lines that
// carry a blank after the stamp's colon, copied logs give
// "*Mar  1 00:01:02.345://-1/..." and "Mar  1 00:01:02.345:text", where the
// blank was lost: these start an entry too.
bool StartsStampedLine(std::string_view line) {
  if (IsTimeStampedDebugLine(line))
    return true;
  // Most lines hold no clock: look for "d:dd:d" before trying months.
  bool clock = false;
  for (size_t c = line.find(':', 1); c != std::string_view::npos && !clock;
       c = line.find(':', c + 1))
    clock = c + 3 < line.size() && IsDigit(line[c - 1]) && IsDigit(line[c + 1]) &&
            IsDigit(line[c + 2]) && line[c + 3] == ':';
  if (!clock)
    return false;
  for (size_t i = 0; i + 3 <= line.size(); ++i) {
    if (StampColonAt(line, i) != std::string_view::npos)
      return true;
  }
  return false;
}

class IosReader {
public:
  static constexpr bool kEndLogLine = true;

  IosReader(const ParseContext& ctx, const SourceFileRef& file) : ctx_(ctx), file_(file) {}

  int StartsEntry(std::string_view line) const { return EntryKind(line); }

  BodyEnd EndsBody(int kind, std::string_view line) const {
    if (kind != kCover)
      return StartsStampedLine(line) ? BodyEnd::kGiveBack : BodyEnd::kNo;
    if (Contains(line, kCoverBufferEnd))
      return BodyEnd::kTake;
    // A block that lost its closing line ends where the next entry begins.
    if (EntryKind(line) != kNone || StartsStampedLine(line))
      return BodyEnd::kGiveBack;
    return BodyEnd::kNo;
  }

  bool KeepsLine(int kind, std::string_view line) const { return kind == kCover || NotBlank(line); }

  void Entry(int kind, std::string&& body, int64_t lineNumber) {
    switch (kind) {
    case kSip:
      SipBlock(body, lineNumber);
      break;
    case kQ931:
      Q931Block(body, lineNumber);
      break;
    default:
      CoverBlock(body);
      break;
    }
  }

  void AtEnd() {
    if (gateway_.empty())
      gateway_ = "Unknown IP";
    for (const std::shared_ptr<Q931Message>& q : held_) {
      q->SetNodeId(gateway_);
      ctx_.state.msgList->AddMessage(q);
    }
    held_.clear();
  }

private:
  void SipBlock(const std::string& body, int64_t lineNumber) {
    const std::string_view firstLine = std::string_view(body).substr(0, body.find('\n'));
    const std::string correlationId(CorrelationId(firstLine));
    auto message = NewSipEntryMessage(ctx_, body, ctx_.sipFlavours);
    TrimDebugBlockAddresses(*message);
    // A block without addresses leaves the gateway's address as it was.
    if (!message->GetNodeId().empty())
      gateway_ = message->GetNodeId();
    if (!KeepSipMessage(ctx_, message, file_, lineNumber))
      return;
    ParseState& state = ctx_.state;
    if (EqualsNoCase(message->GetMsgName(), "INVITE") && message->toTag.empty()) {
      CdrPtr record = NewCallRecordFrom(*message, ctx_.cdrTimes);
      if (!message->CiscoGuid.empty()) {
        record->SetText(&CdrDataStruct::IncomingProtocolID, kSipProtocolId);
        record->SetText(&CdrDataStruct::IncomingProtocolCallRef, message->GetAnalysisCallId());
      }
      state.tempIosCdrData.AssignCdrToSipCallid(message->GetCallId(), std::move(record));
    }
    if (correlationId != kNoCorrelationId && !message->GetCallId().empty())
      state.iosCorrelationIdToSipCallid.AssignCallIdToIosCorrelationId(correlationId,
                                                                       message->GetCallId());
  }

  void Q931Block(const std::string& body, int64_t lineNumber) {
    auto message = ctx_.state.New<Q931Message>(body, "unknown");
    if (file_) {
      message->SetSource(file_); // shared by the file's messages
    }
    message->SetLineNumber(lineNumber);
    if (!gateway_.empty()) {
      message->SetNodeId(gateway_);
      ctx_.state.msgList->AddMessage(message);
    } else {
      held_.push_back(std::move(message));
    }
    ctx_.state.messageTypesFound->containsQ931Message = true;
  }

  static void CoverBlock(const std::string& body) {
    // Only a block with its closing line is read; nothing keeps the record.
    if (Contains(body, kCoverBufferEnd))
      CoverBuffer record(body);
  }

  const ParseContext& ctx_;
  const SourceFileRef& file_;
  std::string gateway_; // the node id of the file's SIP messages
  std::vector<std::shared_ptr<Q931Message>> held_;
};

} // namespace

void ParseIosTraceFile(const ParseContext& ctx, arrayIterator& lines, const SourceFileRef& file,
                       const messagesToRead&) {
  IosReader reader(ctx, file);
  RunTextReader(ctx, lines, reader);
}

void ParseIosEventTrace(const ParseContext& ctx, arrayIterator& lines) {
  // The four texts the scan tells apart; none of them keeps anything.
  static constexpr std::string_view kTexts[] = {"This ccCallid = ", "Called-number",
                                                "Calling NUmber", "SIP Call Id = "};
  while (!lines.eof()) {
    const std::string_view line = lines.ReadLine();
    ++ctx.state.linesProcessed;
    for (std::string_view t : kTexts) {
      if (ContainsNoCase(line, t))
        break;
    }
  }
}

} // namespace sorvane
