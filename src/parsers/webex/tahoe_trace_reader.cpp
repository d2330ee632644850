/*
 * Turns marker lines and the text after them into SIP messages by handing RunTextReader a policy
 * object. A marker anywhere in a line starts an entry; the next stamped log line ends it and goes
 * back to the scan, so that it can start an entry itself. Each finished body becomes a message
 * through NewSipEntryMessage, is given a time if it has none, and goes on to KeepSipCall. The last
 * time seen passes from entry to entry, so entries must be handled in file order.
 */
#include "parsers/webex/tahoe_trace_reader.h"

#include <algorithm>
#include <memory>
#include <string>

#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

// "[" eight digits "-" six digits "." three digits at `p`.
bool EntryStampAt(std::string_view s, size_t p) {
  static constexpr std::string_view kShape = "[dddddddd-dddddd.ddd";
  // Keeps s[p + i] in range: the shape needs 20 characters from `p`, so a line cut off inside the
  // stamp does not match.
  if (p + kShape.size() > s.size())
    return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const char c = s[p + i];
    if (kShape[i] == 'd' ? !IsDigit(c) : c != kShape[i])
      return false;
  }
  return true;
}

// Every marker holds "==": most lines fail on that at once.
static_assert(std::ranges::all_of(kTahoeMarkers, [](const Needle& m) {
  return m.text.find("==") != std::string_view::npos;
}));

bool HoldsTahoeMarker(std::string_view line) {
  if (line.find("==") == std::string_view::npos)
    return false;
  for (const Needle& marker : kTahoeMarkers) {
    if (line.find(marker.text) != std::string_view::npos)
      return true;
  }
  return false;
}

class TahoeReader {
public:
  static constexpr bool kEndLogLine = true;

  TahoeReader(const ParseContext& ctx, const SourceFileRef& file) : ctx_(ctx), file_(file) {}

  int StartsEntry(std::string_view line) const { return HoldsTahoeMarker(line) ? 1 : 0; }
  BodyEnd EndsBody(int, std::string_view line) const {
    return IsTahoeEntryLine(line) ? BodyEnd::kGiveBack : BodyEnd::kNo;
  }
  bool KeepsLine(int, std::string_view line) const { return NotBlank(line); }

  void Entry(int, std::string&& body, int64_t lineNumber) {
    auto message = NewSipEntryMessage(ctx_, std::move(body), ctx_.sipFlavours);
    // Done before KeepSipCall, since a call record takes its origination time from a GUID's first
    // message. A message without a name is not listed, so it neither takes nor changes the carried
    // time.
    if (!message->GetMessageName().empty())
      CarryTime(*message, lineNumber);
    KeepSipCall(ctx_, message, file_, lineNumber);
  }
  void AtEnd() {}

private:
  // An entry without its time takes the time of the message before it.
  void CarryTime(SIPMessage& message, int64_t lineNumber) {
    if (message.GetEpochTimestamp() == 0) {
      message.SetWallClockTime(lastTime_);
      LogIntake(ctx_.debugLog, " WebEx Tahoe log: no time on the entry at line " +
                                   std::to_string(lineNumber) + "; the previous message's kept");
    } else {
      lastTime_ = message.GetEpochTimestamp();
    }
  }

  const ParseContext& ctx_;
  const SourceFileRef& file_;
  // Stays 0 until a message brings a time, so entries without one before that get 0.
  int64_t lastTime_ = 0;
};

} // namespace

bool IsTahoeEntryLine(std::string_view line) {
  size_t p = line.find('[');
  while (p != std::string_view::npos && !EntryStampAt(line, p))
    p = line.find('[', p + 1);
  if (p == std::string_view::npos)
    return false;
  // Any "] LEVEL " after the first stamp will do.
  static constexpr std::string_view kClose = "] ";
  // A "] " without a level is passed over and the next one tried: in "[20240305-142210.512] [main]
  // INFO text" the first is followed by "[", the second by INFO and a blank.
  for (size_t close = line.find(kClose, p); close != std::string_view::npos;
       close = line.find(kClose, close + 1)) {
    const size_t level = close + kClose.size();
    size_t q = level;
    while (q < line.size() && IsUpper(line[q]))
      ++q;
    if (q > level && q < line.size() && line[q] == ' ')
      return true;
  }
  return false;
}

void ParseWebExTahoeTraceFile(const ParseContext& ctx, ArrayIterator& lines,
                              const SourceFileRef& file, const MessagesToRead&) {
  TahoeReader reader(ctx, file);
  RunTextReader(ctx, lines, reader);
}

} // namespace sorvane
