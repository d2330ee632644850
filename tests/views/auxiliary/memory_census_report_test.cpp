/*
 * Checks the text report of live object counts and the counting behind it. MemoryCensusReport
 * formats a list of counts and a byte total, while CountedInstance keeps the count per class that
 * InstanceCensus::Take hands out.
 */
#include "views/auxiliary/memory_census_report.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(MemoryCensusReport, GroupsDigitsInThousandsWithACommaWhateverTheLocale) {
  const struct {
    uint64_t value;
    const char* text;
  } cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"}};
  for (const auto& c : cases)
    EXPECT_EQ(GroupThousands(c.value), c.text);
}

TEST(MemoryCensusReport, SortsClassesByCountAsANumberThenByName) {
  // Counts are padded to six digits but not cut, so 1000000 takes seven. The two classes with a
  // count of 1 go by name. The object total stays ungrouped, unlike the memory figure.
  const std::string report = MemoryCensusReport({{"SIPMessage", 1000000},
                                                 {"Q931Message", 2},
                                                 {"mscMessage", 1},
                                                 {"FilterData", 1},
                                                 {"CdrDataStruct", 99999}},
                                                1048576);
  EXPECT_EQ(report, "Object Count: 1100003\r\n"
                    "Memory Used: 1,048,576\r\n"
                    "\r\n"
                    "000001 FilterData\r\n"
                    "000001 mscMessage\r\n"
                    "000002 Q931Message\r\n"
                    "099999 CdrDataStruct\r\n"
                    "1000000 SIPMessage\r\n");
  EXPECT_EQ(MemoryCensusReport({}, 0), "Object Count: 0\r\nMemory Used: 0\r\n\r\n");
}

namespace {
struct Probe : CountedInstance<Probe> {
  static constexpr std::string_view kCensusName = "CensusProbe";
};

// A class without live objects is left out of the census, so a name that is not found counts as 0.
int64_t ProbeCount() {
  for (const InstanceCensus::Count& c : InstanceCensus::Take())
    if (c.name == "CensusProbe")
      return c.count;
  return 0;
}
} // namespace

TEST(InstanceCensus, CountsLiveObjectsOnlyAndLeavesOutEmptyClasses) {
  EXPECT_EQ(ProbeCount(), 0);
  {
    Probe a;
    Probe b = a;
    Probe c = std::move(b);
    // The moved-from b is still a live object, which makes three with a and c.
    EXPECT_EQ(ProbeCount(), 3);
    b = c; // assignment makes no object
    EXPECT_EQ(ProbeCount(), 3);
  }
  EXPECT_EQ(ProbeCount(), 0);
}
