#include "protocols/sip/call_id_list_map.h"

namespace sorvane {

void CallIdListMap::Assign(std::string_view key, std::string_view callId) {
  if (lastValid_ && !theMap.empty() && key == lastKey_ && callId == lastCallId_)
    return; // linked already
  auto it = theMap.find(key);
  if (it == theMap.end())
    it = theMap.emplace(std::string(key), UniqueTextList()).first;
  it->second.Add(callId);
  lastKey_.assign(key);
  lastCallId_.assign(callId);
  lastValid_ = true;
}

const UniqueTextList& CallIdListMap::Get(std::string_view key) const {
  static const UniqueTextList kNone;
  const auto it = theMap.find(key);
  return it == theMap.end() ? kNone : it->second;
}

} // namespace sorvane
