#include "core/needle_set.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "core/text.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define SORVANE_NEEDLE_BUCKETS 1
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define SORVANE_TARGET_AVX2
#else
#define SORVANE_TARGET_AVX2 __attribute__((target("avx2")))
#endif
#endif

namespace sorvane {

namespace {

bool IsLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool OneOf(unsigned char c, std::string_view set) {
  return set.find(static_cast<char>(c)) != std::string_view::npos;
}

// A rough share (per mille) of a byte in trace text: blanks, lower-case
// letters and digits are everywhere; brackets, tabs and rare capitals not.
int Share(unsigned char c) {
  if (c == ' ')
    return 150;
  if (c >= 'a' && c <= 'z')
    return OneOf(c, "etaoinsrhl") ? 40 : 15;
  if (c >= '0' && c <= '9')
    return 20;
  if (c == ':') // times and the "::" of trace tags
    return 40;
  if (OneOf(c, "|.-/,="))
    return 15;
  if (c >= 'A' && c <= 'Z')
    return OneOf(c, "SCIADTEPNMR") ? 10 : 3;
  if (c == '(' || c == ')')
    return 8;
  return 3;
}

int ShareOf(unsigned char c, bool ignoreCase) {
  return ignoreCase && IsLetter(c) ? Share(c) + Share(c ^ 0x20) : Share(c);
}

// The offset of the adjacent pair least likely to stand in a text.
size_t AnchorOf(const Needle& n) {
  size_t best = 0;
  int bestScore = 1 << 30;
  for (size_t i = 0; i + 1 < n.text.size(); ++i) {
    const auto a = static_cast<unsigned char>(n.text[i]);
    const auto b = static_cast<unsigned char>(n.text[i + 1]);
    // A byte twice over ("::", "==", two blanks) comes in runs, and a
    // capital before a small letter starts most words of mixed-case names
    // ("Station", "Info"): both likelier.
    const bool wordStart = !n.ignoreCase && a >= 'A' && a <= 'Z' && b >= 'a' && b <= 'z';
    const int score = ShareOf(a, n.ignoreCase) * ShareOf(b, n.ignoreCase) * (a == b ? 4 : 1) *
                      (wordStart ? 4 : 1);
    if (score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

#if defined(SORVANE_NEEDLE_BUCKETS)
// Bit j set where the bucket tables let the pair at p + j through, for j in
// [0, 64); p[0] to p[64] are read.
using BucketMaskFn = uint64_t (*)(const unsigned char* p, const uint8_t (*tables)[16]);

SORVANE_TARGET_AVX2 uint64_t BucketMask64(const unsigned char* p, const uint8_t (*tables)[16]) {
  // Each 16-byte table in both halves: the shuffle looks up within each.
  const __m256i firstLow =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(tables[0])));
  const __m256i firstHigh =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(tables[1])));
  const __m256i secondLow =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(tables[2])));
  const __m256i secondHigh =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(tables[3])));
  const __m256i halves = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  uint64_t mask = 0;
  for (int k = 0; k < 2; ++k) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k + 1));
    const __m256i a = _mm256_and_si256(
        _mm256_shuffle_epi8(firstLow, _mm256_and_si256(first, halves)),
        _mm256_shuffle_epi8(firstHigh, _mm256_and_si256(_mm256_srli_epi16(first, 4), halves)));
    const __m256i b = _mm256_and_si256(
        _mm256_shuffle_epi8(secondLow, _mm256_and_si256(second, halves)),
        _mm256_shuffle_epi8(secondHigh, _mm256_and_si256(_mm256_srli_epi16(second, 4), halves)));
    const auto none = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(a, b), zero)));
    mask |= static_cast<uint64_t>(~none) << (32 * k);
  }
  return mask;
}

// The filter where the processor and the system run 32-byte shuffles;
// null where not.
BucketMaskFn ChooseBucketMask() {
#if defined(_MSC_VER) && !defined(__clang__)
  int info[4];
  __cpuid(info, 1);
  const bool saved = (info[2] & (1 << 27)) != 0 && (_xgetbv(0) & 6) == 6; // OS keeps the registers
  __cpuidex(info, 7, 0);
  return saved && (info[1] & (1 << 5)) != 0 ? BucketMask64 : nullptr;
#else
  __builtin_cpu_init(); // this may run before the compiler's own start-up code
  return __builtin_cpu_supports("avx2") ? BucketMask64 : nullptr;
#endif
}

const BucketMaskFn kBucketMask = ChooseBucketMask();
#endif

} // namespace

NeedleSet::NeedleSet(std::initializer_list<Needle> needles) {
  for (const Needle& n : needles)
    Add(n);
}

NeedleSet::NeedleSet(std::span<const Needle> needles) {
  for (const Needle& n : needles)
    Add(n);
  PrepareSkip();
}

namespace {

// Two bytes as one key, in the machine's order (the tables are built the same way).
uint16_t PairAt(const unsigned char* p) {
  uint16_t pair;
  std::memcpy(&pair, p, sizeof pair);
  return pair;
}

// Where the window of `window` bytes whose pairs are least common starts in
// `text`; the pairs near its end count most, since they bound the skip.
size_t WindowOf(std::string_view text, size_t window) {
  size_t best = 0;
  long bestCost = -1;
  for (size_t start = 0; start + window <= text.size(); ++start) {
    long cost = 0;
    for (size_t j = 1; j < window; ++j) {
      const auto a = static_cast<unsigned char>(text[start + j - 1]);
      const auto b = static_cast<unsigned char>(text[start + j]);
      cost += static_cast<long>(Share(a)) * Share(b) * (a == b ? 4 : 1) * static_cast<long>(j);
    }
    if (bestCost < 0 || cost < bestCost) {
      best = start;
      bestCost = cost;
    }
  }
  return best;
}

} // namespace

void NeedleSet::PrepareSkip() {
  if (entries_.empty() || entries_.size() > 255)
    return;
  // The window is as long as the shortest needle allows: the longer, the
  // further each step.
  size_t window = kMaxWindow;
  for (const Entry& e : entries_) {
    if (e.ignoreCase || e.text.size() < kMinWindow)
      return;
    window = std::min(window, e.text.size());
  }
  window_ = window;
  step_.assign(65536, static_cast<uint8_t>(window_ - 1));
  skipEntries_.clear();
  for (size_t k = 0; k < entries_.size(); ++k) {
    const Entry& e = entries_[k];
    const size_t at = WindowOf(e.text, window_);
    const auto* a = reinterpret_cast<const unsigned char*>(e.text.data() + at);
    // The pair ending at byte j of the window ends the window j bytes in.
    for (size_t j = 1; j < window_; ++j) {
      uint8_t& step = step_[PairAt(a + j - 1)];
      step = std::min(step, static_cast<uint8_t>(window_ - 1 - j));
    }
    skipEntries_.push_back({PairAt(a + window_ - 2), static_cast<uint16_t>(k), at});
  }
  std::stable_sort(skipEntries_.begin(), skipEntries_.end(),
                   [](const SkipEntry& x, const SkipEntry& y) { return x.endPair < y.endPair; });
  skipFirst_.assign(65536, 0);
  for (size_t i = skipEntries_.size(); i-- > 0;)
    skipFirst_[skipEntries_[i].endPair] = static_cast<uint8_t>(i);
}

uint64_t NeedleSet::FindAllBySkip(std::string_view text, uint64_t enough) const {
  if (text.size() < window_)
    return 0;
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const last = begin + (text.size() - window_); // the last window
  uint64_t found = 0;
  for (const unsigned char* p = begin; p <= last;) {
    const uint16_t pair = PairAt(p + window_ - 2);
    const uint8_t step = step_[pair];
    if (step != 0) {
      p += step;
      continue;
    }
    const size_t windowStart = static_cast<size_t>(p - begin);
    for (size_t i = skipFirst_[pair]; i < skipEntries_.size() && skipEntries_[i].endPair == pair;
         ++i) {
      const SkipEntry& s = skipEntries_[i];
      const Entry& e = entries_[s.entry];
      if (windowStart < s.window || (found & e.meaning) == e.meaning)
        continue;
      const size_t start = windowStart - s.window;
      if (text.size() - start >= e.text.size() && text[start] == e.text[0] &&
          std::memcmp(text.data() + start, e.text.data(), e.text.size()) == 0) {
        found |= e.meaning;
        if (found & enough)
          return found;
      }
    }
    ++p;
  }
  return found;
}

void NeedleSet::AddPair(unsigned char first, unsigned char second, uint16_t entry) {
  if (classOf_[second] == 0)
    classOf_[second] = uint32_t{1} << (classes_++ % 32);
  follows_[first] |= classOf_[second];
  std::vector<uint16_t>& list = byFirst_[first];
  if (list.empty() || list.back() != entry)
    list.push_back(entry);
}

uint64_t NeedleSet::Add(Needle needle) {
  // A needle added later is found by the pair filter alone.
  step_.clear();
  if (needle.text.size() < 2 || entries_.size() >= kMaxNeedles ||
      (needle.meaning == 0 && entries_.size() >= 64))
    throw std::invalid_argument("NeedleSet: needle shorter than two bytes or too many needles");
  const uint64_t meaning = needle.meaning ? needle.meaning : uint64_t{1} << entries_.size();
  Entry e{needle.text, AnchorOf(needle), needle.ignoreCase, meaning};
  const auto second = static_cast<unsigned char>(e.text[e.anchor + 1]);
  e.second = e.ignoreCase && second >= 'A' && second <= 'Z' ? second | 0x20 : second;
  unsigned char head[8] = {}, mask[8] = {}, fold[8] = {};
  for (size_t i = 0; i < 8 && i < e.text.size(); ++i) {
    const auto c = static_cast<unsigned char>(e.text[i]);
    const bool folded = e.ignoreCase && IsLetter(c);
    head[i] = folded ? c | 0x20 : c;
    mask[i] = 0xFF;
    fold[i] = folded ? 0x20 : 0;
  }
  std::memcpy(&e.head, head, 8);
  std::memcpy(&e.headMask, mask, 8);
  std::memcpy(&e.fold, fold, 8);
  const auto entry = static_cast<uint16_t>(entries_.size());
  entries_.push_back(e);
  all_ |= e.meaning;

  // Every case form of the pair for a needle compared without case.
  const auto a = static_cast<unsigned char>(e.text[e.anchor]);
  const auto b = static_cast<unsigned char>(e.text[e.anchor + 1]);
  const bool foldA = e.ignoreCase && IsLetter(a);
  const bool foldB = e.ignoreCase && IsLetter(b);
  for (int ca = 0; ca <= (foldA ? 1 : 0); ++ca)
    for (int cb = 0; cb <= (foldB ? 1 : 0); ++cb)
      AddPair(ca ? a ^ 0x20 : a, cb ? b ^ 0x20 : b, entry);
  AddToBuckets(a, b, foldA, foldB);
  return e.meaning;
}

void NeedleSet::AddToBuckets(unsigned char first, unsigned char second, bool foldFirst,
                             bool foldSecond) {
  // The pair's half-bytes, each a set of the sixteen values; a letter's two
  // cases share the low half.
  const auto halves = [](unsigned char c, bool fold) {
    std::array<uint16_t, 2> h{static_cast<uint16_t>(1u << (c & 0xF)),
                              static_cast<uint16_t>(1u << (c >> 4))};
    if (fold)
      h[1] |= static_cast<uint16_t>(1u << ((c ^ 0x20) >> 4));
    return h;
  };
  const auto f = halves(first, foldFirst), s = halves(second, foldSecond);
  const std::array<uint16_t, 4> wanted{f[0], f[1], s[0], s[1]};
  // The pairs a bucket lets through: the product of its four sets' sizes.
  const auto through = [](const std::array<uint16_t, 4>& sets) {
    size_t product = 1;
    for (const uint16_t set : sets)
      product *= static_cast<size_t>(std::popcount(set));
    return product;
  };
  size_t best = 0, bestCost = SIZE_MAX;
  for (size_t k = 0; k < kBuckets; ++k) {
    std::array<uint16_t, 4> joined = bucketNibbles_[k];
    for (size_t j = 0; j < 4; ++j)
      joined[j] |= wanted[j];
    const size_t cost = through(joined) - through(bucketNibbles_[k]);
    if (cost < bestCost) {
      best = k;
      bestCost = cost;
    }
  }
  for (size_t j = 0; j < 4; ++j) {
    bucketNibbles_[best][j] |= wanted[j];
    for (uint16_t set = wanted[j]; set; set &= static_cast<uint16_t>(set - 1))
      bucketTables_[j][std::countr_zero(set)] |= static_cast<uint8_t>(1u << best);
  }
}

bool NeedleSet::MatchesAt(const Entry& e, std::string_view text, size_t anchorPos) const {
  if (anchorPos < e.anchor)
    return false;
  const size_t start = anchorPos - e.anchor;
  if (text.size() - start < e.text.size())
    return false;
  if (text.size() - start >= 8) {
    // Most candidates differ within their first eight bytes: one word
    // compare rejects them (a letter ORed with 0x20 equals a lower-case
    // letter only if it is that letter in either case).
    uint64_t word;
    std::memcpy(&word, text.data() + start, 8);
    if ((((word | e.fold) ^ e.head) & e.headMask) != 0)
      return false;
    if (e.text.size() <= 8)
      return true;
  }
  const std::string_view there = text.substr(start, e.text.size());
  return e.ignoreCase ? EqualsNoCase(there, e.text)
                      : std::memcmp(there.data(), e.text.data(), e.text.size()) == 0;
}

size_t NeedleSet::SkipToCandidate(const unsigned char* bytes, size_t i, size_t n) const {
  // Eight pairs at a time while none of them may be an anchor pair.
  while (i + 8 < n) {
    uint32_t any = 0;
    for (size_t j = 0; j < 8; ++j)
      any |= follows_[bytes[i + j]] & classOf_[bytes[i + j + 1]];
    if (any != 0)
      break;
    i += 8;
  }
  return i;
}

template <typename Step>
void NeedleSet::WalkCandidates(std::string_view text, size_t i, Step&& step) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  while (i + 1 < n) {
    i = SkipToCandidate(bytes, i, n);
    const size_t stop = i + 8 < n ? i + 8 : n - 1;
    for (; i < stop; ++i) {
      if (!MayAnchor(bytes + i))
        continue;
      for (const uint16_t k : byFirst_[bytes[i]]) {
        if (step(entries_[k], i, bytes[i + 1]))
          return;
      }
    }
  }
}

template <typename Step>
void NeedleSet::WalkBucketCandidates(std::string_view text, Step&& step) const {
  size_t i = 0;
#if defined(SORVANE_NEEDLE_BUCKETS)
  if (kBucketMask) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    const auto walk = [&](size_t from, uint64_t m) {
      for (; m; m &= m - 1) {
        const size_t at = from + static_cast<size_t>(std::countr_zero(m));
        for (const uint16_t k : byFirst_[bytes[at]]) {
          if (step(entries_[k], at, bytes[at + 1]))
            return true;
        }
      }
      return false;
    };
    // Each window of 64 pairs reads one byte past them.
    for (; n - i > 64; i += 64) {
      if (walk(i, kBucketMask(bytes + i, bucketTables_)))
        return;
    }
    // The last pairs: from the window that ends with the text, less the
    // pairs already walked. A shorter text goes through a copy padded out
    // to a window, less the pairs that would end in the padding; a text of
    // a few bytes through the pair filter.
    if (n > 64) {
      const size_t base = n - 65;
      if (n - i >= 2)
        walk(base, kBucketMask(bytes + base, bucketTables_) & (~uint64_t{0} << (i - base)));
      return;
    }
    if (n >= 16) {
      unsigned char last[65] = {};
      std::memcpy(last, bytes, n);
      walk(0, kBucketMask(last, bucketTables_) & ((uint64_t{1} << (n - 1)) - 1));
      return;
    }
  }
#endif
  WalkCandidates(text, i, step);
}

uint64_t NeedleSet::FindAll(std::string_view text, uint64_t enough) const {
  if (!step_.empty())
    return FindAllBySkip(text, enough);
  uint64_t found = 0;
  WalkBucketCandidates(text, [&](const Entry& e, size_t i, unsigned char second) {
    if ((found & e.meaning) == e.meaning || !SecondMatches(e, second) || !MatchesAt(e, text, i))
      return false;
    found |= e.meaning;
    return found == all_ || (found & enough) != 0;
  });
  return found;
}

NeedleSet::Hit NeedleSet::FindFirst(std::string_view text, size_t from, size_t* examined) const {
  const Entry* found = nullptr;
  size_t at = 0;
  WalkCandidates(text, from, [&](const Entry& e, size_t i, unsigned char second) {
    if (i < from + e.anchor || !SecondMatches(e, second) || !MatchesAt(e, text, i))
      return false;
    found = &e;
    at = i;
    return true;
  });
  const size_t n = text.size();
  if (!found) {
    if (examined)
      *examined = std::max(n, from);
    return {};
  }
  const size_t start = at - found->anchor;
  // The skip reads up to eight pairs ahead of where it stops.
  if (examined)
    *examined = std::min(n, std::max(at + 9, start + found->text.size()));
  return {start, found->meaning};
}

} // namespace sorvane
