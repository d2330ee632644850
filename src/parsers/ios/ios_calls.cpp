#include "parsers/ios/ios_calls.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/interned_text.h"
#include "core/parallel_work.h"
#include "parsers/parse_state.h"
#include "parsers/text_reader_frame.h"

namespace sorvane {

namespace {

// Records of each kind from which the two are built on two threads.
constexpr size_t kApartFrom = 2048;

void ListOnce(ParseState& state, const CdrPtr& record) {
  if (state.iosCallsListed.insert(record.get()).second)
    state.parseCallList->AddCall(record);
}

} // namespace

void FindIosCalls(const ParseContext& ctx) {
  ParseState& state = ctx.state;
  if (!state.parseCallList)
    return;
  const IosCorrelationIdToSipCallIdMap& links = state.iosCorrelationIdToSipCallid;
  const size_t guidCount = state.iosGuidList ? state.iosGuidList->size() : 0;
  const size_t linkCount = links.KeysInOrder().size();
  state.iosCallsListed.reserve(state.iosCallsListed.size() + guidCount + linkCount);
  state.parseCallList->Reserve(guidCount + linkCount);

  // The records by GUID are listed first, then the calls the links make.
  // The two touch nothing of each other until the links' calls are listed,
  // so a large load builds them at once.
  auto guids = [&] {
    if (!state.iosGuidList)
      return;
    // In origination order, then by GUID: the same list whatever the hashing.
    // The times are read once, into the keys: a comparison reaches a
    // record only on a tie.
    struct Guid {
      int64_t origination;
      const IosGuidList::value_type* entry;
    };
    std::vector<Guid> order;
    order.reserve(state.iosGuidList->size());
    for (const auto& entry : *state.iosGuidList)
      order.push_back({entry.second->dateTimeOriginationMsec, &entry});
    std::sort(order.begin(), order.end(), [](const Guid& a, const Guid& b) {
      if (a.origination != b.origination)
        return a.origination < b.origination;
      return a.entry->first < b.entry->first;
    });
    for (const Guid& guid : order)
      ListOnce(state, guid.entry->second);
  };

  std::vector<CdrPtr> linked; // in the links' order
  auto calls = [&] {
    linked.reserve(linkCount);
    std::vector<CdrPtr> records;
    for (const std::string& correlationId : links.KeysInOrder()) {
      const UniqueTextList& callIds = links.Get(correlationId);
      records.clear();
      std::string chosen;
      for (const std::string& callId : callIds) {
        CdrPtr record = state.tempIosCdrData.GetCdrDataForSipCallid(callId);
        if (!record)
          continue;
        if (!record->IncomingProtocolCallRef().empty())
          chosen = record->IncomingProtocolCallRef();
        records.push_back(std::move(record));
      }
      if (chosen.empty())
        continue;
      for (const std::string& callId : callIds)
        state.sip.sipAnalysisIdToCallId.AssignCallIdToAnalysisId(chosen, callId);
      CdrDataStruct& call = *records.front();
      call.SetText(CdrField::IncomingProtocolCallRef, chosen);
      call.SetText(CdrField::IncomingProtocolID, kSipProtocolId);
      call.SetText(CdrField::OutgoingProtocolCallRef, chosen);
      call.SetText(CdrField::OutgoingProtocolID, kSipProtocolId);
      if (records.size() >= 2)
        call.SetText(CdrField::finalCalledPartyNumber, records[1]->finalCalledPartyNumber());
      linked.push_back(std::move(records.front()));
    }
  };
  if (guidCount >= kApartFrom && linkCount >= kApartFrom) {
    // What the helper interns goes where this thread's texts go.
    RunBeside({[&, pool = state.Texts()] {
                const InternScope scope(pool);
                calls();
              }},
              guids);
  } else {
    guids();
    calls();
  }
  for (const CdrPtr& record : linked)
    ListOnce(state, record);
}

} // namespace sorvane
