#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/text_spill.h"

using namespace sorvane;

// Rows come back in the order appended, repeated texts included, whether
// read one by one or copied whole; a capture keeps a worker's rows apart.
TEST(DebugLog, RowsKeepTheirOrderAndRepeatedTexts) {
  DebugLog log;
  std::vector<std::string> expected;
  size_t told = 0;
  log.SetListener([&](size_t count) { told = count; });
  for (int i = 0; i < 1000; ++i) {
    const std::string row =
        i % 3 == 0 ? "Setting ipAddress to 10.0.0.1" : "row " + std::to_string(i % 7);
    log.Append(row);
    expected.push_back(row);
  }
  log.Append("");
  expected.push_back("");
  ASSERT_EQ(log.Count(), expected.size());
  EXPECT_EQ(told, expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(log.Row(i), expected[i]) << i;
  EXPECT_EQ(log.Rows(), expected);

  {
    DebugLogCapture capture;
    log.Append("row 1");
    EXPECT_EQ(capture.Count(), 1u);
  }
  EXPECT_EQ(log.Count(), expected.size());
}

// A log set aside and made again holds the same rows in order, repeated
// texts included, and goes on appending; the listener hears nothing of it.
TEST(DebugLog, SpilledAndRefilledLogKeepsItsRows) {
  for (int count : {0, 1, 2, 50}) {
    SCOPED_TRACE(count);
    DebugLog log;
    for (int i = 0; i < count; ++i)
      log.Append(i % 3 ? "CDR line with 9 of 133 columns: " + std::to_string(i) : "repeated");
    const std::vector<std::string> before = log.Rows();
    size_t told = 0;
    log.SetListener([&](size_t n) { told = n; });
    TextSpill spill;
    log.SpillTo(spill);
    EXPECT_EQ(log.Count(), 0u);
    log.RefillFrom(spill);
    EXPECT_EQ(told, 0u);
    EXPECT_EQ(log.Rows(), before);
    log.Append("repeated");
    EXPECT_EQ(told, before.size() + 1);
    EXPECT_EQ(log.Row(before.size()), "repeated");
  }
}
