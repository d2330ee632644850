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

void CallIdListMap::MergeFrom(CallIdListMap&& later) {
  if (theMap.empty()) {
    theMap = std::move(later.theMap);
  } else {
    // Keys new here move over as they are; the others add their lists.
    theMap.merge(later.theMap);
    for (auto& [key, callIds] : later.theMap) {
      UniqueTextList& into = theMap.find(std::string_view(key))->second;
      for (const std::string& callId : callIds)
        into.Add(callId);
    }
  }
  later.theMap.clear();
  later.lastValid_ = false;
  lastValid_ = false;
}

const UniqueTextList& CallIdListMap::Get(std::string_view key) const {
  static const UniqueTextList kNone;
  const auto it = theMap.find(key);
  return it == theMap.end() ? kNone : it->second;
}

} // namespace sorvane
