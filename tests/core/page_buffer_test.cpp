#include "core/page_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sorvane {
namespace {

// A buffer keeps its bytes through every growth step, just under, at and
// just over the size from which it takes large pages, and large buffers
// stay on a 2 MB boundary.
TEST(PageBuffer, GrowthKeepsTheBytesAcrossEveryStep) {
  const size_t large = 2 * PageBuffer::kLargePage;
  const std::vector<size_t> steps = {64,        4096,      large - 1,     large,
                                     large + 1, 3 * large, 3 * large + 1, 7 * large};
  PageBuffer buffer(16);
  size_t filled = 0;
  for (size_t step : steps) {
    buffer.Grow(step, filled);
    ASSERT_GE(buffer.capacity(), step);
    if (buffer.capacity() >= large) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % PageBuffer::kLargePage, 0u) << step;
    }
    for (size_t i = 0; i < filled; ++i)
      ASSERT_EQ(buffer.data()[i], static_cast<char>(i * 31 % 251)) << step << " " << i;
    for (size_t i = filled; i < step; ++i)
      buffer.data()[i] = static_cast<char>(i * 31 % 251);
    filled = step;
  }
  const size_t before = buffer.capacity();
  buffer.Grow(before - 1, filled); // never shrinks
  EXPECT_EQ(buffer.capacity(), before);
  PageBuffer moved = std::move(buffer);
  EXPECT_EQ(moved.data()[filled - 1], static_cast<char>((filled - 1) * 31 % 251));
}

} // namespace
} // namespace sorvane
