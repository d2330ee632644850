/*
 * Two-level lookup of texts: the node id picks an inner map and the TCP handle picks the text in
 * it.
 */
#include "protocols/sccp_mgcp/node_handle_map.h"

namespace sorvane {

void NodeHandleMap::Assign(std::string_view nodeId, std::string_view tcpHandle,
                           std::string_view value) {
  auto node = nodeList.find(nodeId);
  if (node == nodeList.end())
    node = nodeList.emplace(std::string(nodeId), HandleMap()).first;
  auto entry = node->second.find(tcpHandle);
  if (entry == node->second.end())
    node->second.emplace(std::string(tcpHandle), std::string(value));
  else
    entry->second.assign(value);
}

// A miss at either level creates nothing. The pointer leads into the map: a later Assign to the
// same pair changes its text, and Clear leaves it dangling.
const std::string* NodeHandleMap::Find(std::string_view nodeId, std::string_view tcpHandle) const {
  const auto node = nodeList.find(nodeId);
  if (node == nodeList.end())
    return nullptr;
  const auto entry = node->second.find(tcpHandle);
  return entry == node->second.end() ? nullptr : &entry->second;
}

} // namespace sorvane
