// Small helpers for the qsigtool tests: octets from hex text, and a dump run
// over exactly those octets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ber_dump.h"

namespace sorvane::qsigtool::test {

inline std::vector<uint8_t> Octets(std::string_view hex) {
  std::vector<uint8_t> out;
  int high = -1;
  for (const char c : hex) {
    int v = -1;
    if (c >= '0' && c <= '9')
      v = c - '0';
    if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    if (v < 0)
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

// Indentation of `depth` levels.
inline std::string In(int depth) {
  return std::string(static_cast<size_t>(depth) * 4, ' ');
}

struct Dumped {
  std::string text;
  int64_t used = 0;
};

// Runs `decode(BerDump&)` over the octets of `hex` (and nothing past them).
template <class Decode> Dumped Dump(std::string_view hex, Decode decode) {
  // A heap copy of exactly the octets, so that a read past them is caught.
  const std::vector<uint8_t> octets = Octets(hex);
  std::vector<uint8_t> exact(octets);
  exact.shrink_to_fit();
  Dumped d;
  BerDump b(exact.data(), static_cast<int64_t>(exact.size()), d.text);
  d.used = decode(b);
  return d;
}

} // namespace sorvane::qsigtool::test
