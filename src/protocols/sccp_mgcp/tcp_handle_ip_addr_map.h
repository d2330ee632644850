// The device address learned per Unified CM node and SCCP TCP handle, so that
// every SCCP message on the same connection can be given it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text.h"

namespace sorvane {

class TCPHandleIPAddrMap {
public:
  // Stores the value under the node and handle, replacing an earlier one.
  void AssignIPAddrToTCPHandle(std::string_view nodeId, std::string_view tcpHandle,
                               std::string_view ipAddr);
  void Clear();
  // The stored value, or "not found" when none is stored.
  std::string GetIPAddrGivenTCPHandle(std::string_view nodeId, std::string_view tcpHandle) const;

private:
  using HandleMap = std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual>;
  std::unordered_map<std::string, HandleMap, NoCaseHash, NoCaseEqual> nodeList;
};

} // namespace sorvane
