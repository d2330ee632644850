/*
 * Checks a matcher that looks for many texts at once in a string, ignoring ASCII case. Texts are
 * added first and get an id, then Build prepares the search, and AnyIn says whether one of them
 * occurs, optionally limited to a bit set of ids. Fixed cases cover nesting, the table limit and
 * non-ASCII bytes, and random ones compare the result with a plain search for each text.
 */
#include "filter/filter_pass_texts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text.h"

namespace sorvane {
namespace {

// Bit set in the form AnyIn takes: word id / 64, bit id % 64, with the word count rounded up.
// Wanted(4, {2}) is one word of value 4. Ids must be below the rounded size, as nothing here
// checks them.
std::vector<uint64_t> Wanted(size_t count, std::initializer_list<uint32_t> ids) {
  std::vector<uint64_t> bits((count + 63) / 64, 0);
  for (uint32_t id : ids)
    bits[id >> 6] |= uint64_t{1} << (id & 63);
  return bits;
}

TEST(FilterPassTextsTest, FindsTextsInAnyCaseAndOnlyTheWantedOnes) {
  FilterPassTexts texts;
  const uint32_t invite = texts.Add("INVITE sip:");
  const uint32_t tag = texts.Add("tag=abc");
  const uint32_t again = texts.Add("Invite SIP:"); // the same text but for case
  const uint32_t nested = texts.Add("abc");        // ends inside another text
  texts.Add("\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(again, invite);
  EXPECT_EQ(texts.Count(), 4u);
  ASSERT_TRUE(texts.Build());

  struct Case {
    const char* hay;
    std::vector<uint64_t> wanted; // empty: every text
    bool found;
  } cases[] = {
      {"invite SIP:bob", {}, true},
      {"INVIT sip:", {}, false},
      {"From: <sip:a>;TAG=ABC1", Wanted(4, {tag}), true},
      {"From: <sip:a>;TAG=AB", Wanted(4, {tag, nested}), false},
      {"xxABCxx", Wanted(4, {nested}), true},
      {"xxABCxx", Wanted(4, {invite, tag}), false},
      {"tag=abc", Wanted(4, {nested}), true}, // found where "tag=abc" ends
      {"", {}, false},
      {"\xC3\xA9T\xC3\xA9", {}, true},
      {"\xC3\x89t\xC3\xA9", {}, false}, // only ASCII letters fold
  };
  for (const Case& c : cases)
    EXPECT_EQ(texts.AnyIn(c.hay, c.wanted.empty() ? nullptr : &c.wanted), c.found) << c.hay;
}

TEST(FilterPassTextsTest, RefusesATableAboveTheLimit) {
  FilterPassTexts texts;
  // Two texts of eight letters, none shared: 16 states plus the root, and 16 letter classes plus
  // one for other bytes.
  texts.Add("abcdefgh");
  texts.Add("ijklmnop");
  // 17 states by 17 classes.
  EXPECT_FALSE(texts.Build(17 * 17 - 1));
  EXPECT_FALSE(texts.AnyIn("abcdefgh", nullptr));
  // A refused Build leaves the added texts in place, so a retry with one more cell succeeds.
  EXPECT_TRUE(texts.Build(17 * 17));
  EXPECT_TRUE(texts.AnyIn("xxIJKLMNOPxx", nullptr));
}

// Against the one-text search on random texts over a small alphabet, where
// texts overlap, nest and repeat.
TEST(FilterPassTextsTest, AgreesWithTheSingleTextSearch) {
  std::mt19937 random(7);
  const std::string alphabet = "abAB=;\xE9";
  auto word = [&](size_t most) {
    std::string w(1 + random() % most, ' ');
    for (char& c : w)
      c = alphabet[random() % alphabet.size()];
    return w;
  };
  for (int round = 0; round < 300; ++round) {
    FilterPassTexts texts;
    std::vector<std::string> added;
    const size_t n = 1 + random() % 40;
    for (size_t k = 0; k < n; ++k) {
      added.push_back(word(6));
      ASSERT_EQ(texts.Add(added.back()), texts.Add(ToUpper(added.back())));
    }
    ASSERT_TRUE(texts.Build());
    for (int probe = 0; probe < 20; ++probe) {
      const std::string hay = word(40);
      std::vector<uint64_t> wanted((texts.Count() + 63) / 64, 0);
      bool expectAll = false, expectWanted = false;
      for (const std::string& text : added) {
        const bool in = FindNoCase(hay, ToLower(text)) != std::string::npos;
        expectAll = expectAll || in;
        if (random() % 2) {
          const uint32_t id = texts.Add(text);
          wanted[id >> 6] |= uint64_t{1} << (id & 63);
        }
      }
      // A second pass, because a repeated text draws twice: a later draw can set the bit that an
      // earlier one left clear. If no bit is set, nothing may be found.
      for (const std::string& text : added) {
        const uint32_t id = texts.Add(text);
        if ((wanted[id >> 6] >> (id & 63) & 1) &&
            FindNoCase(hay, ToLower(text)) != std::string::npos)
          expectWanted = true;
      }
      ASSERT_TRUE(texts.Build());
      EXPECT_EQ(texts.AnyIn(hay, nullptr), expectAll) << hay;
      EXPECT_EQ(texts.AnyIn(hay, &wanted), expectWanted) << hay;
    }
  }
}

} // namespace
} // namespace sorvane
