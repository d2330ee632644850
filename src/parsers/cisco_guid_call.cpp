#include "parsers/cisco_guid_call.h"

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

void RecordCiscoGuidCall(IosGuidList& calls, const SIPMessage& message,
                         const CdrTimeFormatter* times) {
  if (message.ciscoGuid.empty())
    return;
  auto [it, added] = calls.try_emplace(message.ciscoGuid);
  if (added || !it->second) {
    CdrPtr record = NewCallRecordFrom(message, times);
    record->SetText(CdrField::IncomingProtocolID, kSipProtocolId);
    record->SetText(CdrField::IncomingProtocolCallRef, message.GetAnalysisCallId());
    it->second = std::move(record);
    return;
  }
  CdrDataStruct& record = *it->second;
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
