/*
 * Turns the pace of the files already read into a text for the time left, counting in sixtieths of
 * a second.
 */
#include "load/time_remaining.h"

#include <chrono>

namespace sorvane {

int64_t TickCount() {
  // A steady clock, so a change of the system time cannot bend the elapsed ticks. 1500 ms give 90
  // ticks.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() * 60 / 1000;
}

std::string GetTimeRemainingText(int64_t total, int64_t current, int64_t startTicks,
                                 int64_t nowTicks) {
  static constexpr const char* kEstimating = "Estimating Time Remaining...";
  if (current < 3)
    return kEstimating;
  const int64_t elapsed = nowTicks - startTicks;
  if (elapsed <= 0)
    return kEstimating;
  // `current` files are done at this point.
  const auto perFile = static_cast<int64_t>(static_cast<double>(elapsed) / current);
  // With total = 9, current = 4 and 1200 ticks elapsed, a file takes 300 ticks, 6 files are left,
  // and 1800 ticks become "30 seconds".
  const int64_t filesLeft = total - current + 1;
  const auto seconds = static_cast<int64_t>(static_cast<double>(perFile * filesLeft) / 60.0);
  std::string text = "Time Remaining: ";
  if (seconds <= 60) {
    text.append(std::to_string(seconds)).append(" seconds");
  } else {
    const auto minutes = static_cast<int64_t>(seconds / 60.0);
    text.append(std::to_string(minutes)).append(" minutes ");
    text.append(std::to_string(seconds % 60)).append(" seconds");
  }
  return text;
}

} // namespace sorvane
