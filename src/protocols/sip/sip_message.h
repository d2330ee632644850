// One SIP request or response found in a trace, with the identifiers the
// rest of the system correlates on. The constructors recognise the trace
// style that wraps the SIP text, set direction, addresses and time, read the
// start line and headers and register the identifiers in the load's SIP stores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/message.h"

namespace sorvane {

class DebugLog;
struct PickLists;
struct SipStores;
struct IosTraceBufferElement;
struct PcapHeaderData;

class Regex;

// The pattern of a CUSP "Request received at ..." entry line.
const Regex& CuspEntryPattern();

class SIPMessage : public Message {
public:
  // The universal constructor: every SIP-carrying text reader. `iosElement`
  // and `pcapHeader` may be null; `deviceIp` is the tracing device's own
  // address when the reader knows it.
  SIPMessage(SipStores& stores, DebugLog& log, std::string_view text, std::string_view dateString, bool isSdl,
             int64_t gmtOffset, const IosTraceBufferElement* iosElement, bool usingGlobalGmtOffset,
             const PcapHeaderData* pcapHeader, std::string_view deviceIp);
  // One SIP payload of a captured packet.
  SIPMessage(SipStores& stores, DebugLog& log, std::string_view text, const PcapHeaderData& pcapHeader);
  // A message whose addresses, time (ms since 1970) and direction ("RX" or
  // "TX") the reader has split out itself. The ports are not used.
  SIPMessage(SipStores& stores, DebugLog& log, std::string_view text, std::string_view sourceIp,
             std::string_view sourcePort, std::string_view destinationIp,
             std::string_view destinationPort, int64_t epochMsec, std::string_view rxTx);

  // The message text, its two time lines and, when asked, the source file.
  std::string Decode(bool withFileName) override;
  std::string GetDirectionText() const override { return direction; }
  std::string GetMsgName() const override { return messageName; }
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

  // Puts the SDP body in place of the first redaction marker of the text.
  void ReplaceRedactedSDP(std::string_view sdp);

  // --- text utilities ---
  // Host part of a start line or a From, To or Via line; empty when none.
  static std::string ExtractHeaderIpAddress(std::string_view line);
  // User part of the line's SIP URI; empty when none.
  static std::string ExtractUriUserPart(std::string_view line);
  static std::vector<std::string_view> ArrayTrim(const std::vector<std::string_view>& lines);
  // Every pair of carriage returns becomes one, left to right.
  static std::string StripLf(std::string_view text);
  static std::string StrPadZero(std::string_view text, int64_t width);

  // The fields, read by the readers and windows; complete once built.
  std::string AnalysisCallId;
  std::string CallID;
  std::string cdrCallId;
  std::string CiscoGuid;
  std::string ContentType;
  std::string cSeqMethod;
  std::string cSeqNum;
  std::string deviceTag;
  std::string direction;
  std::string fromHeaderUser;
  bool isRequest = false;
  std::string messageName;
  std::string portNumber;
  std::string RemoteCcCallId;
  std::string SessionIdLocal;
  std::string SessionIdRemote;
  std::string toHeaderUser;
  std::string toTag;
  std::string viaHeaderIp;

private:
  struct SplitText;
  void ParseTraceFlavour(DebugLog& log, SplitText& s, std::string_view dateString, bool isSdl,
                         int64_t gmtOffset, const IosTraceBufferElement* iosElement,
                         bool useGlobalOffset, const PcapHeaderData* pcapHeader);
  void ReadStartLine(std::string_view line);
  void ComputeHash(const SplitText& s);
  void ScanHeaders(SipStores& stores, const SplitText& s, bool preSplit, std::string& toHost);
  void CompleteAddresses(const SplitText& s, std::string_view toHost);
  std::string NodeByDirection(std::string_view toHost) const;
};

} // namespace sorvane
