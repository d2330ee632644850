#include <gtest/gtest.h>

#include "app/app.h"

namespace sorvane {
namespace {

// The internal failure report shows nothing; instead of vanishing it leaves
// its text as a debug-log row after the rows logged before it.
TEST(App, DebugMsgBoxLeavesADebugLogRowInsteadOfNothing) {
  App app;
  app.LogDebug("12/17/2026 10:00:00 Pre-parse: Start Reading Messages");
  app.DebugMsgBox("Memory Allocation Error: nothing");
  ASSERT_EQ(app.debugLog.Count(), 2u);
  EXPECT_EQ(app.debugLog.Rows()[0], "12/17/2026 10:00:00 Pre-parse: Start Reading Messages");
  EXPECT_EQ(app.debugLog.Rows()[1], "Memory Allocation Error: nothing");
}

// A reader's context reaches the application's state, pick lists and log,
// and carries the preferences' default offset.
TEST(App, ReaderContextReachesTheApplicationsParts) {
  App app;
  app.prefs.SetString("GMTHourOffset", "-03");
  app.prefs.SetString("GMTMinuteOffset", "30");
  const ParseContext ctx = app.ReaderContext();
  EXPECT_EQ(&ctx.state, &app.state);
  EXPECT_EQ(&ctx.pickLists, &app.pickLists);
  EXPECT_EQ(&ctx.debugLog, &app.debugLog);
  EXPECT_EQ(ctx.defaultUtcOffsetSeconds, -12600);
  ASSERT_NE(ctx.qsig, nullptr);
  EXPECT_EQ(ctx.qsig->RunQsigtoolDecode("1C0391A1"), ""); // no helper running
}

} // namespace
} // namespace sorvane
