// Live objects per class, for the memory diagnostics: a class that derives
// from CountedInstance<Self> (and names itself in `kCensusName`) is counted
// from construction to destruction, on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class InstanceCensus {
public:
  struct Count {
    std::string name;
    int64_t count = 0;
  };
  // The classes with a live object, in no particular order.
  static std::vector<Count> Take();
  // The counter of a class name; the same one for every call with the name.
  static std::atomic<int64_t>& Register(std::string_view name);
  // Bytes the allocator has handed out and not taken back (the resident size
  // where the platform cannot tell); 0 when unknown.
  static uint64_t MemoryInUse();
};

template <typename T> class CountedInstance {
public:
  CountedInstance() noexcept { Counter().fetch_add(1, std::memory_order_relaxed); }
  CountedInstance(const CountedInstance&) noexcept : CountedInstance() {}
  CountedInstance& operator=(const CountedInstance&) noexcept { return *this; }
  ~CountedInstance() { Counter().fetch_sub(1, std::memory_order_relaxed); }
  // Counting takes no part in comparing objects.
  bool operator==(const CountedInstance&) const noexcept { return true; }

private:
  static std::atomic<int64_t>& Counter() {
    static std::atomic<int64_t>& counter = InstanceCensus::Register(T::kCensusName);
    return counter;
  }
};

} // namespace sorvane
