#include "protocols/sip/call_id_list_map.h"

#include "core/map_merge.h"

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

void CallIdListMap::MergeFrom(CallIdListMap&& later, Map* unused) {
  if (theMap.empty()) {
    theMap = std::move(later.theMap);
  } else {
    // Keys new here move over with their nodes; the others add their
    // lists, and their entries stay in `later`.
    MergeNewKeys(theMap, later.theMap, [](UniqueTextList& into, const UniqueTextList& from) {
      for (const std::string& callId : from)
        into.Add(callId);
    });
    if (unused)
      *unused = std::move(later.theMap);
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
