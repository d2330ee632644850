/*
 * Searches, cuts, splits and converts byte text. The cutting and splitting functions return views
 * into the caller's text, which must outlive them. FindNoCase does the work behind ContainsNoCase,
 * InStrNoCase and a case-insensitive Searcher; HashNoCase folds with the same FoldAsciiWord that
 * EqualsNoCase compares with, so the two belong together and must change together.
 */
#include "core/text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "core/byte_scan.h"
#include "core/word_hash.h"

namespace sorvane {

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = ToLowerAscii(c);
  return out;
}

std::string ToUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = ToUpperAscii(c);
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.starts_with(prefix);
}
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.ends_with(suffix);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The size test comes first, as the subtraction would wrap below zero for a suffix longer than the
// text.
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

bool Contains(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != std::string_view::npos;
}

bool ContainsNoCase(std::string_view hay, std::string_view needle) {
  return FindNoCase(hay, needle) != npos;
}

size_t Find(std::string_view hay, std::string_view needle, size_t from) {
  if (from > hay.size())
    return npos;
  return hay.find(needle, from);
}

size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from) {
  if (from > hay.size())
    return npos;
  // An empty needle matches right at `from`, even at the end of the text; past this point
  // needle[0] and n - 1 are valid.
  if (needle.empty())
    return from;
  // `from` is known to be within the text, so the subtraction cannot wrap, and `last` below is
  // never before `from`.
  if (needle.size() > hay.size() - from)
    return npos;
  const size_t n = needle.size();
  const size_t last = hay.size() - n; // the last place a match may start
  const char* const h = hay.data();
  // The inner bytes of a place whose first and last bytes match.
  const std::string_view inner = n > 2 ? needle.substr(1, n - 2) : std::string_view();
  const auto innerMatches = [&](size_t i) {
    // With one or two bytes the first and last are the whole needle, and n - 2 would wrap for a
    // single byte.
    return n <= 2 || EqualsNoCase(std::string_view(h + i + 1, n - 2), inner);
  };
  // Only a letter gets the fold bit: with it set, '[' would read as '{' and match wrongly.
  const auto isLetter = [](char c) { return ToLowerAscii(c) != ToUpperAscii(c); };
  const char first = ToLowerAscii(needle[0]), end = ToLowerAscii(needle[n - 1]);
  // Letters are compared with bit 5 set: both cases of the letter, and no
  // other byte, then read alike.
  const char firstFold = isLetter(first) ? 0x20 : 0, endFold = isLetter(end) ? 0x20 : 0;
  size_t i = from;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  // Sixteen places at a time by their first and last bytes; the last
  // sixteen places read once more, from the end, so nothing past the text.
  if (last + 1 >= 16) {
    const __m128i wantFirst = _mm_set1_epi8(first), wantEnd = _mm_set1_epi8(end);
    const __m128i foldFirst = _mm_set1_epi8(firstFold), foldEnd = _mm_set1_epi8(endFold);
    // Bit k of the result is set when the needle's first byte fits at + k and its last byte fits n
    // - 1 further on. The second load ends at at + n + 14, inside the text as long as at + 15 <=
    // last.
    const auto candidates = [&](size_t at) {
      const __m128i a =
          _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at)), foldFirst);
      const __m128i b =
          _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at + n - 1)), foldEnd);
      return static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(a, wantFirst), _mm_cmpeq_epi8(b, wantEnd))));
    };
    // Clearing the lowest set bit each time tries the candidates from left to right, so the first
    // hit is the earliest match.
    for (; i + 16 <= last + 1; i += 16)
      for (unsigned m = candidates(i); m; m &= m - 1)
        if (const size_t at = i + static_cast<size_t>(std::countr_zero(m)); innerMatches(at))
          return at;
    if (i <= last) {
      // This block overlaps places already tried, and the shift drops them. With last = 20 and i =
      // 16 it starts at 5, and shifting by 11 leaves the bits for places 16 to 20.
      const size_t at = last + 1 - 16;
      for (unsigned m = candidates(at) >> (i - at); m; m &= m - 1)
        if (const size_t p = i + static_cast<size_t>(std::countr_zero(m)); innerMatches(p))
          return p;
    }
    return npos;
  }
#endif
  // Reached with fewer than sixteen places to try, or in a build without the SSE2 scan.
  for (; i <= last; ++i)
    if ((h[i] | firstFold) == first && (h[i + n - 1] | endFold) == end && innerMatches(i))
      return i;
  return npos;
}

size_t RFind(std::string_view hay, std::string_view needle) {
  return hay.rfind(needle);
}

int64_t InStr(std::string_view hay, std::string_view needle, int64_t start) {
  if (start < 1)
    start = 1;
  // The 1-based start becomes an offset and the result is turned back: "c" in "abcabc" from 4 is
  // sought at offset 3, found at 5 and returned as 6.
  size_t r = Find(hay, needle, static_cast<size_t>(start - 1));
  return r == npos ? 0 : static_cast<int64_t>(r) + 1;
}

int64_t InStrNoCase(std::string_view hay, std::string_view needle, int64_t start) {
  if (start < 1)
    start = 1;
  size_t r = FindNoCase(hay, needle, static_cast<size_t>(start - 1));
  return r == npos ? 0 : static_cast<int64_t>(r) + 1;
}

std::string_view Mid(std::string_view s, int64_t start, int64_t length) {
  if (start < 1)
    start = 1;
  const auto size = static_cast<int64_t>(s.size());
  if (start > size)
    return {};
  // Bytes from `start` to the end: for "abcdef", start 5 and length 10, 2 are left and the cut is
  // "ef". A start below 1 was raised to 1 without shortening the length.
  int64_t avail = size - (start - 1);
  if (length < 0 || length > avail)
    length = avail;
  return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

std::string_view Left(std::string_view s, int64_t n) {
  if (n <= 0)
    return {};
  return s.substr(0, std::min<size_t>(static_cast<size_t>(n), s.size()));
}

std::string_view Right(std::string_view s, int64_t n) {
  if (n <= 0)
    return {};
  // Clamped before the subtraction, so asking for more than there is gives the whole text.
  size_t k = std::min<size_t>(static_cast<size_t>(n), s.size());
  return s.substr(s.size() - k);
}

std::vector<std::string_view> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  // An empty separator would be found at `pos` again and again without moving on.
  if (sep.empty()) {
    out.push_back(s);
    return out;
  }
  // There is always one field more than separators: "a,,b," gives "a", "", "b" and "", and an
  // empty text gives one empty field.
  size_t pos = 0;
  while (true) {
    size_t next = s.find(sep, pos);
    if (next == std::string_view::npos) {
      out.push_back(s.substr(pos));
      return out;
    }
    out.push_back(s.substr(pos, next - pos));
    pos = next + sep.size();
  }
}

std::vector<std::string_view> SplitWords(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSpace(s[i]))
      ++i;
    size_t b = i;
    while (i < s.size() && !IsSpace(s[i]))
      ++i;
    // Trailing blanks bring the scan to the end with i == b, which must not add an empty word.
    if (i > b)
      out.push_back(s.substr(b, i - b));
  }
  return out;
}

std::string_view Field(std::string_view s, char sep, size_t n) {
  size_t pos = 0;
  for (size_t k = 0; k < n; ++k) {
    size_t next = s.find(sep, pos);
    if (next == std::string_view::npos)
      return {};
    // May equal the size after a closing separator; the cut below then gives an empty field.
    pos = next + 1;
  }
  size_t end = s.find(sep, pos);
  return s.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}

// Agrees with Split: an empty text counts as one field.
size_t CountFields(std::string_view s, char sep) {
  return static_cast<size_t>(std::count(s.begin(), s.end(), sep)) + 1;
}

// Reads sign, digits and fraction but no exponent: "-12.5x" gives -12.5 and ".5" gives 0.5.
double LeadingDouble(std::string_view s) {
  s = TrimLeft(s);
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  double v = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i)
    v = v * 10 + (s[i] - '0');
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && IsDigit(s[i]); ++i, scale /= 10)
      v += (s[i] - '0') * scale;
  }
  return neg ? -v : v;
}

// The lead byte carries the top bits and each later byte six more: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Each digit shifts the value by four bits: "1Fz" gives 31. A "0x" prefix is not skipped, so
// "0x1F" stops at the 'x' and gives 0.
uint64_t LeadingHex(std::string_view s) {
  uint64_t v = 0;
  for (char c : s) {
    int d = HexDigitValue(c);
    if (d < 0)
      break;
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  return v;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  if (from.empty())
    return std::string(s);
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    size_t next = s.find(from, pos);
    if (next == std::string_view::npos)
      break;
    out.append(s.substr(pos, next - pos));
    out.append(to);
    // The search goes on behind the match in the source, so inserted text is never searched: "aa"
    // to "b" turns "aaa" into "ba".
    pos = next + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

uint64_t HashNoCase(std::string_view text) {
  return HashWords(text, FoldAsciiWord);
}

Searcher::Searcher(std::string_view needle, bool noCase)
    : needle_(needle), folded_(noCase ? ToLower(needle) : std::string()), noCase_(noCase) {}

size_t Searcher::FindIn(std::string_view hay, size_t from) const {
  return noCase_ ? FindNoCase(hay, folded_, from) : Find(hay, needle_, from);
}

// Finds a quote and looks back over `=` and the name. For "id" in `a id="7"` skip is 3, the quote
// stands at 5 and the result is 2.
size_t FindAttributeNoCase(std::string_view text, std::string_view name, size_t from) {
  // The quotes are sought, as they are fewer than the names' first letters.
  const size_t skip = name.size() + 1;
  // A match needs the name, `=` and the quote, which is skip + 1 bytes.
  if (from > text.size() || text.size() - from <= skip)
    return std::string_view::npos;
  // The name's last letter first: most attributes end otherwise.
  const char last = name.empty() ? '=' : ToLowerAscii(name.back());
  // For an empty name the test falls on the `=` itself, so no byte before the match is read.
  const size_t lastAt = name.empty() ? 1 : 2;
  const auto named = [&](size_t q) {
    return text[q - 1] == '=' && ToLowerAscii(text[q - lastAt]) == last &&
           EqualsNoCase(text.substr(q - skip, name.size()), name);
  };
  // Starting here keeps q - skip at or after `from`, so looking back never leaves the searched
  // part.
  size_t q = from + skip;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  // 64 bytes at once, the quotes that follow an `=`: attributes stand close
  // together.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i equals = _mm_set1_epi8('=');
  for (; text.size() - q >= 64; q += 64) {
    const char* at = text.data() + q;
    for (uint64_t found =
             byte_scan_detail::Mask64(at, quote) & byte_scan_detail::Mask64(at - 1, equals);
         found; found &= found - 1) {
      const size_t hit = q + static_cast<size_t>(std::countr_zero(found));
      if (named(hit))
        return hit - skip;
    }
  }
#endif
  // Takes up what the block loop left, or the whole search without SSE2.
  for (q = text.find('"', q); q != std::string_view::npos; q = text.find('"', q + 1)) {
    if (named(q))
      return q - skip;
  }
  return std::string_view::npos;
}

} // namespace sorvane
