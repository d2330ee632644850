// A seeded run of random and half-formed Facility lines: every line is
// answered in full and nothing past a line's octets is read.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "facility_walk.h"
#include "line_protocol.h"

namespace sorvane::qsigtool {
namespace {

class LineMaker {
public:
  explicit LineMaker(uint32_t seed) : rng_(seed) {}

  std::string Next() {
    switch (Pick(12)) {
    case 0:
      return Characters();
    case 1:
      return Hex(RandomOctets(Pick(2) ? Pick(64) : 4000 + Pick(200)));
    default:
      return Hex(Facility());
    }
  }

private:
  uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

  std::vector<uint8_t> RandomOctets(uint32_t n) {
    std::vector<uint8_t> out(n);
    for (uint8_t& o : out)
      o = static_cast<uint8_t>(rng_());
    return out;
  }

  // Any characters a line might hold, hex or not.
  std::string Characters() {
    static constexpr char kChars[] = "0123456789abcdefABCDEF \t\r\v\fGqxz-+\x01\x7F\xFF";
    std::string s(Pick(80), ' ');
    for (char& c : s)
      c = kChars[Pick(sizeof kChars - 1)];
    return s;
  }

  static std::string Hex(const std::vector<uint8_t>& octets) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(octets.size() * 2);
    for (uint8_t o : octets) {
      s.push_back(kDigits[o >> 4]);
      s.push_back(kDigits[o & 15]);
    }
    return s;
  }

  uint8_t Tag() {
    static constexpr uint8_t kTags[] = {0x02, 0x04, 0x05, 0x0A, 0x12, 0x30, 0x80, 0x81, 0x82,
                                        0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0xA0, 0xA1, 0xA2,
                                        0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0x8B, 0xAA, 0x00};
    return Pick(8) == 0 ? static_cast<uint8_t>(rng_()) : kTags[Pick(sizeof kTags)];
  }

  // Length octets for `n` content octets: mostly right, sometimes not.
  void Length(std::vector<uint8_t>& out, size_t n) {
    switch (Pick(16)) {
    case 0:
      out.push_back(static_cast<uint8_t>(rng_()));
      return;
    case 1:
      out.insert(out.end(), {0x84, 0xFF, 0xFF, 0xFF, static_cast<uint8_t>(rng_())});
      return;
    case 2:
      out.push_back(0x80);
      return;
    case 3:
      out.insert(out.end(), {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
      return;
    case 4:
      out.push_back(static_cast<uint8_t>(0x80 | Pick(128)));
      return;
    default:
      out.push_back(static_cast<uint8_t>(n < 0x80 ? n : 0x7F));
      return;
    }
  }

  std::vector<uint8_t> Element(int depth) {
    std::vector<uint8_t> content;
    const uint8_t tag = Tag();
    if (depth < 4 && (tag & 0x20) && Pick(4) != 0) {
      for (uint32_t i = Pick(5); i > 0; --i) {
        const auto inner = Element(depth + 1);
        content.insert(content.end(), inner.begin(), inner.end());
      }
      if (Pick(10) == 0)
        content.insert(content.end(), {0x00, 0x00});
    } else {
      content = RandomOctets(Pick(4) == 0 ? Pick(40) : Pick(4));
    }
    // Room made first: growing a one-byte vector by insert trips GCC 12's
    // -Warray-bounds false positive at -O2.
    std::vector<uint8_t> out;
    out.reserve(content.size() + 8);
    out.push_back(tag);
    Length(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
    return out;
  }

  // An Invoke of a known or random operation with a random argument.
  std::vector<uint8_t> Invoke() {
    static constexpr uint8_t kOps[] = {0, 1, 2, 3, 4, 5, 6, 7, 19, 20, 21, 22, 80, 81, 40, 99};
    std::vector<uint8_t> content{0x02, 0x01, static_cast<uint8_t>(rng_())};
    if (Pick(4) == 0)
      content.insert(content.end(), {0x80, 0x01, 0x01});
    content.insert(content.end(), {0x02, 0x01, kOps[Pick(sizeof kOps)]});
    const auto arg = Element(1);
    content.insert(content.end(), arg.begin(), arg.end());
    std::vector<uint8_t> out{static_cast<uint8_t>(Pick(3) ? 0xA1 : 0xA0 + Pick(5))};
    Length(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
    return out;
  }

  std::vector<uint8_t> Facility() {
    static constexpr uint8_t kProfiles[] = {0x91, 0x9F, 0x92, 0x11};
    std::vector<uint8_t> body{kProfiles[Pick(6) % 4]};
    for (uint32_t i = 1 + Pick(3); i > 0; --i) {
      const auto c = Pick(3) ? Invoke() : Element(0);
      body.insert(body.end(), c.begin(), c.end());
    }
    if (Pick(5) == 0)
      body.resize(Pick(static_cast<uint32_t>(body.size()) + 1)); // cut short
    std::vector<uint8_t> out{0x1C, static_cast<uint8_t>(body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

  std::mt19937 rng_;
};

TEST(RandomLinesTest, EveryLineIsAnsweredAndEndsWithThePrompt) {
  LineMaker maker(0x5eed2026);
  const std::string prompt(kPrompt);
  constexpr int kChunks = 100;
  constexpr int kLinesPerChunk = 1000;
  for (int chunk = 0; chunk < kChunks; ++chunk) {
    std::string input;
    // What the loop must write: the first prompt, then per line its frames
    // around the dump and the next prompt.
    std::string expected = prompt;
    for (int i = 0; i < kLinesPerChunk; ++i) {
      const std::string line = maker.Next();
      input.append(line).append("\n");
      expected.append(kBeginFrame);
      // The dump made from a buffer of exactly the line's octets, so that a
      // read past them is caught.
      OctetBuffer buffer{};
      const uint64_t count = ParseHexLine(line, buffer);
      if (count >= 1 && count <= kMaxDecodedOctets) {
        std::vector<uint8_t> exact(buffer.begin(), buffer.begin() + static_cast<long>(count));
        DecodeFacilityIe(exact.data(), static_cast<int64_t>(count), expected);
      }
      expected.append(kEndFrame).append(prompt);
    }
    std::istringstream in(input);
    std::ostringstream out;
    ASSERT_EQ(RunInteractive(in, out), 0);
    ASSERT_EQ(out.str(), expected) << "chunk " << chunk;
  }
}

} // namespace
} // namespace sorvane::qsigtool
