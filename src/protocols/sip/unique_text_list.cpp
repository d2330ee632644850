/*
 * Texts live in a vector in the order added, and once eight are held a hash set mirrors them and
 * answers the membership tests in place of the scan.
 */
#include "protocols/sip/unique_text_list.h"

namespace sorvane {

UniqueTextList::UniqueTextList(const UniqueTextList& other) : items_(other.items_) {
  if (other.index_)
    index_ = std::make_unique<Index>(*other.index_);
}

UniqueTextList& UniqueTextList::operator=(const UniqueTextList& other) {
  if (this != &other) {
    items_ = other.items_;
    index_ = other.index_ ? std::make_unique<Index>(*other.index_) : nullptr;
  }
  return *this;
}

bool UniqueTextList::Contains(std::string_view text) const {
  if (index_)
    return index_->find(text) != index_->end();
  for (const std::string& item : items_)
    if (EqualsNoCase(item, text))
      return true;
  return false;
}

bool UniqueTextList::Add(std::string_view text) {
  if (Contains(text))
    return false;
  items_.emplace_back(text);
  // Contains no longer looks at items_ once the index exists, so a text missing here could be
  // added twice.
  if (index_) {
    index_->emplace(text);
  } else if (items_.size() >= kIndexFrom) {
    index_ = std::make_unique<Index>(items_.begin(), items_.end());
  }
  return true;
}

} // namespace sorvane
