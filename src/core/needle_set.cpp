#include "core/needle_set.h"

#include <cstring>
#include <stdexcept>

#include "core/text.h"

namespace sorvane {

namespace {

// How common a byte is in trace text: lower is rarer. Blanks and lower-case
// letters are everywhere; brackets, bars and tabs are rare.
int Commonness(unsigned char c) {
  if (c == ' ')
    return 6;
  if (c >= 'a' && c <= 'z')
    return 5;
  if (c == ':' || c == '-' || c == '.' || c == '/')
    return 4;
  if (c >= '0' && c <= '9')
    return 3;
  if (c >= 'A' && c <= 'Z')
    return 2;
  return 1;
}

bool IsLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The offset of the rarest byte; for a needle compared without case, a
// non-letter when there is one. Ties go to the later byte.
size_t AnchorOf(const Needle& n) {
  size_t best = 0;
  int bestScore = 100;
  for (size_t i = 0; i < n.text.size(); ++i) {
    const auto c = static_cast<unsigned char>(n.text[i]);
    const int score = Commonness(c) + (n.ignoreCase && IsLetter(c) ? 10 : 0);
    if (score <= bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

} // namespace

NeedleSet::NeedleSet(std::initializer_list<Needle> needles) {
  for (const Needle& n : needles)
    Add(n);
}

uint64_t NeedleSet::Add(Needle needle) {
  if (needle.text.empty() || entries_.size() >= kMaxNeedles)
    throw std::invalid_argument("NeedleSet: empty needle or too many needles");
  Entry e{needle.text, AnchorOf(needle), needle.ignoreCase, uint64_t{1} << entries_.size()};
  entries_.push_back(e);

  // Rebuild the anchor index: entries grouped by anchor byte (both cases of
  // a letter anchor of a needle compared without case).
  std::array<std::vector<uint16_t>, 256> lists;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto c = static_cast<unsigned char>(entries_[i].text[entries_[i].anchor]);
    lists[c].push_back(static_cast<uint16_t>(i));
    if (entries_[i].ignoreCase && IsLetter(c)) {
      const auto other = static_cast<unsigned char>(c ^ 0x20);
      lists[other].push_back(static_cast<uint16_t>(i));
    }
  }
  order_.clear();
  for (size_t b = 0; b < 256; ++b) {
    byAnchor_[b] = static_cast<uint16_t>(order_.size());
    isAnchor_[b] = lists[b].empty() ? 0 : 1;
    order_.insert(order_.end(), lists[b].begin(), lists[b].end());
  }
  byAnchor_[256] = static_cast<uint16_t>(order_.size());
  return e.bit;
}

bool NeedleSet::MatchesAt(const Entry& e, std::string_view text, size_t anchorPos) const {
  if (anchorPos < e.anchor)
    return false;
  const size_t start = anchorPos - e.anchor;
  if (text.size() - start < e.text.size())
    return false;
  const std::string_view there = text.substr(start, e.text.size());
  return e.ignoreCase ? EqualsNoCase(there, e.text)
                      : std::memcmp(there.data(), e.text.data(), e.text.size()) == 0;
}

uint64_t NeedleSet::FindAll(std::string_view text) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  uint64_t found = 0;
  size_t i = 0;
  while (i < n) {
    // Skip eight bytes at a time while none of them is an anchor.
    while (i + 8 <= n) {
      unsigned any = 0;
      for (size_t j = 0; j < 8; ++j)
        any |= isAnchor_[bytes[i + j]];
      if (any != 0)
        break;
      i += 8;
    }
    const size_t stop = i + 8 <= n ? i + 8 : n;
    for (; i < stop; ++i) {
      const unsigned char c = bytes[i];
      if (!isAnchor_[c])
        continue;
      for (uint16_t k = byAnchor_[c]; k < byAnchor_[c + 1]; ++k) {
        const Entry& e = entries_[order_[k]];
        if ((found & e.bit) == 0 && MatchesAt(e, text, i))
          found |= e.bit;
      }
    }
  }
  return found;
}

} // namespace sorvane
