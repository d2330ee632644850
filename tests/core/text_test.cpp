#include "core/text.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(Text, CaseInsensitiveSearches) {
  EXPECT_EQ(FindNoCase("xxCALL-id: 1", "call-ID"), 2u);
  EXPECT_EQ(FindNoCase("abc", "abcd"), npos);
  EXPECT_EQ(FindNoCase("abcABC", "abc", 1), 3u);
  EXPECT_EQ(FindNoCase("", ""), 0u);
  EXPECT_EQ(FindNoCase("abc", "c", 5), npos);
  // Both cases of the first letter, one of them rare or absent.
  EXPECT_EQ(FindNoCase("xoxoxON", "on"), 5u);
  EXPECT_EQ(FindNoCase("ooooo", "on"), npos);
  EXPECT_EQ(FindNoCase("OoOoOn", "on"), 4u);
  EXPECT_EQ(FindNoCase("oOoN", "on", 2), 2u);
  EXPECT_TRUE(StartsWithNoCase("CALL-ID: abc", "Call-ID:"));
  EXPECT_FALSE(StartsWithNoCase("Call", "Call-ID:"));
  EXPECT_TRUE(EndsWithNoCase("trace.TXT", ".txt"));
  EXPECT_EQ(InStrNoCase("hello World", "WORLD"), 7);
  EXPECT_EQ(InStr("hello World", "WORLD"), 0);
  EXPECT_EQ(InStr("aXbX", "X", 3), 4);
  Searcher s("Module=\"network.sip\" ", false);
  EXPECT_TRUE(s.In("x Module=\"network.sip\" y"));
  EXPECT_FALSE(s.In("x module=\"network.sip\" y"));
  Searcher n("ccsipDisplayMsg", true);
  EXPECT_EQ(n.FindIn("..CCSIPDISPLAYMSG"), 2u);
}

TEST(Text, ClampedCuts) {
  struct Case {
    std::string_view s;
    int64_t start, len;
    std::string_view want;
  } cases[] = {
      {"abcdef", 1, 3, "abc"}, {"abcdef", 4, -1, "def"}, {"abcdef", 0, 2, "ab"},
      {"abcdef", 6, 10, "f"},  {"abcdef", 7, 1, ""},     {"", 1, 1, ""},
      {"abc", -5, 2, "ab"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Mid(c.s, c.start, c.len), c.want) << c.s << c.start;
  EXPECT_EQ(Left("abc", 5), "abc");
  EXPECT_EQ(Left("abc", -1), "");
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Right("abc", 9), "abc");
}

TEST(Text, LeadingNumbers) {
  struct Case {
    std::string_view s;
    int64_t want;
  } cases[] = {{"", 0},       {"abc", 0},   {"007", 7},
               {"  42x", 42}, {"-12", -12}, {"+3", 3},
               {"12.9", 12},  {"-0", 0},    {"99999999999999999999999", INT64_MAX}};
  for (const auto& c : cases)
    EXPECT_EQ(LeadingNumber(c.s), c.want) << c.s;
  EXPECT_EQ(LeadingHex("0aFz"), 0xAFu);
  EXPECT_EQ(LeadingHex("zz"), 0u);
  EXPECT_DOUBLE_EQ(LeadingDouble("12.5s"), 12.5);
}

TEST(Text, SplittingAndTrimming) {
  auto f = Split("a|b||c", "|");
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[2], "");
  EXPECT_EQ(f[3], "c");
  EXPECT_EQ(Split("abc", "").size(), 1u);
  EXPECT_EQ(Field("1|2|3", '|', 1), "2");
  EXPECT_EQ(Field("1|2|3", '|', 3), "");
  EXPECT_EQ(Field("1|2|3", '|', 2), "3");
  EXPECT_EQ(CountFields("1|2|3", '|'), 3u);
  auto w = SplitWords("  a \t bb  c ");
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[1], "bb");
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
  EXPECT_EQ(ReplaceAll("a.b.c", ".", "::"), "a::b::c");
}
