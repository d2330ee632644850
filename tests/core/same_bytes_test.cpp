#include "core/same_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sorvane {
namespace {

// At every length to 40 (each side of the word and half-word steps), a text
// equals its own copy and differs from one with any single byte changed (to
// a neighbour, the other letter case, a high byte or NUL) and from a text one
// byte shorter or longer. Each text stands in a larger buffer whose bytes
// around it differ, so that a read past either end would show.
TEST(SameBytes, AgreesWithAByteCompareAtEveryLengthAndPlace) {
  const std::string base = "sip:4085581528@10.30.1.29;tag=f2051-Abc~xyz!";
  for (size_t length = 0; length <= 40; ++length) {
    const std::string a = "<<<<<<<<" + base.substr(0, length) + ">>>>>>>>";
    const std::string_view left(a.data() + 8, length);
    std::string b = "[[[[[[[[" + base.substr(0, length) + "]]]]]]]]";
    const std::string_view right(b.data() + 8, length);
    EXPECT_TRUE(SameBytes(left, right)) << length;
    EXPECT_TRUE(SameBytes(left, left)) << length;
    if (length > 0) {
      EXPECT_FALSE(SameBytes(left, right.substr(0, length - 1))) << length;
    }
    EXPECT_FALSE(SameBytes(left, std::string_view(b.data() + 8, length + 1))) << length;
    for (size_t at = 0; at < length; ++at) {
      const char kept = b[8 + at];
      for (const char to : {static_cast<char>(kept + 1), static_cast<char>(kept - 1),
                            static_cast<char>(kept ^ 0x20), static_cast<char>(kept | 0x80),
                            static_cast<char>(0xFF), '\0'}) {
        if (to == kept)
          continue;
        b[8 + at] = to;
        ASSERT_FALSE(SameBytes(left, right)) << length << " " << at << " " << int(to);
        ASSERT_FALSE(SameBytes(right, left)) << length << " " << at << " " << int(to);
      }
      b[8 + at] = kept;
    }
    EXPECT_TRUE(SameBytes(left, right)) << length;
  }
}

} // namespace
} // namespace sorvane
