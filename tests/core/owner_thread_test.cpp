// The debug log and the message arena hold to the thread that owns them;
// debug builds stop at a use from another thread.
#include <gtest/gtest.h>

#include <thread>

#include "core/debug_log.h"
#include "core/message_arena.h"

namespace sorvane {
namespace {

template <typename F> void OnOtherThread(F&& f) {
  std::thread(std::forward<F>(f)).join();
}

TEST(OwnerThreadDeathTest, DebugLogTakesRowsOffItsThreadOnlyIntoACapture) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DebugLog log;
  log.Append("here");
  std::vector<std::string> captured;
  OnOtherThread([&] {
    DebugLogCapture capture;
    log.Append("on a worker");
    captured = capture.Take();
  });
  EXPECT_EQ(captured, std::vector<std::string>{"on a worker"});
  EXPECT_EQ(log.Rows(), std::vector<std::string>{"here"});
  EXPECT_DEBUG_DEATH(OnOtherThread([&] { log.Append("stray"); }), "owner thread");
}

TEST(OwnerThreadDeathTest, ArenaAllocatesOnItsOwnerOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MessageArena arena;
  EXPECT_NE(arena.Allocate(16, 8), nullptr);
  EXPECT_DEBUG_DEATH(OnOtherThread([&] { arena.Allocate(16, 8); }), "owner thread");
  // A worker that takes the arena over allocates there.
  void* taken = nullptr;
  OnOtherThread([&] {
    arena.SetOwner();
    taken = arena.Allocate(16, 8);
  });
  EXPECT_NE(taken, nullptr);
  EXPECT_DEBUG_DEATH(arena.Allocate(16, 8), "owner thread");
}

} // namespace
} // namespace sorvane
