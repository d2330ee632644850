// Expected decode texts written with "\n" and compared in the program's line end.
#pragma once

#include <string>
#include <string_view>

#include "core/line_end.h"

namespace sorvane::testing {

// `text` with each "\n" replaced by the program's line end.
inline std::string WithLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == '\n')
      out.append(kLineEnd);
    else
      out.push_back(c);
  }
  return out;
}

} // namespace sorvane::testing
