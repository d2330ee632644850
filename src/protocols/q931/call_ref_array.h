// A set of flag-free call-reference values 0..0x7FFF, one bit each.
#pragma once

#include <bitset>
#include <cstdint>

namespace sorvane {

class CallRefArray {
public:
  CallRefArray() { Clear(); }

  void Clear() { callrefs_.reset(); }
  // Values outside 0..0x7FFF are reported and change nothing.
  void SetCallRef(int64_t value);
  void ClearCallRef(int64_t value);
  // False for values outside 0..0x7FFF.
  bool GetCallRef(int64_t value) const;

private:
  std::bitset<32770> callrefs_;
};

} // namespace sorvane
