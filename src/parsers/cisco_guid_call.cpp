#include "parsers/cisco_guid_call.h"

#include <iterator>
#include <memory>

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
  // One pass: a GUID new here moves over with its node; a GUID held here
  // gives its record the file's outgoing side, and the file's entry stays.
  for (auto it = part.begin(); it != part.end();) {
    if (!it->second) {
      ++it;
      continue;
    }
    const auto heldAt = calls.find(it->first);
    if (heldAt == calls.end()) {
      const auto next = std::next(it);
      calls.insert(part.extract(it));
      it = next;
      continue;
    }
    CdrPtr& held = heldAt->second;
    if (!held) {
      held = std::move(it->second);
      ++it;
      continue;
    }
    // The file's record was made by its first message of the GUID; a later
    // one set the outgoing side. With none, the first message is the last.
    const CdrDataStruct& last = *it->second;
    const bool oneMessage = last.OutgoingProtocolID().empty();
    CdrDataStruct& record = *held;
    record.SetText(CdrField::finalCalledPartyNumber, last.finalCalledPartyNumber());
    record.SetText(CdrField::OutgoingProtocolID, kSipProtocolId);
    record.SetText(CdrField::OutgoingProtocolCallRef,
                   oneMessage ? last.IncomingProtocolCallRef() : last.OutgoingProtocolCallRef());
    ++it;
  }
  if (unused)
    *unused = std::move(part);
  part.clear();
}

} // namespace sorvane
