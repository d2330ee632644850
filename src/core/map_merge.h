// Merging one hash map into another by key, node by node.
#pragma once

#include <iterator>

namespace sorvane {

// Moves each entry of `from` whose key `into` lacks, with its node; for a key
// `into` holds, calls `held(intoValue, fromValue)` and leaves the entry in
// `from`. One lookup an entry.
template <typename Map, typename Held> void MergeNewKeys(Map& into, Map& from, Held&& held) {
  for (auto it = from.begin(); it != from.end();) {
    const auto at = into.find(it->first);
    if (at == into.end()) {
      const auto next = std::next(it);
      into.insert(from.extract(it));
      it = next;
    } else {
      held(at->second, it->second);
      ++it;
    }
  }
}

} // namespace sorvane
