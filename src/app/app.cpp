#include "app/app.h"

#include "core/text.h"

namespace sorvane {

App::App() : parseCallList(std::make_shared<CallList>()) {
  prefs.SetString("GMTHourOffset", "00");
  prefs.SetString("GMTMinuteOffset", "00");
  prefs.SetBoolean("SortWithTimezone", true);
  prefs.SetBoolean("RemoveDuplicateMessageInMsd", true);
  prefs.SetBoolean("EulaAccepted", false);
}

namespace {

// A two-digit hex pair at 1-based position `pos`, read as far as its
// characters are hex digits; beyond the end it reads 0.
int64_t HexPair(std::string_view s, int64_t pos) {
  return static_cast<int64_t>(LeadingHex(Mid(s, pos, 2)));
}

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

std::string App::intelToDecimal(std::string_view hex) {
  const std::string s = PaddedIfSeven(hex);
  return Dotted(HexPair(s, 7), HexPair(s, 5), HexPair(s, 3), HexPair(s, 1));
}

std::string App::intelToDecimalReverse(std::string_view hex) {
  const std::string s = PaddedIfSeven(hex);
  return Dotted(HexPair(s, 1), HexPair(s, 3), HexPair(s, 5), HexPair(s, 7));
}

std::string App::BinaryStringToIpString(std::string_view bytes) {
  int64_t v[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i)
    v[i] = static_cast<unsigned char>(bytes[i]);
  if (v[0] + v[1] + v[2] + v[3] <= 0)
    return "invalid IP";
  return Dotted(v[0], v[1], v[2], v[3]);
}

std::string App::formatHex(int64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (value < 0)
    value = 0;
  std::string out;
  auto u = static_cast<uint64_t>(value);
  do {
    out.insert(out.begin(), kDigits[u & 0xF]);
    u >>= 4;
  } while (u);
  if (out.size() < 2)
    out.insert(out.begin(), '0');
  return out;
}

void App::createHexArray(std::string_view hex, std::vector<int64_t>& out) {
  const size_t n = hex.size() / 2;
  out.assign(n + 1, 0);
  for (size_t i = 1; i <= n; ++i)
    out[i] = HexPair(hex, static_cast<int64_t>(2 * i - 1));
}

std::string App::CallRefValueToString(int64_t value) {
  std::string digits = formatHex(value);
  if (digits.size() == 2 && value < 16)
    digits.erase(0, 1); // formatHex pads bytes only
  while (digits.size() < 4)
    digits.insert(digits.begin(), '0');
  return "0x" + digits;
}

namespace Globals {

bool StrBeginsWith(std::string_view text, std::string_view prefix) {
  return StartsWithNoCase(text, prefix);
}

} // namespace Globals

} // namespace sorvane
