// The line end of every multi-line text the program builds: decode reports
// and message texts joined from trace lines. It is the platform's own.
#pragma once

#include <string_view>

namespace sorvane {

#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

} // namespace sorvane
