// A text's hash, eight bytes at a time: each word passes through `fold`
// (case folding, or nothing) and is mixed in; the end is mixed so that both
// the top bits and the low bits vary. The bytes past the last whole eight are
// read in loads that overlap (the length is hashed too), not one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sorvane {

template <typename Fold> uint64_t HashWords(std::string_view text, Fold fold) {
  constexpr uint64_t kMix = 0x9fb21c651e98df25ull;
  const auto load64 = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  const auto load32 = [](const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return static_cast<uint64_t>(w);
  };
  uint64_t h = 0x9e3779b97f4a7c15ull ^ text.size();
  const char* p = text.data();
  const size_t size = text.size();
  if (size >= 8) {
    size_t n = size;
    for (; n >= 8; p += 8, n -= 8)
      h = (h ^ fold(load64(p))) * kMix;
    if (n)
      h = (h ^ fold(load64(text.data() + size - 8))) * kMix;
  } else if (size >= 4) {
    h = (h ^ fold(load32(p) | load32(p + size - 4) << 32)) * kMix;
  } else if (size > 0) {
    const auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(p[i])); };
    h = (h ^ fold(byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16)) * kMix;
  }
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ull;
  h ^= h >> 32;
  return h;
}

} // namespace sorvane
