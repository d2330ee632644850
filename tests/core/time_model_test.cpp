/*
 * Checks that a file's date is the local calendar day of its last write, and that a civil time is
 * written as zero-padded month, day and four-digit year.
 */
#include "core/time_model.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/file_time_test_util.h"

using namespace sorvane;

TEST(TimeModel, FileModificationDateIsTheLocalDayOfTheLastWrite) {
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / "time_model_written.txt";
  // The unnamed stream closes at the end of this statement, so its write is done before the loop
  // sets the file's time.
  std::ofstream(path) << "x\n";
  struct Case {
    int year, month, day;
    const char* want;
  } cases[] = {
      {2021, 3, 4, "03/04/2021"}, {1999, 12, 31, "12/31/1999"}, {2024, 2, 29, "02/29/2024"}};
  for (const Case& c : cases) {
    sorvane::testing::SetWrittenAtLocalNoon(path, c.year, c.month, c.day);
    EXPECT_EQ(FileModificationDate(path), c.want);
  }
  std::filesystem::remove(path);
  // A missing file gives no date, and no exception.
  EXPECT_EQ(FileModificationDate(path), "");
  EXPECT_EQ(FileModificationDate(""), "");
}

TEST(TimeModel, FormatDateIsMonthDayYear) {
  CivilTime t;
  t.year = 2019;
  t.month = 5;
  t.day = 2;
  EXPECT_EQ(FormatDate(t), "05/02/2019");
}
