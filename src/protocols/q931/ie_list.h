// The information elements of one Q.931 message in frame order, walked with
// a cursor that adding never moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocols/q931/ie.h"

namespace sorvane {

class IEList {
public:
  void AddIE(IE ie) { elements_.push_back(std::move(ie)); }
  void ClearList() {
    elements_.clear();
    cursor_ = kAtEnd;
  }
  // Puts the cursor on the first element (none when the list is empty).
  void ResetSearchPosition() { cursor_ = elements_.empty() ? kAtEnd : 0; }
  // The element under the cursor, then advances; nullptr once past the end,
  // even when elements are added later.
  const IE* GetNext() {
    if (cursor_ >= elements_.size())
      return nullptr;
    const IE* ie = &elements_[cursor_++];
    if (cursor_ == elements_.size())
      cursor_ = kAtEnd;
    return ie;
  }
  int64_t GetNumIE() const { return static_cast<int64_t>(elements_.size()); }
  const std::vector<IE>& Elements() const { return elements_; }

private:
  static constexpr size_t kAtEnd = static_cast<size_t>(-1);
  std::vector<IE> elements_;
  size_t cursor_ = kAtEnd;
};

} // namespace sorvane
