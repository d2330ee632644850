#include "core/time_order.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

namespace sorvane {

namespace {

bool Earlier(const TimeKey& a, const TimeKey& b) {
  return a.time < b.time;
}

// Merges sorted spans of `keys` that meet end to end (`bounds` holds their
// starts and the end), pairwise, the left span winning ties, until one is left.
void MergeSpans(std::vector<TimeKey>& keys, std::vector<size_t> bounds) {
  if (bounds.size() <= 2)
    return; // one span or none: in order already
  std::vector<TimeKey> scratch(keys.size());
  while (bounds.size() > 2) {
    std::vector<size_t> merged;
    merged.reserve(bounds.size() / 2 + 2);
    size_t s = 0;
    for (; s + 2 < bounds.size(); s += 2) {
      const auto a = keys.begin() + static_cast<std::ptrdiff_t>(bounds[s]);
      const auto b = keys.begin() + static_cast<std::ptrdiff_t>(bounds[s + 1]);
      const auto c = keys.begin() + static_cast<std::ptrdiff_t>(bounds[s + 2]);
      std::merge(std::make_move_iterator(a), std::make_move_iterator(b), std::make_move_iterator(b),
                 std::make_move_iterator(c),
                 scratch.begin() + static_cast<std::ptrdiff_t>(bounds[s]), Earlier);
      merged.push_back(bounds[s]);
    }
    // An odd span left over moves as it is.
    if (s + 1 < bounds.size()) {
      std::copy(keys.begin() + static_cast<std::ptrdiff_t>(bounds[s]),
                keys.begin() + static_cast<std::ptrdiff_t>(bounds[s + 1]),
                scratch.begin() + static_cast<std::ptrdiff_t>(bounds[s]));
      merged.push_back(bounds[s]);
    }
    merged.push_back(bounds.back());
    keys.swap(scratch);
    bounds = std::move(merged);
  }
}

} // namespace

void SortTimeKeys(std::vector<TimeKey>& keys) {
  // A trace in time order, the usual case, needs no sort and no scratch.
  if (!std::is_sorted(keys.begin(), keys.end(), Earlier))
    std::stable_sort(keys.begin(), keys.end(), Earlier);
}

std::vector<TimeKey> MergeTimeRuns(size_t count, std::vector<TimeRun> runs,
                                   const std::function<int64_t(size_t)>& timeAt) {
  std::vector<TimeKey> keys;
  keys.reserve(count);
  std::vector<size_t> bounds;
  auto sortGap = [&](size_t from, size_t to) {
    if (from >= to)
      return;
    bounds.push_back(keys.size());
    for (size_t i = from; i < to; ++i)
      keys.push_back({timeAt(i), static_cast<uint32_t>(i)});
    const auto first = keys.begin() + static_cast<std::ptrdiff_t>(bounds.back());
    if (!std::is_sorted(first, keys.end(), Earlier))
      std::stable_sort(first, keys.end(), Earlier);
  };
  size_t at = 0;
  for (TimeRun& run : runs) {
    assert(run.first >= at && run.first + run.keys.size() <= count && "runs out of order");
    if (run.first < at || run.first + run.keys.size() > count)
      continue; // not a span of this list: its entries are sorted as a gap
    sortGap(at, run.first);
    if (!run.keys.empty()) {
      bounds.push_back(keys.size());
      for (const TimeKey& k : run.keys)
        keys.push_back({k.time, static_cast<uint32_t>(run.first + k.position)});
    }
    at = run.first + run.keys.size();
    run.keys = {};
  }
  sortGap(at, count);
  bounds.push_back(keys.size());
  MergeSpans(keys, std::move(bounds));
  return keys;
}

} // namespace sorvane
