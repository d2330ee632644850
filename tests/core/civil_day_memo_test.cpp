#include "core/civil_day_memo.h"

#include <gtest/gtest.h>

#include "core/time_model.h"

using namespace sorvane;

// One memo asked in a row gives what the full reading gives for each stamp:
// the same date again, the next one, fields that roll over, and fields so
// large or small that the full reading clamps them.
TEST(CivilDayMemo, StampsReadInARowGiveTheFullReading) {
  struct Stamp {
    int64_t year, month, day, hour, minute, second;
  };
  const Stamp stamps[] = {
      {2021, 3, 1, 10, 0, 0},
      {2021, 3, 1, 10, 0, 1},
      {2021, 3, 1, 23, 59, 59},
      {2021, 3, 2, 0, 0, 0},
      {2021, 3, 2, 25, 61, 61},
      {2021, 3, 2, 999'999, 999'999, 999'999},
      {2021, 3, 2, 0, 0, 0},
      {2020, 2, 29, 12, 0, 0},
      {2020, 13, 1, 0, 0, 0},
      {2020, 0, 0, 0, 0, 0},
      {2020, 0, 0, 1, 2, 3},
      {0, 1, 1, 0, 0, 0},
      {999'999, 999'999, 999'999, 1, 1, 1},
      {999'999, 999'999, 999'999, 2, 2, 2},
      {2021, 3, 1, 200'000'000'000, 0, 0},
      {2021, 3, 1, 0, 7'000'000'000'000, 400'000'000'000'000},
      {2021, 3, 1, -1, 0, 0},
      {2021, 3, 1, 0, -5, -400'000'000'000'000},
      {2021, 3, 1, 10, 0, 0},
  };
  CivilDayMemo memo;
  for (const Stamp& s : stamps) {
    SCOPED_TRACE(::testing::Message() << s.year << "." << s.month << "." << s.day << " " << s.hour
                                      << ":" << s.minute << ":" << s.second);
    EXPECT_EQ(memo.Seconds1904(s.year, s.month, s.day, s.hour, s.minute, s.second),
              CivilToSeconds1904(s.year, s.month, s.day, s.hour, s.minute, s.second));
  }
}
