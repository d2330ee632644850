// The line end that decode texts of this folder put between their lines.
#pragma once

#include <string_view>

namespace sorvane {

#ifdef _WIN32
inline constexpr std::string_view kDecodeLineEnd = "\r\n";
#else
inline constexpr std::string_view kDecodeLineEnd = "\n";
#endif

} // namespace sorvane
