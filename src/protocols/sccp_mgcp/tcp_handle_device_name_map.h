// The device name learned per Unified CM node and SCCP TCP handle, so that
// every SCCP message on the same connection can be given it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text.h"

namespace sorvane {

class TCPHandleDeviceNameMap {
public:
  // Stores the value under the node and handle, replacing an earlier one.
  void AssignDeviceNameToTCPHandle(std::string_view nodeId, std::string_view tcpHandle,
                                   std::string_view deviceName);
  void Clear();
  // The stored value, or "Unknown Device Name" when none is stored.
  std::string GetDeviceNameGivenTCPHandle(std::string_view nodeId,
                                          std::string_view tcpHandle) const;

private:
  using HandleMap = std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual>;
  std::unordered_map<std::string, HandleMap, NoCaseHash, NoCaseEqual> nodeList;
};

} // namespace sorvane
