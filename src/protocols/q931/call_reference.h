// The call reference of one Q.931 (or H.225/H.245) message: value with its
// flag bit and length in octets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvane {

class DebugLog;

class CallReference {
public:
  CallReference(int64_t value, int64_t length) : value_(value), length_(length) {}
  // From a frame as hex digits without blanks: the second octet is the
  // length, the value follows most significant first.
  explicit CallReference(std::string_view frameHex);

  // "0x" and the value in upper-case hex, zero-filled to 2 x length digits.
  std::string CallRefString(DebugLog* log = nullptr) const;
  int64_t GetLength() const { return length_; }
  int64_t GetValue() const { return value_; }
  // The value without its flag: 0x80 for one-octet references, else 0x8000.
  int64_t GetValueNoMSB() const;

private:
  int64_t value_ = 0;
  int64_t length_ = 0;
};

} // namespace sorvane
