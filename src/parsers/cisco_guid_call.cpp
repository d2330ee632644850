#include "parsers/cisco_guid_call.h"

#include <memory>

#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

CdrPtr NewCallRecordFrom(const SIPMessage& message, const CdrTimeFormatter* times) {
  auto record = std::make_shared<CdrDataStruct>(nullptr, times);
  record->SetText(&CdrDataStruct::callingPartyNumber, message.fromHeaderUser);
  record->SetText(&CdrDataStruct::originalCalledPartyNumber, message.toHeaderUser);
  record->SetText(&CdrDataStruct::finalCalledPartyNumber, message.toHeaderUser);
  record->SetOriginationFromMsec(message.GetEpochTimestamp());
  return record;
}

void RecordCiscoGuidCall(IosGuidList& calls, const SIPMessage& message,
                         const CdrTimeFormatter* times) {
  if (message.CiscoGuid.empty())
    return;
  auto [it, added] = calls.try_emplace(message.CiscoGuid);
  if (added || !it->second) {
    CdrPtr record = NewCallRecordFrom(message, times);
    record->SetText(&CdrDataStruct::IncomingProtocolID, kSipProtocolId);
    record->SetText(&CdrDataStruct::IncomingProtocolCallRef, message.GetAnalysisCallId());
    it->second = std::move(record);
    return;
  }
  CdrDataStruct& record = *it->second;
  record.SetText(&CdrDataStruct::finalCalledPartyNumber, message.toHeaderUser);
  record.SetText(&CdrDataStruct::OutgoingProtocolID, kSipProtocolId);
  record.SetText(&CdrDataStruct::OutgoingProtocolCallRef, message.GetAnalysisCallId());
}

} // namespace sorvane
