// A fixed set of texts looked for together: one pass over a text tells
// which of them it contains. Each needle is anchored on its least common
// pair of adjacent bytes, so the pass stops only where such a pair stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace sorvane {

struct Needle {
  std::string_view text;   // two bytes or more; must outlive the set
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
    size_t anchor = 0; // offset of the anchor pair's first byte in `text`
    bool ignoreCase = false;
    uint64_t bit = 0;
  };
  bool MatchesAt(const Entry& e, std::string_view text, size_t anchorPos) const;
  // Whether the pair at `p` may be an anchor pair (p[1] must be readable).
  bool MayAnchor(const unsigned char* p) const { return (follows_[p[0]] & classOf_[p[1]]) != 0; }
  void AddPair(unsigned char first, unsigned char second, uint16_t entry);

  std::vector<Entry> entries_;
  uint64_t all_ = 0; // every needle's bit: a pass stops once all are found
  // The pair filter: the first byte gives the classes of the second bytes
  // that may follow it. Classes may be shared: the filter lets through more
  // pairs than it must, never fewer.
  std::array<uint32_t, 256> follows_{};
  std::array<uint32_t, 256> classOf_{};
  int classes_ = 0;
  // Entries by the first byte of their anchor pair.
  std::array<std::vector<uint16_t>, 256> byFirst_;
};

} // namespace sorvane
