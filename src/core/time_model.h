// The time scale of messages: milliseconds from 1 January 1904 00:00:00.000
// of a wall clock (no time-zone or daylight-saving rule applied).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

class Regex;

inline constexpr int64_t kSeconds1904To1970 = 2'082'844'800;
inline constexpr int64_t kMsec1904To1970 = kSeconds1904To1970 * 1000;

struct CivilTime {
  int64_t year = 1904;
  int64_t month = 1;
  int64_t day = 1;
  int64_t hour = 0;
  int64_t minute = 0;
  int64_t second = 0;
};

// Seconds from 1904-01-01 00:00:00 for the given fields. Out-of-range fields
// roll over: month 13 is January of the next year, month 0 December of the
// year before, day 0 the last day of the month before, hour 25 one o'clock of
// the next day, and so on (proleptic Gregorian calendar).
int64_t CivilToSeconds1904(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                           int64_t second);
inline int64_t CivilToSeconds1904(const CivilTime& t) {
  return CivilToSeconds1904(t.year, t.month, t.day, t.hour, t.minute, t.second);
}
CivilTime SecondsToCivil1904(int64_t seconds);

// "MM/DD/YYYY HH:MM:SS.mmm" of a millisecond count on the 1904 scale.
std::string FormatTimestamp(int64_t msec1904);
// The same into a caller's buffer of at least 96 bytes; returns the length.
size_t FormatTimestampTo(int64_t msec1904, char* buf);
// The same from calendar fields as given and a millisecond value.
std::string FormatTimestamp(const CivilTime& t, int64_t msec);

// The fields of a log time stamp as a pattern found them; a log that writes
// no year (`hasYear` false) is taken to be of the current local year.
struct FoundTime {
  bool hasYear = false;
  std::string_view year, month, day, hour, minute, second, msec;
};
// Seconds from 1904 of the found fields with the given month number.
int64_t ComposeSeconds(const FoundTime& f, int64_t monthValue);
// Milliseconds from 1904 of a time stamp whose year, month, day, hours,
// minutes, seconds and milliseconds `pattern` finds as its groups 1 to 7;
// all fields zero when it finds none.
int64_t FoundDateTimeMsec(const Regex& pattern, std::string_view text);

// The computer's current local date and time, for the setters of traces that
// leave out the year.
CivilTime CurrentLocalCivil();

// The local date and time of a moment given in seconds since 1970-01-01
// 00:00:00 UTC; none when the platform cannot convert it.
std::optional<CivilTime> LocalCivilOfUnixSeconds(int64_t seconds);

// "MM/DD/YYYY" of the date part.
std::string FormatDate(const CivilTime& t);

// The local date ("MM/DD/YYYY") on which a file was last written, for traces
// whose lines carry no date; empty when the file is missing or its time
// cannot be read. Never throws.
std::string FileModificationDate(const std::filesystem::path& path);

} // namespace sorvane
