#include "input/line_feed_index.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define SORVANE_LINE_FEED_SIMD 1
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define SORVANE_TARGET_AVX2
#else
#define SORVANE_TARGET_AVX2 __attribute__((target("avx2,bmi")))
#endif
#endif

namespace sorvane {

namespace {

// Bytes looked at in one step, and so the most starts one step writes:
// 64 by 16 at once, twice that by 32 at once.
constexpr ptrdiff_t kStep = 64;
constexpr ptrdiff_t kWideStep = 2 * kStep;

const char* IndexBytes(const char* base, const char* p, const char* end, uint32_t*& out,
                       const uint32_t* outEnd) {
  for (; p < end; ++p) {
    if (*p == '\r')
      return p;
    if (*p == '\n') {
      if (out == outEnd)
        return p;
      *out++ = static_cast<uint32_t>(p + 1 - base);
    }
  }
  return end;
}

#if defined(SORVANE_LINE_FEED_SIMD)
// The starts after the LFs whose bits `found` holds; `at` is the start after
// the step's first byte.
inline void PutStarts(uint64_t found, uint32_t at, uint32_t*& out) {
  for (; found; found &= found - 1)
    *out++ = at + static_cast<uint32_t>(std::countr_zero(found));
}

// Whole steps from `p` up to `last` while no CR shows, each writing at
// most as many starts as it has bytes; gives where it stopped: `last`, or the step that
// holds a CR.
using IndexSteps = const char* (*)(const char* base, const char* p, const char* last,
                                   uint32_t*& out);

const char* StepsSse2(const char* base, const char* p, const char* last, uint32_t*& out) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  uint32_t* o = out;
  auto at = static_cast<uint32_t>(p + 1 - base);
  for (; p < last; p += kStep, at += kStep) {
    const auto* in = reinterpret_cast<const __m128i*>(p);
    const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
    const __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
    const __m128i crs = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(b, cr)),
                                     _mm_or_si128(_mm_cmpeq_epi8(c, cr), _mm_cmpeq_epi8(d, cr)));
    if (_mm_movemask_epi8(crs))
      break;
    const auto mask = [&](__m128i bytes) {
      return static_cast<uint64_t>(
          static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))));
    };
    PutStarts(mask(a) | mask(b) << 16 | mask(c) << 32 | mask(d) << 48, at, o);
  }
  out = o;
  return p;
}

SORVANE_TARGET_AVX2 const char* StepsAvx2(const char* base, const char* p, const char* last,
                                          uint32_t*& out) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  uint32_t* o = out;
  auto at = static_cast<uint32_t>(p + 1 - base);
  for (; p < last; p += kWideStep, at += kWideStep) {
    const auto* in = reinterpret_cast<const __m256i*>(p);
    const __m256i a = _mm256_loadu_si256(in), b = _mm256_loadu_si256(in + 1);
    const __m256i c = _mm256_loadu_si256(in + 2), d = _mm256_loadu_si256(in + 3);
    const __m256i crs =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(b, cr)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(c, cr), _mm256_cmpeq_epi8(d, cr)));
    if (!_mm256_testz_si256(crs, crs))
      break;
    // (A lambda would not be compiled for AVX2.)
    const auto ma = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lf)));
    const auto mb = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, lf)));
    const auto mc = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, lf)));
    const auto md = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(d, lf)));
    PutStarts(static_cast<uint64_t>(mb) << 32 | ma, at, o);
    PutStarts(static_cast<uint64_t>(md) << 32 | mc, at + kStep, o);
  }
  out = o;
  return p;
}

// As many whole steps at a time as there is surely room for; the step
// that holds a CR, and what is left, byte by byte.
template <IndexSteps kSteps, ptrdiff_t kBytes>
const char* IndexBySteps(const char* base, const char* p, const char* end, uint32_t*& out,
                         const uint32_t* outEnd) {
  for (;;) {
    const auto steps = std::min(static_cast<size_t>(end - p), static_cast<size_t>(outEnd - out)) /
                       static_cast<size_t>(kBytes);
    if (steps == 0)
      break;
    const char* const last = p + steps * kBytes;
    p = kSteps(base, p, last, out);
    if (p != last)
      break;
  }
  return IndexBytes(base, p, end, out, outEnd);
}

LineFeedScan ChooseScan() {
#if defined(_MSC_VER) && !defined(__clang__)
  int info[4];
  __cpuid(info, 1);
  const bool saved = (info[2] & (1 << 27)) != 0 && (_xgetbv(0) & 6) == 6; // OS keeps the registers
  __cpuidex(info, 7, 0);
  const bool avx2 = saved && (info[1] & (1 << 5)) != 0 && (info[1] & (1 << 3)) != 0;
#else
  __builtin_cpu_init(); // this may run before the compiler's own start-up code
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
#endif
  return avx2 ? LineFeedScan::kAvx2 : LineFeedScan::kSse2;
}
#else
LineFeedScan ChooseScan() {
  return LineFeedScan::kBytes;
}
#endif

// Byte by byte until it is chosen (a read from another file's start-up).
const LineFeedScan kFastest = ChooseScan();

} // namespace

LineFeedScan FastestLineFeedScan() {
  return kFastest;
}

const char* IndexLineFeeds(LineFeedScan way, const char* base, const char* p, const char* end,
                           uint32_t*& out, const uint32_t* outEnd) {
#if defined(SORVANE_LINE_FEED_SIMD)
  if (way == LineFeedScan::kAvx2)
    return IndexBySteps<StepsAvx2, kWideStep>(base, p, end, out, outEnd);
  if (way == LineFeedScan::kSse2)
    return IndexBySteps<StepsSse2, kStep>(base, p, end, out, outEnd);
#endif
  (void)way;
  return IndexBytes(base, p, end, out, outEnd);
}

const char* IndexLineFeeds(const char* base, const char* p, const char* end, uint32_t*& out,
                           const uint32_t* outEnd) {
  return IndexLineFeeds(kFastest, base, p, end, out, outEnd);
}

} // namespace sorvane
