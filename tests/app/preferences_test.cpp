/*
 * Tests the preferences store and the application's start-up on top of it, using real files in a
 * temporary folder. The fixture gives each test its own folder and reads and writes the file as
 * raw text, past the store, so a test can plant damaged content and check what is really on disk.
 * The first tests use the store alone: load results, saving, failures and typed access. The
 * start-up tests then check how defaults fill in whatever the file does not supply.
 */
#include "app/preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/file_io.h"
#include "core/json_read.h"
#include "core/save_failure_test_util.h"

namespace fs = std::filesystem;

namespace sorvane {
namespace {

class PreferencesFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep test processes running side by side out of each
    // other's folders. Anything left under the same name by an earlier run is removed first.
    appData_ = fs::temp_directory_path() /
               ("sorvane-prefs-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(appData_);
    fs::create_directories(appData_);
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have stopped after taking the file's permissions away, so they are restored
    // before the removal. Errors go into ec because a test need not have left a file there, and
    // clean-up should not throw.
    fs::permissions(File(), fs::perms::owner_all, ec);
    fs::remove_all(appData_, ec);
  }
  fs::path File() const { return appData_ / "Sorvane" / "Sorvane.pref"; }
  void Write(const std::string& text) {
    fs::create_directories(File().parent_path());
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the text is on disk before a test loads it.
    std::ofstream(File(), std::ios::binary) << text;
  }
  // A missing file reads as an empty string, the same as an empty one; tests that need the
  // difference check for existence themselves.
  std::string Read() const {
    std::ifstream in(File(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  nlohmann::ordered_json ReadJson() const { return nlohmann::ordered_json::parse(Read()); }

  fs::path appData_;
};

TEST_F(PreferencesFileTest, LoadResultPerFileContent) {
  struct Case {
    const char* name;
    bool exists;
    const char* text;
    bool loaded;
    size_t keys;
  };
  // An empty or blank file counts as loaded with no keys, whereas broken JSON or a value that is
  // not an object counts as not loaded.
  static constexpr Case kCases[] = {
      {"missing", false, "", false, 0},
      {"empty", true, "", true, 0},
      {"blank", true, " \r\n\t ", true, 0},
      {"brace only", true, "{", false, 0},
      {"not an object", true, "[1, 2]", false, 0},
      {"object", true, R"({"GMTHourOffset": "+05", "Other": 3})", true, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Removing the folder isolates the cases and shows, in the missing one, that Load itself
    // creates the folder.
    fs::remove_all(appData_ / "Sorvane");
    if (c.exists)
      Write(c.text);
    Preferences p;
    EXPECT_EQ(p.Load(appData_), c.loaded);
    EXPECT_EQ(p.Data().size(), c.keys);
    EXPECT_EQ(p.File(), File());
    EXPECT_TRUE(fs::is_directory(appData_ / "Sorvane"));
  }
}

TEST_F(PreferencesFileTest, SaveKeepsUnknownKeysAndWritesIndented) {
  Write(R"({"Window": {"x": 4, "y": [1, 2]}, "GMTHourOffset": "-03"})");
  Preferences p;
  ASSERT_TRUE(p.Load(appData_));
  p.SetString("GMTHourOffset", "+02");
  EXPECT_EQ(p.GetString("GMTHourOffset"), "+02"); // before any save
  ASSERT_TRUE(p.Save());
  const auto saved = ReadJson();
  EXPECT_EQ(saved["Window"], nlohmann::ordered_json::parse(R"({"x": 4, "y": [1, 2]})"));
  EXPECT_EQ(saved["GMTHourOffset"], "+02");
  // The first and the last newline are at different places only if the text has at least two, so a
  // file written on one line fails here.
  EXPECT_NE(Read().find('\n'), Read().rfind('\n')); // several lines
  EXPECT_FALSE(fs::exists(File().string() + ".part"));
}

// A store that was never loaded refuses to save, even with values set.
TEST_F(PreferencesFileTest, SaveWithoutLoadWritesNothing) {
  Preferences p;
  p.SetBoolean("EulaAccepted", true);
  EXPECT_FALSE(p.Save());
  EXPECT_FALSE(fs::exists(File()));
}

// A failed save names the file and the system's reason and keeps the old file.
TEST_F(PreferencesFileTest, FailedSaveGivesTheFileAndTheReason) {
  Write("{\"EulaAccepted\":false}");
  Preferences p;
  ASSERT_TRUE(p.Load(appData_));
  p.SetBoolean("EulaAccepted", true);
  std::string error;
  {
    // The new text is longer than the 4 bytes allowed, so the write fails with EFBIG, the system's
    // error for exceeding a file-size limit.
    const test::FileSizeLimit full(4);
    EXPECT_FALSE(p.Save(&error));
  }
  EXPECT_EQ(error, "Cannot save the preferences to " + PathToUtf8(File()) + ": " +
                       std::generic_category().message(EFBIG));
  EXPECT_EQ(Read(), "{\"EulaAccepted\":false}");
  EXPECT_FALSE(fs::exists(File().string() + ".part"));

  Preferences unloaded;
  // The string still holds the message of the failed save above, so finding the new wording shows
  // that it was replaced.
  EXPECT_FALSE(unloaded.Save(&error));
  EXPECT_NE(error.find("could not be read"), std::string::npos) << error;
}

TEST_F(PreferencesFileTest, MissingKeyAndWrongType) {
  Preferences p;
  p.SetString("GMTHourOffset", "00");
  try {
    (void)p.Get("NoSuchKey");
    // Reached only if Get returns without throwing; without it a missing exception would pass
    // unnoticed.
    FAIL();
  } catch (const PreferenceNotFoundException& e) {
    EXPECT_STREQ(e.what(), "Preference value 'NoSuchKey' does not exist.");
  }
  EXPECT_THROW((void)p.GetBoolean("GMTHourOffset"), PreferenceTypeException);
}

TEST_F(PreferencesFileTest, UnreadableFileThrowsAndIsNotOverwritten) {
  // A folder in place of the file cannot be read, whoever runs the test.
  fs::create_directories(File());
  Preferences p;
  EXPECT_THROW(p.Load(appData_), PreferencesReadError);
  // After a read error the store keeps no path, unlike after damaged JSON, where File() stays set.
  // The Save below therefore fails and leaves what is there alone.
  EXPECT_TRUE(p.File().empty());
  EXPECT_FALSE(p.Save());
  EXPECT_TRUE(fs::is_directory(File()));
}

// The start-up's steps over the store.
TEST_F(PreferencesFileTest, StartupWritesDefaultsForWhatCannotBeRead) {
  struct Case {
    const char* name;
    bool exists;
    const char* text;
  };
  // In the last case both keys exist but hold a string for a boolean and a number for a string;
  // each is replaced by its default.
  static constexpr Case kCases[] = {
      {"missing", false, ""},
      {"empty", true, ""},
      {"brace only", true, "{"},
      {"wrong types", true, R"({"SortWithTimezone": "yes", "GMTHourOffset": 5})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(appData_ / "Sorvane");
    if (c.exists)
      Write(c.text);
    App app;
    app.LoadPreferences(appData_);
    EXPECT_EQ(app.prefs.GetString("GMTHourOffset"), "00");
    EXPECT_EQ(app.prefs.GetString("GMTMinuteOffset"), "00");
    EXPECT_TRUE(app.prefs.GetBoolean("SortWithTimezone"));
    EXPECT_TRUE(app.prefs.GetBoolean("RemoveDuplicateMessageInMsd"));
    EXPECT_FALSE(app.prefs.GetBoolean("EulaAccepted"));
    EXPECT_EQ(Read(), c.text); // start-up saves nothing
    // Damaged content is replaced by defaults without a log row; only a file that cannot be read
    // leaves one, as a later test shows.
    EXPECT_EQ(app.debugLog.Count(), 0u);
  }
}

TEST_F(PreferencesFileTest, StartupKeepsStoredValuesAndCompletesMissingOnes) {
  Write(R"({"EulaAccepted": true, "GMTHourOffset": "+05", "Extra": "x"})");
  App app;
  app.LoadPreferences(appData_);
  EXPECT_TRUE(app.prefs.GetBoolean("EulaAccepted"));
  EXPECT_EQ(app.prefs.GetString("GMTHourOffset"), "+05");
  EXPECT_TRUE(app.prefs.GetBoolean("SortWithTimezone"));
  ASSERT_TRUE(app.prefs.Save());
  const auto saved = ReadJson();
  EXPECT_EQ(saved["Extra"], "x");
  // Three stored keys plus three added defaults: of the five defaults, EulaAccepted and
  // GMTHourOffset were already stored.
  EXPECT_EQ(saved.size(), 6u);
}

TEST_F(PreferencesFileTest, StartupOnUnreadableFileLogsAndRunsOnDefaults) {
  fs::create_directories(File());
  App app;
  ASSERT_NO_THROW(app.LoadPreferences(appData_));
  EXPECT_FALSE(app.prefs.GetBoolean("EulaAccepted"));
  EXPECT_EQ(app.prefs.GetString("GMTMinuteOffset"), "00");
  ASSERT_EQ(app.debugLog.Count(), 1u);
  EXPECT_NE(app.debugLog.Rows()[0].find("Could not read the preferences"), std::string::npos);
  app.prefs.SetBoolean("EulaAccepted", true);
  // Changing a value does not make the store savable after a failed read; the defaults live in
  // memory only.
  EXPECT_FALSE(app.prefs.Save());
  EXPECT_TRUE(fs::is_directory(File()));
}

// A file nesting deeper than the JSON reader allows is read as a damaged one:
// the start-up adds the defaults after the stored value, which once copied a
// deep value recursively until the stack ran out.
TEST_F(PreferencesFileTest, DeepNestingIsReadAsDamaged) {
  // Gives balanced arrays: nested(3) is "[[[]]]".
  const auto nested = [](size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  struct Case {
    const char* name;
    std::string text;
    bool loaded;
  };
  // The outer object is a level too, so kMaxJsonNesting - 1 arrays inside it just reach the bound
  // and one more exceeds it.
  const Case kCases[] = {
      {"at the bound", "{\"Window\":" + nested(kMaxJsonNesting - 1) + "}", true},
      {"one past the bound", "{\"Window\":" + nested(kMaxJsonNesting) + "}", false},
      {"200 KB of arrays", "{\"Window\":" + nested(100000) + "}", false},
      {"200 KB of arrays, cut", "{\"Window\":" + std::string(200000, '['), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Write(c.text);
    Preferences p;
    EXPECT_EQ(p.Load(appData_), c.loaded);
    EXPECT_EQ(p.Has("Window"), c.loaded);
    App app;
    app.LoadPreferences(appData_);
    EXPECT_FALSE(app.prefs.GetBoolean("EulaAccepted"));
    // Five defaults, plus Window when the file was accepted.
    EXPECT_EQ(app.prefs.Data().size(), c.loaded ? 6u : 5u);
    // Unlike an unreadable file, a damaged one may be saved over; the stored Window value is then
    // gone.
    ASSERT_TRUE(app.prefs.Save());
    EXPECT_EQ(ReadJson().contains("Window"), c.loaded);
  }
}

// Copies and moves keep their own values.
TEST_F(PreferencesFileTest, CopiesAreIndependent) {
  Preferences a;
  a.SetString("GMTHourOffset", "+01");
  Preferences b = a;
  b.SetString("GMTHourOffset", "+02");
  EXPECT_EQ(a.GetString("GMTHourOffset"), "+01");
  Preferences c = std::move(b);
  EXPECT_EQ(c.GetString("GMTHourOffset"), "+02");
  // Assigns over a store that already has a value; the key set on c afterwards must not show up in
  // a.
  a = c;
  EXPECT_EQ(a.GetString("GMTHourOffset"), "+02");
  c.SetBoolean("EulaAccepted", true);
  EXPECT_FALSE(a.Has("EulaAccepted"));
}

TEST_F(PreferencesFileTest, StartupOnFileWithoutReadPermission) {
  // Root ignores permission bits, so the read would succeed and the test would prove nothing.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads every file";
  Write(R"({"GMTHourOffset": "+05"})");
  fs::permissions(File(), fs::perms::none);
  App app;
  ASSERT_NO_THROW(app.LoadPreferences(appData_));
  EXPECT_EQ(app.prefs.GetString("GMTHourOffset"), "00");
  // The test's own Read needs the permission back before it can show that the stored text is
  // unchanged.
  fs::permissions(File(), fs::perms::owner_all);
  EXPECT_EQ(Read(), R"({"GMTHourOffset": "+05"})");
}

} // namespace
} // namespace sorvane
