// Byte-text helpers used by every reader: case-insensitive searches without
// lower-cased copies, clamped 1-based cuts, trimming, splitting into views and
// the "leading number" reading of a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

inline constexpr size_t npos = std::string_view::npos;

inline char ToLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// Eight bytes with the ASCII capitals made small, other bytes kept: case
// folding a word at a time.
inline uint64_t FoldAsciiWord(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t low7 = w & ~kHigh;
  const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
  const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;
  return w | ((atLeastA & ~pastZ & ~w & kHigh) >> 2);
}
inline char ToUpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);

// The one case-insensitive equality of the program: ASCII letter case
// ignored, other bytes compared as they are; eight bytes at a time.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  const char* p = a.data();
  const char* q = b.data();
  size_t n = a.size();
  for (; n >= 8; p += 8, q += 8, n -= 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, p, 8);
    std::memcpy(&y, q, 8);
    if (FoldAsciiWord(x) != FoldAsciiWord(y))
      return false;
  }
  for (; n > 0; ++p, ++q, --n)
    if (ToLowerAscii(*p) != ToLowerAscii(*q))
      return false;
  return true;
}

// The first `name="` (the name in either letter case) that starts at or
// after `from`: the place of its name, npos when none.
size_t FindAttributeNoCase(std::string_view text, std::string_view name, size_t from);

bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);
bool Contains(std::string_view hay, std::string_view needle);
bool ContainsNoCase(std::string_view hay, std::string_view needle);

// 0-based offset of the first occurrence at or after `from`, or npos.
size_t Find(std::string_view hay, std::string_view needle, size_t from = 0);
size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from = 0);
size_t RFind(std::string_view hay, std::string_view needle);

// 1-based positions (0 = not found), in the style of the trace tools' InStr.
int64_t InStr(std::string_view hay, std::string_view needle, int64_t start = 1);
int64_t InStrNoCase(std::string_view hay, std::string_view needle, int64_t start = 1);

// Clamped cuts: out-of-range arguments give what exists, never throw.
// Mid is 1-based; a negative length means "to the end".
std::string_view Mid(std::string_view s, int64_t start, int64_t length = -1);
std::string_view Left(std::string_view s, int64_t n);
std::string_view Right(std::string_view s, int64_t n);

// One test for the six blanks: they all stand at or below ' '.
inline bool IsSpace(char c) {
  constexpr uint64_t kBlanks = (uint64_t{1} << ' ') | (uint64_t{1} << '\t') |
                               (uint64_t{1} << '\r') | (uint64_t{1} << '\n') |
                               (uint64_t{1} << '\f') | (uint64_t{1} << '\v');
  const auto u = static_cast<unsigned char>(c);
  return u <= ' ' && ((kBlanks >> u) & 1) != 0;
}
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
inline bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Inline: the scans ask them of most lines, and most lines have no blank
// at either end.
inline std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i]))
    ++i;
  return s.substr(i);
}
inline std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsSpace(s[n - 1]))
    --n;
  return s.substr(0, n);
}
inline std::string_view Trim(std::string_view s) {
  if (s.empty() || (!IsSpace(s.front()) && !IsSpace(s.back())))
    return s;
  return TrimRight(TrimLeft(s));
}

// Splits at every occurrence of `sep` (empty fields kept). An empty `sep`
// gives the whole text as one field.
std::vector<std::string_view> Split(std::string_view s, std::string_view sep);
// Splits at runs of white space, dropping empty fields.
std::vector<std::string_view> SplitWords(std::string_view s);
// The n-th field (0-based) of a split at `sep`, without building the vector;
// empty when there are fewer fields.
std::string_view Field(std::string_view s, char sep, size_t n);
size_t CountFields(std::string_view s, char sep);

// Leading decimal number of a text after leading blanks: optional sign,
// digits, truncated toward zero; a text that does not begin with a number
// reads as 0. Saturates instead of overflowing.
inline int64_t LeadingNumber(std::string_view s) {
  s = TrimLeft(s);
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t v = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    int d = s[i] - '0';
    if (v > (kMax - d) / 10) {
      v = kMax;
      break;
    }
    v = v * 10 + d;
  }
  return neg ? -v : v;
}

// Leading number with its fraction, as a double (0 for no number).
double LeadingDouble(std::string_view s);
// Hex digits read from the start until the first non-hex character (0 for none).
uint64_t LeadingHex(std::string_view s);
int HexDigitValue(char c); // -1 when not a hex digit
// Appends code point `cp` as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// The one case-insensitive hash, for EqualsNoCase: ASCII letter case
// ignored, folded eight bytes at a time as they are read.
uint64_t HashNoCase(std::string_view text);

// Case-insensitive hashing and equality for unordered containers keyed by text.
// Not noexcept on purpose: libstdc++ then keeps each key's hash in its node,
// so that growing a map, or merging one into another, hashes no key again.
struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return static_cast<size_t>(HashNoCase(s)); }
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    return EqualsNoCase(a, b);
  }
};
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Searcher for one fixed needle, built once and reused on many lines.
class Searcher {
public:
  explicit Searcher(std::string_view needle, bool noCase = false);
  size_t FindIn(std::string_view hay, size_t from = 0) const;
  bool In(std::string_view hay) const { return FindIn(hay) != npos; }
  const std::string& Needle() const { return needle_; }

private:
  std::string needle_;
  std::string folded_; // lower-cased needle when noCase
  bool noCase_;
};

} // namespace sorvane
