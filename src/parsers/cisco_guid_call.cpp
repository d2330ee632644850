#include "parsers/cisco_guid_call.h"

#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "core/map_merge.h"
#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

CdrPtr NewCallRecordFrom(const SIPMessage& message, const CdrTimeFormatter* times) {
  auto record = std::make_shared<CdrDataStruct>(nullptr, times);
  record->SetText(CdrField::callingPartyNumber, message.fromHeaderUser);
  record->SetText(CdrField::originalCalledPartyNumber, message.toHeaderUser);
  record->SetText(CdrField::finalCalledPartyNumber, message.toHeaderUser);
  record->SetOriginationFromMsec(message.GetEpochTimestamp());
  return record;
}

namespace {

// Where the GUIDs looked up last stood in the map, by where their interned
// texts stand: a call's messages come close together, and finding the entry
// in its bucket spares hashing the GUID. A hint is only a place to look: a
// stale one finds no equal key there, and the map is searched as usual. Each
// thread has its own.
struct GuidHint {
  const char* text = nullptr;
  size_t bucket = 0;
  size_t buckets = 0; // the map's bucket count then; 0: none
};
constexpr size_t kGuidHints = 16;
thread_local std::array<GuidHint, kGuidHints> guidHints;

GuidHint& HintOf(const std::string& guid) {
  constexpr int kBits = std::countr_zero(kGuidHints);
  const auto mixed = reinterpret_cast<uintptr_t>(guid.data()) * 0x9E3779B97F4A7C15ull;
  return guidHints[static_cast<size_t>(mixed >> (64 - kBits))];
}

// The record of `guid` in the bucket the hint names, or none.
CdrPtr* FindByHint(IosGuidList& calls, const std::string& guid, const GuidHint& hint) {
  if (hint.text != guid.data() || hint.buckets != calls.bucket_count())
    return nullptr;
  for (auto it = calls.begin(hint.bucket); it != calls.end(hint.bucket); ++it) {
    if (it->first == guid || EqualsNoCase(it->first, guid))
      return &it->second;
  }
  return nullptr;
}

} // namespace

void RecordCiscoGuidCall(IosGuidList& calls, const SIPMessage& message,
                         const CdrTimeFormatter* times) {
  const std::string& guid = message.ciscoGuid;
  if (guid.empty())
    return;
  GuidHint& hint = HintOf(guid);
  CdrPtr* found = FindByHint(calls, guid, hint);
  if (!found) {
    found = &calls.try_emplace(guid).first->second;
    hint = {guid.data(), calls.bucket(guid), calls.bucket_count()};
  }
  CdrPtr& slot = *found;
  if (!slot) {
    CdrPtr record = NewCallRecordFrom(message, times);
    record->SetText(CdrField::IncomingProtocolID, kSipProtocolId);
    record->SetText(CdrField::IncomingProtocolCallRef, message.GetAnalysisCallId());
    slot = std::move(record);
    return;
  }
  CdrDataStruct& record = *slot;
  record.SetText(CdrField::finalCalledPartyNumber, message.toHeaderUser);
  record.SetText(CdrField::OutgoingProtocolID, kSipProtocolId);
  record.SetText(CdrField::OutgoingProtocolCallRef, message.GetAnalysisCallId());
}

void MergeCiscoGuidCalls(IosGuidList& calls, IosGuidList& part, IosGuidList* unused) {
  std::erase_if(part, [](const auto& entry) { return !entry.second; });
  // A GUID new here moves over with its node; a GUID held here gives its
  // record the file's outgoing side, and the file's entry stays in `part`.
  MergeNewKeys(calls, part, [](CdrPtr& held, CdrPtr& made) {
    if (!held) {
      held = std::move(made);
      return;
    }
    // The file's record was made by its first message of the GUID; a later
    // one set the outgoing side. With none, the first message is the last.
    const CdrDataStruct& last = *made;
    const bool oneMessage = last.OutgoingProtocolID().empty();
    CdrDataStruct& record = *held;
    record.SetText(CdrField::finalCalledPartyNumber, last.finalCalledPartyNumber());
    record.SetText(CdrField::OutgoingProtocolID, kSipProtocolId);
    record.SetText(CdrField::OutgoingProtocolCallRef,
                   oneMessage ? last.IncomingProtocolCallRef() : last.OutgoingProtocolCallRef());
  });
  if (unused)
    *unused = std::move(part);
  part.clear();
}

} // namespace sorvane
