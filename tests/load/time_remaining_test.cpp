#include "load/time_remaining.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(TimeRemaining, EstimateFromFilesDone) {
  struct Case {
    int64_t total, current, start, now;
    const char* text;
  };
  const Case cases[] = {
      {9, 0, 0, 6000, "Estimating Time Remaining..."},
      {9, 2, 0, 6000, "Estimating Time Remaining..."},
      {9, 3, 1000, 1000, "Estimating Time Remaining..."},
      {9, 3, 1000, 900, "Estimating Time Remaining..."},
      // 600 ticks for 3 files: 200 a file, 7 files left, 1400 ticks.
      {9, 3, 1000, 1600, "Time Remaining: 23 seconds"},
      // 3600 ticks left: still seconds.
      {5, 3, 0, 3600, "Time Remaining: 60 seconds"},
      // 3660 ticks left.
      {5, 3, 0, 3660, "Time Remaining: 1 minutes 1 seconds"},
      {5, 3, 0, 7200, "Time Remaining: 2 minutes 0 seconds"},
      // Less than a tick per file.
      {9, 3, 0, 2, "Time Remaining: 0 seconds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetTimeRemainingText(c.total, c.current, c.start, c.now), c.text)
        << c.total << " " << c.current << " " << c.now;
  }
}

} // namespace
} // namespace sorvane
