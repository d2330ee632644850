#include "parsers/ios/ios_calls.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "parsers/parse_state.h"
#include "parsers/text_reader_frame.h"

namespace sorvane {

namespace {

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
  const size_t most =
      (state.iosGuidList ? state.iosGuidList->size() : 0) + links.KeysInOrder().size();
  state.iosCallsListed.reserve(state.iosCallsListed.size() + most);
  state.parseCallList->Reserve(most);

  if (state.iosGuidList) {
    // In origination order, then by GUID: the same list whatever the hashing.
    // The times are read once, into the keys: a comparison reaches a
    // record only on a tie.
    struct Guid {
      int64_t origination;
      const IosGuidList::value_type* entry;
    };
    std::vector<Guid> guids;
    guids.reserve(state.iosGuidList->size());
    for (const auto& entry : *state.iosGuidList)
      guids.push_back({entry.second->dateTimeOriginationMsec, &entry});
    std::sort(guids.begin(), guids.end(), [](const Guid& a, const Guid& b) {
      if (a.origination != b.origination)
        return a.origination < b.origination;
      return a.entry->first < b.entry->first;
    });
    for (const Guid& guid : guids)
      ListOnce(state, guid.entry->second);
  }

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
    ListOnce(state, records.front());
  }
}

} // namespace sorvane
