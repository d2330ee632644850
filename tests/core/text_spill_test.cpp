#include "core/text_spill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

constexpr size_t kBlock = size_t{1} << 20;
constexpr size_t kRecordHead = sizeof(uint64_t);

} // namespace

// Texts and counts come back in the order put, whatever their sizes: empty
// texts, texts that fill a block to its last byte or miss it by one, texts
// larger than a block, counts at a block's end. Past the end: empty and 0.
TEST(TextSpill, GivesBackWhatWasPutInOrder) {
  struct Case {
    const char* name;
    std::vector<size_t> sizes; // SIZE_MAX: a count instead of a text
  } cases[] = {
      {"nothing", {}},
      {"empty texts", {0, 0, 0}},
      {"small", {1, 15, 16, 17, 100}},
      {"fills a block exactly", {kBlock - kRecordHead, 3}},
      {"one byte short of a block", {kBlock - kRecordHead - 1, 1, 0}},
      {"one byte past a block", {kBlock - kRecordHead + 1, 5}},
      {"larger than a block", {10, 3 * kBlock + 7, 10}},
      {"a count at a block's end", {kBlock - 2 * kRecordHead, SIZE_MAX, 4}},
      {"a count after a block's end", {kBlock - kRecordHead - 4, SIZE_MAX, SIZE_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextSpill spill;
    std::vector<std::string> texts;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      if (c.sizes[i] == SIZE_MAX) {
        spill.PutCount(uint64_t{0xfeedface00000000} + i);
        continue;
      }
      std::string text(c.sizes[i], '\0');
      for (size_t k = 0; k < text.size(); ++k)
        text[k] = static_cast<char>('a' + (k + i) % 26);
      spill.PutText(text);
      texts.push_back(std::move(text));
    }
    size_t next = 0;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      if (c.sizes[i] == SIZE_MAX) {
        EXPECT_EQ(spill.TakeCount(), uint64_t{0xfeedface00000000} + i) << i;
        continue;
      }
      EXPECT_EQ(spill.TakeText(), texts[next]) << i;
      ++next;
    }
    EXPECT_EQ(spill.TakeText(), "");
    EXPECT_EQ(spill.TakeCount(), 0u);
  }
}

// Reads that do not match the puts (a text taken where a count was put)
// never read past what was put.
TEST(TextSpill, MismatchedReadsStayInsideWhatWasPut) {
  TextSpill spill;
  spill.PutCount(uint64_t{1} << 40); // read as a text's length: far too long
  spill.PutText("abc");
  EXPECT_EQ(spill.TakeText(), "");
  TextSpill other;
  other.PutText("");
  EXPECT_EQ(other.TakeCount(), 0u); // the length of the empty text
  EXPECT_EQ(other.TakeCount(), 0u);
  EXPECT_EQ(other.TakeText(), "");
}
