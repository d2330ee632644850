// IOS correlation stores, part of a load's parse state.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cdr/cdr_data_struct.h"
#include "core/text.h"
#include "protocols/sip/call_id_list_map.h"

namespace sorvane {

// IOS correlation id (the debug path's second field) to the Call-IDs seen
// under it, each once, in the order first seen.
class IosCorrelationIdToSipCallIdMap : public CallIdListMap {
public:
  void AssignCallIdToIosCorrelationId(std::string_view correlationId, std::string_view callId) {
    if (theMap.find(correlationId) == theMap.end())
      order_.emplace_back(correlationId);
    Assign(correlationId, callId);
  }
  // Keys in the order first assigned: the call-building walk does not
  // depend on hashing.
  const std::vector<std::string>& KeysInOrder() const { return order_; }
  void Clear() {
    CallIdListMap::Clear();
    order_.clear();
  }

private:
  std::vector<std::string> order_;
};

// Call-ID to the call record of that Call-ID's initial INVITE.
class IosTempCdrData {
public:
  // Replaces a record stored earlier under the Call-ID.
  void AssignCdrToSipCallid(std::string_view callId, CdrPtr record) {
    theMap.insert_or_assign(std::string(callId), std::move(record));
  }
  // The record under the Call-ID; null when there is none.
  CdrPtr GetCdrDataForSipCallid(std::string_view callId) const {
    const auto it = theMap.find(callId);
    return it == theMap.end() ? nullptr : it->second;
  }
  void Clear() { theMap.clear(); }

  std::unordered_map<std::string, CdrPtr, NoCaseHash, NoCaseEqual> theMap;
};

// The call records that the IOS call-building pass has put in the call list
// already: an appending load lists each record once.
using IosCallsListed = std::unordered_set<const CdrDataStruct*>;

} // namespace sorvane
