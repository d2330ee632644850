#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/app.h"
#include "core/interned_text.h"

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

// A replacing load gives back the texts its predecessor interned: loading
// the same files again and again holds no more than loading them once, in
// order or on workers, and with the application gone the texts are gone too.
TEST(App, ReplacingLoadReleasesTheTextsOfTheLoadItReplaces) {
  const std::filesystem::path data(SORVANE_TEST_DATA);
  const std::vector<std::filesystem::path> files = {data / "sdi" / "kind1_all.txt",
                                                    data / "sdl" / "sdl_all.txt"};
  const size_t baseTexts = InternedTextCount(), baseBytes = InternedTextBytes();
  {
    App app;
    for (const bool parallel : {false, true}) {
      app.parallelLoads = parallel;
      app.ParseFiles(files, true);
      ASSERT_GT(app.state.msgList->GetNumMessages(), 0);
      const size_t texts = InternedTextCount(), bytes = InternedTextBytes();
      EXPECT_GT(texts, baseTexts);
      for (int i = 0; i < 3; ++i) {
        app.ParseFiles(files, true);
        EXPECT_EQ(InternedTextCount(), texts) << "parallel " << parallel << ", load " << i;
        EXPECT_EQ(InternedTextBytes(), bytes) << "parallel " << parallel << ", load " << i;
      }
    }
  }
  EXPECT_EQ(InternedTextCount(), baseTexts);
  EXPECT_EQ(InternedTextBytes(), baseBytes);
}

// Facility decodes go to the helper program only while it runs; before, the
// decoder messages keep answers nothing and asks nobody.
TEST(App, QsigDecodesReachTheHelperOnlyWhileItRuns) {
  class Helper : public QsigDecoder {
  public:
    std::string RunQsigtoolDecode(std::string_view hexLine) override {
      lines.emplace_back(hexLine);
      return "decoded";
    }
    std::vector<std::string> lines;
  } helper;
  App app;
  app.qsigDecoder = &helper;
  EXPECT_EQ(app.Qsig()->RunQsigtoolDecode("1C0391A1"), "");
  EXPECT_TRUE(helper.lines.empty());
  app.qsigtoolAvailable = true;
  EXPECT_EQ(app.Qsig()->RunQsigtoolDecode("1C0391A1"), "decoded");
  EXPECT_EQ(helper.lines, std::vector<std::string>{"1C0391A1"});
}

// The sort order of the message lists follows the preference SortWithTimezone,
// on (GMT order) unless set otherwise.
TEST(App, SortWithTimezoneFollowsThePreference) {
  App app;
  EXPECT_TRUE(app.SortWithTimezone());
  app.prefs.SetBoolean("SortWithTimezone", false);
  EXPECT_FALSE(app.SortWithTimezone());
}

} // namespace
} // namespace sorvane
