/*
 * Reads a call reference from a frame's hex digits and writes one back as hex text. Padding relies
 * on length_ counting octets, each worth two digits.
 */
#include "protocols/q931/call_reference.h"

#include "core/debug_log.h"
#include "core/text.h"

namespace sorvane {

CallReference::CallReference(std::string_view frameHex) {
  length_ = static_cast<int64_t>(LeadingHex(Mid(frameHex, 3, 2)));
  // Frame "08028001" gives length 2 and, from the four digits after it, value 0x8001.
  value_ = static_cast<int64_t>(LeadingHex(Mid(frameHex, 5, 2 * length_)));
}

int64_t CallReference::GetValueNoMSB() const {
  if (length_ == 1)
    return value_ >= 0x80 ? value_ - 0x80 : value_;
  return value_ >= 0x8000 ? value_ - 0x8000 : value_;
}

std::string CallReference::CallRefString(DebugLog* log) const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // "0x", up to three zeros and sixteen digits, the digits written from the end.
  char buf[2 + 3 + 16];
  char* const end = buf + sizeof buf;
  char* first = end;
  auto u = static_cast<uint64_t>(value_);
  do {
    *--first = kDigits[u & 0xF];
    u >>= 4;
  } while (u);
  const auto count = static_cast<int64_t>(end - first);
  // Value 5 with length 2 has one digit, so three zeros make "0x0005". A value too long for its
  // length makes fill negative, which is reported and written unpadded.
  const int64_t fill = 2 * length_ - count;
  if (fill >= 1 && fill <= 3) {
    for (int64_t i = 0; i < fill; ++i)
      *--first = '0';
  } else if (fill != 0) {
    std::string report = "Alert! Invalid CallRef Size passed to CallRefString. value =";
    report.append(first, end).append(" padDigits = ").append(std::to_string(fill));
    DebugMsgBox(log, report);
  }
  *--first = 'x';
  *--first = '0';
  return std::string(first, end);
}

} // namespace sorvane
