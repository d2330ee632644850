/*
 * Turns a log of IOS-style SIP debug blocks into SIP messages: the text frame puts each line to
 * the reader's tests, gathers a block's lines and hands them to Entry, which builds and keeps one
 * message.
 */
#include "parsers/ios/camelot_reader.h"

#include <utility>

#include "parsers/ios/ios_sip_flavour.h"
#include "parsers/ios/ios_trace_reader.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

class CamelotReader {
public:
  static constexpr bool kEndLogLine = true;

  CamelotReader(const ParseContext& ctx, const SourceFileRef& file) : ctx_(ctx), file_(file) {}

  int StartsEntry(std::string_view line) const {
    return ContainsNoCase(line, kIosSipMarker) ? 1 : 0;
  }
  BodyEnd EndsBody(int, std::string_view line) const {
    // The stamped line is given back, not taken, since it may itself hold the marker that starts
    // the next block.
    return IsTimeStampedDebugLine(line) ? BodyEnd::kGiveBack : BodyEnd::kNo;
  }
  bool KeepsLine(int, std::string_view line) const { return NotBlank(line); }

  void Entry(int, std::string&& body, int64_t lineNumber) {
    auto message = NewSipEntryMessage(ctx_, std::move(body), ctx_.sipFlavours);
    // Trimmed before the message is kept, so that it is kept under the same node id with or
    // without stray blanks.
    TrimDebugBlockAddresses(*message);
    KeepSipCall(ctx_, message, file_, lineNumber);
  }
  void AtEnd() {}

private:
  const ParseContext& ctx_;
  const SourceFileRef& file_;
};

} // namespace

void ParseCamelotTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                           const MessagesToRead&) {
  CamelotReader reader(ctx, file);
  RunTextReader(ctx, lines, reader);
}

} // namespace sorvane
