/*
 * Exercises the ordered list of filter lines: how it counts, how it shares its lines with callers,
 * and what adding, updating and deleting do to the other lines. The list holds shared pointers, so
 * a caller that kept one sees and changes the stored line. An update that would leave a line
 * without a single switch on removes that line instead, and the ones behind it move up.
 */
#include "filter/active_filter_list.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sorvane {
namespace {

FilterDataPtr LineWithIp(const std::string& ip) {
  auto d = std::make_shared<FilterData>();
  d->filterByIpAddress = true;
  d->ipAddress = ip;
  return d;
}

TEST(ActiveFilterList, EmptyListCountsMinusOneAndExportsAnEmptyArray) {
  ActiveFilterList list;
  // Count() gives the index of the last line rather than the number of lines: -1 when empty, 0
  // with one line, 1 with two.
  EXPECT_EQ(list.Count(), -1);
  EXPECT_EQ(list.Get(0), nullptr);
  list.Delete(0);
  EXPECT_TRUE(list.GetAll().empty());
  EXPECT_TRUE(list.Export().is_array());
  EXPECT_EQ(list.Export().dump(), "[]");
  list.Add(LineWithIp("a"));
  EXPECT_EQ(list.Count(), 0);
  list.Add(LineWithIp("b"));
  EXPECT_EQ(list.Count(), 1);
}

TEST(ActiveFilterList, HandsOutTheStoredObjects) {
  ActiveFilterList list;
  auto line = LineWithIp("a");
  list.Add(line);
  line->ipAddress = "changed";
  EXPECT_EQ(list.Get(0)->ipAddress, "changed");
  EXPECT_TRUE(list.Update(0, list.Get(0)));
  EXPECT_EQ(list.Get(0), line);
}

TEST(ActiveFilterList, DeleteAndUpdateOutsideTheLinesDoNothing) {
  ActiveFilterList list;
  for (const char* ip : {"a", "b", "c"})
    list.Add(LineWithIp(ip));
  // The three lines sit at 0 to 2, so these are the nearest indexes outside on either side.
  for (int64_t index : {-1, 3}) {
    list.Delete(index);
    EXPECT_FALSE(list.Update(index, LineWithIp("x")));
    EXPECT_FALSE(list.UpdateValues(index, *LineWithIp("x")));
  }
  list.Delete(1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0)->ipAddress, "a");
  EXPECT_EQ(list.Get(1)->ipAddress, "c");
}

// A line holding only a search text, a time window or a correlation tag is a
// line too: only one with no switch on at all is removed.
TEST(ActiveFilterList, UpdateKeepsALineWithOnlyTextTimeOrTagAndRemovesOneWithNothing) {
  struct Case {
    const char* what;
    void (*set)(FilterData&);
    bool kept;
  } cases[] = {
      {"text", [](FilterData& d) { d.useFilterText = true; }, true},
      {"time", [](FilterData& d) { d.filterByTimestamp = true; }, true},
      {"tag", [](FilterData& d) { d.filterByCorrelationTag = true; }, true},
      {"ip", [](FilterData& d) { d.filterByIpAddress = true; }, true},
      {"nothing", [](FilterData&) {}, false},
  };
  for (const Case& c : cases) {
    for (bool inPlace : {false, true}) {
      ActiveFilterList list;
      list.Add(LineWithIp("a"));
      list.Add(LineWithIp("b"));
      auto values = std::make_shared<FilterData>();
      c.set(*values);
      // Tells the two updates apart: UpdateValues copies into the stored object, so this pointer
      // stays, while Update stores the pointer it is given.
      const FilterDataPtr before = list.Get(0);
      const bool put = inPlace ? list.UpdateValues(0, *values) : list.Update(0, values);
      EXPECT_EQ(put, c.kept) << c.what;
      EXPECT_EQ(list.Count(), c.kept ? 1 : 0) << c.what;
      if (c.kept) {
        EXPECT_EQ(list.Get(0), inPlace ? before : values) << c.what;
      } else {
        EXPECT_EQ(list.Get(0)->ipAddress, "b") << c.what;
      }
    }
  }
}

TEST(ActiveFilterList, JsonLineThatCannotBeMadeAddsNothing) {
  ActiveFilterList list;
  nlohmann::ordered_json object = LineWithIp("a")->Export();
  list.Add(object);
  // With one key gone the object is refused by an exception, and the line added before it must
  // remain the only one.
  object.erase("IPAddress");
  EXPECT_THROW(list.Add(object), nlohmann::ordered_json::exception);
  ASSERT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Get(0)->ipAddress, "a");
}

} // namespace
} // namespace sorvane
