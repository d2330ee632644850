#include "core/needle_set.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/text.h"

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
  if (OneOf(c, "|:.-/,="))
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
    // A byte twice over ("::", "==", two blanks) comes in runs: likelier.
    const int score = ShareOf(a, n.ignoreCase) * ShareOf(b, n.ignoreCase) * (a == b ? 4 : 1);
    if (score < bestScore) {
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

NeedleSet::NeedleSet(std::span<const Needle> needles) {
  for (const Needle& n : needles)
    Add(n);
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
  if (needle.text.size() < 2 || entries_.size() >= kMaxNeedles ||
      (needle.meaning == 0 && entries_.size() >= 64))
    throw std::invalid_argument("NeedleSet: needle shorter than two bytes or too many needles");
  const uint64_t meaning = needle.meaning ? needle.meaning : uint64_t{1} << entries_.size();
  const Entry e{needle.text, AnchorOf(needle), needle.ignoreCase, meaning};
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
  return e.meaning;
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

uint64_t NeedleSet::FindAll(std::string_view text) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  uint64_t found = 0;
  size_t i = 0;
  while (i + 1 < n) {
    i = SkipToCandidate(bytes, i, n);
    const size_t stop = i + 8 < n ? i + 8 : n - 1;
    for (; i < stop; ++i) {
      if (!MayAnchor(bytes + i))
        continue;
      for (const uint16_t k : byFirst_[bytes[i]]) {
        const Entry& e = entries_[k];
        if ((found & e.meaning) != e.meaning && MatchesAt(e, text, i)) {
          found |= e.meaning;
          if (found == all_)
            return found;
        }
      }
    }
  }
  return found;
}

NeedleSet::Hit NeedleSet::FindFirst(std::string_view text, size_t from, size_t* examined) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = from;
  while (i + 1 < n) {
    i = SkipToCandidate(bytes, i, n);
    const size_t stop = i + 8 < n ? i + 8 : n - 1;
    for (; i < stop; ++i) {
      if (!MayAnchor(bytes + i))
        continue;
      for (const uint16_t k : byFirst_[bytes[i]]) {
        const Entry& e = entries_[k];
        if (i >= from + e.anchor && MatchesAt(e, text, i)) {
          const size_t start = i - e.anchor;
          // The skip reads up to eight pairs ahead of where it stops.
          if (examined)
            *examined = std::min(n, std::max(i + 9, start + e.text.size()));
          return {start, e.meaning};
        }
      }
    }
  }
  if (examined)
    *examined = std::max(n, from);
  return {};
}

} // namespace sorvane
