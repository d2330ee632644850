/*
 * Walks the log once and builds SIP messages from facts spread over several kinds of line. Socket
 * lines set the peer address, transport lines start a message whose text Collect gathers, and SDP
 * marker lines start a session description gathered the same way. Addresses, the last time and the
 * pending description are carried from line to line, so the result depends on reading the lines in
 * file order. A message may be filled in after it was kept, when its description is logged later.
 */
#include "parsers/webex/webex_app_log_reader.h"

#include <memory>
#include <string>

#include "core/intake_log.h"
#include "core/text.h"
#include "parsers/parse_state.h"
#include "parsers/sip_log_reader_frame.h"
#include "parsers/text_reader_frame.h"
#include "parsers/webex/webex_app_sip_flavour.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr std::string_view kRedacted = "****redacted from logs****";

class WebexAppReader {
public:
  WebexAppReader(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file)
      : ctx_(ctx), file_(file), cursor_(lines, ctx.state.linesProcessed, ctx.callingEnvironment) {}

  void Run() {
    while (cursor_.HasLine()) {
      cursor_.Passed();
      const std::string_view line = cursor_.TakeLine();
      if (!MayBeWebexAppMarkedLine(line))
        continue;
      if (IsWebexAppSocketLine(line)) {
        // A socket line without an address leaves the earlier peer in force.
        if (const auto peer = WebexAppSocketPeer(line))
          peer_.assign(*peer);
      } else if (const auto transport = ReadWebexAppTransportLine(line)) {
        MessageStep(*transport);
      } else if (IsWebexAppSdpMarkerLine(line)) {
        SdpStep();
      }
    }
    LogDoneParsing(ctx_);
  }

private:
  // The lines up to the next entry line (given back) or the end of the
  // file; blank lines are left out.
  void Collect(std::string& text) {
    while (cursor_.HasLine()) {
      const std::string_view line = cursor_.TakeLine();
      if (IsWebexAppEntryLine(line)) {
        // The entry line may itself be a transport, socket or SDP marker line, so Run must see it
        // again; without this, every second one of adjacent messages would be lost.
        cursor_.PushBack();
        return;
      }
      if (IsBlankLine(line))
        continue;
      if (!text.empty())
        text.append(kLineJoin);
      text.append(line);
    }
  }

  void MessageStep(const WebexAppTransport& transport) {
    // Read before Collect moves the cursor, so that the message is listed under its transport
    // line.
    const int64_t lineNumber = cursor_.LineNumber();
    int64_t epochMsec = lastEpochMsec_;
    if (transport.epochMsec) {
      epochMsec = *transport.epochMsec;
    } else {
      LogIntake(ctx_.debugLog, " Webex App log: no time on the transport line " +
                                   std::to_string(lineNumber) + "; the previous message's kept");
    }
    lastEpochMsec_ = epochMsec;
    text_.clear();
    Collect(text_);
    const std::string_view rxTx = transport.sent ? "TX" : "RX";
    const std::string& source = transport.sent ? own_ : peer_;
    const std::string& destination = transport.sent ? peer_ : own_;
    auto message =
        ctx_.state.New<SIPMessage>(ctx_.debugLog, SipSplitText{.text = text_,
                                                               .sourceIp = source,
                                                               .destinationIp = destination,
                                                               .epochMsec = epochMsec,
                                                               .rxTx = rxTx});
    // The top Via names the sender of a request, and a response carries it back. It is therefore
    // the client's own address when a request was sent (true, true) or a response received (false,
    // false); in the other two cases it is the peer's.
    if (transport.request == transport.sent) {
      own_ = message->GetViaHeaderIp();
      message->SetNodeId(own_);
    }
    MatchSdp(message);
    KeepSipMessage(ctx_, message, file_, lineNumber);
  }

  // A message whose session description was redacted takes the block
  // logged before it when it was sent, else waits for the next one. A
  // block fills one message at most.
  void MatchSdp(const std::shared_ptr<SIPMessage>& message) {
    const std::string_view text = message->GetMsgText();
    if (text.find("****") == npos || FindNoCase(text, kRedacted) == npos ||
        (!ContainsNoCase(text, "Content-Type: application/sdp") &&
         !ContainsNoCase(text, "Content-Type:application/sdp")))
      return;
    // A received message waits even if an unused block is at hand. A newer waiting message
    // replaces an older one, which then stays redacted.
    if (sdpUnused_ && message->GetDirectionText() == "Out") {
      message->ReplaceRedactedSDP(lastSdp_);
      sdpUnused_ = false;
      return;
    }
    awaiting_ = message;
  }

  void SdpStep() {
    // The marker line holds "v=0" itself and Collect starts on the line after it, so the first
    // line of the block is put in here.
    lastSdp_ = "v=0";
    Collect(lastSdp_);
    if (awaiting_) {
      // Shared ownership lets this reach a message that KeepSipMessage has already handled.
      awaiting_->ReplaceRedactedSDP(lastSdp_);
      awaiting_.reset();
      sdpUnused_ = false;
    } else {
      sdpUnused_ = true;
    }
  }

  const ParseContext& ctx_;
  const SourceFileRef& file_;
  LogLineCursor cursor_;
  std::string peer_ = "unknown";
  std::string own_ = "unknown";
  std::string text_;
  std::string lastSdp_;
  bool sdpUnused_ = false;
  std::shared_ptr<SIPMessage> awaiting_;
  int64_t lastEpochMsec_ = 0;
};

} // namespace

void ParseWebexAppWxCalling(const ParseContext& ctx, ArrayIterator& lines,
                            const SourceFileRef& file, const MessagesToRead&) {
  WebexAppReader reader(ctx, lines, file);
  reader.Run();
}

} // namespace sorvane
