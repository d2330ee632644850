#include "cdr/cdr_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "cdr/cdr_data_struct.h"

using namespace sorvane;

namespace {

// Runs `body` with the process's time zone set to each zone in turn: one
// without and one with daylight saving.
template <typename F> void InEachTimeZone(F body) {
  const char* saved = std::getenv("TZ");
  const std::string restore = saved ? saved : "";
  for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0"}) {
    setenv("TZ", zone, 1);
    tzset();
    body(zone);
  }
  if (saved)
    setenv("TZ", restore.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

class UpperCaseFormatter : public CdrTimeFormatter {
public:
  std::string Format(const CivilTime& t) const override {
    return "day " + std::to_string(t.day) + " of " + std::to_string(t.month);
  }
};

} // namespace

TEST(CdrTime, ConversionsIgnoreTheMachinesZone) {
  const struct {
    const char* text;
    int64_t msec;
    const char* shown;
  } cases[] = {
      {"0", 2082844800000, "1970-01-01 00:00:00"},
      {"", 2082844800000, "1970-01-01 00:00:00"},
      {"abc", 2082844800000, "1970-01-01 00:00:00"},
      {"1700000000", 3782844800000, "2023-11-14 22:13:20"},
      {"1688169600", 3771014400000, "2023-07-01 00:00:00"}, // summer
      {"1678604400", 3761449200000, "2023-03-12 07:00:00"}, // the spring change, 02:00 EST
      {"-1", 2082844799000, "1969-12-31 23:59:59"},
      {"12.9", 2082844812000, "1970-01-01 00:00:12"},
      {"-2082844800", 0, "1904-01-01 00:00:00"},
      {"253402300799", 255485145599000, "9999-12-31 23:59:59"},
      // Outside the years 1904 to 9999: no time.
      {"-2082844801", 0, ""},
      {"253402300800", 0, ""},
      {"99999999999999999999999", 0, ""},
  };
  InEachTimeZone([&](const char* zone) {
    for (const auto& c : cases) {
      EXPECT_EQ(CdrDataStruct::ConvertUtcDateTimeToSysMsec(c.text), c.msec)
          << zone << " " << c.text;
      EXPECT_EQ(CdrDataStruct::ConvertUtcDateTimeToRbMsec(c.text), c.msec) << zone << " " << c.text;
      EXPECT_EQ(CdrDataStruct::ConvertUtcDateTimeToString(c.text), c.shown)
          << zone << " " << c.text;
      EXPECT_EQ(CdrDataStruct::ConvertUtcDateTimeToSysDate(c.text).has_value(), *c.shown != 0);
    }
    EXPECT_EQ(CdrDataStruct::Convert1904UtcDateTimeToString("3782844800"), "2023-11-14 22:13:20");
    EXPECT_EQ(CdrDataStruct::Convert1904UtcDateTimeToString("0"), "1904-01-01 00:00:00");
    EXPECT_EQ(CdrDataStruct::Convert1904UtcDateTimeToString("-1"), "");
  });
  EXPECT_EQ(CivilToSeconds1904(10000, 1, 1, 0, 0, 0), kCdrEndSecond1904);
}

TEST(CdrTime, TraceRecordsGiveTheSameTimesInEveryZone) {
  // A trace five hours behind UTC, in winter and in summer; its CDR line
  // comes 541 s after the call (the offset table absorbs the delay).
  const struct {
    const char* line;
    int64_t offset;
    const char* disconnect;
    const char* shown;
  } cases[] = {
      {"11/14/2023 17:22:21.000 CCM|AppInfo  |EnvProcessCdr::outputCdrData: CDR data "
       "(1)-1,1,7,8,1699999000,1,0,0,\"1000\",,0,0,4,0,0,0,0,0,0,0,0,0,0,0,0,9,1,0,0,\"2000\","
       "\"2000\",,0,16,4,0,0,0,0,0,0,0,0,0,0,0,0,1699999010,1700000000,",
       -17100, "1699982900", "2023-11-14 17:28:20"},
      {"07/01/2023 15:05:00.000 CCM|AppInfo  |EnvProcessCdr::outputCdrData: CDR data "
       "(2)-1,1,7,8,1688238000,1,0,0,\"1000\",,0,0,4,0,0,0,0,0,0,0,0,0,0,0,0,9,1,0,0,\"2000\","
       "\"2000\",,0,16,4,0,0,0,0,0,0,0,0,0,0,0,0,0,1688238300,",
       -14400, "1688223900", "2023-07-01 15:05:00"},
  };
  InEachTimeZone([&](const char* zone) {
    for (const auto& c : cases) {
      CdrPtr r = CdrDataStruct::FromTraceLine(c.line, TraceTimeContext::Sdi(), "8.0");
      ASSERT_TRUE(r);
      EXPECT_EQ(r->gmtOffsetSecs, c.offset) << zone;
      EXPECT_EQ(r->dateTimeDisconnect(), c.disconnect) << zone;
      EXPECT_EQ(r->dateTimeDisconnectFormatted, c.shown) << zone;
      EXPECT_EQ(r->dateTimeConnect(), c.offset == -14400 ? "0" : "1699981910") << zone;
    }
  });
}

TEST(CdrTime, WindowsPlugInTheirOwnForm) {
  UpperCaseFormatter mine;
  EXPECT_EQ(CdrDataStruct::ConvertUtcDateTimeToString("1700000000", mine), "day 14 of 11");
  EXPECT_EQ(CdrDataStruct::Convert1904UtcDateTimeToString("3782844800", mine), "day 14 of 11");
  CdrDataStruct r(nullptr, &mine);
  r.ProcessRawCdrData("1,1,1,1,1700000000");
  EXPECT_EQ(r.dateTimeOriginationFormatted, "day 14 of 11");
  CdrDataStruct fromMsec(nullptr, &mine);
  fromMsec.SetOriginationFromMsec(3782844800000);
  EXPECT_EQ(fromMsec.dateTimeOriginationFormatted, "day 14 of 11");
  // A record or conversion given no form writes the fixed one.
  CdrDataStruct fixed;
  fixed.ProcessRawCdrData("1,1,1,1,1700000000");
  EXPECT_EQ(fixed.dateTimeOriginationFormatted, "2023-11-14 22:13:20");
  EXPECT_EQ(CdrDataStruct::ConvertUtcDateTimeToString("1700000000"), "2023-11-14 22:13:20");
}

TEST(CdrTime, AMessageTimeGivesTheTextsItsSecondsWould) {
  // The origination from a message time reads as the display text of its
  // seconds' text does, in the fixed form and in another, at the ends of
  // the years kept and past them.
  const int64_t kMsecs[] = {0,
                            999,
                            1000,
                            -1,
                            -999,
                            -1000,
                            -1001,
                            3782844800250,
                            kCdrEndSecond1904 * 1000 - 1,
                            kCdrEndSecond1904 * 1000,
                            kCdrEndSecond1904 * 1000 + 1000,
                            INT64_MAX,
                            INT64_MIN};
  const UpperCaseFormatter mine;
  const CdrTimeFormatter* const kForms[] = {nullptr, &DefaultCdrTimeFormatter(), &mine};
  for (const CdrTimeFormatter* form : kForms) {
    for (const int64_t msec : kMsecs) {
      CdrDataStruct r(nullptr, form);
      r.SetText(CdrField::callingPartyNumber, "1000");
      r.SetOriginationFromMsec(msec);
      const std::string seconds = std::to_string(msec / 1000);
      EXPECT_EQ(r.dateTimeOrigination(), seconds) << msec;
      EXPECT_EQ(r.dateTimeOriginationFormatted,
                CdrDataStruct::Convert1904UtcDateTimeToString(
                    seconds, form ? *form : DefaultCdrTimeFormatter()))
          << msec;
      EXPECT_EQ(r.dateTimeOriginationMsec, msec);
      EXPECT_EQ(r.callingPartyNumber(), "1000");
    }
  }
}

TEST(CdrTime, TheFixedFormWritesEachFieldsLastDigits) {
  // Fields at and past their ends: each is written in its width from its
  // last digits, a year outside 0 to 9999 gives no text.
  struct Case {
    CivilTime time;
    const char* shown;
  };
  const Case kCases[] = {
      {{2023, 11, 14, 22, 13, 20}, "2023-11-14 22:13:20"},
      {{1904, 1, 1, 0, 0, 0}, "1904-01-01 00:00:00"},
      {{9999, 12, 31, 23, 59, 59}, "9999-12-31 23:59:59"},
      {{0, 0, 0, 0, 0, 0}, "0000-00-00 00:00:00"},
      {{7, 99, 100, 123, 1000, 105}, "0007-99-00 23:00:05"},
      {{10000, 1, 1, 0, 0, 0}, ""},
      {{-1, 1, 1, 0, 0, 0}, ""},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(FixedCdrTimeFormatter().Format(c.time), c.shown) << c.shown;
  // Negative fields as the digit by digit form gives them.
  EXPECT_EQ(FixedCdrTimeFormatter().Format({2000, -1, -12, 1, 1, 1}), "2000-0/-/. 01:01:01");
}
