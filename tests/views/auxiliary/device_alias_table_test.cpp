/*
 * Exercises the table through which descriptions of device addresses are listed, searched, edited,
 * exported and imported. Changes made through DeviceAliasTable are checked in the
 * IpAddrDescriptionMap it was built on, which is also where learnt descriptions arrive. A typed
 * description wins over a learnt one, and several tests turn on that difference. Export and import
 * work on JSON text, while two static functions move such text to and from disk, so a round trip
 * runs export, write, read, import. Each test starts from the five addresses stored by SetUp.
 */
#include "views/auxiliary/device_alias_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_io.h"
#include "core/ip_addr_description_map.h"
#include "core/json_read.h"
#include "core/save_failure_test_util.h"
#include "core/temp_dir_test_util.h"

using namespace sorvane;

namespace {

// Gives the addresses in row order with the search applied, so one comparison covers both order
// and selection.
std::vector<std::string> Ips(const DeviceAliasTable& t) {
  std::vector<std::string> out;
  for (const DeviceAliasTable::Row& r : t.Rows())
    out.push_back(r.ip);
  return out;
}

class DeviceAliasTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The entries are added out of order so that sorting shows. One gets a learnt description, one
    // a typed description, and three stay without any.
    map.AddIpList({"10.0.0.10", "10.0.0.9", "cm-b", "CM-a", "192.168.1.1"});
    map.SetLearntDescriptionForIp("10.0.0.9", "SDL host CUCM1");
    map.SetDescriptionForIp("192.168.1.1", "Lab gateway");
    // The table was built while the map was still empty, so it has to read the map again after
    // entries are stored there directly.
    table.Reload();
  }
  std::filesystem::path TempPath(const char* name) {
    const auto dir = sorvane::testing::FreshTempDir("sorvane-alias");
    // Noted before the path is handed out, so TearDown removes the directory even when a failed
    // assertion ends the test early.
    dirs.push_back(dir);
    return dir / name;
  }
  void TearDown() override {
    for (const auto& d : dirs)
      std::filesystem::remove_all(d);
  }
  // Has to stand before the table: members are built in the order of declaration, and the table is
  // constructed from the map.
  IpAddrDescriptionMap map;
  DeviceAliasTable table{map};
  std::vector<std::filesystem::path> dirs;
};

} // namespace

TEST_F(DeviceAliasTableTest, RowsRunInAddressOrderAndKnowTypedFromLearnt) {
  // 10.0.0.9 before 10.0.0.10 as numbers; names after addresses, any case.
  EXPECT_EQ(Ips(table),
            (std::vector<std::string>{"10.0.0.9", "10.0.0.10", "192.168.1.1", "CM-a", "cm-b"}));
  EXPECT_EQ(table.Rows()[0].description, "SDL host CUCM1");
  EXPECT_FALSE(table.Rows()[0].typed);
  EXPECT_TRUE(table.Rows()[2].typed);
}

TEST_F(DeviceAliasTableTest, SearchKeepsRowsWhoseAddressOrDescriptionHoldsTheText) {
  const struct {
    const char* search;
    std::vector<std::string> ips;
  } cases[] = {
      {"cucm", {"10.0.0.9"}},
      {"CM-", {"CM-a", "cm-b"}},
      {"10.0.0.1", {"10.0.0.10"}},
      {"", {"10.0.0.9", "10.0.0.10", "192.168.1.1", "CM-a", "cm-b"}},
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    table.SetSearch(c.search);
    EXPECT_EQ(Ips(table), c.ips) << c.search;
  }
}

TEST_F(DeviceAliasTableTest, AnEditIsStoredAsTypedAndLearningNoLongerReplacesIt) {
  ASSERT_TRUE(table.SetDescription(0, "Publisher"));
  EXPECT_FALSE(table.SetDescription(99, "x"));
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.9"), "Publisher");
  EXPECT_TRUE(table.Rows()[0].typed);
  map.SetLearntDescriptionForIp("10.0.0.9", "learnt later");
  EXPECT_EQ(map.GetDescriptionForIp("10.0.0.9"), "Publisher");
}

TEST_F(DeviceAliasTableTest, ClearEmptiesEveryDescriptionAndLetsLearningBackIn) {
  table.ClearAll();
  // Clearing keeps the addresses and takes away both the text and the typed mark. If the mark
  // stayed, the learnt text below would be ignored.
  EXPECT_EQ(table.Rows().size(), 5u);
  for (const auto& r : table.Rows())
    EXPECT_TRUE(r.description.empty() && !r.typed) << r.ip;
  map.SetLearntDescriptionForIp("192.168.1.1", "learnt");
  EXPECT_EQ(map.GetDescriptionForIp("192.168.1.1"), "learnt");
}

TEST_F(DeviceAliasTableTest, ExportThenImportRoundTripsThroughAFile) {
  // The byte FF cannot occur in UTF-8, so the export puts U+FFFD (bytes EF BF BD) in its place,
  // and the description read back differs from the stored one at that spot.
  map.SetDescriptionForIp("cm-b", std::string("bad \xff byte"));
  const auto path = TempPath("aliases.json");
  std::string error;
  ASSERT_TRUE(DeviceAliasTable::WriteFileReplacing(path, table.ExportJson(), &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));

  IpAddrDescriptionMap other;
  DeviceAliasTable imported(other);
  std::string text;
  ASSERT_TRUE(DeviceAliasTable::ReadFileCapped(path, &text, &error)) << error;
  ASSERT_TRUE(imported.ImportJson(text, &error)) << error;
  // Addresses without a description are not written.
  EXPECT_EQ(Ips(imported), (std::vector<std::string>{"10.0.0.9", "192.168.1.1", "cm-b"}));
  EXPECT_EQ(other.GetDescriptionForIp("10.0.0.9"), "SDL host CUCM1");
  // The typed mark travels in the file as well, so a learnt description is still open to
  // replacement after an import.
  EXPECT_FALSE(imported.Rows()[0].typed);
  EXPECT_TRUE(imported.Rows()[1].typed);
  EXPECT_EQ(other.GetDescriptionForIp("cm-b"), "bad \xEF\xBF\xBD byte");
}

TEST_F(DeviceAliasTableTest, ImportIsAllOrNothingWithItsReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"{not json", "not JSON"},
      {"[]", "no list"},
      {R"({"aliases":{}})", "no list"},
      {R"({"aliases":[{"address":"1.1.1.1","description":"ok"},{"address":""}]})", "Alias 2"},
      {R"({"aliases":[{"address":"1.1.1.1","description":5}]})", "Alias 1"},
      {R"({"aliases":[{"address":"1.1.1.1","description":"x","typed":"yes"}]})", "Alias 1"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(table.ImportJson(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(map.GetDescriptionForIp("1.1.1.1"), "") << c.text;
  }
  // A learnt import leaves a typed description alone.
  ASSERT_TRUE(table.ImportJson(
      R"({"aliases":[{"address":"192.168.1.1","description":"x","typed":false}]})", nullptr));
  EXPECT_EQ(map.GetDescriptionForIp("192.168.1.1"), "Lab gateway");
}

// Nesting is bounded before any value is built; a deeper file is refused as
// a broken one, whatever its size.
TEST_F(DeviceAliasTableTest, DeepNestingIsRefused) {
  const auto nested = [](size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // The file's object, the list and the alias take three levels.
  const auto file = [&](size_t depth) {
    // A depth of kMaxJsonNesting - 3 plus these three levels lands exactly on the bound, and one
    // more is refused. The key "extra" does not hinder an import.
    return R"({"aliases":[{"address":"1.1.1.1","description":"x","extra":)" + nested(depth) + "}]}";
  };
  const struct {
    const char* name;
    std::string text;
    bool imported;
  } cases[] = {
      {"at the bound", file(kMaxJsonNesting - 3), true},
      {"one past the bound", file(kMaxJsonNesting - 2), false},
      {"400 KB", file(200000), false},
      {"400 KB of openers", std::string(400000, '{'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IpAddrDescriptionMap other;
    DeviceAliasTable imported(other);
    std::string error;
    EXPECT_EQ(imported.ImportJson(c.text, &error), c.imported) << error;
    EXPECT_EQ(other.GetDescriptionForIp("1.1.1.1"), c.imported ? "x" : "");
    if (!c.imported) {
      // The run of 400000 openers is broken JSON too, yet the nesting reason is expected, so the
      // depth check has to come before the syntax error is reported.
      EXPECT_NE(error.find("nests more than"), std::string::npos) << error;
    }
  }
}

TEST_F(DeviceAliasTableTest, FileErrorsAreReportedAndOversizedFilesRefused) {
  std::string error, text;
  EXPECT_FALSE(DeviceAliasTable::ReadFileCapped(TempPath("missing.json"), &text, &error));
  EXPECT_NE(error.find("Cannot open"), std::string::npos);
  const auto nowhere = TempPath("no/such/dir/a.json");
  EXPECT_FALSE(DeviceAliasTable::WriteFileReplacing(nowhere, "{}", &error));
  EXPECT_EQ(error, "Cannot create " + PathToUtf8(nowhere) + ": " +
                       std::generic_category().message(ENOENT) + ".");
#if !defined(_WIN32)
  const auto full = TempPath("full.json");
  {
    // The limit ends with this block, because the oversized file further down has to be written
    // without it. 1000 bytes against a limit of 10 make the write fail with EFBIG.
    const test::FileSizeLimit limit(10);
    EXPECT_FALSE(DeviceAliasTable::WriteFileReplacing(full, std::string(1000, ' '), &error));
  }
  EXPECT_EQ(error, "Cannot write " + PathToUtf8(full) + ": " +
                       std::generic_category().message(EFBIG) + ".");
  EXPECT_FALSE(std::filesystem::exists(full.string() + ".part"));
#endif

  const auto big = TempPath("big.json");
  {
    // The block closes the stream, which flushes the file before it is read. One byte over
    // kMaxFileBytes is the smallest size that must be refused.
    std::ofstream out(big, std::ios::binary);
    out << std::string(DeviceAliasTable::kMaxFileBytes + 1, ' ');
  }
  EXPECT_FALSE(DeviceAliasTable::ReadFileCapped(big, &text, &error));
  EXPECT_NE(error.find("larger than"), std::string::npos);
}
