// One SIP request or response found in a trace, with the identifiers the
// rest of the system correlates on. Construction recognises the trace style
// that wraps the SIP text, sets direction, addresses and time and reads the
// start line and headers; it touches nothing outside the message. A reader
// that keeps the message registers its identifiers in the load's SIP stores
// (RegisterIdentifiers), which the keep steps of the readers do. The trace
// styles are the flavours of a SipFlavourTable (sip_trace_flavour.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/instance_census.h"
#include "core/message.h"
#include "core/message_list.h"
#include "core/trace_time_context.h"

namespace sorvane {

class DebugLog;
struct PickLists;
struct SipStores;
struct IosTraceBufferElement;
struct PcapHeaderData;
struct SipFlavourInput;
class SipFlavourTable;

// A SIP text as a trace wraps it: the first flavour of `flavours` that
// matches unwraps it, a plain SIP text when none does. Every SIP-carrying
// text reader and the capture reader make their messages from one.
struct SipWrappedText {
  const SipFlavourTable& flavours;
  // Kept by the message as its own (move it in to spare a copy).
  std::string text{};
  TraceTimeContext time{};
  // The event record the text came in; may be null.
  const IosTraceBufferElement* iosElement = nullptr;
  // The packet that carried the text; may be null.
  const PcapHeaderData* pcapHeader = nullptr;
  // The tracing device's own address when the reader knows it.
  std::string_view deviceIp{};
};

// A SIP text whose addresses, time and direction the reader has split out
// itself.
struct SipSplitText {
  std::string_view text{};
  std::string_view sourceIp{};
  std::string_view destinationIp{};
  int64_t epochMsec = 0;   // ms since 1970
  std::string_view rxTx{}; // "RX" or "TX" in any case; anything else gives no direction
};

class SIPMessage : public Message, public CountedInstance<SIPMessage> {
public:
  static constexpr std::string_view kCensusName = "SIPMessage";
  // Faults the flavours find while unwrapping go to `log`.
  SIPMessage(DebugLog& log, SipWrappedText wrapped);
  SIPMessage(DebugLog& log, const SipSplitText& split);

  // The message text, its two time lines and, when asked, the source file.
  // Built afresh on each call and cached nowhere, so the const form may run
  // on filter workers.
  std::string Decode(bool withFileName) override { return DecodeText(withFileName); }
  std::string DecodeText(bool withFileName) const;
  std::string GetDirection() const override { return direction; }
  std::string GetProtocolText() const override { return "SIP"; }
  std::string GetMsgName() const override { return messageName; }
  std::string GetHandleText() const override { return deviceTag; }
  std::string GetCallRefText() const override { return callId; }
  void AddMsgNameToPickList(StringList& list) const override;
  void AddTypeValuesToPickLists(PickLists& pickLists) const override;

  const std::string& GetAnalysisCallId() const { return analysisCallId; }
  const std::string& GetCallId() const { return callId; }
  std::string GetCSeq() const;
  const std::string& GetCSeqMethod() const { return cSeqMethod; }
  std::string GetCSeqNumAndMethod() const;
  const std::string& GetDeviceTag() const { return deviceTag; }
  const std::string& GetMessageName() const { return messageName; }
  const std::string& GetPortNumber() const { return portNumber; }
  const std::string& GetRemoteCcCallId() const { return Rare().remoteCcCallId; }
  const std::string& GetSessionIdLocal() const { return Rare().sessionIdLocal; }
  const std::string& GetSessionIdRemote() const { return Rare().sessionIdRemote; }
  const std::string& GetToTag() const { return toTag; }
  const std::string& GetViaHeaderIp() const { return viaHeaderIp; }
  bool IsRequest() const { return isRequest; }

  // Registers the message's Call-ID under its Cisco-Guid, analysis id and
  // session ids in the load's stores: the step a reader takes when it keeps
  // the message, once. Gives whether the message has anything to register.
  bool RegisterIdentifiers(SipStores& stores) const;
  // The same for the session store alone; a load merging a worker's stores
  // moves the Cisco-GUID and analysis-id maps whole (see
  // CallIdListMap::MergeFrom).
  bool RegisterSessionIdentifiers(SipStores& stores) const;
  bool HasIdentifiersToRegister() const;

  // Puts the SDP body in place of the first redaction marker of the text.
  void ReplaceRedactedSDP(std::string_view sdp);

  // --- for the trace flavours while they unwrap the text ---
  using Message::SetIosEventTimestamp;
  using Message::SetIosTimestamp;
  using Message::SetSdlTimestamp;
  using Message::SetSynergyLiteTimestamp;
  using Message::SetTimestamp;
  using Message::SetVcsTimestamp;
  // The text shown for the message, in place of the trace's own.
  void SetMsgText(std::string text) {
    ResolveMsgHash();
    msgText = std::move(text);
    textReplaced_ = true;
  }

  // --- text utilities ---
  // Host part of a start line or a From, To or Via line; empty when none.
  static std::string ExtractHeaderIpAddress(std::string_view line);
  // User part of the line's SIP URI; empty when none.
  static std::string ExtractUriUserPart(std::string_view line);
  static std::vector<std::string_view> ArrayTrim(const std::vector<std::string_view>& lines);
  // Every pair of carriage returns becomes one, left to right.
  static std::string StripLf(std::string_view text);
  static std::string StrPadZero(std::string_view text, int64_t width);

  // Small members first: they fill the bytes after Message's flags. The
  // flags share one byte; all are set while the message is built.
  bool isRequest : 1 = false;

private:
  // What the header scan found for the registration.
  bool remoteCcSession_ : 1 = false; // a pre-split text with a remote-call-control Call-ID
  bool ciscoGuidFound_ : 1 = false;
  bool textReplaced_ : 1 = false; // a flavour set the text shown
  // A pending digest reads the lines of msgText[hashFrom_, hashTo_), each
  // trimmed when hashTrimmed_, as the constructor found them.
  bool hashTrimmed_ : 1 = false;
  uint32_t hashFrom_ = 0;
  uint32_t hashTo_ = 0;

public:
  // The fields, read by the readers and windows; complete once built. All
  // repeat across a dialog (or, as names and addresses, a trace): interned.
  InternedText analysisCallId;
  InternedText callId;
  InternedText ciscoGuid;
  InternedText contentType;
  InternedText cSeqMethod;
  InternedText cSeqNum;
  InternedText deviceTag;
  InternedText direction;
  InternedText fromHeaderUser;
  InternedText messageName;
  InternedText portNumber;
  InternedText toHeaderUser;
  InternedText toTag;
  InternedText viaHeaderIp;

private:
  // Fields most traces leave empty, allocated when one is filled; read
  // through the getters.
  struct RareFields {
    InternedText remoteCcCallId;
    InternedText sessionIdLocal;
    InternedText sessionIdRemote;
  };
  const RareFields& Rare() const;
  RareFields& RareToFill();
  std::unique_ptr<RareFields> rare_;

  void ParseTraceFlavour(const SipFlavourTable& flavours, SipFlavourInput& s);
  void ReadStartLine(std::string_view line);
  // Leaves the digest of the start line onwards for later when the lines
  // can be found again in the text kept; computes it now otherwise.
  void ComputeHash(const SipFlavourInput& s);
  bool HashLinesRecur(const SipFlavourInput& s);
  std::string ComputeMsgHash() const override;
  // The unwrapped text becomes the text shown, unless a flavour set its own.
  void TakeText(SipFlavourInput& s);
  void ScanHeaders(const SipFlavourInput& s, bool preSplit, std::string& toHost);
  void CompleteAddresses(const SipFlavourInput& s, std::string_view toHost);
  std::string NodeByDirection(std::string_view toHost) const;
};

// Calls f with each SIP message of a list, in order.
template <typename F> void ForEachSip(const MessageList& list, F&& f) {
  for (size_t i = 0, n = static_cast<size_t>(list.GetNumMessages()); i < n; ++i) {
    const MessagePtr& m = list.At(i);
    if (m && m->GetMsgType() == kMsgTypeSIP) {
      if (const auto* sip = dynamic_cast<const SIPMessage*>(m.get()))
        f(*sip);
    }
  }
}

} // namespace sorvane
