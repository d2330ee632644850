// Whether two texts hold the same bytes, compared eight bytes at a time and
// inline: the texts a lookup compares are short, and a call to memcmp costs
// more than the compare. The bytes past the last whole eight are read in
// loads that overlap, not one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sorvane {

inline bool SameBytes(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size())
    return false;
  const char* const p = a.data();
  const char* const q = b.data();
  const auto load64 = [](const char* s) {
    uint64_t w;
    std::memcpy(&w, s, 8);
    return w;
  };
  const auto load32 = [](const char* s) {
    uint32_t w;
    std::memcpy(&w, s, 4);
    return w;
  };
  if (size >= 8) {
    for (size_t i = 0; i + 8 < size; i += 8)
      if (load64(p + i) != load64(q + i))
        return false;
    return load64(p + size - 8) == load64(q + size - 8);
  }
  if (size >= 4)
    return ((load32(p) ^ load32(q)) | (load32(p + size - 4) ^ load32(q + size - 4))) == 0;
  // One to three bytes: the first, middle and last are all of them.
  return size == 0 || (p[0] == q[0] && p[size / 2] == q[size / 2] && p[size - 1] == q[size - 1]);
}

} // namespace sorvane
