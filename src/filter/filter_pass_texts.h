// The texts of a pass's filter lines looked for together: one scan of a
// message's decode text tells whether it contains any of the texts wanted,
// ASCII letter case ignored, as the single-text search does. An automaton
// over the texts' folded bytes, one table row per state and byte class.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvane {

class FilterPassTexts {
public:
  static constexpr uint32_t kNone = UINT32_MAX;
  // The table's size above which `Build` refuses (cells of four bytes).
  static constexpr size_t kMostCells = size_t{1} << 22;

  // Adds a text (not empty); gives its id. Texts equal but for letter case
  // share one id.
  uint32_t Add(std::string_view text);
  size_t Count() const { return texts_.size(); }

  // Makes the automaton; false when its table would pass `mostCells`.
  bool Build(size_t mostCells = kMostCells);

  // Whether `hay` contains a text whose id `wanted` accepts; all texts
  // when `wanted` is null. Stops at the first such text.
  bool AnyIn(std::string_view hay, const std::vector<uint64_t>* wanted) const;

private:
  uint32_t Next(uint32_t state, unsigned char byte) const {
    return table_[static_cast<size_t>(state) * classes_ + classOf_[byte]];
  }

  std::vector<std::string> texts_; // folded
  std::unordered_map<std::string, uint32_t> ids_;

  std::array<uint16_t, 256> classOf_{};
  size_t classes_ = 0;
  std::vector<uint32_t> table_; // states x classes
  // The text that ends at a state, and the next state on its fall-back
  // chain where another text ends (kNone for none).
  std::vector<uint32_t> ends_;
  std::vector<uint32_t> nextEnd_;
  bool built_ = false;
};

} // namespace sorvane
