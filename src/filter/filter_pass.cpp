#include "filter/filter_pass.h"

#include <algorithm>
#include <thread>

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

namespace {

enum Verdict : uint8_t { kHidden, kShown, kOnMainThread };

// What one message's test needs: the decode text is built only for SIP
// messages off the GUI thread (their decode fills no cache); every other
// decode is left to the GUI thread.
struct PassPlan {
  const FilterPassSettings& settings;
  const std::vector<CompiledLine>& lines;
  const Searcher& search;
  bool useSearch;
  bool linesDecode;
  const SipSessionMapData* sessions;

  Verdict Test(Message& m, bool onWorker) const {
    if (!settings.gate.Shows(m))
      return kHidden;
    if (onWorker && (useSearch || linesDecode) && m.getMsgType() != kMsgTypeSIP)
      return kOnMainThread;
    if (!lines.empty()) {
      bool any = false;
      for (const CompiledLine& line : lines)
        if ((any = LinePasses(m, line, sessions)))
          break;
      if (!any)
        return kHidden;
    }
    if (useSearch && !search.In(m.Decode(true)))
      return kHidden;
    return kShown;
  }
};

} // namespace

std::shared_ptr<MessageList> FilterPass::Run(const FilterPassSettings& settings,
                                             const MessageList& source,
                                             const SipSessionMapData* sessions,
                                             const Yield& yield) {
  const uint64_t mine = ++generation_;
  std::vector<CompiledLine> lines;
  bool linesDecode = false;
  if (settings.filtersEnabled) {
    lines.reserve(settings.lines.size());
    for (const FilterData& line : settings.lines) {
      lines.emplace_back(line);
      linesDecode = linesDecode || line.UseFilterText;
    }
  }
  const Searcher search(settings.filterText, true);
  const PassPlan plan{settings,    lines,
                      search,      settings.useFilterText && !settings.filterText.empty(),
                      linesDecode, sessions};
  EventPump pump(yield, budget_);
  auto shown = std::make_shared<MessageList>();

  // Batches are tested on worker threads; no worker runs while events do,
  // so an event handler never meets a message being read.
  const unsigned threads = threads_ > 1 ? threads_ : 1;
  std::vector<uint8_t> verdicts;
  size_t at = 0;
  // The size is read anew: an event run during a yield may empty the source.
  while (at < static_cast<size_t>(source.GetNumMessages())) {
    const size_t end = std::min(static_cast<size_t>(source.GetNumMessages()), at + batch_);
    verdicts.assign(end - at, kHidden);
    auto work = [&](size_t from, size_t to, bool onWorker) {
      for (size_t i = from; i < to; ++i) {
        const MessagePtr& m = source.At(i);
        verdicts[i - at] = m ? plan.Test(*m, onWorker) : kHidden;
      }
    };
    if (threads > 1 && end - at >= std::min<size_t>(batch_, 4096)) {
      std::vector<std::thread> workers;
      const size_t step = (end - at + threads - 1) / threads;
      for (unsigned t = 1; t < threads; ++t) {
        const size_t from = at + step * t;
        if (from < end)
          workers.emplace_back(work, from, std::min(end, from + step), true);
      }
      work(at, std::min(end, at + step), true);
      for (std::thread& w : workers)
        w.join();
    } else {
      work(at, end, false);
    }
    for (size_t i = at; i < end; ++i) {
      uint8_t v = verdicts[i - at];
      if (v == kOnMainThread)
        v = plan.Test(*source.At(i), false);
      if (v == kShown)
        shown->AddMessageWithIndex(source.At(i), source.IndexAt(i));
      if (yield && v != kHidden && (i & 255) == 0) {
        pump.Check();
        if (generation_ != mine)
          return nullptr;
      }
    }
    at = end;
    if (yield) {
      pump.Check();
      if (generation_ != mine)
        return nullptr;
    }
  }
  return shown;
}

} // namespace sorvane

namespace sorvane {

unsigned FilterPass::DefaultThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : std::min(n, 4u);
}

} // namespace sorvane
