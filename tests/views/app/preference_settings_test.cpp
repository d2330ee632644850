/*
 * Checks how time offsets are parsed, how stored preferences become a PreferenceSettings value,
 * and what confirming a changed value does to the preferences and the loaded messages. Most tests
 * follow one path: fill an App, read the original settings, copy and edit them, then hand both to
 * ApplyPreferenceSettings. Its result is the message list when a time setting changed and a list
 * is loaded, and null otherwise. The last test feeds the same path with messages parsed from two
 * trace formats instead of hand-made ones.
 */
#include "core/conversions.h"
#include "views/app/preference_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/app.h"
#include "core/save_failure_test_util.h"
#include "core/temp_dir_test_util.h"
#include "input/array_iterator.h"
#include "parsers/cucm/sdi_reader.h"
#include "parsers/cucm/sdl_reader.h"

namespace sorvane {
namespace {

TEST(FindUtcOffsetSecondsTest, Table) {
  struct Case {
    const char* text;
    int64_t seconds;
  };
  // Text without a colon gives 0, and anything after the minutes is ignored: "5:30:15" is 5 * 3600
  // + 30 * 60 = 19800. The sign covers the minutes as well, even when the hour is zero, so
  // "-00:30" is -1800. The oversized hour is held at 1,000,000,000, which gives 3600000000000
  // seconds plus 60 for the one minute; this is why the expected value is 64 bits wide.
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
  // Both clocks start at the same value, as if the offset were zero, so a later difference between
  // them comes from retiming. The flag marks a message that follows the default offset.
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
  // Each setting falls back by itself: the unknown hour becomes "00" while the valid "45" beside
  // it is kept.
  EXPECT_EQ(s.gmtHourOffset, "00");
  EXPECT_EQ(s.gmtMinuteOffset, "45");
  EXPECT_FALSE(s.sortWithTimezone);
  EXPECT_TRUE(s.removeDuplicateMessageInMsd); // missing key
  // Rows -12 to -1 take indexes 0 to 11, so "00" is at 12. Text that matches no row gives -1.
  EXPECT_EQ(FindListIndex(kGMTOffsetHours, "00"), 12);
  EXPECT_EQ(FindListIndex(kGMTOffsetHours, "7"), -1);
}

// The hour offsets run from -12 to +14 in whole hours: zones at +13 and +14
// exist. Stored texts of -12..+12 read as before and keep their row.
TEST(PreferenceSettingsTest, GmtHourOffsetsRunFromMinus12ToPlus14) {
  ASSERT_EQ(kGMTOffsetHours.size(), 27u);
  for (int hours = -12; hours <= 14; ++hours) {
    char text[8];
    // The format prints a sign and two digits, such as "-12" or "+05". Zero would come out as
    // "+00", but its row is spelled "00", hence the special case.
    std::snprintf(text, sizeof text, hours == 0 ? "00" : "%+03d", hours);
    SCOPED_TRACE(text);
    EXPECT_EQ(FindListIndex(kGMTOffsetHours, text), hours + 12);
    Preferences prefs;
    prefs.SetString("GMTHourOffset", text);
    EXPECT_EQ(PreferenceSettings::Read(prefs).gmtHourOffset, text);
  }

  App app;
  app.state.msgList = app.NewMessageList();
  // Fourteen hours are 50'400'000 ms, so the GMT time expected below is 100'000'000 - 50'400'000 =
  // 49'600'000.
  auto flagged = std::make_shared<TimedMessage>(100'000'000, true);
  app.state.msgList->AddMessage(flagged);
  const auto original = PreferenceSettings::Read(app.prefs);
  PreferenceSettings chosen = original;
  chosen.gmtHourOffset = "+14";
  chosen.gmtMinuteOffset = "00";
  ASSERT_TRUE(ApplyPreferenceSettings(app, original, chosen));
  EXPECT_EQ(app.prefs.GetString("GMTHourOffset"), "+14");
  EXPECT_EQ(app.DefaultUtcOffsetSeconds(), 14 * 3600);
  EXPECT_EQ(flagged->GetEpochTimestampGMT(), 100'000'000 - 14 * 3600 * 1000);
}

TEST(PreferenceSettingsTest, OkRetimesOnlyFlaggedMessagesAndSorts) {
  App app;
  app.state.msgList = app.NewMessageList();
  // An offset of +01:30 is 5400 seconds, which takes the flagged message from 10'000'000 to
  // 4'600'000 in GMT. The other keeps 9'000'000, so the flagged one sorts first although its local
  // time is later.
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

// OK tells why the choice could not be saved; the choice still holds for the
// session.
TEST(PreferenceSettingsTest, FailedSaveIsReported) {
  const auto dir = sorvane::testing::FreshTempDir("sorvane-pref-settings") / "prefs";
  App app;
  ASSERT_FALSE(app.prefs.Load(dir));
  const auto original = PreferenceSettings::Read(app.prefs);
  PreferenceSettings chosen = original;
  chosen.removeDuplicateMessageInMsd = !original.removeDuplicateMessageInMsd;
  // Starts non-empty to prove that a successful save clears the text and does not just leave it
  // alone.
  std::string saveError = "stale";
  ApplyPreferenceSettings(app, original, chosen, &saveError);
  EXPECT_EQ(saveError, "");
  // The folder replaced by a file: the file cannot be created.
  std::filesystem::remove_all(dir / "Sorvane");
  // The temporary stream closes at the end of this statement, so the plain file exists before the
  // next save tries to use its path as a folder.
  std::ofstream(dir / "Sorvane") << "x";
  // The choice now equals `original`, yet the call below still has to store the value and attempt
  // a save, because the preferences hold the flipped one from the first call.
  chosen.removeDuplicateMessageInMsd = original.removeDuplicateMessageInMsd;
  ApplyPreferenceSettings(app, original, chosen, &saveError);
  EXPECT_EQ(saveError.rfind("Cannot save the preferences to ", 0), 0u) << saveError;
  EXPECT_NE(saveError.find("Sorvane.pref: "), std::string::npos) << saveError;
  // The expected reason is built from the error code, so the check does not depend on the
  // platform's wording.
  EXPECT_NE(saveError.find(std::generic_category().message(ENOTDIR)), std::string::npos);
  EXPECT_EQ(app.prefs.GetBoolean("RemoveDuplicateMessageInMsd"),
            original.removeDuplicateMessageInMsd);
  // Removes the whole temporary folder, of which `dir` is only a child.
  std::filesystem::remove_all(dir.parent_path());
}

TEST(PreferenceSettingsTest, NoTimeChangeTouchesNoMessage) {
  App app;
  app.state.msgList = app.NewMessageList();
  auto flagged = std::make_shared<TimedMessage>(10'000'000, true);
  app.state.msgList->AddMessage(flagged);
  // Set before the read, so original and chosen share the +02 offset. The message still has its
  // zero-offset GMT time, and retiming would show as 10'000'000 - 7'200'000 = 2'800'000.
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
  // Null here has another cause than above: a time setting did change, but there is no message
  // list to sort or show.
  EXPECT_EQ(ApplyPreferenceSettings(empty, o, c), nullptr);
  EXPECT_FALSE(empty.prefs.GetBoolean("SortWithTimezone"));
}

// An SDI trace and an SDL trace without its own offset, loaded on the
// default offset: their messages agree in GMT at once, OK with the same
// offset moves nothing, and a new offset moves both alike.
TEST(PreferenceSettingsTest, SdiAndSdlMessagesOnTheDefaultOffsetSortAlikeBeforeAndAfterOk) {
  App app;
  // The default offset has to be in place before parsing, since the messages take their GMT time
  // from it as they are read.
  app.prefs.SetString("GMTHourOffset", "-05");
  app.prefs.SetString("GMTMinuteOffset", "00");
  app.prefs.SetBoolean("SortWithTimezone", true);
  // The lists and the shared parsing state are filled in before either reader asks for its
  // context.
  app.state.msgList = app.NewMessageList();
  app.state.h225msgList = app.NewMessageList();
  app.state.messageTypesFound = std::make_shared<ContainsMessageType>();
  app.state.pendingMGCPTransactions = std::make_shared<PendingTransactionList>();
  auto file = std::make_shared<const SourceFile>(SourceFile{"f", "/f"});
  // Local times: SDI 09:00:01, SDL 09:00:00 on the same day.
  ArrayIterator sdi = ArrayIterator::FromText(
      "05/02/2019 09:00:01.000 CCM|StationInit: (0000002) OffHook.|<IP::10.1.2.3>\n");
  ParseSdiTraceFile(app.ReaderContext(), sdi, file, MessagesToRead::All());
  ArrayIterator sdl = ArrayIterator::FromText(
      "00000000.000 |08:00:00.000 |FileHead |Date: 2019/05/02,HostIPAddress: 10.1.1.1,"
      "HostName: cm1,AppVersion: x,Node: 1,Process: y,Component: z|\n"
      "00000005.000 |09:00:00.000 |AppInfo  |StationInit: (0000001) OffHook.\n");
  ParseSdlTraceFile(app.ReaderContext(), sdl, file, MessagesToRead::All());
  MessageList& list = *app.state.msgList;
  // Three trace records were read but the SDL file header adds no message. The list is still in
  // load order, so the SDI message is first although it is one second later.
  ASSERT_EQ(list.GetNumMessages(), 2);
  const MessagePtr sdiMsg = list.At(0);
  const MessagePtr sdlMsg = list.At(1);
  EXPECT_EQ(sdiMsg->GetEpochTimestamp() - sdlMsg->GetEpochTimestamp(), 1000);
  EXPECT_EQ(sdiMsg->GetEpochTimestampGMT() - sdlMsg->GetEpochTimestampGMT(), 1000);
  // At -05 GMT is ahead of local time, so five hours, or 18'000'000 ms, are added.
  EXPECT_EQ(sdlMsg->GetEpochTimestampGMT(), sdlMsg->GetEpochTimestamp() + 5 * 3600 * 1000);
  // The SDL message is earlier by 1000 ms on both clocks, so sorting swaps the two.
  list.SortByTimestamp(true);
  EXPECT_EQ(list.At(0), sdlMsg);
  const int64_t sdiGmt = sdiMsg->GetEpochTimestampGMT();
  const int64_t sdlGmt = sdlMsg->GetEpochTimestampGMT();

  // OK with the same offset (another time setting changed): nothing moves.
  auto original = PreferenceSettings::Read(app.prefs);
  PreferenceSettings chosen = original;
  chosen.sortWithTimezone = false;
  ASSERT_TRUE(ApplyPreferenceSettings(app, original, chosen));
  EXPECT_EQ(sdiMsg->GetEpochTimestampGMT(), sdiGmt);
  EXPECT_EQ(sdlMsg->GetEpochTimestampGMT(), sdlGmt);

  // A new offset moves both by the same amount, and the order holds.
  original = PreferenceSettings::Read(app.prefs);
  chosen = original;
  chosen.sortWithTimezone = true;
  chosen.gmtHourOffset = "+01";
  ASSERT_TRUE(ApplyPreferenceSettings(app, original, chosen));
  // Going from -05 to +01 is a step of six hours, so each GMT time drops by 21'600'000 ms.
  EXPECT_EQ(sdiGmt - sdiMsg->GetEpochTimestampGMT(), 6 * 3600 * 1000);
  EXPECT_EQ(sdlGmt - sdlMsg->GetEpochTimestampGMT(), 6 * 3600 * 1000);
  EXPECT_EQ(list.At(0), sdlMsg);
  EXPECT_EQ(list.At(1), sdiMsg);
}

} // namespace
} // namespace sorvane
