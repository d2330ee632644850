#include "core/string_list.h"

namespace sorvane {

void StringList::Add(std::string_view text) {
  auto it = positions_.find(text);
  if (it != positions_.end()) {
    if (values_[it->second] != text)
      values_[it->second].assign(text);
    return;
  }
  positions_.emplace(std::string(text), values_.size());
  values_.emplace_back(text);
}

} // namespace sorvane
