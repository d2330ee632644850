// An identifier (Cisco GUID, analysis id, ...) to the SIP Call-IDs seen with
// it, each once, in the order first linked. Keys ignore letter case.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text.h"
#include "protocols/sip/unique_text_list.h"

namespace sorvane {

class CallIdListMap {
public:
  // Keys hashed and compared eight bytes at a time, found by their views;
  // each node keeps its key's hash, so a merge hashes no key again.
  using Map = std::unordered_map<std::string, UniqueTextList, NoCaseHash, NoCaseEqual>;

  // Links `callId` to `key`; a Call-ID already in the key's list is ignored.
  void Assign(std::string_view key, std::string_view callId);
  // Adds the links of `later` as linking them one after the other in their
  // order would: per key, its Call-IDs in the order first linked. `later` is
  // left empty; the entries it kept go to `unused` when given (for the caller
  // to free at leisure), else are freed here.
  void MergeFrom(CallIdListMap&& later, Map* unused = nullptr);
  // The Call-IDs linked to `key`; an empty list for an absent key.
  const UniqueTextList& Get(std::string_view key) const;
  void Clear() {
    theMap.clear();
    lastValid_ = false;
  }

  Map theMap;

private:
  // The pair linked last: the messages of a dialog link it again and again.
  // It counts only while the map holds something (a map moved from is empty).
  std::string lastKey_;
  std::string lastCallId_;
  bool lastValid_ = false;
};

} // namespace sorvane
