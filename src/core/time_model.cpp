/*
 * Turns calendar fields into seconds from 1904 and back, and writes either form as text. Both
 * directions pass through a day number counted from 1970 and then shift by kSeconds1904To1970, so
 * the calendar arithmetic is done on one epoch. Divisions that may meet negative values round
 * down, which keeps the time of day positive before the epoch. The local-time functions read the
 * platform's clock and time zone; the rest depends on its arguments, except ComposeSeconds when
 * the year is absent.
 */
#include "core/time_model.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/regex.h"
#include "core/text.h"

namespace sorvane {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years run from March here, so a leap day is the last day of its year; January and February
  // belong to the year before.
  y -= m <= 2;
  // Division truncates towards zero, so a negative year is shifted first: year -1 gives era -1 and
  // yoe 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Five months from March hold 153 days, which gives the month's start without a table: March 1
  // is day 0, January 1 is day 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days; 719468 is the day number of 1970-01-01 counted from March 1 of
  // year 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. The last day of an era, doe 146096, gives
  // 145999 / 365 = 399 and not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

// Rounds down where C++ rounds towards zero: FloorDiv(-1, 86400) is -1, so the remainder taken
// from it is 86399, not -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0)))
    --q;
  return q;
}

// Keeps the arithmetic far from overflow on absurd trace values.
int64_t Clamp(int64_t v, int64_t lim) {
  return v > lim ? lim : (v < -lim ? -lim : v);
}

} // namespace

int64_t CivilToSeconds1904(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                           int64_t second) {
  // With these limits the sum in seconds stays below 10^16, while int64_t holds about 9.2 * 10^18.
  year = Clamp(year, 10'000'000);
  month = Clamp(month, 120'000'000);
  day = Clamp(day, 4'000'000'000);
  hour = Clamp(hour, 100'000'000'000);
  minute = Clamp(minute, 6'000'000'000'000);
  second = Clamp(second, 360'000'000'000'000);
  // Month first: carry whole years out of it.
  int64_t m0 = month - 1;
  // The year must take its carry before m0 is reduced. Month 0 gives m0 = -1: the year drops by
  // one and m0 becomes 11, December.
  year += FloorDiv(m0, 12);
  m0 -= FloorDiv(m0, 12) * 12;
  // The day is added to the first of the month as a plain count, so day 0 or April 31 rolls over
  // by itself.
  int64_t days = DaysFromCivil(year, m0 + 1, 1) + (day - 1);
  return (days * 86400 + hour * 3600 + minute * 60 + second) + kSeconds1904To1970;
}

CivilTime SecondsToCivil1904(int64_t seconds) {
  int64_t unix = seconds - kSeconds1904To1970;
  int64_t days = FloorDiv(unix, 86400);
  // Within 0..86399 for times before 1970 too: one second before 1904 gives 23:59:59 on December
  // 31, 1903.
  int64_t rem = unix - days * 86400;
  CivilTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = rem / 3600;
  t.minute = (rem % 3600) / 60;
  t.second = rem % 60;
  return t;
}

namespace {

void Put2(char* p, int64_t v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
}

} // namespace

namespace {

// Returns the length; the short path writes no terminator, so callers must use that length. The
// buffer needs 96 bytes because the fallback may fill them.
size_t FormatFields(const CivilTime& t, int64_t msec, char* buf) {
  if (t.month >= 0 && t.month < 100 && t.day >= 0 && t.day < 100 && t.year >= 0 && t.year < 10000 &&
      t.hour >= 0 && t.hour < 100 && t.minute >= 0 && t.minute < 100 && t.second >= 0 &&
      t.second < 100 && msec >= 0 && msec < 1000) {
    Put2(buf, t.month);
    buf[2] = '/';
    Put2(buf + 3, t.day);
    buf[5] = '/';
    Put2(buf + 6, t.year / 100);
    Put2(buf + 8, t.year % 100);
    buf[10] = ' ';
    Put2(buf + 11, t.hour);
    buf[13] = ':';
    Put2(buf + 14, t.minute);
    buf[16] = ':';
    Put2(buf + 17, t.second);
    buf[19] = '.';
    buf[20] = static_cast<char>('0' + msec / 100);
    Put2(buf + 21, msec % 100);
    return 23;
  }
  // Reached by values the fixed layout cannot hold; the widths are minimums, so year 12345 keeps
  // its five digits.
  int n = std::snprintf(buf, 96, "%02lld/%02lld/%04lld %02lld:%02lld:%02lld.%03lld",
                        static_cast<long long>(t.month), static_cast<long long>(t.day),
                        static_cast<long long>(t.year), static_cast<long long>(t.hour),
                        static_cast<long long>(t.minute), static_cast<long long>(t.second),
                        static_cast<long long>(msec));
  // snprintf returns the length it wanted, which may exceed what it wrote; at most 95 characters
  // fit before the terminator.
  return n < 0 ? 0 : (n < 96 ? static_cast<size_t>(n) : 95);
}

} // namespace

std::string FormatTimestamp(const CivilTime& t, int64_t msec) {
  char buf[96];
  return std::string(buf, FormatFields(t, msec, buf));
}

size_t FormatTimestampTo(int64_t msec1904, char* buf) {
  // Rounding down keeps the milliseconds within 0..999: -1 becomes second -1 and 999 ms.
  int64_t secs = FloorDiv(msec1904, 1000);
  return FormatFields(SecondsToCivil1904(secs), msec1904 - secs * 1000, buf);
}

std::string FormatTimestamp(int64_t msec1904) {
  char buf[96];
  return std::string(buf, FormatTimestampTo(msec1904, buf));
}

CivilTime CurrentLocalCivil() {
  return LocalCivilOfUnixSeconds(static_cast<int64_t>(std::time(nullptr))).value_or(CivilTime{});
}

std::optional<CivilTime> LocalCivilOfUnixSeconds(int64_t seconds) {
  const auto now = static_cast<std::time_t>(seconds);
  // A time_t narrower than 64 bits would change the value silently; the round trip catches that.
  if (static_cast<int64_t>(now) != seconds)
    return std::nullopt;
  std::tm tm{};
#if defined(_WIN32)
  if (localtime_s(&tm, &now) != 0)
    return std::nullopt;
#else
  if (!localtime_r(&now, &tm))
    return std::nullopt;
#endif
  CivilTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  return t;
}

std::string FormatDate(const CivilTime& t) {
  char buf[48];
  const int n =
      std::snprintf(buf, sizeof buf, "%02lld/%02lld/%04lld", static_cast<long long>(t.month),
                    static_cast<long long>(t.day), static_cast<long long>(t.year));
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string FileModificationDate(const std::filesystem::path& path) {
  try {
    std::error_code error;
    // The error_code form reports a missing file through `error`, not by an exception.
    const auto written = std::filesystem::last_write_time(path, error);
    if (error)
      return {};
    // The file clock's epoch depends on the platform, so the time must be moved to the system
    // clock before it counts as seconds since 1970.
    const auto system = std::chrono::file_clock::to_sys(written);
    const int64_t seconds =
        std::chrono::floor<std::chrono::seconds>(system).time_since_epoch().count();
    const std::optional<CivilTime> local = LocalCivilOfUnixSeconds(seconds);
    return local ? FormatDate(*local) : std::string();
  } catch (...) {
    return {}; // a time the clocks cannot carry, or no memory
  }
}

int64_t ComposeSeconds(const FoundTime& f, int64_t monthValue) {
  const int64_t year = f.hasYear ? LeadingNumber(f.year) : CurrentLocalCivil().year;
  return CivilToSeconds1904(year, monthValue, LeadingNumber(f.day), LeadingNumber(f.hour),
                            LeadingNumber(f.minute), LeadingNumber(f.second));
}

int64_t FoundDateTimeMsec(const Regex& pattern, std::string_view text) {
  Match m;
  FoundTime f;
  // Set before the search so that text without a match does not pick up the current year.
  f.hasYear = true;
  // The groups fill FoundTime by position, so the order of its members must stay year to msec.
  if (pattern.Search(text, m))
    f = {true, m.Group(1), m.Group(2), m.Group(3), m.Group(4), m.Group(5), m.Group(6), m.Group(7)};
  return ComposeSeconds(f, LeadingNumber(f.month)) * 1000 + LeadingNumber(f.msec);
}

} // namespace sorvane
