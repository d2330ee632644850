// A list of texts in the order first added, holding no two texts that are
// equal apart from letter case. Long lists keep a side hash set so that a
// membership test stays cheap.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/text.h"

namespace sorvane {

class UniqueTextList {
public:
  UniqueTextList() = default;
  UniqueTextList(const UniqueTextList& other);
  UniqueTextList& operator=(const UniqueTextList& other);
  UniqueTextList(UniqueTextList&&) noexcept = default;
  UniqueTextList& operator=(UniqueTextList&&) noexcept = default;

  // Appends the text unless an equal one (letter case ignored) is present.
  // True when it was appended.
  bool Add(std::string_view text);
  bool Contains(std::string_view text) const;

  const std::vector<std::string>& Items() const { return items_; }
  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const std::string& operator[](size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

private:
  using Index = std::unordered_set<std::string, NoCaseHash, NoCaseEqual>;
  static constexpr size_t kIndexFrom = 8; // short lists are scanned

  std::vector<std::string> items_;
  std::unique_ptr<Index> index_;
};

} // namespace sorvane
