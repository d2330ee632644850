#include "parsers/cucm/marker_scan.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sorvane {

namespace {

// Two bytes as one key, in the machine's order (the table is built the same way).
uint16_t PairAt(const unsigned char* p) {
  uint16_t pair;
  std::memcpy(&pair, p, sizeof pair);
  return pair;
}

} // namespace

MarkerScan::MarkerScan(size_t window, std::initializer_list<Marker> markers) : window_(window) {
  if (window < 2 || window > 64)
    throw std::invalid_argument("MarkerScan: window outside 2..64");
  // A pair no anchor holds lets the window move past it whole but one byte.
  step_.fill(static_cast<uint8_t>(window - 1));
  for (const Marker& m : markers) {
    if (m.anchor > m.text.size() || m.text.size() - m.anchor < window)
      throw std::invalid_argument("MarkerScan: anchor shorter than the window");
    const auto* a = reinterpret_cast<const unsigned char*>(m.text.data() + m.anchor);
    // The pair ending at byte j of the anchor ends the window j bytes in.
    for (size_t j = 1; j < window; ++j) {
      uint8_t& step = step_[PairAt(a + j - 1)];
      step = std::min(step, static_cast<uint8_t>(window - 1 - j));
    }
    entries_.push_back({PairAt(a + window - 2), m});
  }
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& x, const Entry& y) { return x.endPair < y.endPair; });
  if (entries_.size() > 255)
    throw std::invalid_argument("MarkerScan: more than 255 markers");
  first_.fill(0);
  for (size_t i = entries_.size(); i-- > 0;)
    first_[entries_[i].endPair] = static_cast<uint8_t>(i);
}

uint64_t MarkerScan::MatchAt(uint16_t endPair, std::string_view text, size_t windowStart) const {
  uint64_t found = 0;
  for (size_t i = first_[endPair]; i < entries_.size() && entries_[i].endPair == endPair; ++i) {
    const Marker& m = entries_[i].marker;
    if (windowStart < m.anchor)
      continue;
    const size_t start = windowStart - m.anchor;
    if (text.size() - start >= m.text.size() && text[start] == m.text[0] &&
        std::memcmp(text.data() + start, m.text.data(), m.text.size()) == 0)
      found |= m.bits;
  }
  return found;
}

uint64_t MarkerScan::Scan(std::string_view text) const {
  if (text.size() < window_)
    return 0;
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const last = begin + (text.size() - window_); // the last window
  const size_t tail = window_ - 2;
  uint64_t found = 0;
  for (const unsigned char* p = begin; p <= last;) {
    const uint16_t pair = PairAt(p + tail);
    const uint8_t step = step_[pair];
    if (step != 0) {
      p += step;
      continue;
    }
    found |= MatchAt(pair, text, static_cast<size_t>(p - begin));
    ++p;
  }
  return found;
}

} // namespace sorvane
