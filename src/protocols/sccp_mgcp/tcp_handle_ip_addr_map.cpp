/*
 * Keeps device addresses in nested maps, node first and TCP handle second, with a fixed text as
 * the answer for an unknown pair.
 */
#include "protocols/sccp_mgcp/tcp_handle_ip_addr_map.h"

namespace sorvane {

void TCPHandleIPAddrMap::AssignIPAddrToTCPHandle(std::string_view nodeId,
                                                 std::string_view tcpHandle,
                                                 std::string_view ipAddr) {
  auto node = nodeList.find(nodeId);
  if (node == nodeList.end())
    node = nodeList.emplace(std::string(nodeId), HandleMap()).first;
  auto entry = node->second.find(tcpHandle);
  // The two cases differ because emplace leaves an existing entry unchanged; assign lets the
  // newest address win.
  if (entry == node->second.end())
    node->second.emplace(std::string(tcpHandle), std::string(ipAddr));
  else
    entry->second.assign(ipAddr);
}

void TCPHandleIPAddrMap::Clear() {
  nodeList.clear();
}

std::string TCPHandleIPAddrMap::GetIPAddrGivenTCPHandle(std::string_view nodeId,
                                                        std::string_view tcpHandle) const {
  // The result is a copy, so it outlives a later reassignment or Clear.
  const auto node = nodeList.find(nodeId);
  if (node != nodeList.end()) {
    const auto entry = node->second.find(tcpHandle);
    if (entry != node->second.end())
      return entry->second;
  }
  return "not found";
}

} // namespace sorvane
