#include "parsers/ios/ios_trace_reader.h"

#include <vector>

#include "core/regex.h"
#include "parsers/ios/cover_buffer.h"
#include "parsers/sip_flavour_table.h"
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

class IosReader {
public:
  static constexpr bool kEndLogLine = true;

  IosReader(const ParseContext& ctx, const SourceFileRef& file) : ctx_(ctx), file_(file) {}

  int StartsEntry(std::string_view line) const { return EntryKind(line); }

  BodyEnd EndsBody(int kind, std::string_view line) const {
    if (kind != kCover)
      return IsTimeStampedDebugLine(line) ? BodyEnd::kGiveBack : BodyEnd::kNo;
    if (Contains(line, kCoverBufferEnd))
      return BodyEnd::kTake;
    // A block that lost its closing line ends where the next entry begins.
    if (EntryKind(line) != kNone || IsTimeStampedDebugLine(line))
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
    auto message =
        ctx_.state.New<SIPMessage>(ctx_.state.sip, ctx_.debugLog, body, TraceTimeContext{},
                                     nullptr, nullptr, "", DefaultSipFlavours());
    // A block without addresses leaves the gateway's address as it was.
    if (!message->GetNodeId().empty())
      gateway_ = message->GetNodeId();
    if (!KeepSipMessage(ctx_, message, file_, lineNumber))
      return;
    ParseState& state = ctx_.state;
    if (EqualsNoCase(message->GetMsgName(), "INVITE") && message->toTag.empty()) {
      CdrPtr record = NewCallRecordFrom(*message);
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
      message->SetFileName(file_->name);
      message->SetSourceFilePath(file_->path);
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
