/*
 * Turns logs made of SIP blocks into messages. ReadSipLogBlocks takes lines from a LogLineCursor,
 * gathers one block's text, looks for the far-end address after it, and passes both on to be made
 * into a message and listed. A start line met too early goes back to the cursor and opens the next
 * block. The last address and node id live for the whole file, so a block without its own inherits
 * them.
 */
#include "parsers/sip_log_reader_frame.h"

#include "core/intake_log.h"
#include "core/regex.h"
#include "core/text.h"
#include "parsers/calling_environment.h"
#include "parsers/cisco_guid_call.h"
#include "parsers/parse_state.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

std::string_view LogLineCursor::TakeHeldOrUnmasked() {
  if (pushedBack_) {
    last_ = *pushedBack_;
    pushedBack_.reset();
  } else {
    last_ = lines_.ReadLine();
  }
  ++linesProcessed_;
  ++lineNumber_;
  // last_ keeps the raw line, so a line given back is held with its tokens. The view returned
  // points into unmasked_, which the next unmasked line overwrites.
  if (unmask_ && !unmask_->empty() && last_.find("{!") != std::string_view::npos) {
    unmasked_ = UnmaskCallingEnvironmentTokens(last_, *unmask_);
    return unmasked_;
  }
  return last_;
}

void LogLineCursor::PushBack() {
  if (pushedBack_ || lineNumber_ == 0)
    return;
  pushedBack_ = last_;
  --linesProcessed_;
  --lineNumber_;
}

bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (!IsSpace(c))
      return false;
  }
  return true;
}

std::shared_ptr<SIPMessage> MakeSipLogMessage(const ParseContext& ctx, std::string_view text,
                                              std::string_view deviceIp) {
  return ctx.state.New<SIPMessage>(ctx.debugLog, SipWrappedText{.flavours = ctx.sipFlavours,
                                                                .text = std::string(text),
                                                                .time = TraceTimeContext::Sdi(),
                                                                .deviceIp = deviceIp});
}

void AddSipLogMessage(const ParseContext& ctx, std::shared_ptr<SIPMessage> message,
                      const SourceFileRef& file, int64_t lineNumber, std::string& lastNodeId) {
  if (!message)
    return;
  if (!message->GetNodeId().empty())
    lastNodeId = message->GetNodeId();
  else
    message->SetNodeId(lastNodeId);
  KeepSipCall(ctx, message, file, lineNumber);
}

void ReadSipLogBlocks(const ParseContext& ctx, LogLineCursor& cursor, const SourceFileRef& file,
                      const SipLogBlockFormat& format) {
  std::string lastNodeId;
  std::string address;
  std::string text;
  while (cursor.HasLine()) {
    cursor.Passed();
    const std::string_view start = cursor.TakeLine();
    if (!format.opensBlock(start))
      continue;
    const int64_t startLine = cursor.LineNumber();
    text.assign(start);
    bool ended = false;
    while (!ended && cursor.HasLine()) {
      const std::string_view line = cursor.TakeLine();
      if (line.find(kEndOfSipMessage) != std::string_view::npos) {
        ended = true;
      } else if (format.opensBlock(line)) {
        cursor.PushBack();
        break;
      } else if (std::string_view rest;
                 format.continuesMessage && format.continuesMessage(line, rest)) {
        // A record ".0" after text ending in "SIP/2" gives "SIP/2.0"; after text ending in "^M" it
        // starts a new line.
        if (EndsWith(text, "^M"))
          text.append(kLineJoin);
        text.append(rest);
      } else if (!IsBlankLine(line)) {
        text.append(kLineJoin).append(line);
      }
    }
    // Runs only after the end marker: a body cut short by a start line or the file's end uses the
    // address found earlier.
    while (ended && cursor.HasLine()) {
      const std::string_view line = cursor.TakeLine();
      if (line.find(format.addressMarker) != std::string_view::npos) {
        // A marker line without a bracketed address still ends the search and keeps the former
        // address.
        if (const auto found = BracketedAddress(line))
          address.assign(*found);
        break;
      }
      if (format.opensBlock(line)) {
        cursor.PushBack();
        break;
      }
    }
    AddSipLogMessage(ctx, MakeSipLogMessage(ctx, text, address), file, startLine, lastNodeId);
  }
  LogDoneParsing(ctx);
}

void LogDoneParsing(const ParseContext& ctx) {
  LogIntake(ctx.debugLog, " Done Parsing");
}

std::optional<std::string_view> BracketedAddress(std::string_view line) {
  static const Regex address(R"(\[(\d*\.\d*\.\d*\.\d*)\])");
  if (line.find('[') == std::string_view::npos)
    return std::nullopt;
  Match m;
  if (!address.Search(line, m))
    return std::nullopt;
  return m.Group(1);
}

} // namespace sorvane
