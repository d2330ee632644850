// Lets the windows' pending events run now and then during a long load: at
// most once per time budget, tested cheaply from hot loops.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace sorvane {

class EventPump {
public:
  using Clock = std::chrono::steady_clock;

  explicit EventPump(std::function<void()> yield,
                     std::chrono::milliseconds budget = std::chrono::milliseconds(50))
      : yield_(std::move(yield)), budget_(budget), last_(Clock::now()) {}

  // Cheap enough for every line: looks at the clock once per 1024 calls.
  void Pulse() {
    if ((++calls_ & 1023u) == 0)
      Check();
  }
  // Yields when the budget has run out since the last yield.
  void Check() {
    const auto now = Clock::now();
    if (now - last_ < budget_)
      return;
    Yield();
  }
  // Yields at once.
  void Yield() {
    if (yield_)
      yield_();
    last_ = Clock::now();
  }

private:
  std::function<void()> yield_;
  std::chrono::milliseconds budget_;
  Clock::time_point last_;
  uint32_t calls_ = 0;
};

} // namespace sorvane
