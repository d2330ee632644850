// The current local year, and a year as four digits, for expected time texts
// of logs that write no year.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/time_model.h"

namespace sorvane::testing {

inline int64_t ThisYear() {
  return CurrentLocalCivil().year;
}

inline std::string Year4(int64_t y) {
  char b[24]; // room for any 64-bit value
  std::snprintf(b, sizeof b, "%04lld", static_cast<long long>(y));
  return b;
}

} // namespace sorvane::testing
