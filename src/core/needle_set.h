// The one multi-needle scanner: a fixed set of texts looked for together,
// built from rows of {text, meaning}. One pass over a text tells which of
// them it contains (the union of their meanings), or where the first of them
// stands. Each needle is anchored on its least common pair of adjacent bytes,
// so the pass stops only where such a pair stands. A set built at once from
// rows that are all long and compared exactly finds them by a window skip
// instead: the pass reads the last pair of each window (as long as the
// shortest needle, 8 to 16 bytes) and moves on as far as no anchor can end
// sooner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace sorvane {

struct Needle {
  std::string_view text;   // two bytes or more; must outlive the set
  bool ignoreCase = false; // ASCII letters compare without regard to case
  uint64_t meaning = 0;    // the bits a find sets where `text` stands; 0: the needle's own bit
};

class NeedleSet {
public:
  // Needles without a meaning of their own are numbered by the bits of a
  // 64-bit word; needles with one may be more.
  static constexpr size_t kMaxNeedles = 255;

  NeedleSet() = default;
  NeedleSet(std::initializer_list<Needle> needles);
  explicit NeedleSet(std::span<const Needle> needles);
  // Adds a needle; gives the bits it sets in the results of `FindAll` (its
  // meaning, or for a needle without one the bit of its number).
  uint64_t Add(Needle needle);

  // The meanings of the needles `text` contains, joined. With `enough`, the
  // pass may stop once it has found a meaning that shares a bit with it:
  // what it gives then holds that meaning and perhaps not the others.
  uint64_t FindAll(std::string_view text, uint64_t enough = 0) const;

  struct Hit {
    size_t at = std::string_view::npos; // where the needle starts in the text; npos: none
    uint64_t meaning = 0;
  };
  // A needle of the set in `text` at or after `from`, the one whose anchor
  // comes first: a needle on an earlier line is always found before one on a
  // later line (needles hold no line ends). `*examined`, when given, is set
  // to the end of the bytes the pass read.
  Hit FindFirst(std::string_view text, size_t from = 0, size_t* examined = nullptr) const;

private:
  struct Entry {
    std::string_view text;
    size_t anchor = 0; // offset of the anchor pair's first byte in `text`
    bool ignoreCase = false;
    uint64_t meaning = 0;
    unsigned char second = 0; // the anchor pair's second byte, folded to lower case without case
    // The needle's first eight bytes (fewer: the rest masked off) as one
    // word, letters in lower case without case; `fold` sets bit 5 of the
    // letters a text word is folded on before the compare.
    uint64_t head = 0;
    uint64_t headMask = 0;
    uint64_t fold = 0;
  };
  // Whether `b` may be the second byte of `e`'s anchor pair.
  static bool SecondMatches(const Entry& e, unsigned char b) {
    return (e.ignoreCase && b >= 'A' && b <= 'Z' ? b | 0x20 : b) == e.second;
  }
  bool MatchesAt(const Entry& e, std::string_view text, size_t anchorPos) const;
  // Whether the pair at `p` may be an anchor pair (p[1] must be readable).
  bool MayAnchor(const unsigned char* p) const { return (follows_[p[0]] & classOf_[p[1]]) != 0; }
  // The first position at or after `i` where an anchor pair may stand; n - 1
  // or more when none.
  size_t SkipToCandidate(const unsigned char* bytes, size_t i, size_t n) const;
  // Calls `step(entry, anchorPos, nextByte)` for each entry whose anchor
  // pair's first byte stands where the pair filter lets a pair through, from
  // `from` on in text order, until it returns true.
  template <typename Step>
  void WalkCandidates(std::string_view text, size_t from, Step&& step) const;
  // As WalkCandidates from the start of `text`, the pairs let through by
  // the bucket filter where the processor has one, 64 at a time.
  template <typename Step> void WalkBucketCandidates(std::string_view text, Step&& step) const;
  void AddPair(unsigned char first, unsigned char second, uint16_t entry);
  // Sets up the window skip when every needle allows it.
  void PrepareSkip();
  uint64_t FindAllBySkip(std::string_view text, uint64_t enough) const;
  // Puts an entry's anchor pair, in every case form, in the bucket that
  // lets through the fewest other pairs once it is there.
  void AddToBuckets(unsigned char first, unsigned char second, bool foldFirst, bool foldSecond);

  // The bucket filter: where the processor can look up 32 bytes at once,
  // each of eight buckets holds the anchor pairs of some entries by their
  // half-bytes. A pair is let through where all four of its half-bytes
  // are in one bucket: more pairs than the entries' own, never fewer.
  // The four tables, 16 bytes each: the first byte's low and high half,
  // then the second byte's; bit k of an entry: bucket k holds that half.
  static constexpr size_t kBuckets = 8;
  alignas(16) uint8_t bucketTables_[4][16] = {};
  // Each bucket's half-bytes, for placing the next entry.
  std::array<std::array<uint16_t, 4>, kBuckets> bucketNibbles_{};

  // A window is as long as the shortest needle, within these bounds.
  static constexpr size_t kMinWindow = 8;
  static constexpr size_t kMaxWindow = 16;
  size_t window_ = kMinWindow;
  struct SkipEntry {
    uint16_t endPair = 0; // the last two bytes of the needle's window
    uint16_t entry = 0;
    size_t window = 0; // where the window starts in the needle
  };
  // How far a window may move on, by its last two bytes; 0 where a needle's
  // window ends. Empty when the set has no window skip.
  std::vector<uint8_t> step_;
  std::vector<SkipEntry> skipEntries_; // by endPair
  std::vector<uint8_t> skipFirst_;     // the first skip entry of each end pair

  std::vector<Entry> entries_;
  uint64_t all_ = 0; // every needle's meaning: a pass stops once all are found
  // The pair filter: the first byte gives the classes of the second bytes
  // that may follow it. Classes may be shared: the filter lets through more
  // pairs than it must, never fewer.
  std::array<uint32_t, 256> follows_{};
  std::array<uint32_t, 256> classOf_{};
  int classes_ = 0;
  // Entries by the first byte of their anchor pair.
  std::array<std::vector<uint16_t>, 256> byFirst_;
};

} // namespace sorvane
