// Gives a file the modification time of local noon on a given day.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>

namespace sorvane::testing {

inline void SetWrittenAtLocalNoon(const std::filesystem::path& path, int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  const auto sys = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(sys));
}

} // namespace sorvane::testing
