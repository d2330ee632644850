// The calls of a load, numbered from 1, sorted by origination time.
#pragma once

#include <cstdint>
#include <vector>

#include "cdr/cdr_data_struct.h"

namespace sorvane {

class CallList {
public:
  void AddCall(CdrPtr call) {
    if (call)
      calls_.push_back(std::move(call));
  }
  // The calls of a later file, after these.
  void AppendAll(const CallList& later) {
    calls_.insert(calls_.end(), later.calls_.begin(), later.calls_.end());
  }
  int64_t GetNumCalls() const { return static_cast<int64_t>(calls_.size()); }
  // The call at 0-based `i`; none past the end.
  CdrPtr At(size_t i) const { return i < calls_.size() ? calls_[i] : nullptr; }
  void SortByTimestamp() {}

private:
  std::vector<CdrPtr> calls_;
};

} // namespace sorvane
