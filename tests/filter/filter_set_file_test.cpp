/*
 * Checks how filter lines are written to a JSON file and read back. The fixture gives tests a
 * folder of their own and a two-line sample; a test writes a file by hand or through
 * SaveFilterSet, then calls LoadFilterSet and looks at the list and the error text. Loading
 * appends to the list it is given, and a refused file leaves that list as it was. Count() gives
 * the index of the last line, so 1 means two lines.
 */
#include "filter/filter_set_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "core/file_io.h"
#include "core/json_read.h"
#include "core/save_failure_test_util.h"
#include "core/temp_dir_test_util.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace sorvane {
namespace {

namespace fs = std::filesystem;

class FilterSetFile : public ::testing::Test {
protected:
  void SetUp() override { dir_ = testing::FreshTempDir("sorvane-filterset"); }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    // The temporary stream is closed at the end of this statement, so the file is complete on
    // return; binary mode keeps line ends and byte counts as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Builds new objects on each call, so a loaded list can be compared with a second, unrelated
  // copy. The call reference fields are set without their switch, so a round trip also carries
  // values that are not in use.
  static ActiveFilterList TwoLines() {
    ActiveFilterList list;
    auto a = std::make_shared<FilterData>();
    a->filterByIpAddress = true;
    a->ipAddress = "10.0.0.1";
    a->callRefValue = 7;
    a->callRefText = "0x8001";
    auto b = std::make_shared<FilterData>(); // every switch off: saved like any other
    b->filterByCorrelationTag = true;
    b->correlationTag = "t";
    list.Add(a);
    list.Add(b);
    return list;
  }

  fs::path dir_;
};

TEST_F(FilterSetFile, SavedTextIsCompactWithTheArrayFirstAndNoLineEnd) {
  EXPECT_EQ(FilterSetText(ActiveFilterList()), "{\"filterDataArray\":[],\"filterDataVersion\":1}");
  const std::string text = FilterSetText(TwoLines());
  EXPECT_EQ(text.rfind("{\"filterDataArray\":[{\"FilterByCallref\":false,", 0), 0u);
  EXPECT_EQ(text.find(' '), std::string::npos);
  EXPECT_EQ(text.back(), '}');
  EXPECT_NE(text.find("}],\"filterDataVersion\":1}"), std::string::npos);
}

TEST_F(FilterSetFile, InvalidUtf8IsReplacedNotFatal) {
  ActiveFilterList list;
  auto line = std::make_shared<FilterData>();
  // The literal is split because a hex escape takes every hex digit after it, so the b would
  // become part of the escape. The byte FF is never valid in UTF-8; it comes out as U+FFFD, the
  // bytes EF BF BD.
  line->filterText = "a\xff"
                     "b";
  list.Add(line);
  EXPECT_NE(FilterSetText(list).find("a\xEF\xBF\xBD"
                                     "b"),
            std::string::npos);
}

TEST_F(FilterSetFile, SaveAndLoadGiveTheSameLinesAndALoadAppends) {
  const fs::path path = dir_ / "Sorvane_Filters.qfl";
  std::string error;
  ASSERT_TRUE(SaveFilterSet(TwoLines(), path, &error)) << error;
  EXPECT_FALSE(fs::exists(dir_ / "Sorvane_Filters.qfl.part"));
  ActiveFilterList loaded;
  ASSERT_TRUE(LoadFilterSet(path, loaded, &error)) << error;
  const ActiveFilterList original = TwoLines();
  ASSERT_EQ(loaded.Count(), 1);
  for (int64_t i = 0; i <= 1; ++i)
    EXPECT_EQ(*loaded.Get(i), *original.Get(i));
  ASSERT_TRUE(LoadFilterSet(path, loaded, &error));
  EXPECT_EQ(loaded.Count(), 3);
}

TEST_F(FilterSetFile, SaveReplacesAnOldFileAndReportsAFolderThatIsMissing) {
  // 48 bytes against the 44 that are saved next, so a tail of the old text would remain if the
  // file were overwritten without being cut.
  const fs::path path = Write("old.qfl", "old content that is longer than the new one ....");
  std::string error;
  ASSERT_TRUE(SaveFilterSet(ActiveFilterList(), path, &error));
  EXPECT_EQ(Read(path), "{\"filterDataArray\":[],\"filterDataVersion\":1}");
  const fs::path nowhere = dir_ / "missing" / "f.qfl";
  EXPECT_FALSE(SaveFilterSet(TwoLines(), nowhere, &error));
  EXPECT_NE(error.find(PathToUtf8(nowhere)), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
#if !defined(_WIN32)
  // A full disk: the reason is given, the old file stays.
  {
    // A write beyond this limit fails with EFBIG, which stands in for a full disk. The limit lasts
    // for this block, so the checks below run without it.
    const test::FileSizeLimit full(10);
    EXPECT_FALSE(SaveFilterSet(TwoLines(), path, &error));
  }
  EXPECT_EQ(error, "Cannot save the filters to " + PathToUtf8(path) + ": " +
                       std::generic_category().message(EFBIG));
  EXPECT_EQ(Read(path), "{\"filterDataArray\":[],\"filterDataVersion\":1}");
  // += appends to the name itself, giving old.qfl.part; / would name a child of the file.
  EXPECT_FALSE(fs::exists(fs::path(path) += ".part"));
#endif
}

TEST_F(FilterSetFile, AnyVersionLoads) {
  const std::string array = TwoLines().Export().dump();
  for (const std::string& tail : {std::string(",\"filterDataVersion\":2"), std::string()}) {
    ActiveFilterList list;
    std::string error;
    EXPECT_TRUE(
        LoadFilterSet(Write("v.qfl", "{\"filterDataArray\":" + array + tail + "}"), list, &error))
        << error;
    EXPECT_EQ(list.Count(), 1);
  }
}

// A file that cannot give every line gives none: the current lines stay and
// the error names the file and the reason.
TEST_F(FilterSetFile, LoadIsAllOrNothing) {
  nlohmann::ordered_json good = TwoLines().Get(0)->Export();
  nlohmann::ordered_json bad = good;
  // One missing member is enough to refuse a line. Placed after a good line, it shows that the
  // first is not kept either, and that the message counts lines from 1.
  bad.erase("NodeId");
  struct Case {
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "empty"},
      {"{\"filterDataArray\":[", "not JSON"},
      {"[]", "no JSON object"},
      {"{\"x\":1}", "missing"},
      {"{\"filterDataArray\":{}}", "not an array"},
      {"{\"filterDataArray\":[" + good.dump() + "," + bad.dump() + "]}", "filter line 2"},
      {"{\"filterDataArray\":[" + good.dump() + ",5]}", "filter line 2 is not an object"},
  };
  for (const Case& c : cases) {
    const fs::path path = Write("bad.qfl", c.text);
    // Starts with two lines, so that a list cleared or partly extended by the failed load would
    // show in Count().
    ActiveFilterList list = TwoLines();
    std::string error;
    EXPECT_FALSE(LoadFilterSet(path, list, &error)) << c.text;
    EXPECT_EQ(list.Count(), 1) << c.text;
    EXPECT_NE(error.find(PathToUtf8(path)), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  ActiveFilterList list;
  std::string error;
  EXPECT_FALSE(LoadFilterSet(dir_ / "absent.qfl", list, &error));
  EXPECT_NE(error.find("absent.qfl"), std::string::npos);
}

// Nesting is bounded before any value is built: a deeper file is refused with
// the other broken files' message, whatever its size.
TEST_F(FilterSetFile, DeepNestingIsRefused) {
  // Balanced arrays, one inside the other: 2 * depth bytes, so 200000 gives the 400 KB case below.
  const auto nested = [](size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  std::string line = TwoLines().Get(0)->Export().dump();
  line.pop_back(); // the closing brace: an extra member follows
  struct Case {
    const char* name;
    std::string text;
    bool loaded;
  };
  // With x nested kMaxJsonNesting - 3 deep the total is exactly the bound and the line loads, its
  // extra member included; one level more is refused. The last two are deep enough to exhaust the
  // stack of a parser that recurses without a bound.
  const Case kCases[] = {
      // The file's object, the array and the line take three levels.
      {"at the bound",
       "{\"filterDataArray\":[" + line + ",\"x\":" + nested(kMaxJsonNesting - 3) + "}]}", true},
      {"one past the bound",
       "{\"filterDataArray\":[" + line + ",\"x\":" + nested(kMaxJsonNesting - 2) + "}]}", false},
      {"400 KB before the array",
       "{\"x\":" + nested(200000) + ",\"filterDataArray\":[],\"filterDataVersion\":1}", false},
      {"400 KB of openers", std::string(400000, '['), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Write("deep.qfl", c.text);
    ActiveFilterList list;
    std::string error;
    EXPECT_EQ(LoadFilterSet(path, list, &error), c.loaded) << error;
    // Size() is the number of lines, unlike Count().
    EXPECT_EQ(list.Size(), c.loaded ? 1 : 0);
    if (!c.loaded) {
      EXPECT_EQ(error.rfind("Cannot load the filters from " + PathToUtf8(path) + ": ", 0), 0u)
          << error;
    }
  }
}

// Only a regular file up to the cap is read: a device or a pipe would never
// end, and a folder holds no text.
TEST_F(FilterSetFile, LoadRefusesWhatIsNotARegularFileOrPassesTheCap) {
  const std::string array = "{\"filterDataArray\":" + TwoLines().Export().dump() + "}";
  std::string padded = array;
  // Trailing spaces are legal JSON whitespace, so the file fills the cap exactly and still parses.
  // The one byte added after at.qfl is written makes over.qfl too large.
  padded.resize(kMaxFilterSetBytes, ' ');
  const fs::path atCap = Write("at.qfl", padded);
  padded.push_back(' ');
  struct Case {
    fs::path path;
    const char* reason;
  } cases[] = {
    {Write("over.qfl", padded), "larger than 16 MB"},
    {dir_, "not a regular file"},
#if !defined(_WIN32)
    {"/dev/zero", "not a regular file"},
    {dir_ / "fifo", "not a regular file"},
#endif
  };
#if !defined(_WIN32)
  // Nothing here opens the pipe for writing, so a loader that opened it in blocking mode would
  // hang instead of failing. It must exist before the loop, since the table holds only its path.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
#endif
  for (const Case& c : cases) {
    ActiveFilterList list;
    std::string error;
    EXPECT_FALSE(LoadFilterSet(c.path, list, &error)) << c.path;
    EXPECT_EQ(list.Count(), -1); // the index of the last line: none
    EXPECT_EQ(error.rfind("Cannot load the filters from " + PathToUtf8(c.path) + ": ", 0), 0u)
        << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  ActiveFilterList list;
  std::string error;
  EXPECT_TRUE(LoadFilterSet(atCap, list, &error)) << error;
  EXPECT_EQ(list.Count(), 1);
}

// A number field takes only a whole JSON number in the 64-bit range; any
// other number refuses the whole file.
TEST_F(FilterSetFile, NumberFieldsTakeOnlyWholeNumbersInRange) {
  // The value counts only where loads is true. 2.0 and 1E2 are whole in value but written with a
  // point or an exponent, which is enough to refuse them.
  struct Case {
    const char* number;
    bool loads;
    int64_t value;
  } cases[] = {
      {"0", true, 0},
      {"-5", true, -5},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"18446744073709551615", false, 0},
      {"-9223372036854775809", false, 0},
      {"1e30", false, 0},
      {"-1e30", false, 0},
      {"1.9", false, 0},
      {"2.0", false, 0},
      {"1E2", false, 0},
      {"true", false, 0},
      {"\"7\"", false, 0},
  };
  const std::string line = TwoLines().Get(0)->Export().dump();
  for (const char* key : {"CallRefValue", "TimestampStart", "TimestampEnd"}) {
    const std::string field = std::string("\"") + key + "\":";
    const size_t at = line.find(field);
    ASSERT_NE(at, std::string::npos) << key;
    // A number ends at the comma or brace that follows it. The sample's CallRefValue is 7, so the
    // case -5 replaces just that digit and the rest of the line stays as it was.
    const size_t valueEnd = line.find_first_of(",}", at + field.size());
    for (const Case& c : cases) {
      const std::string changed =
          line.substr(0, at + field.size()) + c.number + line.substr(valueEnd);
      const fs::path path = Write("n.qfl", "{\"filterDataArray\":[" + line + "," + changed + "]}");
      ActiveFilterList list = TwoLines();
      std::string error;
      EXPECT_EQ(LoadFilterSet(path, list, &error), c.loads) << key << " " << c.number;
      if (c.loads) {
        // Two lines from the start plus two loaded: the changed one has index 3.
        ASSERT_EQ(list.Count(), 3);
        const FilterData& d = *list.Get(3);
        const int64_t got = std::string(key) == "CallRefValue"     ? d.callRefValue
                            : std::string(key) == "TimestampStart" ? d.timestampStart
                                                                   : d.timestampEnd;
        EXPECT_EQ(got, c.value) << key << " " << c.number;
      } else {
        EXPECT_EQ(list.Count(), 1) << key << " " << c.number;
        EXPECT_NE(error.find("filter line 2"), std::string::npos) << error;
        EXPECT_NE(error.find(key), std::string::npos) << error;
      }
    }
  }
}

// A number too large for a 64-bit integer cannot become the line's value:
// the line, and so the file, is refused.
TEST_F(FilterSetFile, IntegerFieldsBeyondTheirRangeRefuseTheFile) {
  for (const char* key : {"CallRefValue", "TimestampStart", "TimestampEnd"}) {
    // The last one is 2^63 written as a floating-point number. INT64_MAX rounds up to that same
    // double, so a check of the form value > INT64_MAX done in doubles would let it through.
    for (const char* number : {"1.30067e+70", "-1e19", "9223372036854775808.0"}) {
      nlohmann::ordered_json line = TwoLines().Get(0)->Export();
      const std::string text = "{\"filterDataArray\":[" + line.dump() + "]}";
      // Appended, not "\"" + s: GCC 12 -Wrestrict false positive at -O2.
      const std::string field = std::string("\"").append(key).append("\":");
      const size_t at = text.find(field) + field.size();
      const std::string bad =
          text.substr(0, at) + number + text.substr(text.find_first_of(",}", at));
      ActiveFilterList list = TwoLines();
      std::string error;
      EXPECT_FALSE(LoadFilterSet(Write("big.qfl", bad), list, &error)) << bad;
      EXPECT_EQ(list.Count(), 1) << bad;
      EXPECT_NE(error.find(key), std::string::npos) << error;
    }
  }
}

// No lines is a valid set: the load succeeds and the two lines already in the list stay.
TEST_F(FilterSetFile, AnEmptyArrayLoadsNoLines) {
  ActiveFilterList list = TwoLines();
  std::string error;
  EXPECT_TRUE(LoadFilterSet(Write("e.qfl", "{\"filterDataArray\":[]}"), list, &error));
  EXPECT_EQ(list.Count(), 1);
}

} // namespace
} // namespace sorvane
