// CivilToSeconds1904 for a run of stamps that mostly share their date: the
// seconds of the day's start are kept for the last date asked, so a stamp
// of the same date costs its time of day alone.
#pragma once

#include <cstdint>

#include "core/time_model.h"

namespace sorvane {

class CivilDayMemo {
public:
  // The same value as CivilToSeconds1904 of the six fields.
  int64_t Seconds1904(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                      int64_t second) {
    // Within these the time of day is added as given; beyond, the full
    // reading clamps it.
    constexpr int64_t kPlain = 1'000'000'000;
    if (hour < 0 || hour > kPlain || minute < 0 || minute > kPlain || second < 0 || second > kPlain)
      return CivilToSeconds1904(year, month, day, hour, minute, second);
    if (!known_ || year != year_ || month != month_ || day != day_) {
      known_ = true;
      year_ = year;
      month_ = month;
      day_ = day;
      dayStart_ = CivilToSeconds1904(year, month, day, 0, 0, 0);
    }
    return dayStart_ + hour * 3600 + minute * 60 + second;
  }

private:
  bool known_ = false;
  int64_t year_ = 0, month_ = 0, day_ = 0;
  int64_t dayStart_ = 0;
};

} // namespace sorvane
