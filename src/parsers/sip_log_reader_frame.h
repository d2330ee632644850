// What the SIP log readers of clients, phones and conference servers share:
// a counting line cursor that can give the last line back, the completion
// and listing of a finished message, and the closing log line.
//
// Where readers depart from the frame:
//   Jabber (CSF) log     every line unmasked before it is tested
//   MPP phone log        blank body lines kept, "^M" and ") voice-" cut
//   Synergy Lite log     a numbered record inside a body loses its prefix
//   libpcap capture      no lines; no node id carried over; no closing line
//   Webex App log        its own node-id rule; no call record
//   Webex cloud proxy    no closing line
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/message.h"
#include "input/array_iterator.h"
#include "parsers/parse_state.h"

namespace sorvane {

struct ParseContext;
class SIPMessage;

// The lines of one file as a reader takes them. Every line is counted in
// the load's line count once, when it is finally consumed.
class LogLineCursor {
public:
  LogLineCursor(ArrayIterator& lines, int64_t& linesProcessed)
      : lines_(lines), linesProcessed_(linesProcessed) {}
  // Lines taken come with the environment's tokens unmasked (a line given
  // back is unmasked again when it is taken again).
  LogLineCursor(ArrayIterator& lines, int64_t& linesProcessed, const CallingEnvironment& unmask)
      : lines_(lines), linesProcessed_(linesProcessed), unmask_(&unmask) {}

  bool HasLine() const { return pushedBack_.has_value() || !lines_.eof(); }
  // The given-back line, else the next line of the file.
  std::string_view TakeLine() {
    // The usual line: none given back, no tokens to unmask.
    if (pushedBack_ || (unmask_ && !unmask_->empty()))
      return TakeHeldOrUnmasked();
    last_ = lines_.ReadLine();
    ++linesProcessed_;
    ++lineNumber_;
    return last_;
  }
  // Gives the line just taken back (its count too): the next TakeLine
  // returns it again.
  void PushBack();
  // The 1-based number of the line taken last.
  int64_t LineNumber() const { return lineNumber_; }
  // Nothing before the line taken last is held or taken again.
  void Passed() { lines_.Passed(); }

private:
  std::string_view TakeHeldOrUnmasked();

  ArrayIterator& lines_;
  int64_t& linesProcessed_;
  const CallingEnvironment* unmask_ = nullptr;
  std::string unmasked_;
  std::string_view last_;
  std::optional<std::string_view> pushedBack_;
  int64_t lineNumber_ = 0;
};

// The end of a logged SIP message in the client and phone logs.
inline constexpr std::string_view kEndOfSipMessage = "::End-Of-Sip-Message::";

// Lines of a message are joined with LF: the SIP message turns every line
// end into LF anyway, and a text without CR needs no second pass.
inline constexpr std::string_view kLineJoin = "\n";

// A line that is empty once trimmed.
bool IsBlankLine(std::string_view line);

// Makes a SIP message of a collected block; `deviceIp` is the address the
// log gives for it.
std::shared_ptr<SIPMessage> MakeSipLogMessage(const ParseContext& ctx, std::string_view text,
                                              std::string_view deviceIp);

// Completes a message: node id carried over from the file's earlier
// messages (`lastNodeId`), source file and line number; a message with a
// name is listed and keeps its GUID's call record, one without is dropped.
void AddSipLogMessage(const ParseContext& ctx, std::shared_ptr<SIPMessage> message,
                      const SourceFileRef& file, int64_t lineNumber, std::string& lastNodeId);

// A log of SIP blocks: a start line, the SIP lines, the end marker, then a
// line that gives the address of the far end.
struct SipLogBlockFormat {
  bool (*opensBlock)(std::string_view line);
  std::string_view addressMarker;
  // For logs that cut a long message into numbered records: whether the body
  // line is such a record, and in `rest` its text after the record's prefix.
  // Null when the log has no such records.
  bool (*continuesMessage)(std::string_view line, std::string_view& rest) = nullptr;
};

// Reads every block of the file: the start line and the body's non-blank
// lines (joined with CR LF) make one message, made with the address of the
// address line after the block (else the last address found). A start line
// ends the body or the address search that meets it and opens its own block.
// A record that continues the message adds its text without its prefix: on
// a line of its own after a line ended by a printed "^M", else joined on to
// the line it was cut from.
void ReadSipLogBlocks(const ParseContext& ctx, LogLineCursor& cursor, const SourceFileRef& file,
                      const SipLogBlockFormat& format);

// The closing row of a reader in the debug log.
void LogDoneParsing(const ParseContext& ctx);

// The first dotted address in square brackets on a line, without them.
std::optional<std::string_view> BracketedAddress(std::string_view line);

} // namespace sorvane
