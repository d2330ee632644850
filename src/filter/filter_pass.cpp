#include "filter/filter_pass.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <optional>

#include "core/parallel_work.h"
#include "core/text.h"
#include "filter/filter_pass_texts.h"
#include "protocols/message_cast.h"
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
      : line(d), callRef(d.GetCallRefValueNoMSB()), text(d.filterText, true) {}
  const FilterData& line;
  int64_t callRef;
  Searcher text;
  // The text's id among the pass's texts looked for together; none when
  // the line's text is looked for on its own.
  uint32_t textId = FilterPassTexts::kNone;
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
  const CallIdToCallIdNode* node = sessions->callIdToCallIdMap.Find(sip.GetCallId());
  return node && node->relatedCallIds.Contains(callId);
}

// Q.931, H.225 and H.245 share the call-reference row; the getters differ.
template <class T> int64_t CallRefOf(const Message& m) {
  const T* t = MessageCast<T>(m);
  return t ? t->GetCallRefValueNoMSB() : 0;
}
template <class T> std::string ProtocolOf(const Message& m) {
  const T* t = MessageCast<T>(m);
  return t ? t->GetProtocol() : std::string();
}

bool KindCriteriaHold(const Message& m, const CompiledLine& c, const SipSessionMapData* sessions) {
  const FilterData& d = c.line;
  // Criteria that a kind cannot carry fail when switched on.
  bool callRefOk = !d.filterByCallref, tcpOk = !d.filterByTcpHandle;
  bool callIdOk = !d.filterBySipCallId, sessionOk = !d.filterBySipSessionId;
  bool fromTagOk = !d.filterBySipFromTag, protocolOk = !d.filterByProtocol;
  switch (m.GetMsgType()) {
  case kMsgTypeQ931:
    if (d.filterByProtocol)
      protocolOk = EqualsNoCase(ProtocolOf<Q931Message>(m), d.protocol);
    if (d.filterByCallref)
      callRefOk = CallRefOf<Q931Message>(m) == c.callRef;
    break;
  case kMsgTypeH225:
    if (d.filterByProtocol)
      protocolOk = EqualsNoCase(ProtocolOf<H225Message>(m), d.protocol);
    if (d.filterByCallref)
      callRefOk = CallRefOf<H225Message>(m) == c.callRef;
    break;
  case kMsgTypeSCCP:
    if (d.filterByProtocol)
      protocolOk = EqualsNoCase("SCCP", d.protocol);
    if (d.filterByTcpHandle) {
      const SkinnyMessage* sccp = MessageCast<SkinnyMessage>(m);
      tcpOk = sccp && EqualsNoCase(sccp->GetTcpHandle(), d.tcpHandle);
    }
    break;
  case kMsgTypeMGCPBackhaul:
    if (d.filterByProtocol)
      protocolOk = EqualsNoCase("MGCP Backhaul", d.protocol);
    break;
  case kMsgTypeMGCP:
    if (d.filterByProtocol)
      protocolOk = EqualsNoCase("MGCP", d.protocol);
    break;
  case kMsgTypeSIP: {
    if (d.filterByProtocol)
      protocolOk = EqualsNoCase("SIP", d.protocol);
    const SIPMessage* sip = MessageCast<SIPMessage>(m);
    if (!sip)
      break;
    if (d.filterBySipCallId)
      callIdOk = CallIdMatches(*sip, d.sipCallId, sessions);
    if (d.filterBySipSessionId)
      sessionOk = EqualsNoCase(sip->GetSessionIdLocal(), d.sipSessionId) ||
                  EqualsNoCase(sip->GetSessionIdRemote(), d.sipSessionId);
    if (d.filterBySipFromTag)
      fromTagOk = EqualsNoCase(sip->GetDeviceTag(), d.sipFromTag);
    break;
  }
  case kMsgTypeH245:
    if (d.filterByProtocol)
      protocolOk = EqualsNoCase("H245", d.protocol);
    if (d.filterByCallref)
      callRefOk = CallRefOf<H245Message>(m) == c.callRef;
    break;
  default:
    return true; // no kind criterion is tested
  }
  return protocolOk && callRefOk && tcpOk && callIdOk && sessionOk && fromTagOk;
}

// Every criterion of the line but its text.
bool OtherCriteriaHold(const Message& m, const CompiledLine& c, const SipSessionMapData* sessions) {
  const FilterData& d = c.line;
  if (d.filterByTimestamp) {
    const int64_t t = m.GetEpochTimestamp();
    if (t < d.timestampStart || t > d.timestampEnd)
      return false;
  }
  if (!KindCriteriaHold(m, c, sessions))
    return false;
  if (d.filterByCorrelationTag && !EqualsNoCase(m.GetCorrelationTag(), d.correlationTag))
    return false;
  if (d.filterByDirection && !EqualsNoCase(m.GetDirectionText(), d.direction))
    return false;
  if (d.filterByNodeId && !EqualsNoCase(m.GetNodeId(), d.nodeId))
    return false;
  if (d.filterByIpAddress && !EqualsNoCase(m.GetIPAddress(), d.ipAddress))
    return false;
  if (d.filterByMessageType && !EqualsNoCase(m.GetMsgName(), d.messageType))
    return false;
  return true;
}

// `decode` gives the message's decode text, asked for only when the line
// tests it.
template <class Decode>
bool LinePasses(const Message& m, const CompiledLine& c, const SipSessionMapData* sessions,
                const Decode& decode) {
  if (!OtherCriteriaHold(m, c, sessions))
    return false;
  return !c.line.useFilterText || c.text.In(decode());
}

} // namespace

MessageKindGate::Decision MessageKindGate::ByKind(int64_t kind) const {
  const auto shown = [](bool on) { return on ? kShow : kHide; };
  switch (kind) {
  case kMsgTypeQ931:
  case kMsgTypeH225:
    return shown(q931);
  case kMsgTypeSCCP:
    return !sccp ? kHide : excludeKeepalives ? kLook : kShow;
  case kMsgTypeMGCPBackhaul:
    return shown(mgcpBackhaul);
  case kMsgTypeMGCP:
    return !mgcp ? kHide : excludeKeepalives ? kLook : kShow;
  case kMsgTypeSIP:
    if (!sip)
      return kHide;
    return excludeSipRegister || excludeSipOptions || excludeSipSubNotify ? kLook : kShow;
  case kMsgTypeH245:
    return shown(h245);
  default:
    return kHide;
  }
}

bool MessageKindGate::Shows(const Message& m) const {
  switch (ByKind(m.GetMsgType())) {
  case kHide:
    return false;
  case kShow:
    return true;
  case kLook:
    break;
  }
  if (const SkinnyMessage* s = MessageCast<SkinnyMessage>(m))
    return !(s->IsKeepalive() || s->IsKeepaliveAck() || s->IsKeepaliveTimeout());
  if (const MGCPMessage* g = MessageCast<MGCPMessage>(m))
    return !g->IsKeepalive();
  if (const SIPMessage* s = MessageCast<SIPMessage>(m)) {
    if (excludeSipRegister && SipNamed(*s, "REGISTER"))
      return false;
    if (excludeSipOptions && SipNamed(*s, "OPTIONS"))
      return false;
    if (excludeSipSubNotify &&
        (SipNamed(*s, "SUBSCRIBE") || SipNamed(*s, "NOTIFY") || SipNamed(*s, "PUBLISH")))
      return false;
  }
  return true;
}

bool FilterLinePasses(Message& m, const FilterData& line, const SipSessionMapData* sessions) {
  return LinePasses(m, CompiledLine(line), sessions, [&m] { return m.Decode(true); });
}

namespace {

enum Verdict : uint8_t { kHidden, kShown, kOnMainThread, kUntested };

using Clock = std::chrono::steady_clock;

// With this many texts among the lines, one scan looks for them all.
constexpr size_t kTextsTogether = 4;
// Messages a worker tests before it looks at the clock again.
constexpr size_t kChunk = 128;

// What one message's test needs: the message is read only when its class
// code does not decide. Off the GUI thread a message is only read through
// const paths: the decode text is built there only for SIP messages, whose
// decode has a const form; a test that needs any other decode is left to
// the GUI thread.
struct PassPlan {
  const FilterPassSettings& settings;
  const std::vector<CompiledLine>& lines;
  const Searcher& search;
  bool useSearch;
  const SipSessionMapData* sessions;
  // The texts of the lines looked for together, and how many lines have one.
  const FilterPassTexts& texts;
  size_t linesWithTexts;

  Verdict Test(const MessageList& list, size_t i, bool onWorker) const {
    const int64_t kind = list.KindAt(i);
    const MessageKindGate::Decision gate = settings.gate.ByKind(kind);
    if (gate == MessageKindGate::kHide)
      return kHidden;
    if (gate == MessageKindGate::kLook && !settings.gate.Shows(*list.At(i)))
      return kHidden;
    if (lines.empty() && !useSearch)
      return kShown;
    if (!onWorker) {
      Message& m = *list.At(i);
      return Match(m, [&m] { return m.Decode(true); });
    }
    const Message& m = *list.At(i);
    if (kind == kMsgTypeSIP) {
      const SIPMessage* sip = MessageCast<SIPMessage>(m);
      return Match(m, [sip] {
        assert(sip);
        return sip ? sip->DecodeText(true) : std::string();
      });
    }
    bool decodes = false;
    const Verdict v = Match(m, [&decodes] {
      decodes = true;
      return std::string();
    });
    return decodes ? kOnMainThread : v;
  }

  template <class Decode> Verdict Match(const Message& m, const Decode& decode) const {
    std::optional<std::string> text; // the decode, made once
    const auto decoded = [&]() -> const std::string& {
      if (!text)
        text.emplace(decode());
      return *text;
    };
    if (!lines.empty()) {
      bool any = false;
      size_t waiting = 0; // lines whose text alone is left to test
      std::vector<uint64_t> wanted;
      for (const CompiledLine& line : lines) {
        if (!OtherCriteriaHold(m, line, sessions))
          continue;
        if (!line.line.useFilterText || line.line.filterText.empty()) {
          any = true;
          break;
        }
        if (line.textId == FilterPassTexts::kNone) {
          if ((any = line.text.In(decoded())))
            break;
          continue;
        }
        if (wanted.empty())
          wanted.assign((texts.Count() + 63) / 64, 0);
        wanted[line.textId >> 6] |= uint64_t{1} << (line.textId & 63);
        ++waiting;
      }
      if (!any && waiting > 0)
        any = texts.AnyIn(decoded(), waiting == linesWithTexts ? nullptr : &wanted);
      if (!any)
        return kHidden;
    }
    if (useSearch && !search.In(decoded()))
      return kHidden;
    return kShown;
  }
};

// Lets pending events run once the budget has passed since they last did.
class Pacer {
public:
  Pacer(const FilterPass::Yield& yield, std::chrono::milliseconds budget)
      : yield_(yield), budget_(budget), last_(Clock::now()) {}
  // When the next yield is due; never without a yield.
  Clock::time_point Deadline() const { return yield_ ? last_ + budget_ : Clock::time_point::max(); }
  // Yields when due; true when it did.
  bool Check() {
    if (!yield_ || Clock::now() < Deadline())
      return false;
    yield_();
    last_ = Clock::now();
    return true;
  }

private:
  const FilterPass::Yield& yield_;
  std::chrono::milliseconds budget_;
  Clock::time_point last_;
};

} // namespace

std::shared_ptr<MessageList> FilterPass::Run(const FilterPassSettings& settings,
                                             const MessageList& source,
                                             const SipSessionMapData* sessions,
                                             const Yield& yield) {
  const uint64_t mine = ++generation_;
  std::vector<CompiledLine> lines;
  FilterPassTexts texts;
  size_t linesWithTexts = 0;
  if (settings.filtersEnabled) {
    lines.reserve(settings.lines.size());
    for (const FilterData& line : settings.lines) {
      lines.emplace_back(line);
      if (line.useFilterText && !line.filterText.empty())
        ++linesWithTexts;
    }
    if (linesWithTexts >= kTextsTogether) {
      for (CompiledLine& line : lines)
        if (line.line.useFilterText && !line.line.filterText.empty())
          line.textId = texts.Add(line.line.filterText);
      // Few distinct texts, or too many to tabulate: each on its own.
      if (texts.Count() < kTextsTogether || !texts.Build()) {
        for (CompiledLine& line : lines)
          line.textId = FilterPassTexts::kNone;
        linesWithTexts = 0;
      }
    }
  }
  const Searcher search(settings.filterText, true);
  const PassPlan plan{
      settings, lines, search,        settings.useFilterText && !settings.filterText.empty(),
      sessions, texts, linesWithTexts};
  Pacer pacer(yield, budget_);
  // The source as it is now: an event run during a yield may change or empty
  // the source itself.
  MessageList walked;
  walked.ShareFrom(source);
  const auto count = static_cast<size_t>(walked.GetNumMessages());
  // The positions shown, kept from the first hidden message on.
  bool allShown = true;
  std::vector<uint32_t> picks;
  auto take = [&](size_t i, uint8_t v) {
    if (v == kShown) {
      if (!allShown)
        picks.push_back(static_cast<uint32_t>(i));
    } else if (allShown) {
      allShown = false;
      picks.reserve(count - 1);
      for (size_t p = 0; p < i; ++p)
        picks.push_back(static_cast<uint32_t>(p));
    }
  };

  // A round tests up to `batch_` messages on worker threads until the time
  // budget runs out; no worker runs while events do, so an event handler
  // never meets a message being read. The calling thread then takes the
  // verdicts in order, tests what the workers left to it, and yields on the
  // budget; the next round starts where the workers stopped.
  const unsigned threads = threads_ > 1 ? threads_ : 1;
  std::vector<uint8_t> verdicts;
  size_t testedHere = 0;
  for (size_t at = 0; at < count;) {
    const size_t end = std::min(count, at + batch_);
    const bool parallel = threads > 1 && end - at >= std::min<size_t>(batch_, 4096);
    if (parallel) {
      verdicts.assign(end - at, kUntested);
      const size_t chunks = (end - at + kChunk - 1) / kChunk;
      const Clock::time_point deadline = pacer.Deadline();
      std::atomic<bool> late{false};
      auto chunk = [&](size_t k, bool onWorker) {
        const size_t to = std::min(end, at + (k + 1) * kChunk);
        for (size_t i = at + k * kChunk; i < to; ++i)
          verdicts[i - at] = plan.Test(walked, i, onWorker);
      };
      // The first chunk runs whatever the clock says, so each round gets on.
      const auto failures = RunParallel(chunks, threads, [&](size_t k) {
        if (k > 0 && (late.load(std::memory_order_relaxed) || Clock::now() >= deadline)) {
          late.store(true, std::memory_order_relaxed);
          return;
        }
        chunk(k, true);
      });
      // A chunk whose worker failed is tested again here, where a failure
      // reaches the caller as it does without workers.
      for (const JobFailure& failed : failures)
        chunk(failed.index, false);
    }
    size_t i = at;
    for (; i < end; ++i) {
      uint8_t v = parallel ? verdicts[i - at] : static_cast<uint8_t>(kUntested);
      if (v == kUntested && parallel)
        break; // the workers' time ran out here
      const bool here = v == kUntested || v == kOnMainThread;
      if (here)
        v = plan.Test(walked, i, false);
      take(i, v);
      if ((here ? (++testedHere & 15) == 0 : ((i - at) & 1023) == 0) && pacer.Check() &&
          generation_ != mine)
        return nullptr;
    }
    at = i;
    if (pacer.Check() && generation_ != mine)
      return nullptr;
  }
  auto shown = std::make_shared<MessageList>();
  if (allShown) {
    shown->ShareFrom(walked);
  } else {
    // Room kept for every message is given back when few were shown.
    if (picks.size() < picks.capacity() / 4)
      picks.shrink_to_fit();
    shown->SelectFrom(walked, std::move(picks));
  }
  return shown;
}

} // namespace sorvane

namespace sorvane {

unsigned FilterPass::DefaultThreads() {
  return WorkerCap();
}

} // namespace sorvane
