// The line end of decode reports (Windows style, as the reports are shown
// and exported).
#pragma once

#include <string_view>

namespace sorvane {

inline constexpr std::string_view kLineEnd = "\r\n";

} // namespace sorvane
