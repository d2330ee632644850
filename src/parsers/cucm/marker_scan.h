// A fixed set of marker texts looked for in one pass over a line. Each marker
// is found through a stretch of it as long as the scan's window (its anchor,
// picked where its bytes are rare in trace text): the pass reads the last two
// bytes of each window and skips as far as no anchor can end sooner, so most
// windows cost one table look-up, and a whole marker is compared only where
// an anchor may end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace sorvane {

class MarkerScan {
public:
  struct Marker {
    std::string_view text; // must outlive the scan
    size_t anchor = 0;     // where its anchor starts in `text`
    uint64_t bits = 0;     // set in the result where `text` stands
  };

  // Every marker must hold `window` bytes from its anchor on; 2 <= window <= 64.
  MarkerScan(size_t window, std::initializer_list<Marker> markers);

  // The bits of the markers `text` contains anywhere.
  uint64_t Scan(std::string_view text) const;

private:
  struct Entry {
    uint16_t endPair = 0; // the last two bytes of the anchor
    Marker marker;
  };
  uint64_t MatchAt(uint16_t endPair, std::string_view text, size_t windowStart) const;

  size_t window_;
  // How far a window may move on, by its last two bytes; 0 where an anchor ends.
  std::array<uint8_t, 65536> step_;
  std::vector<Entry> entries_; // by endPair
  // The first entry of each pair an anchor ends with.
  std::array<uint8_t, 65536> first_;
};

} // namespace sorvane
