// The device name learned per Unified CM node and SCCP TCP handle.
#pragma once

#include <string>
#include <string_view>

#include "protocols/sccp_mgcp/node_handle_map.h"

namespace sorvane {

class TCPHandleDeviceNameMap {
public:
  // The name of a connection whose device name was never learnt.
  static constexpr std::string_view kUnknownDeviceName = "Unknown Device Name";

  // Stores the value under the node and handle, replacing an earlier one.
  void AssignDeviceNameToTCPHandle(std::string_view nodeId, std::string_view tcpHandle,
                                   std::string_view deviceName) {
    map_.Assign(nodeId, tcpHandle, deviceName);
  }
  void Clear() { map_.Clear(); }
  bool Empty() const { return map_.Empty(); }
  // The stored value, or nullptr when none is stored.
  const std::string* Find(std::string_view nodeId, std::string_view tcpHandle) const {
    return map_.Find(nodeId, tcpHandle);
  }
  // The stored value, or "Unknown Device Name" when none is stored.
  std::string GetDeviceNameGivenTCPHandle(std::string_view nodeId,
                                          std::string_view tcpHandle) const {
    const std::string* v = map_.Find(nodeId, tcpHandle);
    return v ? *v : std::string(kUnknownDeviceName);
  }

private:
  NodeHandleMap map_;
};

} // namespace sorvane
