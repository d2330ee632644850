// One SCCP (Skinny) message as a Unified CM SDI or SDL trace line reports it:
// name, direction, TCP handle, call reference, device address and name are
// picked out of the line's text; nothing binary is decoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/instance_census.h"
#include "core/interned_text.h"
#include "core/message.h"
#include "core/string_list.h"

namespace sorvane {

class SkinnyMessage : public Message, public CountedInstance<SkinnyMessage> {
public:
  static constexpr std::string_view kCensusName = "SkinnyMessage";
  // `knownIp` and `knownDeviceName` serve "StationInit:" lines; empty ones are
  // looked up in the line.
  SkinnyMessage(std::string_view line, const TraceTimeContext& time, std::string_view knownIp,
                std::string_view knownDeviceName);

  std::string Decode(bool withFileName) override;
  std::string GetDirection() const override { return direction; }
  std::string GetProtocolText() const override { return "SCCP"; }
  std::string GetMsgName() const override { return messageName; }
  void AddMsgNameToPickList(StringList& list) const override {
    if (!messageName.empty())
      list.Add(messageName);
  }
  // Adds the TCP handle (also an empty one) to the TCP-handle pick list.
  void AddTypeValuesToPickLists(PickLists& pickLists) const override;
  std::string GetHandleText() const override { return tcpHandle; }
  std::string GetCallRefText() const override { return callReference; }

  const std::string& GetCallReference() const { return callReference; }
  const std::string& GetMessageName() const { return messageName; }
  const std::string& GetTcpHandle() const { return tcpHandle; }
  void SetTcpHandle(std::string_view handle) { tcpHandle.assign(handle); }
  void SetIPAddress(std::string_view ip) { SetIpAddress(ip); }

  bool OkToAdd() const { return okToAddMessage; }
  bool IsKeepalive() const;
  bool IsKeepaliveAck() const;
  bool IsKeepaliveTimeout() const;

  static bool IsBlank(std::string_view token) { return token.empty(); }
  static bool IsValidSCCPMsgName(std::string_view token);
  // Normalises the name and stores it; a listed or malformed name clears OkToAdd.
  void SetMessageName(std::string_view name);

private:
  std::string callReference;
  InternedText direction; // direction and name repeat: interned
  InternedText messageName;
  bool okToAddMessage = false;
  std::string tcpHandle;
};

} // namespace sorvane
