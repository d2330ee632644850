// A fixed set of texts looked for together: one pass over a text tells
// which of them it contains. Each needle is anchored on its least common
// byte, so the pass stops only where one of those bytes stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace sorvane {

struct Needle {
  std::string_view text;   // not empty; must outlive the set
  bool ignoreCase = false; // ASCII letters compare without regard to case
};

class NeedleSet {
public:
  static constexpr size_t kMaxNeedles = 64;

  NeedleSet() = default;
  explicit NeedleSet(std::initializer_list<Needle> needles);
  // Adds a needle; gives its bit in the results of `FindAll`.
  uint64_t Add(Needle needle);

  // Bit i set when `text` contains needle i (numbered in the order added).
  uint64_t FindAll(std::string_view text) const;

private:
  struct Entry {
    std::string_view text;
    size_t anchor = 0; // offset of the anchor byte in `text`
    bool ignoreCase = false;
    uint64_t bit = 0;
  };
  bool MatchesAt(const Entry& e, std::string_view text, size_t anchorPos) const;

  std::vector<Entry> entries_;
  // Entries by anchor byte: byAnchor_[b] .. byAnchor_[b + 1] in `order_`.
  std::array<uint16_t, 257> byAnchor_{};
  std::vector<uint16_t> order_;
  std::array<uint8_t, 256> isAnchor_{};
};

} // namespace sorvane
