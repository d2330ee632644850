// Texts kept per Unified CM node and SCCP TCP handle (both keys ignore case).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text.h"

namespace sorvane {

class NodeHandleMap {
public:
  // Stores the value under the node and handle, replacing an earlier one.
  void Assign(std::string_view nodeId, std::string_view tcpHandle, std::string_view value);
  void Clear() { nodeList.clear(); }
  bool Empty() const { return nodeList.empty(); }
  // The stored value, or nullptr when none is stored.
  const std::string* Find(std::string_view nodeId, std::string_view tcpHandle) const;

private:
  using HandleMap = std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual>;
  std::unordered_map<std::string, HandleMap, NoCaseHash, NoCaseEqual> nodeList;
};

} // namespace sorvane
