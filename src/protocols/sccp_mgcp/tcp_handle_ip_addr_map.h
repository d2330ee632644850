// The device address learned per Unified CM node and SCCP TCP handle, so that
// every SCCP message on the same connection can be given it.
#pragma once

#include <string>
#include <string_view>

#include "protocols/sccp_mgcp/node_handle_map.h"

namespace sorvane {

class TCPHandleIPAddrMap {
public:
  // The address of a connection whose address was never learnt.
  static constexpr std::string_view kAddressNotFound = "not found";

  // Stores the value under the node and handle, replacing an earlier one.
  void AssignIPAddrToTCPHandle(std::string_view nodeId, std::string_view tcpHandle,
                               std::string_view ipAddr) {
    map_.Assign(nodeId, tcpHandle, ipAddr);
  }
  void Clear() { map_.Clear(); }
  bool Empty() const { return map_.Empty(); }
  // The stored value, or nullptr when none is stored.
  const std::string* Find(std::string_view nodeId, std::string_view tcpHandle) const {
    return map_.Find(nodeId, tcpHandle);
  }
  // The stored value, or "not found" when none is stored.
  std::string GetIPAddrGivenTCPHandle(std::string_view nodeId, std::string_view tcpHandle) const {
    const std::string* v = map_.Find(nodeId, tcpHandle);
    return v ? *v : std::string(kAddressNotFound);
  }

private:
  NodeHandleMap map_;
};

} // namespace sorvane
