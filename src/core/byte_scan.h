// Every place of one byte value in a run of bytes, found 64 bytes at a time
// where the processor compares 16 at once; elsewhere by memchr. The first
// place of a byte that recurs a fixed distance on.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define SORVANE_BYTE_SCAN_SSE2 1
#endif

namespace sorvane {

#if defined(SORVANE_BYTE_SCAN_SSE2)
namespace byte_scan_detail {
// Bit i set where at[i] equals the byte `wanted` holds, for i in [0, 64).
inline uint64_t Mask64(const char* at, __m128i wanted) {
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    mask |= static_cast<uint64_t>(
                static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
            << (16 * k);
  }
  return mask;
}
} // namespace byte_scan_detail
#endif

// Calls `f(p)` for each `p` in [begin, end) where *p == c, in order. Reads
// no byte outside the run.
template <typename F> void ForEachByte(const char* begin, const char* end, char c, F&& f) {
  const char* p = begin;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  const __m128i wanted = _mm_set1_epi8(c);
  for (; end - p >= 64; p += 64) {
    uint64_t found = byte_scan_detail::Mask64(p, wanted);
    while (found) {
      f(p + std::countr_zero(found));
      found &= found - 1;
    }
  }
#endif
  while (p < end) {
    const char* hit = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
    if (!hit)
      return;
    f(hit);
    p = hit + 1;
  }
}

// As ForEachByte, for a run that is mostly short (a line): sixteen bytes at
// a time, the last sixteen ending at the run's end, of which only the bytes
// not yet seen count.
template <typename F> void ForEachByteInLine(const char* begin, const char* end, char c, F&& f) {
  const char* p = begin;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  if (end - begin >= 16) {
    const __m128i wanted = _mm_set1_epi8(c);
    const auto mask16 = [&](const char* at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    };
    for (; end - p >= 16; p += 16)
      for (unsigned found = mask16(p); found; found &= found - 1)
        f(p + std::countr_zero(found));
    if (p < end) {
      const char* const last = end - 16;
      for (unsigned found = mask16(last) >> (p - last); found; found &= found - 1)
        f(p + std::countr_zero(found));
    }
    return;
  }
#endif
  for (; p < end; ++p)
    if (*p == c)
      f(p);
}

// As ForEachByte, up to the first `stop` byte: calls `f(p)` for each `c`
// before it and returns its place, or `end` when there is none.
template <typename F>
const char* ForEachByteBefore(const char* begin, const char* end, char c, char stop, F&& f) {
  const char* p = begin;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  const __m128i wanted = _mm_set1_epi8(c);
  const __m128i stopping = _mm_set1_epi8(stop);
  for (; end - p >= 64; p += 64) {
    uint64_t found = byte_scan_detail::Mask64(p, wanted);
    const uint64_t stops = byte_scan_detail::Mask64(p, stopping);
    if (stops)
      found &= (stops & (0 - stops)) - 1; // the bits below the first stop
    for (; found; found &= found - 1)
      f(p + std::countr_zero(found));
    if (stops)
      return p + std::countr_zero(stops);
  }
#endif
  for (; p < end; ++p) {
    if (*p == stop)
      return p;
    if (*p == c)
      f(p);
  }
  return end;
}

// Copies the bytes of [p, end) before the first `c` to `out` and moves `out`
// past them; gives the place of that `c`, or `end`. `out` must have room for
// all of [p, end) (sixteen bytes are written at a time, of which only those
// before a `c` count), and must not overlap it.
inline const char* CopyBefore(const char* p, const char* end, char c, char*& out) {
#if defined(SORVANE_BYTE_SCAN_SSE2)
  const __m128i wanted = _mm_set1_epi8(c);
  for (; end - p >= 16; p += 16, out += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    if (const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))) {
      const int k = std::countr_zero(m);
      out += k;
      return p + k;
    }
  }
#endif
  const auto* hit = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
  const char* const stop = hit ? hit : end;
  if (stop > p)
    std::memcpy(out, p, static_cast<size_t>(stop - p));
  out += stop - p;
  return stop;
}

// The first place i at or after `from` where text[i] and text[i + gap] are
// both `c` (the colons of a clock "d:dd:", gap 3), or npos: 16 places at a
// time where the processor compares 16 at once. Reads no byte outside the
// text.
inline size_t FindBytePair(std::string_view text, char c, size_t gap, size_t from = 0) {
  if (gap >= text.size())
    return std::string_view::npos;
  const size_t last = text.size() - gap; // the places that have a partner
  const char* const t = text.data();
  size_t i = from;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  if (last >= 16 && i < last) {
    const __m128i wanted = _mm_set1_epi8(c);
    const auto pairs = [&](size_t at) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + gap));
      return static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, wanted), _mm_cmpeq_epi8(b, wanted))));
    };
    for (; i + 16 <= last; i += 16)
      if (const unsigned m = pairs(i))
        return i + static_cast<size_t>(std::countr_zero(m));
    if (i < last) {
      // The last 16 places, of which those before `i` are seen already.
      const size_t at = last - 16;
      if (const unsigned m = pairs(at) >> (i - at))
        return i + static_cast<size_t>(std::countr_zero(m));
    }
    return std::string_view::npos;
  }
#endif
  for (; i < last; ++i)
    if (t[i] == c && t[i + gap] == c)
      return i;
  return std::string_view::npos;
}

} // namespace sorvane
