// The shape every text trace reader of gateway and server logs follows: an
// entry scan looks for the line that starts an entry, a body loop collects
// the entry's further lines into one text, the reader makes a message of it,
// and a closing row goes to the debug log.
//
// A reader is a policy type with these members (the frame calls nothing
// else):
//   int StartsEntry(std::string_view line);
//       the entry kind the line starts (its first body line), 0 for none.
//   BodyEnd EndsBody(int kind, std::string_view line);
//       what a line read in the body loop does to the body of `kind`.
//   bool KeepsLine(int kind, std::string_view line);
//       whether a body line goes into the text (it is counted either way).
//   void Entry(int kind, std::string&& body, int64_t lineNumber);
//       makes and keeps the message; `lineNumber` is the 1-based position of
//       the entry's first line in the file.
//   void AtEnd();
//       anything the reader does after the last line.
//   void AppendLine(int kind, std::string& body, std::string_view line);
//       optional: joins a kept body line to the body itself (in place of
//       a line end and the line as read).
//   static constexpr bool kEndLogLine;
//       whether " Done Parsing" goes to the debug log at the end.
//   static constexpr bool kKeepsViews;
//       optional, false when absent: the reader keeps its entries' text as
//       views of the file, so `body` starts empty (no copy of the first
//       line) and holds only what AppendLine puts in it.
// Every line of the file is counted once in the load's lines processed, a
// line given back to the entry scan when it takes it again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/intake_log.h"
#include "core/message.h"
#include "core/message_text.h"
#include "core/text.h"
#include "input/array_iterator.h"
#include "parsers/cisco_guid_call.h"
#include "parsers/file_split.h"
#include "parsers/parse_state.h"

namespace sorvane {

class SIPMessage;
class SipFlavourTable;
struct IosTraceBufferElement;

enum class BodyEnd {
  kNo,       // a body line
  kGiveBack, // ends the body; the entry scan reads the line next
  kTake,     // ends the body and is its last line (kept whatever KeepsLine says)
};

// Whether the reader declares kKeepsViews true.
template <typename Reader> constexpr bool KeepsViews() {
  if constexpr (requires { Reader::kKeepsViews; })
    return Reader::kKeepsViews;
  else
    return false;
}

template <typename Reader>
void RunTextReader(const ParseContext& ctx, ArrayIterator& lines, Reader& reader) {
  ParseState& state = ctx.state;
  // Every line read is consumed, a given-back one by the entry scan: the
  // count is the distance the cursor moved. A piece of a file: its lines
  // keep their numbers in the file.
  const int64_t firstLine = lines.counter;
  const bool toFileEnd = ReachesFileEnd(lines);
  LineRun run(lines);
  std::string_view givenBack;
  bool hasGivenBack = false;
  // Lines are given back to the system once per kPassedLines scanned.
  constexpr unsigned kPassedLines = 64;
  unsigned scanned = 0;
  while (hasGivenBack || run.More()) {
    if ((++scanned & (kPassedLines - 1)) == 0)
      run.Passed();
    std::string_view line;
    if (hasGivenBack) {
      line = givenBack;
      hasGivenBack = false;
    } else {
      line = run.Take();
    }
    const int kind = reader.StartsEntry(line);
    if (kind == 0)
      continue;
    // Nothing is read between a line and its being given back.
    const int64_t entryLine = run.Next();
    // The room a message left on this thread: no new block per entry.
    std::string body = KeepsViews<Reader>() ? std::string() : TakeTextRoom();
    if constexpr (!KeepsViews<Reader>())
      body.assign(line);
    bool bodyEnded = false;
    while (run.More()) {
      const std::string_view next = run.Take();
      const BodyEnd end = reader.EndsBody(kind, next);
      if (end == BodyEnd::kGiveBack) {
        givenBack = next;
        hasGivenBack = true;
        bodyEnded = true;
        break;
      }
      if (end == BodyEnd::kTake || reader.KeepsLine(kind, next)) {
        if constexpr (requires { reader.AppendLine(kind, body, next); }) {
          reader.AppendLine(kind, body, next);
        } else {
          body.push_back('\n');
          body.append(next);
        }
      }
      if (end == BodyEnd::kTake) {
        bodyEnded = true;
        break;
      }
    }
    // A piece's last entry ends at the seam only when the next piece's
    // first line would have ended it.
    if (!bodyEnded && !toFileEnd &&
        reader.EndsBody(kind, LineAfterPiece(lines)) != BodyEnd::kGiveBack)
      state.carried.Get<PieceSeam>().entryGoesOn = true;
    reader.Entry(kind, std::move(body), entryLine);
    // What the entry left of it; a reader of views seldom fills it (an
    // empty string's room is its own).
    if (!KeepsViews<Reader>() || body.capacity() > std::string().capacity())
      GiveTextRoom(std::move(body));
  }
  run.Sync();
  state.linesProcessed += lines.counter - firstLine;
  if (!toFileEnd)
    return;
  reader.AtEnd();
  if constexpr (Reader::kEndLogLine)
    LogIntake(ctx.debugLog, " Done Parsing");
}

// The protocol code of SIP in call records.

// The usual body line filter: lines blank after trimming are left out.
inline bool NotBlank(std::string_view line) {
  return !Trim(line).empty();
}

// Whether a line is one of the gateway's time-stamped debug lines: a month
// abbreviation (either letter case), blanks, a day number, then anywhere
// later a blank and hh:mm:ss, and after that a colon and a blank. The same
// lines as the pattern
// "(Jan|...|Dec) +(\d+).* (\d\d):(\d\d):(\d\d).*: ", without backtracking.
bool IsTimeStampedDebugLine(std::string_view line);

// The SIP message of one entry's text, unwrapped by the first of `flavours`
// that matches, with no time context, addresses or device address from the
// reader. `iosElement` (may be null) is the event record the text came in.
std::shared_ptr<SIPMessage> NewSipEntryMessage(const ParseContext& ctx, std::string text,
                                               const SipFlavourTable& flavours,
                                               const IosTraceBufferElement* iosElement = nullptr);

// Adds a SIP message to the load's list, raises the SIP flag and registers
// the message's identifiers in the load's SIP stores: every reader keeps its
// SIP messages through this one step, so the stores hold the identifiers of
// listed messages only.
void ListSipMessage(const ParseContext& ctx, std::shared_ptr<SIPMessage> message);

// The message tail of the SIP readers: the file and line number on every
// message made; a message with a name is listed (ListSipMessage). Gives
// whether the message was listed; one that was not leaves nothing behind.
bool KeepSipMessage(const ParseContext& ctx, const std::shared_ptr<SIPMessage>& message,
                    const SourceFileRef& file, int64_t lineNumber);

// The per-Cisco-GUID call record of an added SIP message (none without a
// Cisco-Guid header): the first message of a GUID gives the calling and
// called numbers, the origination time and the incoming side, every later
// one the final called number and the outgoing side.
void RecordCiscoGuidCall(const ParseContext& ctx, const SIPMessage& message);

// KeepSipMessage, and the Cisco-GUID call record of a message it added.
bool KeepSipCall(const ParseContext& ctx, const std::shared_ptr<SIPMessage>& message,
                 const SourceFileRef& file, int64_t lineNumber);

// A kept line joined to a message body after a line end. The first one
// makes room for a whole message, so the body grows once.
void AppendBodyLine(std::string& body, std::string_view line);

// Whether `line` follows `text` in the line store's text, `lineEnds` line
// ends between them: then the text up to the line's end is one view of the
// store, with no copy. Both must be views of the store's lines.
inline bool FollowsInStore(std::string_view text, std::string_view line, size_t lineEnds) {
  const char* end = text.data() + text.size();
  if (line.data() != end + lineEnds)
    return false;
  for (size_t i = 0; i < lineEnds; ++i)
    if (end[i] != '\n')
      return false;
  return true;
}

} // namespace sorvane
