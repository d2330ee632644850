/*
 * Measures bracket depth in a byte scan without recursion, then passes only text within the limit
 * to the nlohmann parser, which is told to return a discarded value instead of throwing.
 */
#include "core/json_read.h"

#include <nlohmann/json.hpp>

namespace sorvane {

bool JsonNestingWithin(std::string_view text, size_t maxNesting) {
  const char* p = text.data();
  const char* const end = p + text.size();
  size_t depth = 0;
  while (p < end) {
    const char c = *p++;
    if (c == '"') {
      while (p < end) {
        const char s = *p++;
        if (s == '"')
          break;
        // Skips the escaped byte, so an escaped quote does not end the string early.
        if (s == '\\' && p < end)
          ++p;
      }
    } else if (c == '[' || c == '{') {
      if (++depth > maxNesting)
        return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

nlohmann::ordered_json ParseJson(std::string_view text) {
  if (!JsonNestingWithin(text))
    return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  return nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
}

} // namespace sorvane
