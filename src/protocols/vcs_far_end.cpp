#include "protocols/vcs_far_end.h"

#include <bit>
#include <cstdint>

#include "core/byte_scan.h"
#include "core/text.h"

namespace sorvane {

namespace {

// The far end in the shape the pattern takes first, from `at`:
// `Src-ip="d.d.d.d"`, the blanks, `Src-port="d"`.
bool ReadPlain(std::string_view text, size_t at, size_t blanks, VcsFarEnd& out) {
  size_t i = at + 8; // past `Src-ip="`
  const size_t ipStart = i;
  for (int dot = 0; dot < 4; ++dot) {
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    if (dot < 3) {
      if (i >= text.size() || text[i] != '.')
        return false;
      ++i;
    }
  }
  const size_t ipEnd = i;
  if (i >= text.size() || text[i] != '"')
    return false;
  ++i;
  const size_t blanksFrom = i;
  while (i < text.size() && text[i] == ' ')
    ++i;
  if (i == blanksFrom || (blanks != 0 && i - blanksFrom != blanks) || text.size() - i < 10)
    return false;
  const std::string_view side = text.substr(i, 3);
  if ((!EqualsNoCase(side, "Src") && !EqualsNoCase(side, "Dst")) ||
      !EqualsNoCase(text.substr(i + 3, 7), "-port=\""))
    return false;
  i += 10;
  const size_t portStart = i;
  while (i < text.size() && IsDigit(text[i]))
    ++i;
  if (i >= text.size() || text[i] != '"')
    return false;
  out = {text.substr(at, 3), text.substr(ipStart, ipEnd - ipStart),
         text.substr(portStart, i - portStart)};
  return true;
}

} // namespace

size_t FindVcsIpMark(std::string_view text, size_t from) {
  constexpr size_t kMark = 5; // `-ip="`
  const char* const t = text.data();
  const auto isMark = [t](size_t i) {
    return t[i] == '-' && (t[i + 1] | 0x20) == 'i' && (t[i + 2] | 0x20) == 'p' && t[i + 3] == '=' &&
           t[i + 4] == '"';
  };
  size_t i = from;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  // 16 places at once: the dash with the `="` three on.
  const __m128i dash = _mm_set1_epi8('-');
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i quote = _mm_set1_epi8('"');
  const auto load = [t](size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at));
  };
  for (; i < text.size() && text.size() - i >= 16 + kMark - 1; i += 16) {
    const __m128i hits = _mm_and_si128(
        _mm_cmpeq_epi8(load(i), dash),
        _mm_and_si128(_mm_cmpeq_epi8(load(i + 3), equals), _mm_cmpeq_epi8(load(i + 4), quote)));
    for (auto m = static_cast<uint32_t>(_mm_movemask_epi8(hits)); m != 0; m &= m - 1) {
      const size_t at = i + static_cast<size_t>(std::countr_zero(m));
      if (isMark(at))
        return at;
    }
  }
#endif
  for (; i < text.size() && text.size() - i >= kMark; ++i)
    if (isMark(i))
      return i;
  return npos;
}

bool FindVcsFarEnd(std::string_view text, const Regex& pattern, size_t blanks, VcsFarEnd& out) {
  size_t from = 0;
  while (from < text.size()) {
    // The side's three letters stand before the mark.
    size_t p = FindVcsIpMark(text, from + 3);
    while (p != npos && !EqualsNoCase(text.substr(p - 3, 3), "Src") &&
           !EqualsNoCase(text.substr(p - 3, 3), "Dst"))
      p = FindVcsIpMark(text, p + 1);
    if (p == npos)
      return false;
    p -= 3;
    if (ReadPlain(text, p, blanks, out))
      return true;
    size_t end = text.find('\n', p);
    if (end == npos)
      end = text.size();
    Match m;
    if (pattern.Search(text.substr(p, end - p), m)) {
      out = {m.Group(1), m.Group(2), m.Group(4)};
      return true;
    }
    from = end;
  }
  return false;
}

} // namespace sorvane
