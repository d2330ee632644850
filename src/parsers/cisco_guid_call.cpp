#include "parsers/cisco_guid_call.h"

#include <memory>

#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

std::string Format1904Seconds(std::string_view seconds) {
  const CivilTime t = SecondsToCivil1904(LeadingNumber(seconds));
  std::string text = FormatTimestamp(t, 0);
  // Whole seconds: the milliseconds are not shown.
  const size_t dot = text.rfind('.');
  if (dot != std::string::npos)
    text.resize(dot);
  return text;
}

CdrPtr NewCallRecordFrom(const SIPMessage& message) {
  auto record = std::make_shared<CdrDataStruct>();
  record->callingPartyNumber = message.fromHeaderUser;
  record->originalCalledPartyNumber = message.toHeaderUser;
  record->finalCalledPartyNumber = message.toHeaderUser;
  const int64_t ms = message.GetEpochTimestamp();
  record->dateTimeOriginationMsec = ms;
  record->dateTimeOrigination = std::to_string((ms - ms % 1000) / 1000);
  record->dateTimeOriginationFormatted = Format1904Seconds(record->dateTimeOrigination);
  return record;
}

void RecordCiscoGuidCall(IosGuidList& calls, const SIPMessage& message) {
  if (message.CiscoGuid.empty())
    return;
  auto [it, added] = calls.try_emplace(message.CiscoGuid);
  if (added || !it->second) {
    CdrPtr record = NewCallRecordFrom(message);
    record->IncomingProtocolID = kSipProtocolId;
    record->IncomingProtocolCallRef = message.GetAnalysisCallId();
    it->second = std::move(record);
    return;
  }
  CdrDataStruct& record = *it->second;
  record.finalCalledPartyNumber = message.toHeaderUser;
  record.OutgoingProtocolID = kSipProtocolId;
  record.OutgoingProtocolCallRef = message.GetAnalysisCallId();
}

} // namespace sorvane
