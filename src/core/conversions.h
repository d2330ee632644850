// Small conversions the readers and decoders share: byte-order-swapped hex
// addresses, hex formatting, call-reference texts and UTC offsets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// "0A01A8C0" (little-endian hex) to "192.168.1.10"; seven digits get a leading 0.
std::string IntelToDecimal(std::string_view hex);
// The same digits read in order: "C0A8010A" to "192.168.1.10".
std::string IntelToDecimalReverse(std::string_view hex);
// Four bytes to a dotted address; all zero (or fewer bytes summing to 0) gives "invalid IP".
std::string BinaryStringToIpString(std::string_view bytes);
// Upper-case hex digits, at least two; negative values read 0.
std::string FormatHex(int64_t value);
// Fills `out` so that its last index is len/2; element 0 unused.
void CreateHexArray(std::string_view hex, std::vector<int64_t>& out);
// "0x" and at least four hex digits.
std::string CallRefValueToString(int64_t value);
// "hours:minutes" to seconds east of Greenwich; the minutes take the sign
// of the hours ("-03:30" is -12600). Fewer than two parts give 0.
int64_t FindUtcOffsetSeconds(std::string_view text);

namespace Globals {
// True when `text` begins with `prefix`, letter case ignored.
bool StrBeginsWith(std::string_view text, std::string_view prefix);
} // namespace Globals

} // namespace sorvane
