// The stable time order of a list's entries as (time, position) keys, and
// the merge of orders taken of consecutive spans of one list: sorting each
// span and merging the spans, ties to the earlier span, gives the order a
// stable sort of the whole list gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace sorvane {

struct TimeKey {
  int64_t time;
  uint32_t position;
};

// The keys in stable time order (equal times keep their positions' order).
void SortTimeKeys(std::vector<TimeKey>& keys);

// The time order of the entries [first, first + keys.size()) of a list,
// positions counted from `first`.
struct TimeRun {
  size_t first = 0;
  std::vector<TimeKey> keys;
};

// Whether a list of `count` entries is in time order already, told from
// the time orders of its spans alone, where `runs` cover it end to end;
// none where they do not.
std::optional<bool> InTimeOrder(size_t count, const std::vector<TimeRun>& runs);

// The stable time order of a list of `count` entries: `runs` (spans in
// rising order, none overlapping or past the end) are merged as they are;
// the entries between them are sorted here, `timeAt(i)` giving the time of
// entry i. The result holds the entries' positions, counted from the
// list's start, in that order.
std::vector<uint32_t> MergeTimeRuns(size_t count, std::vector<TimeRun> runs,
                                    const std::function<int64_t(size_t)>& timeAt);

} // namespace sorvane
