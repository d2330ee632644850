#include "filter/filter_pass.h"

#include "core/event_pump.h"
#include "core/text.h"
#include "protocols/q931/h225_message.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "protocols/sip/sip_message.h"
#include "protocols/sip/sip_session_map_data.h"

namespace sorvane {

namespace {

// A line with the values a test compares made once per pass.
struct CompiledLine {
  explicit CompiledLine(const FilterData& d)
      : line(d), callRef(d.GetCallRefValueNoMSB()), text(d.FilterText, true) {}
  const FilterData& line;
  int64_t callRef;
  Searcher text;
};

bool SipNamed(const SIPMessage& sip, std::string_view method) {
  return EqualsNoCase(sip.GetMessageName(), method) || EqualsNoCase(sip.GetCSeqMethod(), method);
}

bool CallIdMatches(const SIPMessage& sip, const std::string& callId,
                   const SipSessionMapData* sessions) {
  if (EqualsNoCase(sip.GetCallId(), callId) || EqualsNoCase(sip.GetAnalysisCallId(), callId))
    return true;
  if (!sessions)
    return false;
  const CallIdToCallIdNode* node = sessions->CallIdToCallIdMap.Find(sip.GetCallId());
  return node && node->RelatedCallIds.Contains(callId);
}

// Q.931, H.225 and H.245 share the call-reference row; the getters differ.
template <class T> int64_t CallRefOf(const Message& m) {
  const auto* t = dynamic_cast<const T*>(&m);
  return t ? t->GetCallRefValueNoMSB() : 0;
}
template <class T> std::string ProtocolOf(const Message& m) {
  const auto* t = dynamic_cast<const T*>(&m);
  return t ? t->GetProtocol() : std::string();
}

bool KindCriteriaHold(const Message& m, const CompiledLine& c, const SipSessionMapData* sessions) {
  const FilterData& d = c.line;
  // Criteria that a kind cannot carry fail when switched on.
  bool callRefOk = !d.FilterByCallref, tcpOk = !d.FilterByTCPHandle;
  bool callIdOk = !d.FilterBySipCallId, sessionOk = !d.FilterBySipSessionId;
  bool fromTagOk = !d.FilterBySipFromTag, protocolOk = !d.FilterByProtocol;
  switch (m.getMsgType()) {
  case kMsgTypeQ931:
    if (d.FilterByProtocol)
      protocolOk = EqualsNoCase(ProtocolOf<Q931Message>(m), d.Protocol);
    if (d.FilterByCallref)
      callRefOk = CallRefOf<Q931Message>(m) == c.callRef;
    break;
  case kMsgTypeH225:
    if (d.FilterByProtocol)
      protocolOk = EqualsNoCase(ProtocolOf<H225Message>(m), d.Protocol);
    if (d.FilterByCallref)
      callRefOk = CallRefOf<H225Message>(m) == c.callRef;
    break;
  case kMsgTypeSCCP:
    if (d.FilterByProtocol)
      protocolOk = EqualsNoCase("SCCP", d.Protocol);
    if (d.FilterByTCPHandle) {
      const auto* sccp = dynamic_cast<const SkinnyMessage*>(&m);
      tcpOk = sccp && EqualsNoCase(sccp->GetTcpHandle(), d.tcpHandle);
    }
    break;
  case kMsgTypeMGCPBackhaul:
    if (d.FilterByProtocol)
      protocolOk = EqualsNoCase("MGCP Backhaul", d.Protocol);
    break;
  case kMsgTypeMGCP:
    if (d.FilterByProtocol)
      protocolOk = EqualsNoCase("MGCP", d.Protocol);
    break;
  case kMsgTypeSIP: {
    if (d.FilterByProtocol)
      protocolOk = EqualsNoCase("SIP", d.Protocol);
    const auto* sip = dynamic_cast<const SIPMessage*>(&m);
    if (!sip)
      break;
    if (d.FilterBySipCallId)
      callIdOk = CallIdMatches(*sip, d.SipCallId, sessions);
    if (d.FilterBySipSessionId)
      sessionOk = EqualsNoCase(sip->GetSessionIdLocal(), d.SipSessionId) ||
                  EqualsNoCase(sip->GetSessionIdRemote(), d.SipSessionId);
    if (d.FilterBySipFromTag)
      fromTagOk = EqualsNoCase(sip->GetDeviceTag(), d.SipFromTag);
    break;
  }
  case kMsgTypeH245:
    if (d.FilterByProtocol)
      protocolOk = EqualsNoCase("H245", d.Protocol);
    if (d.FilterByCallref)
      callRefOk = CallRefOf<H245Message>(m) == c.callRef;
    break;
  default:
    return true; // no kind criterion is tested
  }
  return protocolOk && callRefOk && tcpOk && callIdOk && sessionOk && fromTagOk;
}

bool LinePasses(Message& m, const CompiledLine& c, const SipSessionMapData* sessions) {
  const FilterData& d = c.line;
  if (d.FilterByTimestamp) {
    const int64_t t = m.GetEpochTimestamp();
    if (t < d.TimestampStart || t > d.TimestampEnd)
      return false;
  }
  if (!KindCriteriaHold(m, c, sessions))
    return false;
  if (d.FilterByCorrelationTag && !EqualsNoCase(m.GetCorrelationTag(), d.correlationTag))
    return false;
  if (d.FilterByDirection && !EqualsNoCase(m.GetDirectionText(), d.Direction))
    return false;
  if (d.FilterByNodeId && !EqualsNoCase(m.GetNodeId(), d.NodeId))
    return false;
  if (d.FilterByIPAddress && !EqualsNoCase(m.GetIPAddress(), d.IPAddress))
    return false;
  if (d.FilterByMessageType && !EqualsNoCase(m.GetMsgName(), d.MessageType))
    return false;
  if (d.UseFilterText && !c.text.In(m.Decode(true)))
    return false;
  return true;
}

} // namespace

bool MessageKindGate::Shows(const Message& m) const {
  switch (m.getMsgType()) {
  case kMsgTypeQ931:
  case kMsgTypeH225:
    return q931;
  case kMsgTypeSCCP: {
    if (!sccp)
      return false;
    if (!excludeKeepalives)
      return true;
    const auto* s = dynamic_cast<const SkinnyMessage*>(&m);
    return !(s && (s->IsKeepalive() || s->IsKeepaliveAck() || s->IsKeepaliveTimeout()));
  }
  case kMsgTypeMGCPBackhaul:
    return mgcpBackhaul;
  case kMsgTypeMGCP: {
    if (!mgcp)
      return false;
    const auto* g = dynamic_cast<const MGCPMessage*>(&m);
    return !(excludeKeepalives && g && g->IsKeepalive());
  }
  case kMsgTypeSIP: {
    if (!sip)
      return false;
    if (!excludeSipRegister && !excludeSipOptions && !excludeSipSubNotify)
      return true;
    const auto* s = dynamic_cast<const SIPMessage*>(&m);
    if (!s)
      return true;
    if (excludeSipRegister && SipNamed(*s, "REGISTER"))
      return false;
    if (excludeSipOptions && SipNamed(*s, "OPTIONS"))
      return false;
    if (excludeSipSubNotify &&
        (SipNamed(*s, "SUBSCRIBE") || SipNamed(*s, "NOTIFY") || SipNamed(*s, "PUBLISH")))
      return false;
    return true;
  }
  case kMsgTypeH245:
    return h245;
  default:
    return false;
  }
}

bool FilterLinePasses(Message& m, const FilterData& line, const SipSessionMapData* sessions) {
  return LinePasses(m, CompiledLine(line), sessions);
}

std::shared_ptr<MessageList> FilterPass::Run(const FilterPassSettings& settings,
                                             const MessageList& source,
                                             const SipSessionMapData* sessions,
                                             const Yield& yield) {
  const uint64_t mine = ++generation_;
  std::vector<CompiledLine> lines;
  if (settings.filtersEnabled) {
    lines.reserve(settings.lines.size());
    for (const FilterData& line : settings.lines)
      lines.emplace_back(line);
  }
  const Searcher search(settings.filterText, true);
  const bool useSearch = settings.useFilterText && !settings.filterText.empty();
  EventPump pump(yield, budget_);

  auto shown = std::make_shared<MessageList>();
  // The size is read anew: an event run during a yield may empty the source.
  for (size_t i = 0; i < static_cast<size_t>(source.GetNumMessages()); ++i) {
    if (yield && i % checkEvery_ == 0) {
      pump.Check();
      if (generation_ != mine)
        return nullptr;
    }
    const MessagePtr& m = source.At(i);
    if (!m || !settings.gate.Shows(*m))
      continue;
    if (!lines.empty()) {
      bool any = false;
      for (const CompiledLine& line : lines)
        if ((any = LinePasses(*m, line, sessions)))
          break;
      if (!any)
        continue;
    }
    if (useSearch && !search.In(m->Decode(true)))
      continue;
    shown->AddMessageWithIndex(m, source.IndexAt(i));
  }
  return shown;
}

} // namespace sorvane
