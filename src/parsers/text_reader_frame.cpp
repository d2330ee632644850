/*
 * Recognises time-stamped debug lines and turns collected entry text into SIP messages filed in
 * the parse state. Text built up with AppendBodyLine can go to NewSipEntryMessage, and the result
 * to KeepSipCall, which sets source and line, drops a nameless message, lists the others and
 * records their call. The lists in the state are created when first needed, so no set-up call has
 * to come before.
 */
#include "parsers/text_reader_frame.h"

#include "core/time_model.h"
#include "protocols/sip/sip_maps.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

bool IsDigitAt(std::string_view s, size_t i) {
  return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

bool IsMonthAt(std::string_view s, size_t i) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  if (i + 3 > s.size())
    return false;
  const char a = ToLowerAscii(s[i]), b = ToLowerAscii(s[i + 1]), c = ToLowerAscii(s[i + 2]);
  for (std::string_view m : kMonths) {
    if (m[0] == a && m[1] == b && m[2] == c)
      return true;
  }
  return false;
}

// " dd:dd:dd" starting at i (the blank).
bool IsClockAt(std::string_view s, size_t i) {
  // The length test comes first and covers all nine characters, so the direct reads at i + 3 and i
  // + 6 stay in range.
  return i + 9 <= s.size() && s[i] == ' ' && IsDigitAt(s, i + 1) && IsDigitAt(s, i + 2) &&
         s[i + 3] == ':' && IsDigitAt(s, i + 4) && IsDigitAt(s, i + 5) && s[i + 6] == ':' &&
         IsDigitAt(s, i + 7) && IsDigitAt(s, i + 8);
}

} // namespace

bool IsTimeStampedDebugLine(std::string_view line) {
  // Most lines hold no clock at all: look for one first.
  bool clock = false;
  // A clock's first colon stands three places after its blank, so the search starts at 3 and c - 3
  // cannot go below zero.
  for (size_t c = line.find(':', 3); c != std::string_view::npos && !clock;
       c = line.find(':', c + 1))
    clock = IsClockAt(line, c - 3);
  if (!clock)
    return false;
  // The earliest month that blanks and a digit follow leaves the most room
  // for the rest; so does the earliest clock after it.
  size_t afterDay = std::string_view::npos;
  for (size_t i = 0; i + 5 <= line.size(); ++i) {
    if (!IsMonthAt(line, i))
      continue;
    size_t j = i + 3;
    // A full name such as "March 5" fails here, as a letter follows the three matched.
    if (j >= line.size() || line[j] != ' ')
      continue;
    while (j < line.size() && line[j] == ' ')
      ++j;
    if (IsDigitAt(line, j)) {
      // This is just past the day's first digit. In "Mar  1 12:34:56.789: x" that digit is at 5,
      // so afterDay is 6, which is also the clock's blank; the search for ": " then starts at 15
      // and succeeds at 19.
      afterDay = j + 1;
      break;
    }
  }
  if (afterDay == std::string_view::npos)
    return false;
  for (size_t k = line.find(' ', afterDay); k != std::string_view::npos;
       k = line.find(' ', k + 1)) {
    if (IsClockAt(line, k))
      return line.find(": ", k + 9) != std::string_view::npos;
  }
  return false;
}

std::shared_ptr<SIPMessage> NewSipEntryMessage(const ParseContext& ctx, std::string text,
                                               const SipFlavourTable& flavours,
                                               const IosTraceBufferElement* iosElement) {
  return ctx.state.New<SIPMessage>(
      ctx.debugLog,
      SipWrappedText{.flavours = flavours, .text = std::move(text), .iosElement = iosElement});
}

void ListSipMessage(const ParseContext& ctx, std::shared_ptr<SIPMessage> message) {
  ParseState& state = ctx.state;
  if (!state.msgList)
    state.msgList = ctx.NewMessageList();
  if (!state.messageTypesFound)
    state.messageTypesFound = std::make_shared<ContainsMessageType>();
  // Must come before the message is added, as that moves the pointer away.
  message->RegisterIdentifiers(state.sip);
  state.msgList->AddMessage(std::move(message));
  state.messageTypesFound->containsSIPMessage = true;
}

bool KeepSipMessage(const ParseContext& ctx, const std::shared_ptr<SIPMessage>& message,
                    const SourceFileRef& file, int64_t lineNumber) {
  if (file) {
    message->SetSource(file); // shared by the file's messages
  }
  message->SetLineNumber(lineNumber);
  // Source and line are already set on a nameless message, but it is not listed; false tells the
  // caller so.
  if (message->GetMessageName().empty())
    return false;
  ListSipMessage(ctx, message);
  return true;
}

namespace {

// Inline in KeepSipCall, which every SIP message of a reader passes.
inline void RecordCallOf(const ParseContext& ctx, const SIPMessage& message) {
  ParseState& state = ctx.state;
  if (!state.iosGuidList)
    state.iosGuidList = std::make_shared<IosGuidList>();
  RecordCiscoGuidCall(*state.iosGuidList, message, ctx.cdrTimes);
}

} // namespace

void RecordCiscoGuidCall(const ParseContext& ctx, const SIPMessage& message) {
  RecordCallOf(ctx, message);
}

bool KeepSipCall(const ParseContext& ctx, const std::shared_ptr<SIPMessage>& message,
                 const SourceFileRef& file, int64_t lineNumber) {
  if (!KeepSipMessage(ctx, message, file, lineNumber))
    return false;
  // The list was given its own reference, so the message is still valid here. A dropped message
  // does not get this far and leaves no call record.
  RecordCallOf(ctx, *message);
  return true;
}

void AppendBodyLine(std::string& body, std::string_view line) {
  constexpr size_t kMessageRoom = 1024;
  if (body.capacity() < kMessageRoom)
    body.reserve(kMessageRoom);
  // The line end goes before the line, so an empty body gets a leading LF and the text has none at
  // its end.
  body.push_back('\n');
  body.append(line);
}

} // namespace sorvane
