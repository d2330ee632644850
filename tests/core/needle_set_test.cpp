#include "core/needle_set.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace sorvane;

// One pass finds each needle wherever it stands: at either end of the text,
// overlapping another, sharing its anchor byte with another, cut short at
// the end, and without regard to case where asked.
TEST(NeedleSet, FindAllMarksEveryNeedleTheTextHolds) {
  const NeedleSet set{{"|AppInfo"},                 // bit 0
                      {"  RX  "},                   // bit 1
                      {"X  T"},                     // bit 2: shares bytes with bit 1
                      {"voice- =====> Send", true}, // bit 3
                      {"abc"}};                     // bit 4: lower-case only
  struct Case {
    std::string_view text;
    uint64_t found;
  };
  const Case cases[] = {
      {"", 0},
      {"|AppInfo", 1},
      {"xx|AppInfo", 1},
      {"|AppInf", 0},
      {"|appinfo", 0},
      {"a  RX  T", 2 | 4},
      {"  RX ", 0},
      {"VOICE- =====> SEND", 8},
      {"Voice- =====>  Send", 0},
      {"abc|AppInfo  RX  voice- =====> send", 1 | 2 | 8 | 16},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxabc", 16},
      {"ab", 0},
      {"ABC", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(set.FindAll(c.text), c.found) << c.text;
}

// Any bytes, the anchor byte at every position and texts ending mid-needle:
// the pass never reads outside the text (the sanitizers watch) and agrees
// with searching for each needle on its own.
TEST(NeedleSet, AgreesWithSeparateSearchesOnEveryCut) {
  const NeedleSet set{{"[sip]"}, {"<==", true}, {"\tTX"}};
  const std::string_view needles[] = {"[sip]", "<==", "\tTX"};
  const std::string text = "a[sip]b<==c\tTX[si<=\t";
  for (size_t from = 0; from < text.size(); ++from) {
    for (size_t len = 0; from + len <= text.size(); ++len) {
      const std::string cut = text.substr(from, len); // own buffer, exact size
      uint64_t expected = 0;
      for (size_t i = 0; i < 3; ++i)
        if (cut.find(needles[i]) != std::string::npos)
          expected |= uint64_t{1} << i;
      EXPECT_EQ(set.FindAll(cut), expected) << cut;
    }
  }
}
