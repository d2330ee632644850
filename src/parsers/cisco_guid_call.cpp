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

void RecordCiscoGuidCall(IosGuidList& calls, const SIPMessage& message) {
  if (message.CiscoGuid.empty())
    return;
  auto [it, added] = calls.try_emplace(message.CiscoGuid);
  if (added || !it->second) {
    auto call = std::make_shared<CdrDataStruct>();
    call->callingPartyNumber = message.fromHeaderUser;
    call->originalCalledPartyNumber = message.toHeaderUser;
    call->finalCalledPartyNumber = message.toHeaderUser;
    const int64_t msec = message.GetEpochTimestamp();
    call->dateTimeOriginationMsec = msec;
    call->dateTimeOrigination = std::to_string((msec - msec % 1000) / 1000);
    call->dateTimeOriginationFormatted = Format1904Seconds(call->dateTimeOrigination);
    call->IncomingProtocolID = "1";
    call->IncomingProtocolCallRef = message.GetAnalysisCallId();
    it->second = std::move(call);
    return;
  }
  CdrDataStruct& call = *it->second;
  call.finalCalledPartyNumber = message.toHeaderUser;
  call.OutgoingProtocolID = "1";
  call.OutgoingProtocolCallRef = message.GetAnalysisCallId();
}

} // namespace sorvane
