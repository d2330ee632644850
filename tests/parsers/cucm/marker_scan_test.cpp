/*
 * Checks MarkerScan, which searches a text for several markers at once and returns the bits of
 * those it finds. One shared scanner serves the fixed cases and a random comparison with Plain, a
 * marker-by-marker search that acts as the reference. The last test covers the constructor's
 * limits.
 */
#include "parsers/cucm/marker_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane {
namespace {

// Markers whose anchors end on shared, common and repeated pairs, so that
// skips, shared end pairs and anchors away from the start are all met.
const MarkerScan& Scan() {
  // Each entry is a marker, the offset where its anchor starts, and its bits. Offset 10 leaves "e
  // -- " of both Message markers, so they share an anchor, and they share bit 32 as well.
  static const MarkerScan scan(4, {
                                      {"StationD: ", 3, 1},
                                      {"SIPStationD: ", 6, 2},
                                      {"<NID::", 0, 4},
                                      {" HDR|", 1, 8},
                                      {"abab", 0, 16},
                                      {"In  Message -- ", 10, 32},
                                      {"Out Message -- ", 10, 32},
                                      {"aaaa", 0, 64},
                                  });
  return scan;
}

// Must list the same markers and bits as Scan(), or the random test would compare two different
// sets.
uint64_t Plain(std::string_view text) {
  static const std::pair<std::string_view, uint64_t> kMarkers[] = {
      {"StationD: ", 1}, {"SIPStationD: ", 2},    {"<NID::", 4},           {" HDR|", 8},
      {"abab", 16},      {"In  Message -- ", 32}, {"Out Message -- ", 32}, {"aaaa", 64},
  };
  uint64_t found = 0;
  for (const auto& [marker, bits] : kMarkers)
    if (text.find(marker) != std::string_view::npos)
      found |= bits;
  return found;
}

TEST(MarkerScan, FindsEachMarkerAnywhere) {
  struct Case {
    std::string_view text;
    uint64_t bits;
  } cases[] = {
      {"", 0},
      {"Sta", 0},
      {"StationD: ", 1},
      {"StationD:", 0}, // one byte short at the end
      {"xSIPStationD: (1) DEBUG", 1 | 2},
      {"<NID::10.1.1.1>", 4},
      {"x<CLID::A><NID::B>", 4},
      {"HDR|", 0},
      {" HDR|", 8},
      {"12:00 HDR|x", 8},
      {"ababab", 16},
      {"aaaaa", 64},
      {"In  Message -- Out Message -- ", 32},
      {"Out Message --", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Scan().Scan(c.text), c.bits) << c.text;
}

TEST(MarkerScan, AgreesWithAPlainSearchOnRandomText) {
  // Text built from pieces of the markers, so that near misses abound.
  const std::vector<std::string> pieces = {
      "Sta", "tion", "D: ", "D:",       "SIP",  "<N",  "ID::", "<CLID::", " H", "DR|", "ab",
      "a",   "b",    "In ", " Message", " -- ", "Out", "e --", "x",       " ",  "|"};
  // The fixed seed and plain modulo give the same texts on every run, so a failure can be
  // repeated. A count of 0 also tests the empty text.
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i)
      text += pieces[random() % pieces.size()];
    ASSERT_EQ(Scan().Scan(text), Plain(text)) << text;
  }
}

TEST(MarkerScan, RefusesAnAnchorShorterThanTheWindow) {
  EXPECT_THROW(MarkerScan(4, {{"abc", 0, 1}}), std::invalid_argument);
  // Offset 2 leaves "cde", three bytes for a window of four; offset 1 leaves "bcde", which just
  // fits. With a window of 1 the anchor is long enough, but the window itself is refused.
  EXPECT_THROW(MarkerScan(4, {{"abcde", 2, 1}}), std::invalid_argument);
  EXPECT_THROW(MarkerScan(1, {{"abcde", 0, 1}}), std::invalid_argument);
  EXPECT_NO_THROW(MarkerScan(4, {{"abcde", 1, 1}}));
}

} // namespace
} // namespace sorvane
