// One MGCP message between Unified CM and a gateway: the trace line that says
// received/sent and the peer, then the command or response line and its
// parameter lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/instance_census.h"
#include "core/interned_text.h"
#include "core/message.h"

namespace sorvane {

class StringList;

class MGCPMessage : public Message, public CountedInstance<MGCPMessage> {
public:
  static constexpr std::string_view kCensusName = "MGCPMessage";
  MGCPMessage(std::string_view text, const TraceTimeContext& time);

  std::string Decode(bool withFileName) override;
  // The direction shows in lists and diagrams; GetDirectionText stays empty.
  std::string GetDirection() const override { return direction; }
  std::string GetProtocolText() const override { return "MGCP"; }
  std::string GetMsgName() const override { return GetDecodedMessageName(); }
  // The name GetMsgName gives, without making it.
  void AddMsgNameToPickList(StringList& list) const override;

  // The long name of a verb ("CreateConnection (CRCX)"), any other name unchanged.
  static std::string DecodeMessageName(std::string_view name);
  std::string GetDecodedMessageName() const { return DecodeMessageName(messageName); }
  // "name@domain" when both parts are known, else empty.
  std::string GetEndpointID() const;
  // The bare verb or response code.
  const std::string& GetMessageName() const { return messageName; }
  std::string GetTransactionIdText() const { return std::to_string(transactionID); }
  int64_t GetTransactionID() const { return transactionID; }
  const std::string& GetResponseText() const { return responseText; }
  int64_t GetNumParameterLines() const { return numParameterLines; }
  // The lines after the command line, views into the message text.
  std::vector<std::string_view> GetParameterLines() const;
  bool IsCommand() const;
  bool IsKeepalive() const { return isKeepAliveValue; }
  // Recomputes the keepalive flag from the text.
  void SetIsKeepalive();
  void SetIsKeepAliveValue(bool value) { isKeepAliveValue = value; }

private:
  // Names, directions, endpoints and responses repeat: interned.
  InternedText direction;
  InternedText endpointIdDomain;
  InternedText endpointIdName;
  bool isKeepAliveValue = false;
  InternedText messageName;
  int64_t numParameterLines = 0;
  size_t parameterStart = 0; // offset of the first parameter line in msgText
  InternedText responseText;
  int64_t transactionID = 0;
};

} // namespace sorvane
