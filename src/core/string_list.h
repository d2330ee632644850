// A set of distinct texts (letter case ignored), kept in the order first added.
// The application keeps eight of them as the filter pick lists.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text.h"

namespace sorvane {

class StringList {
public:
  // A text already present stays one entry; its value becomes the text just added.
  void Add(std::string_view text);
  bool Contains(std::string_view text) const { return positions_.find(text) != positions_.end(); }
  size_t Count() const { return values_.size(); }
  // A copy of the stored texts.
  std::vector<std::string> GetList() const { return values_; }
  const std::vector<std::string>& Values() const { return values_; }

private:
  std::vector<std::string> values_;
  std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual> positions_;
};

} // namespace sorvane
