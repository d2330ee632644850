// A set of distinct texts (letter case ignored), kept in the order first added.
// The application keeps eight of them as the filter pick lists.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/same_bytes.h"

namespace sorvane {

class TextSpill;

class StringList {
public:
  // A text already present stays one entry; its value becomes the text just added.
  void Add(std::string_view text) {
    if (!AddedLast(text))
      AddByHash(text);
  }
  void Take(std::string&& text); // Add, taking the text when it is new
  // Room for `count` texts in all without growing (growing by half at least).
  void Reserve(size_t count);
  bool Contains(std::string_view text) const;
  size_t Count() const { return values_.size(); }
  // A copy of the stored texts.
  std::vector<std::string> GetList() const { return values_; }
  const std::vector<std::string>& Values() const { return values_; }
  // Adds every text of `later` in its order, as Take would, and leaves it
  // empty; the hashes `later` holds are used again.
  void TakeAll(StringList&& later);
  // The texts, leaving the list empty.
  std::vector<std::string> TakeValues() {
    slots_.clear();
    recent_ = {};
    return std::exchange(values_, {});
  }

  // Writes the texts to `spill` and empties the list, its storage freed;
  // RefillFrom makes it again, the same texts in the same order.
  void SpillTo(TextSpill& spill);
  void RefillFrom(TextSpill& spill);

  // The hash the list uses, with EqualsNoCase: ASCII letter case ignored,
  // folded eight bytes at a time as they are read.
  static uint64_t HashNoCase(std::string_view text);

private:
  // An open-addressed table of positions in values_, with part of each
  // value's hash to skip most comparisons.
  struct Slot {
    uint32_t hash = 0;
    uint32_t position = 0; // 1-based; 0 = empty
  };
  // The slot that holds `text`, or the empty slot where it would go.
  // The slot of `text`, or the empty one where it would go; `tag` is the
  // high half of its hash.
  size_t Find(std::string_view text, uint32_t tag) const;
  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
  void Rehash(size_t slots);
  // Add without the recent texts: the text is looked up by its hash.
  void AddByHash(std::string_view text);
  template <typename Text> void Put(Text&& text);
  template <typename Text> void PutTagged(Text&& text, uint32_t tag);

  // The texts added last, by where their bytes stood: the same interned
  // text added again is found without hashing. An entry only counts when
  // its value still reads the same.
  struct Recent {
    const char* data = nullptr;
    size_t position = 0; // 1-based
  };
  static constexpr size_t kRecent = 64;
  // Interned texts stand a string's size apart, each 16 bytes aligned at
  // least: the place is mixed so that such texts spread over every slot.
  static size_t RecentSlot(const char* data) {
    constexpr int kBits = std::countr_zero(kRecent);
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(data) * 0x9E3779B97F4A7C15ull) >>
                               (64 - kBits));
  }

  // Whether `text` was added last from these very bytes and its value still
  // reads the same: then adding it again changes nothing.
  bool AddedLast(std::string_view text) const {
    const Recent& recent = recent_[RecentSlot(text.data())];
    return recent.data == text.data() && recent.position != 0 &&
           recent.position <= values_.size() && SameBytes(values_[recent.position - 1], text);
  }

  std::vector<std::string> values_;
  std::vector<Slot> slots_;
  std::array<Recent, kRecent> recent_{};
};

} // namespace sorvane
