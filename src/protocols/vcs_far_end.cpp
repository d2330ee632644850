#include "protocols/vcs_far_end.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/byte_scan.h"
#include "core/text.h"

namespace sorvane {

namespace {

// Whether the three bytes before `p` are `side`, in any case (a lower-case
// word of letters).
bool SideBefore(const char* t, size_t p, const char (&side)[4]) {
  return (t[p - 3] | 0x20) == side[0] && (t[p - 2] | 0x20) == side[1] &&
         (t[p - 1] | 0x20) == side[2];
}

// Where the quote after `d.d.d.d` from `start` stands (each part of digits,
// maybe none), npos when the text has another shape there.
size_t DottedQuadEnd(std::string_view text, size_t start) {
  size_t i = start;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  // Sixteen bytes hold most addresses: the first four bytes that are no
  // digit must be three dots and the quote.
  if (text.size() - start >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + start));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
    const auto others = static_cast<uint32_t>(~_mm_movemask_epi8(digit)) & 0xFFFF;
    // Past the lowest one, two and three of them.
    const uint32_t past1 = others & (others - 1);
    const uint32_t past2 = past1 & (past1 - 1);
    const uint32_t past3 = past2 & (past2 - 1);
    if (past3 != 0) {
      const auto mask = [&bytes](char c) {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
      };
      const uint32_t fourth = past3 & -past3;
      if (((others ^ past3) & ~mask('.')) != 0 || (fourth & mask('"')) == 0)
        return npos;
      return start + static_cast<size_t>(std::countr_zero(fourth));
    }
  }
#endif
  for (int dot = 0; dot < 4; ++dot) {
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    if (dot < 3) {
      if (i >= text.size() || text[i] != '.')
        return npos;
      ++i;
    }
  }
  return i < text.size() && text[i] == '"' ? i : npos;
}

// The far end in the shape the pattern takes first, from `at`:
// `Src-ip="d.d.d.d"`, the blanks, `Src-port="d"`.
bool ReadPlain(std::string_view text, size_t at, size_t blanks, VcsFarEnd& out) {
  const size_t ipStart = at + 8; // past `Src-ip="`
  const size_t ipEnd = DottedQuadEnd(text, ipStart);
  if (ipEnd == npos)
    return false;
  size_t i = ipEnd + 1;
  const size_t blanksFrom = i;
  while (i < text.size() && text[i] == ' ')
    ++i;
  if (i == blanksFrom || (blanks != 0 && i - blanksFrom != blanks) || text.size() - i < 10)
    return false;
  // `Src-port="` or `Dst-port="`, the letters in any case.
  const char* const t = text.data();
  if ((!SideBefore(t, i + 3, "src") && !SideBefore(t, i + 3, "dst")) || t[i + 3] != '-' ||
      !SideBefore(t, i + 8, "ort") || (t[i + 4] | 0x20) != 'p' || t[i + 8] != '=' ||
      t[i + 9] != '"')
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

namespace {

// The node's address after the mark at `p`: the digits and dots of
// `d.d.d.d"`; empty when the text has another shape there.
std::string_view ReadLocalIp(std::string_view text, size_t p) {
  const size_t start = p + 5; // past `-ip="`
  const size_t end = DottedQuadEnd(text, start);
  return end == npos ? std::string_view() : text.substr(start, end - start);
}

// FindVcsFarEnd, and with `local` the node's address too, from the same
// marks: each mark is found once.
bool FindAddresses(std::string_view text, const Regex& pattern, size_t blanks, VcsFarEnd& out,
                   std::string_view* local) {
  // The side's three letters, or "Local", stand before the mark.
  constexpr size_t kSide = 3;
  constexpr size_t kLocal = 5;
  const char* const t = text.data();
  bool farDone = false;
  bool found = false;
  size_t from = 0; // where a far end may start
  for (size_t p = FindVcsIpMark(text, kSide); p != npos; p = FindVcsIpMark(text, p + 1)) {
    if (local && p >= kLocal && (t[p - 5] | 0x20) == 'l' && (t[p - 4] | 0x20) == 'o' &&
        SideBefore(t, p, "cal")) {
      if (*local = ReadLocalIp(text, p); !local->empty()) {
        local = nullptr;
        if (farDone)
          break;
      }
      continue;
    }
    if (farDone || p < from + kSide || (!SideBefore(t, p, "src") && !SideBefore(t, p, "dst")))
      continue;
    const size_t at = p - kSide;
    if (ReadPlain(text, at, blanks, out)) {
      found = true;
    } else {
      // The rest of the line by the pattern; a line it fails names none.
      from = std::min(text.find('\n', at), text.size());
      if (Match m; pattern.Search(text.substr(at, from - at), m)) {
        out = {m.Group(1), m.Group(2), m.Group(4)};
        found = true;
      }
    }
    farDone = found || from >= text.size();
    if (farDone && !local)
      break;
  }
  return found;
}

} // namespace

bool FindVcsFarEnd(std::string_view text, const Regex& pattern, size_t blanks, VcsFarEnd& out) {
  return FindAddresses(text, pattern, blanks, out, nullptr);
}

bool FindVcsAddresses(std::string_view text, const Regex& pattern, VcsFarEnd& out,
                      std::string_view& localIp) {
  localIp = {};
  return FindAddresses(text, pattern, 0, out, &localIp);
}

} // namespace sorvane
