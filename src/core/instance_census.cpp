/*
 * Keeps one counter per class name and reports those above zero, along with the memory in use. The
 * lock guards the list of counters, not their values: objects count up and down through the
 * reference Register returned, without locking.
 */
#include "core/instance_census.h"

#include <deque>
#include <fstream>
#include <mutex>
#include <utility>

#if defined(_WIN32)
#include <malloc.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sorvane {

namespace {

struct Registry {
  std::mutex mutex;
  // A deque keeps every counter where it was made.
  std::deque<std::pair<std::string, std::atomic<int64_t>>> counters;
};

// Never destroyed: objects of static lifetime may still count down at exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

} // namespace

std::atomic<int64_t>& InstanceCensus::Register(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (auto& [n, counter] : r.counters)
    if (n == name)
      return counter;
  // Built in place, since an atomic can be neither copied nor moved.
  r.counters.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                          std::forward_as_tuple(0));
  return r.counters.back().second;
}

std::vector<InstanceCensus::Count> InstanceCensus::Take() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::vector<Count> out;
  for (auto& [name, counter] : r.counters) {
    // Other threads may count meanwhile, so the totals need not belong to one instant.
    const int64_t n = counter.load(std::memory_order_relaxed);
    if (n > 0)
      out.push_back({name, n});
  }
  return out;
}

uint64_t InstanceCensus::MemoryInUse() {
#if defined(_WIN32)
  // A zeroed entry starts the walk at the first block; any status but _HEAPOK ends it.
  _HEAPINFO info{};
  uint64_t used = 0;
  while (_heapwalk(&info) == _HEAPOK)
    if (info._useflag == _USEDENTRY)
      used += info._size;
  return used;
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 info = mallinfo2();
  // Blocks from the heap plus those mapped on their own.
  return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
#else
  // The resident size from /proc where it exists.
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  // The file counts pages, taken as 4096 bytes: 2560 pages give 10485760.
  if (statm >> size >> resident)
    return resident * 4096;
  return 0;
#endif
}

} // namespace sorvane
