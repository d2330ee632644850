/*
 * Turns hex digits, raw bytes and numbers into display text, and some texts back into numbers. The
 * two hex address functions share one path: pad seven digits to eight, read four pairs, join them
 * with dots; they differ in the order of the pairs alone. No function keeps state between calls,
 * so they can be called in any order.
 */
#include "core/conversions.h"

#include <algorithm>
#include <cstdlib>

#include "core/text.h"

namespace sorvane {

namespace {

// A two-digit hex pair at 1-based position `pos`, read as far as its
// characters are hex digits; beyond the end it reads 0.
int64_t HexPair(std::string_view s, int64_t pos) {
  return static_cast<int64_t>(LeadingHex(Mid(s, pos, 2)));
}

// Without the leading zero each pair would start one digit off: "A01A8C0" must be read as 0A 01 A8
// C0. Other lengths pass unchanged.
std::string PaddedIfSeven(std::string_view hex) {
  std::string s;
  if (hex.size() == 7)
    s.push_back('0');
  s.append(hex);
  return s;
}

std::string Dotted(int64_t a, int64_t b, int64_t c, int64_t d) {
  std::string out;
  out.reserve(15);
  out.append(std::to_string(a)).append(".").append(std::to_string(b)).append(".");
  out.append(std::to_string(c)).append(".").append(std::to_string(d));
  return out;
}

} // namespace

std::string IntelToDecimal(std::string_view hex) {
  const std::string s = PaddedIfSeven(hex);
  return Dotted(HexPair(s, 7), HexPair(s, 5), HexPair(s, 3), HexPair(s, 1));
}

std::string IntelToDecimalReverse(std::string_view hex) {
  const std::string s = PaddedIfSeven(hex);
  return Dotted(HexPair(s, 1), HexPair(s, 3), HexPair(s, 5), HexPair(s, 7));
}

std::string BinaryStringToIpString(std::string_view bytes) {
  int64_t v[4] = {0, 0, 0, 0};
  // Bytes that are missing stay 0 and those after the fourth are ignored. The cast keeps 0xC0 at
  // 192 where char is signed.
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i)
    v[i] = static_cast<unsigned char>(bytes[i]);
  if (v[0] + v[1] + v[2] + v[3] <= 0)
    return "invalid IP";
  return Dotted(v[0], v[1], v[2], v[3]);
}

std::string FormatHex(int64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (value < 0)
    value = 0;
  std::string out;
  auto u = static_cast<uint64_t>(value);
  // Lowest digit first, each put in front: 300 gives C, then 2, then 1, so "12C". Testing at the
  // end lets 0 still give one digit.
  do {
    out.insert(out.begin(), kDigits[u & 0xF]);
    u >>= 4;
  } while (u);
  if (out.size() < 2)
    out.insert(out.begin(), '0');
  return out;
}

void CreateHexArray(std::string_view hex, std::vector<int64_t>& out) {
  // An odd last digit is dropped: "0A1B2" gives n = 2 and {0, 10, 27}, read at positions 1 and 3.
  const size_t n = hex.size() / 2;
  out.assign(n + 1, 0);
  for (size_t i = 1; i <= n; ++i)
    out[i] = HexPair(hex, static_cast<int64_t>(2 * i - 1));
}

std::string CallRefValueToString(int64_t value) {
  std::string digits = FormatHex(value);
  if (digits.size() == 2 && value < 16)
    digits.erase(0, 1); // FormatHex pads bytes only
  // 5 ends as "0x0005"; more than four digits are kept whole, so 0x12345 gives "0x12345".
  while (digits.size() < 4)
    digits.insert(digits.begin(), '0');
  return "0x" + digits;
}

namespace Globals {

bool StrBeginsWith(std::string_view text, std::string_view prefix) {
  return StartsWithNoCase(text, prefix);
}

} // namespace Globals

int64_t FindUtcOffsetSeconds(std::string_view text) {
  if (CountFields(text, ':') < 2)
    return 0;
  const std::string_view hourText = Field(text, ':', 0);
  // Header values are trace text: keep absurd numbers from overflowing.
  constexpr int64_t kLimit = 1'000'000'000;
  const int64_t hours = std::clamp<int64_t>(LeadingNumber(hourText), -kLimit, kLimit);
  const int64_t minutes = std::clamp<int64_t>(LeadingNumber(Field(text, ':', 1)), -kLimit, kLimit);
  // "-00:30" has no negative hour to show its sign; the text does.
  const std::string_view trimmed = Trim(hourText);
  const bool negative = hours < 0 || (!trimmed.empty() && trimmed.front() == '-');
  // Both parts are added as magnitudes and the sign is put on last: "-00:30" gives 1800, then
  // -1800.
  const int64_t seconds = std::abs(hours) * 3600 + std::abs(minutes) * 60;
  return negative ? -seconds : seconds;
}

} // namespace sorvane
