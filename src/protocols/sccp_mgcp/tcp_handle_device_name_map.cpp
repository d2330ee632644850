/*
 * Keeps device names in nested maps, node first and TCP handle second, and answers a lookup that
 * misses at either level with a fixed text.
 */
#include "protocols/sccp_mgcp/tcp_handle_device_name_map.h"

namespace sorvane {

void TCPHandleDeviceNameMap::AssignDeviceNameToTCPHandle(std::string_view nodeId,
                                                         std::string_view tcpHandle,
                                                         std::string_view deviceName) {
  // A node met for the first time gets an empty inner map, so the handle search below has one to
  // work on.
  auto node = nodeList.find(nodeId);
  if (node == nodeList.end())
    node = nodeList.emplace(std::string(nodeId), HandleMap()).first;
  auto entry = node->second.find(tcpHandle);
  if (entry == node->second.end())
    node->second.emplace(std::string(tcpHandle), std::string(deviceName));
  else
    entry->second.assign(deviceName);
}

void TCPHandleDeviceNameMap::Clear() {
  nodeList.clear();
}

std::string TCPHandleDeviceNameMap::GetDeviceNameGivenTCPHandle(std::string_view nodeId,
                                                                std::string_view tcpHandle) const {
  const auto node = nodeList.find(nodeId);
  if (node != nodeList.end()) {
    const auto entry = node->second.find(tcpHandle);
    if (entry != node->second.end())
      return entry->second;
  }
  // Callers can't tell this from a stored name with the same text; Find returns nullptr for a
  // miss.
  return "Unknown Device Name";
}

} // namespace sorvane
