#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/message.h"
#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "core/year_test_util.h"

using namespace sorvane;
using sorvane::testing::ThisYear;
using sorvane::testing::Year4;

namespace {

// Exposes the protected time setters, as a message class's constructor would use them.
class TimedMessage : public Message {
public:
  using Message::SetIosEventTimestamp;
  using Message::SetIosTimestamp;
  using Message::SetSdlTimestamp;
  using Message::SetSynergyLiteTimestamp;
  using Message::SetTimestamp;
  using Message::SetVcsTimestamp;
};

int64_t Ms(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s, int64_t ms) {
  return CivilToSeconds1904(y, mo, d, h, mi, s) * 1000 + ms;
}

} // namespace

TEST(TimeModel, EpochAndRollOver) {
  EXPECT_EQ(CivilToSeconds1904(1904, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(CivilToSeconds1904(1970, 1, 1, 0, 0, 0), kSeconds1904To1970);
  // Out-of-range fields roll over into the next larger field.
  EXPECT_EQ(CivilToSeconds1904(2020, 13, 1, 0, 0, 0), CivilToSeconds1904(2021, 1, 1, 0, 0, 0));
  EXPECT_EQ(CivilToSeconds1904(2020, 0, 1, 0, 0, 0), CivilToSeconds1904(2019, 12, 1, 0, 0, 0));
  EXPECT_EQ(CivilToSeconds1904(2020, 3, 0, 0, 0, 0), CivilToSeconds1904(2020, 2, 29, 0, 0, 0));
  EXPECT_EQ(CivilToSeconds1904(2021, 4, 31, 0, 0, 0), CivilToSeconds1904(2021, 5, 1, 0, 0, 0));
  EXPECT_EQ(CivilToSeconds1904(2020, 1, 1, 25, 61, 61), CivilToSeconds1904(2020, 1, 2, 2, 2, 1));
  EXPECT_EQ(CivilToSeconds1904(2020, 1, 1, -1, 0, 0), CivilToSeconds1904(2019, 12, 31, 23, 0, 0));
  EXPECT_EQ(FormatTimestamp(Ms(2010, 10, 5, 14, 30, 15, 123)), "10/05/2010 14:30:15.123");
  EXPECT_EQ(FormatTimestamp(-1), "12/31/1903 23:59:59.999");
  // All-zero fields still give a time, without a crash.
  EXPECT_EQ(FormatTimestamp(CivilToSeconds1904(0, 0, 0, 0, 0, 0) * 1000),
            "11/30/-001 00:00:00.000");
}

TEST(MessageTimes, UnifiedCmSdiLines) {
  struct Case {
    const char* line;
    const char* text;
    int64_t local;
  } cases[] = {
      {"10/05/2010 14:30:15.123 CCM|SIPTcp - x", "10/05/2010 14:30:15.123",
       Ms(2010, 10, 5, 14, 30, 15, 123)},
      // No "C" before the "|": the word stays in the time part, which is then too long.
      {"10/05/2010 14:30:15.123 XYZ|Foo", "10/05/2010 14:30:15.123 XYZ",
       Ms(2010, 10, 5, 0, 0, 0, 0)},
      // A "C" after the first "|" is ignored.
      {"10/05/2010 14:30:15.123 |C", "10/05/2010 14:30:15.123", Ms(2010, 10, 5, 14, 30, 15, 123)},
      // Two blanks make the time part 13 characters.
      {"10/05/2010  14:30:15.123 CCM|x", "10/05/2010  14:30:15.123", Ms(2010, 10, 5, 0, 0, 0, 0)},
      // No "|": empty head, all-zero fields.
      {"10/05/2010 14:30:15.123 CCM", "", Ms(0, 0, 0, 0, 0, 0, 0)},
      // A field that is not all digits gives its leading number.
      {"12/3x/20x6 1x:02:0y.45z CCM|x", "12/3x/20x6 1x:02:0y.45z", Ms(20, 12, 3, 1, 2, 0, 45)},
  };
  for (const auto& c : cases) {
    TimedMessage m;
    m.SetTimestamp(c.line);
    EXPECT_EQ(m.GetTimestamp(), c.text) << c.line;
    EXPECT_EQ(m.GetEpochTimestamp(), c.local) << c.line;
    EXPECT_EQ(m.GetEpochTimestampGMT(), c.local) << c.line;
    EXPECT_TRUE(m.usingGlobalGmtOffset);
  }
}

TEST(MessageTimes, UnifiedCmSdlLinesAndOffsets) {
  TimedMessage m;
  m.SetSdlTimestamp("000123| 10:00:00.000 |AppInfo |x",
                    TraceTimeContext::Sdl("03/07/2016", -18000, false));
  EXPECT_EQ(m.GetTimestamp(), "03/07/2016 10:00:00.000");
  EXPECT_EQ(m.GetEpochTimestamp(), Ms(2016, 3, 7, 10, 0, 0, 0));
  EXPECT_EQ(m.GetEpochTimestampGMT(), m.GetEpochTimestamp() + 5 * 3600 * 1000);
  EXPECT_FALSE(m.usingGlobalGmtOffset);

  TimedMessage z;
  z.SetSdlTimestamp("1|10:00:00.000|x", TraceTimeContext::Sdl("03/07/2016", 0, true));
  EXPECT_EQ(z.GetEpochTimestampGMT(), z.GetEpochTimestamp());
  EXPECT_TRUE(z.usingGlobalGmtOffset);

  TimedMessage noBar;
  noBar.SetSdlTimestamp("no bar here", TraceTimeContext::Sdl("03/07/2016", 0, true));
  EXPECT_EQ(noBar.GetTimestamp(), "03/07/2016 ");

  // A new offset always starts from the unchanged local time.
  m.SetNewGmtOffset(3600);
  m.SetNewGmtOffset(3600);
  EXPECT_EQ(m.GetEpochTimestampGMT(), m.GetEpochTimestamp() - 3600 * 1000);
  EXPECT_EQ(m.GetTimestamp(), "03/07/2016 10:00:00.000");
}

// SDI lines carry no offset: they take the default one at load, the way
// SDL lines of a file without one do.
TEST(MessageTimes, SdiLinesTakeTheDefaultOffsetLikeSdlLines) {
  const int64_t offsets[] = {-18000, 0, 19800};
  for (const int64_t offset : offsets) {
    SCOPED_TRACE(offset);
    TimedMessage sdi;
    sdi.SetTimestamp("03/07/2016 10:00:00.000 CCM|StationInit: x", TraceTimeContext::Sdi(offset));
    TimedMessage sdl;
    sdl.SetSdlTimestamp("1|10:00:00.000|x", TraceTimeContext::Sdl("03/07/2016", offset, true));
    EXPECT_EQ(sdi.GetEpochTimestamp(), Ms(2016, 3, 7, 10, 0, 0, 0));
    EXPECT_EQ(sdi.GetEpochTimestampGMT(), sdi.GetEpochTimestamp() - offset * 1000);
    EXPECT_EQ(sdi.GetEpochTimestampGMT(), sdl.GetEpochTimestampGMT());
    EXPECT_EQ(sdi.GetTimestamp(), "03/07/2016 10:00:00.000");
    EXPECT_TRUE(sdi.usingGlobalGmtOffset);
    // The preferences re-apply the same offset: nothing moves.
    sdi.SetNewGmtOffset(offset);
    EXPECT_EQ(sdi.GetEpochTimestampGMT(), sdl.GetEpochTimestampGMT());
  }
}

namespace {

// The Unified CM reading as first written: each field by position, all
// digits or else its leading number; another length reads as zeros.
int64_t UcmFieldAsFirstRead(std::string_view t, size_t start, size_t len) {
  for (size_t k = start - 1; k < start - 1 + len; ++k)
    if (!IsDigit(t[k]))
      return LeadingNumber(Mid(t, static_cast<int64_t>(start), static_cast<int64_t>(len)));
  return LeadingNumber(t.substr(start - 1, len));
}

int64_t UcmTimeAsFirstRead(std::string_view date, std::string_view clock) {
  int64_t f[7] = {};
  if (date.size() == 10) {
    f[0] = UcmFieldAsFirstRead(date, 7, 4);
    f[1] = UcmFieldAsFirstRead(date, 1, 2);
    f[2] = UcmFieldAsFirstRead(date, 4, 2);
  }
  if (clock.size() == 12) {
    f[3] = UcmFieldAsFirstRead(clock, 1, 2);
    f[4] = UcmFieldAsFirstRead(clock, 4, 2);
    f[5] = UcmFieldAsFirstRead(clock, 7, 2);
    f[6] = UcmFieldAsFirstRead(clock, 10, 3);
  }
  return CivilToSeconds1904(f[0], f[1], f[2], f[3], f[4], f[5]) * 1000 + f[6];
}

} // namespace

// SDI and SDL stamps, plain and odd, read as they were first read: the time
// from the fields, and the text shown as the trace wrote it, whether or not
// it is the text the time formats to.
TEST(MessageTimes, UnifiedCmStampsReadAsFirstRead) {
  std::vector<std::pair<std::string, std::string>> stamps = {
      {"03/07/2016", "10:00:00.000"},
      {"03/07/2016", "10:00:00.001"},
      {"03/07/2016", "23:59:59.999"},
      {"03/08/2016", "00:00:00.000"},
      {"02/29/2016", "12:00:00.000"},
      {"02/29/2015", "12:00:00.000"},
      {"02/29/1900", "12:00:00.000"},
      {"02/29/2000", "12:00:00.000"},
      {"02/28/1900", "12:00:00.000"},
      {"12/31/1999", "23:59:59.999"},
      {"01/01/2000", "00:00:00.000"},
      {"12/31/9999", "23:59:59.999"},
      {"01/01/0000", "00:00:00.000"},
      {"00/01/2016", "10:00:00.000"},
      {"13/01/2016", "10:00:00.000"},
      {"01/00/2016", "10:00:00.000"},
      {"01/32/2016", "10:00:00.000"},
      {"04/31/2016", "10:00:00.000"},
      {"04/30/2016", "24:00:00.000"},
      {"04/30/2016", "23:60:00.000"},
      {"04/30/2016", "23:59:60.000"},
      {"99/99/9999", "99:99:99.999"},
      {"03-07-2016", "10:00:00.000"},
      {"03/07/2016", "10.00.00:000"},
      {"3/7/2016xx", "10:00:00.000"},
      {"03/07/2016", "x1:02:03.456"},
      {"03/07/2016", "+1:-2:03.456"},
      {"0x/07/2016", "10:00:00.000"},
      {"03/07/\xff"
       "016",
       "10:00:00.000"},
      {"03/07/2016", "10:00:00.\xe9"
                     "00"},
      {"03/07/2016", "10:00:00.0000"},
      {"03/07/2016", "10:00:00"},
      {"", "10:00:00.000"},
      {"03/07/2016", ""},
  };
  // And a plain stamp cut at every length on either side.
  const std::string date = "03/07/2016", clock = "10:00:00.000";
  for (size_t n = 0; n < date.size(); ++n)
    stamps.emplace_back(date.substr(0, n), clock);
  for (size_t n = 0; n < clock.size(); ++n)
    stamps.emplace_back(date, clock.substr(0, n));
  for (const auto& [d, c] : stamps) {
    SCOPED_TRACE(d + " " + c);
    const std::string shown = d + " " + c;
    const int64_t local = UcmTimeAsFirstRead(d, c);
    TimedMessage sdl;
    sdl.SetSdlTimestamp("00000001.000 |" + c + " |AppInfo |x",
                        TraceTimeContext::Sdl(d, -18000, false));
    EXPECT_EQ(sdl.GetEpochTimestamp(), local);
    EXPECT_EQ(sdl.GetEpochTimestampGMT(), local + 18000 * 1000);
    EXPECT_EQ(sdl.GetTimestamp(), shown);
    // An SDI line splits at its first blank: a date without one.
    if (d.empty() || c.empty() || d.find(' ') != std::string::npos ||
        c.find(' ') != std::string::npos)
      continue;
    TimedMessage sdi;
    sdi.SetTimestamp(shown + " CCM|x", TraceTimeContext::Sdi(3600));
    EXPECT_EQ(sdi.GetEpochTimestamp(), local);
    EXPECT_EQ(sdi.GetEpochTimestampGMT(), local - 3600 * 1000);
    EXPECT_EQ(sdi.GetTimestamp(), shown);
  }
}

TEST(MessageTimes, MonthToDigit) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Jan", "1"}, {"OCT", "10"}, {"dec", "12"}, {"2020Sep", "9"},
               {"Sept", ""}, {"", ""},      {"xx", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(Message::MonthToDigit(c.in), c.out) << c.in;
}

TEST(MessageTimes, IosTextAndEvents) {
  const std::string y = Year4(ThisYear());
  struct Case {
    const char* text;
    std::string stamp;
  } cases[] = {
      {"*Mar  1 00:01:02.345: ISDN Se0:15 Q931: RX", "03/01/" + y + " 00:01:02.345"},
      {"Mar 1 2016 10:20:30.456: x", "03/01/2016 10:20:30.456"},
      {"Mar 1 2016 10:20:30: x", "03/01/2016 10:20:30.000"},
      {"Mar 1 10:20:30: x", "03/01/" + y + " 10:20:30.000"},
      {"Mar 1 10:20:30.456789: x", "03/01/" + y + " 10:20:30.456"},
  };
  for (const auto& c : cases) {
    TimedMessage m;
    m.SetIosTimestamp(c.text);
    EXPECT_EQ(m.GetTimestamp(), c.stamp) << c.text;
  }
  TimedMessage e;
  e.SetIosEventTimestamp(0);
  EXPECT_EQ(e.GetEpochTimestamp(), 2'082'844'800'000);
  EXPECT_EQ(e.GetTimestamp(), "01/01/1970 00:00:00.000");
  e.SetIosEventTimestamp(1'000'000'000'123ull);
  EXPECT_EQ(e.GetTimestamp(), "09/09/2001 01:46:40.123");
  EXPECT_EQ(e.GetEpochTimestampGMT(), 1'000'000'000'123 + 2'082'844'800'000);
  EXPECT_FALSE(e.usingGlobalGmtOffset);
}

// The gateway's stamp forms as logs write them, each with the time it gives.
TEST(MessageTimes, IosStampFormsTable) {
  const std::string y = Year4(ThisYear());
  // No stamp: month and day 0, which fall back to 30 November before.
  const std::string none = "11/30/" + Year4(ThisYear() - 1) + " 00:00:00.000";
  struct Case {
    const char* text;
    std::string stamp;
  } cases[] = {
      {"*Mar  1 2021 10:00:00.017: //2/80B3/SIP/Msg/ccsipDisplayMsg:", "03/01/2021 10:00:00.017"},
      {"*Mar  1 10:00:00.017: ISDN Se0/0/0:23 Q931: TX -> SETUP", "03/01/" + y + " 10:00:00.017"},
      {"Mar 12 2021 23:59:59.999 UTC: x", "03/12/2021 23:59:59.999"},
      {"*Mar  1 2021 10:00:00: x", "03/01/2021 10:00:00.000"},
      {"*Mar  1 10:00:00: x", "03/01/" + y + " 10:00:00.000"},
      // A colon before the fraction: no fraction.
      {"*Mar  1 2021 10:00:00:017: x", "03/01/2021 10:00:00.000"},
      {"*Mar  1 10:00:00:017: x", "03/01/" + y + " 10:00:00.000"},
      // Two fraction digits: no fraction either.
      {"*Mar  1 2021 10:00:00.01: x", "03/01/2021 10:00:00.000"},
      // A stamp without a year but with a fraction anywhere wins over one with a year.
      {"*Mar  1 2021 10:00:00.017: Date: Tue, 02 Mar 2021 11:00:00 GMT Apr 3 04:05:06.789",
       "04/03/" + y + " 04:05:06.789"},
      // The SIP Date header's month comes after the day: the year reads as a day.
      {"Date: Tue, 02 Mar 9 11:00:00 GMT", "03/09/" + y + " 11:00:00.000"},
      {"*MAR  1 2021 10:00:00.017: x", "03/01/2021 10:00:00.017"},
      {"*Dec 31 1999 23:59:59.999: x", "12/31/1999 23:59:59.999"},
      {"Jun 7 1:02:03.456 Jun 8 01:02:03", "06/08/" + y + " 01:02:03.000"},
      {"Mar\t1 10:00:00.017", none},
      {"Mar 1  2021 10:00:00.017", none},
      {"Mar 1 2021  10:00:00.017", none},
      {"", none},
  };
  for (const auto& c : cases) {
    TimedMessage m;
    m.SetIosTimestamp(c.text);
    EXPECT_EQ(m.GetTimestamp(), c.stamp) << c.text;
  }
}

// The hand scan of an IOS stamp gives what the four stamp patterns give,
// tried in order over the whole text, on texts built to sit near them.
TEST(MessageTimes, IosStampScanMatchesItsPatterns) {
#define MONTHS "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)"
  const Regex patterns[] = {Regex(MONTHS R"( +(\d+) (\d\d):(\d\d):(\d\d)\.(\d\d\d))"),
                            Regex(MONTHS R"( +(\d+) (\d+) (\d\d):(\d\d):(\d\d)\.(\d\d\d))"),
                            Regex(MONTHS R"( +(\d+) (\d+) (\d\d):(\d\d):(\d\d))"),
                            Regex(MONTHS R"( +(\d+) (\d\d):(\d\d):(\d\d))")};
#undef MONTHS
  auto expected = [&](std::string_view text) {
    Match m;
    FoundTime f;
    std::string_view month;
    if (patterns[0].Search(text, m))
      f = {false, {}, {}, m.Group(2), m.Group(3), m.Group(4), m.Group(5), m.Group(6)};
    else if (patterns[1].Search(text, m))
      f = {true, m.Group(3), {}, m.Group(2), m.Group(4), m.Group(5), m.Group(6), m.Group(7)};
    else if (patterns[2].Search(text, m))
      f = {true, m.Group(3), {}, m.Group(2), m.Group(4), m.Group(5), m.Group(6), "0"};
    else if (patterns[3].Search(text, m))
      f = {false, {}, {}, m.Group(2), m.Group(3), m.Group(4), m.Group(5), "0"};
    if (m.Matched())
      month = m.Group(1);
    return ComposeSeconds(f, LeadingNumber(Message::MonthToDigit(month))) * 1000 +
           LeadingNumber(f.msec);
  };
  const std::string fixed[] = {
      "",
      "Mar",
      "Mar ",
      "xMAR  12 2019 01:02:03.456 and Apr 2 03:04:05.678",
      "Summary 3 01:02:03 then jun 4 2020 05:06:07",
      "Date: Mon, 01 Mar 2021 00:01:02 GMT\nCSeq: 1 INVITE",
      "Mar 1 123:02:03.456 Mar 1 12:02:03.4 Mar 1 12:02:03.45678",
      "Feb 29 2020 23:59:59.999",
      "Feb 29 2021 23:59:59.999",
      "feb 29 1900 00:00:00.000 then Feb 29 2000 00:00:00",
      "Dec 31 1999 23:59:59.999 Jan 1 2000 00:00:00.000",
      "Dec 31 9999 23:59:59 Jan 1 0000 00:00:00",
      "Mar 0 2021 00:00:00.000",
      "Mar 32 2021 24:60:60.000",
      "Mar 99 99:99:99.999",
      // Runs of digits longer than a number holds, as day and as year.
      "Mar 123456789012345678 10:00:00.000",
      "Mar 1234567890123456789 10:00:00.000",
      "Mar 9999999999999999999 10:00:00.000",
      "Mar 1 9999999999999999999 10:00:00",
      "Mar 99999999999999999999999 10:00:00",
      "Mar 1 123456789012345678 10:00:00",
      "Mar 1 1234567890123456789 10:00:00",
      "Mar 1 99999999999999999999999 10:00:00.000",
      "Mar 00000000000000000000001 2021 10:00:00",
      // Bytes above 127 around and inside the stamp.
      "\xc3\xa9Mar 1 2021 10:00:00.017\xff",
      "M\xe1r 1 2021 10:00:00.017 Apr 2 2021 10:00:00",
      "Mar\xa0"
      "1 10:00:00.017 Mar 1 \xb0"
      "2021 10:00:00",
      // Month names in any case, and bytes a letter's case bit away from one.
      "mAR 1 10:00:00.000 jUn 2 10:00:00",
      "M!r 1 10:00:00.000 M\x81r 2 2021 10:00:00.000 Ma2 3 10:00:00",
      "@ar 1 10:00:00.000 Mar 1 10:00:00",
      "Mar 1 2021 10:00:00.\xff"
      "17 aPR 9 2019 01:02:03.004",
  };
  for (const auto& t : fixed) {
    TimedMessage m;
    m.SetIosTimestamp(t);
    EXPECT_EQ(m.GetEpochTimestamp(), expected(t)) << t;
  }
  // Each stamp cut at every length, from the end and from the start.
  const std::string whole[] = {"*Mar  1 2021 10:00:00.017: //2/80B3/SIP/Msg/ccsipDisplayMsg:",
                               "*Mar  1 10:00:00.017: ISDN Se0/0/0:23 Q931: TX",
                               "Date: Tue, 02 Mar 2021 11:00:00 GMT Apr 3 04:05:06.789"};
  for (const std::string& t : whole) {
    for (size_t n = 0; n <= t.size(); ++n) {
      for (const std::string& cut : {t.substr(0, n), t.substr(n)}) {
        TimedMessage m;
        m.SetIosTimestamp(cut);
        ASSERT_EQ(m.GetEpochTimestamp(), expected(cut)) << cut;
      }
    }
  }
  // Many months in one text (more than a first pass keeps), the stamp last.
  std::string many;
  for (int i = 0; i < 100; ++i)
    many += "Jan x ";
  many += "Dec 9 08:07:06";
  TimedMessage big;
  big.SetIosTimestamp(many);
  EXPECT_EQ(big.GetEpochTimestamp(), expected(many));

  const char alphabet[] = "0123456789 :.MaRrJjUuNnDdEeCcx\n";
  std::mt19937 rng(7);
  for (int n = 0; n < 20000; ++n) {
    std::string t;
    const int parts = static_cast<int>(rng() % 6);
    for (int p = 0; p < parts; ++p) {
      switch (rng() % 5) {
      case 0:
        t += "Mar 1 2016 10:20:30.456";
        break;
      case 1:
        t += "dec  31 23:59:59";
        break;
      case 2:
        t += "*Mar  1 2021 10:00:00:017:";
        break;
      default:
        for (int k = static_cast<int>(rng() % 8); k > 0; --k)
          t += alphabet[rng() % (sizeof alphabet - 1)];
      }
      // Damage one byte now and then.
      if (!t.empty() && rng() % 3 == 0)
        t[rng() % t.size()] = alphabet[rng() % (sizeof alphabet - 1)];
    }
    TimedMessage m;
    m.SetIosTimestamp(t);
    ASSERT_EQ(m.GetEpochTimestamp(), expected(t)) << t;
  }
}

// The hand reading of an Expressway entry's times gives what the two time
// patterns give, on lines put together from near misses of their parts.
TEST(MessageTimes, VcsTimesReadAsTheirPatternsReadThem) {
  const Regex utc(R"re(UTCTime="(\d\d\d\d)-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d),(\d\d\d)")re");
  const Regex offset(
      R"((\d\d\d\d)-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(?:\.\d+)?(\+|\-)(\d\d):(\d\d))");
  auto expected = [&](std::string_view text, int64_t* gmt) {
    Match m;
    int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0, oh = 0, om = 0;
    if (utc.Search(text, m)) {
      y = LeadingNumber(m.Group(1)), mo = LeadingNumber(m.Group(2));
      d = LeadingNumber(m.Group(3)), h = LeadingNumber(m.Group(4));
      mi = LeadingNumber(m.Group(5)), sec = LeadingNumber(m.Group(6));
      ms = LeadingNumber(m.Group(7));
      Match o;
      if (offset.Search(text, o)) {
        const int64_t sign = o.Group(7) == "-" ? -1 : 1;
        oh = sign * LeadingNumber(o.Group(8));
        om = sign * LeadingNumber(o.Group(9));
      }
    }
    *gmt = CivilToSeconds1904(y, mo, d, h, mi, sec) * 1000 + ms;
    return CivilToSeconds1904(y, mo, d, h + oh, mi + om, sec) * 1000 + ms;
  };
  const std::string pieces[] = {"UTCTime=\"",
                                "utctime=\"",
                                "2024-01-02 ",
                                "04:30:00,123\"",
                                "2024-01-02T10:00:00",
                                ".5",
                                "+05:30",
                                "-01:00",
                                "t",
                                "T",
                                "\"",
                                " ",
                                ".",
                                "x",
                                "-",
                                "=",
                                "\n",
                                "9",
                                ":",
                                ",",
                                "UTCTime=\"2024-01-02 04:30:00,123\" ",
                                "2024-01-02T10:00:00.5+05:30 ",
                                "2024-12-31t19:00:00-05:00"};
  std::mt19937 random(39);
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    for (int i = static_cast<int>(random() % 12); i >= 0; --i)
      line += pieces[random() % std::size(pieces)];
    TimedMessage m;
    m.SetVcsTimestamp(line);
    int64_t gmt = 0;
    ASSERT_EQ(m.GetEpochTimestamp(), expected(line, &gmt)) << line;
    ASSERT_EQ(m.GetEpochTimestampGMT(), gmt) << line;
    ASSERT_FALSE(m.usingGlobalGmtOffset);
  }
}

TEST(MessageTimes, SynergyLite) {
  DebugLog log;
  TimedMessage m;
  m.SetSynergyLiteTimestamp("JAVA-sipio-x Mar  7 10:20:30.456789 SIP", &log);
  EXPECT_EQ(m.GetTimestamp(), "03/07/" + Year4(ThisYear()) + " 10:20:30.456");
  EXPECT_EQ(log.Count(), 0u);

  TimedMessage n;
  const int64_t before = CivilToSeconds1904(CurrentLocalCivil()) * 1000;
  n.SetSynergyLiteTimestamp("Mar  7 10:20:30.456 too short", &log);
  const int64_t after = CivilToSeconds1904(CurrentLocalCivil()) * 1000;
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_EQ(log.Rows()[0],
            "Error with reged match setting date for Synergy Lite in SetSynergyLiteTimestamp");
  EXPECT_GE(n.GetEpochTimestamp(), before);
  EXPECT_LE(n.GetEpochTimestamp(), after);
}

// A stamp at the very start is read by hand; texts that open with one, or
// with something close to one, date their message as the stamp's pattern
// dates it (its first match anywhere).
TEST(MessageTimes, SynergyLiteStampAtTheStartReadsAsItsPattern) {
  const Regex re(
      R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) +(\d+) (\d\d):(\d\d):(\d\d)\.(\d\d\d)(\d\d\d))");
  const char* texts[] = {
      "Dec  1 08:00:00.009462 (1234) voice- =====> Send",
      "dec 1 08:00:00.009462",
      "DEC   31 23:59:59.999999x",
      "Dec 123 08:00:00.009462",
      "Dec  1 08:00:00.00946 Mar  2 09:00:00.123456",
      "Dec 1  08:00:00.009462 Mar  2 09:00:00.123456",
      "Dec1 08:00:00.009462 Mar  2 09:00:00.123456",
      "Dex  1 08:00:00.009462 Jan  9 01:02:03.000001",
      "Dec  x 08:00:00.009462",
      "Dec  1 08:00:00,009462",
      "Dec  1 08:00:00.009462",
      "Dec  1 08:00:00.00946",
      "Ja",
      "dEc 09 00:00:00.000000",
      "Dec  1 8:00:00.009462 Jan  9 01:02:03.000001",
      "Dec  1 08:0a:00.009462",
      "Dec  1 08:00:00:009462",
      "Dec  1 08-00:00.009462",
      "Dec \t1 08:00:00.009462",
      "Dec  1 08:00:00.0094\xff"
      "2 Feb  3 04:05:06.070809",
      "\xc4"
      "ec  1 08:00:00.009462",
      "Dec 99999999999999999999999 08:00:00.009462",
      "Sep 31 99:99:99.999999",
  };
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  // Every cut of a full stamp.
  const std::string full = "Oct 12 23:59:58.123456 x";
  for (size_t n = 0; n < full.size(); ++n)
    all.push_back(full.substr(0, n));
  for (const std::string& text : all) {
    SCOPED_TRACE(text);
    DebugLog log;
    TimedMessage m;
    m.SetSynergyLiteTimestamp(text, &log);
    Match g;
    ASSERT_EQ(log.Count() == 0, re.Search(text, g));
    if (log.Count() != 0)
      continue;
    const FoundTime f{false, {}, {}, g.Group(2), g.Group(3), g.Group(4), g.Group(5), g.Group(6)};
    EXPECT_EQ(m.GetEpochTimestamp(),
              ComposeSeconds(f, LeadingNumber(Message::MonthToDigit(g.Group(1)))) * 1000 +
                  LeadingNumber(f.msec));
  }
}

TEST(MessageTimes, VcsCarriesItsOwnOffset) {
  TimedMessage m;
  m.SetVcsTimestamp(
      "2019-05-03T10:16:23-04:00 host tvcs: UTCTime=\"2019-05-03 14:16:23,373\" Module=x");
  EXPECT_EQ(m.GetEpochTimestampGMT(), Ms(2019, 5, 3, 14, 16, 23, 373));
  EXPECT_EQ(m.GetEpochTimestamp(), m.GetEpochTimestampGMT() - 14'400'000);
  EXPECT_EQ(m.GetTimestamp(), "05/03/2019 10:16:23.373");
  EXPECT_FALSE(m.usingGlobalGmtOffset);

  TimedMessage neg;
  neg.SetVcsTimestamp("2019-05-03T22:40:00-03:30 UTCTime=\"2019-05-03 02:10:00,000\"");
  EXPECT_EQ(neg.GetTimestamp(), "05/02/2019 22:40:00.000");

  TimedMessage none;
  none.SetVcsTimestamp("no time here");
  EXPECT_EQ(none.GetEpochTimestamp(), none.GetEpochTimestampGMT());
  EXPECT_FALSE(none.usingGlobalGmtOffset);
}

// Expressway lines write the local time with its milliseconds before the
// offset; the offset is read all the same, with or without a fraction.
TEST(MessageTimes, VcsOffsetAfterAFractionOfASecond) {
  struct Case {
    const char* local;
    int64_t offsetMs;
    const char* shown;
  };
  const Case cases[] = {
      {"2019-05-03T10:16:23.373-04:00", -14'400'000, "05/03/2019 10:16:23.373"},
      {"2019-05-03T10:16:23.3-04:00", -14'400'000, "05/03/2019 10:16:23.373"},
      {"2019-05-03T19:46:23.373456+05:30", 19'800'000, "05/03/2019 19:46:23.373"},
      {"2019-05-03T10:16:23-04:00", -14'400'000, "05/03/2019 10:16:23.373"},
  };
  for (const Case& c : cases) {
    TimedMessage m;
    m.SetVcsTimestamp(std::string(c.local) + " vcs tvcs: UTCTime=\"2019-05-03 14:16:23,373\"");
    EXPECT_EQ(m.GetEpochTimestampGMT(), Ms(2019, 5, 3, 14, 16, 23, 373)) << c.local;
    EXPECT_EQ(m.GetEpochTimestamp(), m.GetEpochTimestampGMT() + c.offsetMs) << c.local;
    EXPECT_EQ(m.GetTimestamp(), c.shown) << c.local;
    EXPECT_FALSE(m.usingGlobalGmtOffset) << c.local;
  }
  // A fraction with no offset after it is no offset.
  TimedMessage bare;
  bare.SetVcsTimestamp("2019-05-03T14:16:23.373 UTCTime=\"2019-05-03 14:16:23,373\"");
  EXPECT_EQ(bare.GetEpochTimestamp(), bare.GetEpochTimestampGMT());
}

TEST(MessageRecord, FreshMessageAndSetters) {
  Message m;
  EXPECT_EQ(m.GetTimestamp(), "");
  EXPECT_EQ(m.GetEpochTimestamp(), 0);
  EXPECT_EQ(m.GetLineNumber(), 0);
  EXPECT_TRUE(m.usingGlobalGmtOffset);
  EXPECT_EQ(m.Decode(true), "");
  EXPECT_EQ(m.GetMsgName(), "");
  EXPECT_EQ(m.GetDirectionText(), "");
  m.SetNodeId("X");
  m.SetNodeId("");
  EXPECT_EQ(m.GetNodeId(), "X");
  m.SetNodeId("Y");
  EXPECT_EQ(m.GetNodeId(), "Y");
  m.SetIpAddress("1.2.3.4");
  m.SetIpAddress("");
  EXPECT_EQ(m.GetIPAddress(), "");
  m.SetCorrelationTag("t");
  EXPECT_EQ(m.GetCorrelationTag(), "t");
  m.SetCorrelationTag("");
  EXPECT_EQ(m.GetCorrelationTag(), "");
  m.SetFileName("a.txt");
  m.SetSourceFilePath("/x/b.txt");
  EXPECT_EQ(m.GetFileName(), "a.txt");
  EXPECT_EQ(m.GetSourceFilePath(), "/x/b.txt");
}
