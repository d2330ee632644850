// A set of flag-free call-reference values 0..0x7FFF, one bit each.
#pragma once

#include <bitset>
#include <cstdint>

namespace sorvane {

class DebugLog;

class CallRefArray {
public:
  // Out-of-range values are reported to `log` when one is given.
  explicit CallRefArray(DebugLog* log = nullptr) : log_(log) { Clear(); }

  void Clear() { callrefs_.reset(); }
  // Values outside 0..0x7FFF are reported and change nothing.
  void SetCallRef(int64_t value);
  void ClearCallRef(int64_t value);
  // False for values outside 0..0x7FFF.
  bool GetCallRef(int64_t value) const;

private:
  DebugLog* log_ = nullptr;
  std::bitset<32770> callrefs_;
};

} // namespace sorvane
