#include "views/app/preference_settings.h"
#include "core/conversions.h"

#include <gtest/gtest.h>

#include "app/app.h"

namespace sorvane {
namespace {

TEST(FindUtcOffsetSecondsTest, Table) {
  struct Case {
    const char* text;
    int64_t seconds;
  };
  static constexpr Case kCases[] = {
      {"5:30", 19800},
      {"0:00", 0},
      {"", 0},
      {"0530", 0},
      {"5:30:15", 19800},
      {"+05:45", 20700},
      {"-03:30", -12600},
      {"-00:30", -1800},
      {"-12:00", -43200},
      {"x:y", 0},
      {"99999999999999999999:1", 3600000000000 + 60},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(FindUtcOffsetSeconds(c.text), c.seconds) << c.text;
}

class TimedMessage : public Message {
public:
  TimedMessage(int64_t local, bool followsDefault) {
    epochMsecTimestamp = local;
    epochMsecTimestampGmt = local;
    usingGlobalGmtOffset = followsDefault;
  }
};

TEST(PreferenceSettingsTest, ReadFallsBackToZeroOffsetsAndTickedBoxes) {
  Preferences prefs;
  prefs.SetString("GMTHourOffset", "5"); // not a row of the pop-up
  prefs.SetString("GMTMinuteOffset", "45");
  prefs.SetBoolean("SortWithTimezone", false);
  const auto s = PreferenceSettings::Read(prefs);
  EXPECT_EQ(s.gmtHourOffset, "00");
  EXPECT_EQ(s.gmtMinuteOffset, "45");
  EXPECT_FALSE(s.sortWithTimezone);
  EXPECT_TRUE(s.removeDuplicateMessageInMsd); // missing key
  EXPECT_EQ(FindListIndex(kGMTOffsetHours, "00"), 12);
  EXPECT_EQ(FindListIndex(kGMTOffsetHours, "7"), -1);
}

TEST(PreferenceSettingsTest, OkRetimesOnlyFlaggedMessagesAndSorts) {
  App app;
  app.state.msgList = app.NewMessageList();
  auto flagged = std::make_shared<TimedMessage>(10'000'000, true);
  auto ownOffset = std::make_shared<TimedMessage>(9'000'000, false);
  app.state.msgList->AddMessage(flagged);
  app.state.msgList->AddMessage(ownOffset);
  const auto original = PreferenceSettings::Read(app.prefs);
  PreferenceSettings chosen = original;
  chosen.gmtHourOffset = "+01";
  chosen.gmtMinuteOffset = "30";
  auto shown = ApplyPreferenceSettings(app, original, chosen);
  ASSERT_EQ(shown, app.state.msgList);
  EXPECT_EQ(flagged->GetEpochTimestampGMT(), 10'000'000 - 5400 * 1000);
  EXPECT_EQ(ownOffset->GetEpochTimestampGMT(), 9'000'000);
  EXPECT_EQ(app.state.msgList->At(0), flagged); // GMT order now
  EXPECT_EQ(app.prefs.GetString("GMTHourOffset"), "+01");
  EXPECT_EQ(app.prefs.GetString("GMTMinuteOffset"), "30");
}

TEST(PreferenceSettingsTest, NoTimeChangeTouchesNoMessage) {
  App app;
  app.state.msgList = app.NewMessageList();
  auto flagged = std::make_shared<TimedMessage>(10'000'000, true);
  app.state.msgList->AddMessage(flagged);
  app.prefs.SetString("GMTHourOffset", "+02");
  const auto original = PreferenceSettings::Read(app.prefs);
  PreferenceSettings chosen = original;
  chosen.removeDuplicateMessageInMsd = false;
  EXPECT_EQ(ApplyPreferenceSettings(app, original, chosen), nullptr);
  EXPECT_EQ(flagged->GetEpochTimestampGMT(), 10'000'000);
  EXPECT_FALSE(app.prefs.GetBoolean("RemoveDuplicateMessageInMsd"));

  App empty; // a time change before any load only stores
  const auto o = PreferenceSettings::Read(empty.prefs);
  PreferenceSettings c = o;
  c.sortWithTimezone = false;
  EXPECT_EQ(ApplyPreferenceSettings(empty, o, c), nullptr);
  EXPECT_FALSE(empty.prefs.GetBoolean("SortWithTimezone"));
}

} // namespace
} // namespace sorvane
