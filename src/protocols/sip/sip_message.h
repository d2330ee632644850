// One SIP request or response found in a trace, with the identifiers the
// rest of the system correlates on. The constructors recognise the trace
// style that wraps the SIP text, set direction, addresses and time, read the
// start line and headers and register the identifiers in the load's SIP stores.
// The trace styles are the flavours of a SipFlavourTable (sip_trace_flavour.h)
// that the reader passes.
#pragma once

#include <cstdint>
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

class SIPMessage : public Message, public CountedInstance<SIPMessage> {
public:
  static constexpr std::string_view kCensusName = "SIPMessage";
  // The universal constructor: every SIP-carrying text reader. `iosElement`
  // and `pcapHeader` may be null; `deviceIp` is the tracing device's own
  // address when the reader knows it. The first flavour of `flavours` that
  // matches unwraps the text; a plain SIP text when none does. The message
  // keeps `text` as its own (pass a temporary to spare a copy).
  SIPMessage(SipStores& stores, DebugLog& log, std::string text, const TraceTimeContext& time,
             const IosTraceBufferElement* iosElement, const PcapHeaderData* pcapHeader,
             std::string_view deviceIp, const SipFlavourTable& flavours);
  // One SIP payload of a captured packet.
  SIPMessage(SipStores& stores, DebugLog& log, std::string_view text,
             const PcapHeaderData& pcapHeader, const SipFlavourTable& flavours);
  // A message whose addresses, time (ms since 1970) and direction ("RX" or
  // "TX") the reader has split out itself. The ports are not used.
  SIPMessage(SipStores& stores, DebugLog& log, std::string_view text, std::string_view sourceIp,
             std::string_view sourcePort, std::string_view destinationIp,
             std::string_view destinationPort, int64_t epochMsec, std::string_view rxTx);

  // The message text, its two time lines and, when asked, the source file.
  // Built afresh on each call and cached nowhere, so the const form may run
  // on filter workers.
  std::string Decode(bool withFileName) override { return DecodeText(withFileName); }
  std::string DecodeText(bool withFileName) const;
  std::string GetDirection() const override { return direction; }
  std::string GetProtocolText() const override { return "SIP"; }
  std::string GetMsgName() const override { return messageName; }
  std::string GetHandleText() const override { return deviceTag; }
  std::string GetCallRefText() const override { return CallID; }
  void AddTypeValuesToPickLists(PickLists& pickLists) const override;

  const std::string& GetAnalysisCallId() const { return AnalysisCallId; }
  const std::string& GetCallId() const { return CallID; }
  std::string GetCSeq() const;
  const std::string& GetCSeqMethod() const { return cSeqMethod; }
  std::string GetCSeqNumAndMethod() const;
  const std::string& GetDeviceTag() const { return deviceTag; }
  const std::string& GetMessageName() const { return messageName; }
  const std::string& GetPortNumber() const { return portNumber; }
  const std::string& GetSessionIdLocal() const { return SessionIdLocal; }
  const std::string& GetSessionIdRemote() const { return SessionIdRemote; }
  const std::string& GetToTag() const { return toTag; }
  const std::string& GetViaHeaderIp() const { return viaHeaderIp; }
  bool IsRequest() const { return isRequest; }

  // Registers the message's Call-ID under its Cisco-Guid, analysis id and
  // session ids in the load's stores, as the constructor does. Gives whether
  // the message has anything to register.
  bool RegisterIdentifiers(SipStores& stores) const;
  // The same for the session store alone, the message counted as
  // registering; a load merging a worker's stores moves the Cisco-GUID and
  // analysis-id maps whole (see CallIdListMap::MergeFrom).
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

  // The fields, read by the readers and windows; complete once built. All
  // repeat across a dialog (or, as names and addresses, a trace): interned.
  InternedText AnalysisCallId;
  InternedText CallID;
  InternedText cdrCallId;
  InternedText CiscoGuid;
  InternedText ContentType;
  InternedText cSeqMethod;
  InternedText cSeqNum;
  InternedText deviceTag;
  InternedText direction;
  InternedText fromHeaderUser;
  bool isRequest = false;
  InternedText messageName;
  InternedText portNumber;
  InternedText RemoteCcCallId;
  InternedText SessionIdLocal;
  InternedText SessionIdRemote;
  InternedText toHeaderUser;
  InternedText toTag;
  InternedText viaHeaderIp;

private:
  // What the header scan found for the registration.
  bool remoteCcSession_ = false; // a pre-split text with a remote-call-control Call-ID
  bool ciscoGuidFound_ = false;
  bool textReplaced_ = false; // a flavour set the text shown
  // A pending digest reads the lines of msgText[hashFrom_, hashTo_), each
  // trimmed when hashTrimmed_, as the constructor found them.
  bool hashTrimmed_ = false;
  uint32_t hashFrom_ = 0;
  uint32_t hashTo_ = 0;

  void ParseTraceFlavour(const SipFlavourTable& flavours, SipFlavourInput& s);
  void ReadStartLine(std::string_view line);
  // Leaves the digest of the start line onwards for later when the lines
  // can be found again in the text kept; computes it now otherwise.
  void ComputeHash(const SipFlavourInput& s);
  bool HashLinesRecur(const SipFlavourInput& s);
  std::string ComputeMsgHash() const override;
  // The unwrapped text becomes the text shown, unless a flavour set its own.
  void TakeText(SipFlavourInput& s);
  void ScanHeaders(SipStores& stores, const SipFlavourInput& s, bool preSplit, std::string& toHost);
  void CompleteAddresses(const SipFlavourInput& s, std::string_view toHost);
  std::string NodeByDirection(std::string_view toHost) const;
};

// Calls f with each SIP message of a list, in order.
template <typename F> void ForEachSip(const MessageList& list, F&& f) {
  for (size_t i = 0, n = static_cast<size_t>(list.GetNumMessages()); i < n; ++i) {
    const MessagePtr& m = list.At(i);
    if (m && m->getMsgType() == kMsgTypeSIP) {
      if (const auto* sip = dynamic_cast<const SIPMessage*>(m.get()))
        f(*sip);
    }
  }
}

} // namespace sorvane
