// Hand-made messages of the main window's tests.
#pragma once

#include <memory>
#include <string>

#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"

namespace sorvane::testing {

// A Q.931 frame of a Unified CM SDI trace ("08 02 80 01 5A 08 02 80 91").
inline std::shared_ptr<Q931Message> Q931(const std::string& octets,
                                         const std::string& address = "10.1.1.1") {
  return std::make_shared<Q931Message>(Q931TraceFrame{
      .text = "05/12/2026 13:45:10.250 |IsdnMsgData2= " + octets + "|<CLID::StandAloneCluster>",
      .inbound = true,
      .protocol = "Q931",
      .address = address});
}

// An SCCP message of the given connection with exactly the given own values.
inline std::shared_ptr<SkinnyMessage> Sccp(const std::string& node, const std::string& handle,
                                           const std::string& ip, const std::string& device,
                                           const std::string& name = "OffHookMessageID") {
  auto m = std::make_shared<SkinnyMessage>("x|StationInit: " + handle + " OffHookMessageID|y",
                                           TraceTimeContext::Sdi(), "", "");
  m->SetMessageName(name);
  m->SetTcpHandle(handle);
  m->SetNodeId(node);
  m->SetIpAddress(ip);
  m->SetDeviceName(device);
  return m;
}

inline std::shared_ptr<H245Message> H245(const std::string& pid) {
  return std::make_shared<H245Message>("05/12/2026 13:45:10.250 |H245ASN - TtPid=" + pid +
                                           " -Outgoing #1",
                                       "", TraceTimeContext::Sdi());
}

} // namespace sorvane::testing
