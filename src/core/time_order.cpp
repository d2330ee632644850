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

} // namespace

void SortTimeKeys(std::vector<TimeKey>& keys) {
  // A trace in time order, the usual case, needs no sort and no scratch.
  if (!std::is_sorted(keys.begin(), keys.end(), Earlier))
    std::stable_sort(keys.begin(), keys.end(), Earlier);
}

std::optional<bool> InTimeOrder(size_t count, const std::vector<TimeRun>& runs) {
  size_t at = 0;
  for (const TimeRun& run : runs) {
    if (run.first != at)
      return std::nullopt;
    at += run.keys.size();
  }
  if (at != count)
    return std::nullopt;
  const TimeKey* last = nullptr; // the latest entry of the runs before
  for (const TimeRun& run : runs) {
    if (run.keys.empty())
      continue;
    if (last && run.keys.front().time < last->time)
      return false;
    for (size_t i = 0; i < run.keys.size(); ++i) {
      if (run.keys[i].position != i)
        return false;
    }
    last = &run.keys.back();
  }
  return true;
}

std::vector<uint32_t> MergeTimeRuns(size_t count, std::vector<TimeRun> runs,
                                    const std::function<int64_t(size_t)>& timeAt) {
  // The spans in list order, none empty: a run's keys where they are, a
  // gap's sorted here.
  struct Span {
    const TimeKey* next;
    const TimeKey* end;
    size_t first;
  };
  std::vector<Span> spans;
  std::vector<std::vector<TimeKey>> gaps; // their buffers stay put as this grows
  auto addGap = [&](size_t from, size_t to) {
    if (from >= to)
      return;
    std::vector<TimeKey>& keys = gaps.emplace_back();
    keys.reserve(to - from);
    for (size_t i = from; i < to; ++i)
      keys.push_back({timeAt(i), static_cast<uint32_t>(i - from)});
    SortTimeKeys(keys);
    spans.push_back({keys.data(), keys.data() + keys.size(), from});
  };
  size_t at = 0;
  for (const TimeRun& run : runs) {
    assert(run.first >= at && run.first + run.keys.size() <= count && "runs out of order");
    if (run.first < at || run.first + run.keys.size() > count)
      continue; // not a span of this list: its entries are sorted as a gap
    addGap(at, run.first);
    if (!run.keys.empty())
      spans.push_back({run.keys.data(), run.keys.data() + run.keys.size(), run.first});
    at = run.first + run.keys.size();
  }
  addGap(at, count);

  std::vector<uint32_t> order;
  order.reserve(count);
  auto take = [&order](Span& span) {
    order.push_back(static_cast<uint32_t>(span.first + span.next->position));
    ++span.next;
  };
  // All spans merged at once: a heap of the spans by their next key, the
  // earlier span first on equal times. The span on top gives keys until the
  // next span's head comes first, so spans that do not overlap in time go
  // over whole.
  auto after = [&spans](uint32_t a, uint32_t b) {
    const int64_t ta = spans[a].next->time, tb = spans[b].next->time;
    return ta != tb ? ta > tb : a > b;
  };
  std::vector<uint32_t> heap(spans.size());
  for (uint32_t s = 0; s < heap.size(); ++s)
    heap[s] = s;
  std::make_heap(heap.begin(), heap.end(), after);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), after);
    const uint32_t s = heap.back();
    Span& span = spans[s];
    if (heap.size() == 1) {
      while (span.next != span.end)
        take(span);
      break;
    }
    const uint32_t rival = heap.front();
    const int64_t rivalTime = spans[rival].next->time;
    do
      take(span);
    while (span.next != span.end &&
           (span.next->time < rivalTime || (span.next->time == rivalTime && s < rival)));
    if (span.next == span.end)
      heap.pop_back();
    else
      std::push_heap(heap.begin(), heap.end(), after);
  }
  return order;
}

} // namespace sorvane
