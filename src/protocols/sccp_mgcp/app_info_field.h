// The "AppInfo" kind field of a Unified CM SDL line inside a text: "|AppInfo",
// blanks, "|". Traces pad the kind to two blanks; excerpts copied from web
// pages often keep one, and both read the same.
#pragma once

#include <cstddef>
#include <string_view>

namespace sorvane {

struct AppInfoField {
  size_t pos = std::string_view::npos; // of the first "|"; npos when none
  size_t size = 0;                     // up to and including the closing "|"
  bool Found() const { return pos != std::string_view::npos; }
  size_t end() const { return pos + size; }
};

// The first "|AppInfo" followed by one or more blanks and "|"; `ignoreCase`
// compares "AppInfo" without regard to letter case.
AppInfoField FindAppInfoField(std::string_view text, bool ignoreCase = false);

} // namespace sorvane
