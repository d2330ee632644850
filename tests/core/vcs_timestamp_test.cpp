// An Expressway entry's UTC stamp read on messages one after another: days
// that come back, parts out of their range, and stamps that are not the
// text's first quoted value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message.h"
#include "core/time_model.h"

using namespace sorvane;

namespace {

class VcsTimedMessage : public Message {
public:
  using Message::SetVcsTimestamp;
};

struct Case {
  std::string text;
  // The stamp's parts; all 0 when the text has none.
  int64_t y, mo, d, h, mi, s, ms;
};

} // namespace

TEST(VcsTimestamp, StampsInAnyOrderAreEachReadWhole) {
  const auto entry = [](const std::string& stamp) {
    return "2021-03-01T10:00:00+00:00 vcs tvcs: UTCTime=\"" + stamp + "\" Module=\"network.sip\"";
  };
  const std::vector<Case> cases = {
      {entry("2021-03-01 10:00:00,016"), 2021, 3, 1, 10, 0, 0, 16},
      {entry("2021-03-01 23:59:59,999"), 2021, 3, 1, 23, 59, 59, 999},
      {entry("2021-03-02 00:00:00,000"), 2021, 3, 2, 0, 0, 0, 0},
      // Back to the day before, then a day of another year with that date.
      {entry("2021-03-01 12:00:00,500"), 2021, 3, 1, 12, 0, 0, 500},
      {entry("2020-03-01 12:00:00,500"), 2020, 3, 1, 12, 0, 0, 500},
      {"no stamp here", 0, 0, 0, 0, 0, 0, 0},
      {entry("2020-03-01 12:00:00,500"), 2020, 3, 1, 12, 0, 0, 500},
      // Parts past their range count on into the next larger part.
      {entry("2020-00-00 99:99:99,999"), 2020, 0, 0, 99, 99, 99, 999},
      {entry("2020-13-99 00:00:00,000"), 2020, 13, 99, 0, 0, 0, 0},
      {entry("2020-99-31 24:00:60,000"), 2020, 99, 31, 24, 0, 60, 0},
      {entry("0000-01-01 00:00:00,000"), 0, 1, 1, 0, 0, 0, 0},
      {entry("9999-12-31 23:59:59,999"), 9999, 12, 31, 23, 59, 59, 999},
      {entry("2024-02-29 06:00:00,001"), 2024, 2, 29, 6, 0, 0, 1},
      {entry("2023-02-29 06:00:00,001"), 2023, 2, 29, 6, 0, 0, 1},
      // The first quote is another attribute's, or the stamp's name differs
      // in case, has a letter before it, or stands before a bad stamp.
      {"Host=\"a\" UTCTime=\"2022-05-06 07:08:09,010\"", 2022, 5, 6, 7, 8, 9, 10},
      {"\"UTCTime=\"2022-05-06 07:08:09,010\"", 2022, 5, 6, 7, 8, 9, 10},
      {"utctime=\"2022-05-06 07:08:09,011\"", 2022, 5, 6, 7, 8, 9, 11},
      {"xUTCTime=\"2022-05-06 07:08:09,012\"", 2022, 5, 6, 7, 8, 9, 12},
      {"TCTime=\"2022-05-06 07:08:09,013\"", 0, 0, 0, 0, 0, 0, 0},
      {"UTCTime=\"2022-05-06 07:08:09,01\" UTCTime=\"2022-05-07 07:08:09,014\"", 2022, 5, 7, 7, 8,
       9, 14},
      {"UTCTime=\"2022-05-06 07:08:09,014", 0, 0, 0, 0, 0, 0, 0},
      {"UTCTime=\"2022-05-06 07:08:09,015\"", 2022, 5, 6, 7, 8, 9, 15},
      {"UTCTime=\"", 0, 0, 0, 0, 0, 0, 0},
      {"\"", 0, 0, 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0, 0, 0},
  };
  // Twice through, so that every case also follows every other day.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      VcsTimedMessage m;
      m.SetVcsTimestamp(c.text);
      EXPECT_EQ(m.GetEpochTimestampGMT(),
                CivilToSeconds1904(c.y, c.mo, c.d, c.h, c.mi, c.s) * 1000 + c.ms);
    }
  }
}
