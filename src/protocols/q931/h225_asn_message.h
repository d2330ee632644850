// One H.225 ASN.1 value-notation dump of a Unified CM trace, kept apart from
// the message list until its text is matched to a Q.931 message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/instance_census.h"
#include "core/message.h"
#include "core/string_list.h"
#include "protocols/q931/call_reference.h"

namespace sorvane {

class H225ASNMessage : public Message, public CountedInstance<H225ASNMessage> {
public:
  static constexpr std::string_view kCensusName = "H225ASNMessage";
  // `typeName` is the dump's ASN.1 type, e.g. "H323-UserInformation".
  H225ASNMessage(std::string_view dump, std::string_view timeText, std::string_view typeName,
                 const TraceTimeContext& time);

  std::string Decode(bool) override { return std::string(msgText.view()); }
  std::string GetMsgName() const override { return messageName; }
  void AddMsgNameToPickList(StringList& list) const override {
    if (!messageName.empty())
      list.Add(messageName);
  }

  const std::optional<CallReference>& GetCallRef() const { return CallRef; }
  std::string GetCallRefText() const override;
  int64_t GetCallRefValueNoMSB() const { return CallRef ? CallRef->GetValueNoMSB() : 0; }
  bool GetContainsNonStandard() const { return containsNonStandard; }
  // The choice of the message body ("setup", "callProceeding", ...).
  const std::string& GetMessageName() const { return messageName; }
  const std::string& GetMessageType() const { return messageType; }
  std::string GetPid() const { return {}; }
  std::string GetPortNumber() const { return {}; }
  void SetCallRef(std::optional<CallReference> ref) { CallRef = std::move(ref); }

private:
  std::optional<CallReference> CallRef;
  bool containsNonStandard = false;
  std::string messageName;
  std::string messageType;
};

} // namespace sorvane
