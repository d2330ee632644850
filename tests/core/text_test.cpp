#include "core/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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

// Both searches against a plain one, on texts of every length around the
// 16-byte step, each ending where its buffer ends (ASan sees a read past
// it): needles of one byte to longer than the text, found at the start, the
// end, twice, nowhere, or with only their first and last bytes in place.
TEST(Text, SearchesAgreeWithAPlainSearchAtEveryLength) {
  const auto plain = [](std::string_view hay, std::string_view needle, size_t from, bool fold) {
    for (size_t i = from; i + needle.size() <= hay.size(); ++i)
      if (fold ? EqualsNoCase(hay.substr(i, needle.size()), needle)
               : hay.substr(i, needle.size()) == needle)
        return i;
    return from <= hay.size() && needle.empty() ? from : npos;
  };
  // Bytes one bit 5 away from a letter or from each other ('@' and '`',
  // '[' and '{') must not be taken for a case of one another.
  const std::string_view needles[] = {"x",           "Xy",       "x=\"", "Module=\"network.",
                                      "cisco-guid:", "\xff\x80", "@x`",  "[{"};
  for (size_t size = 0; size <= 70; ++size) {
    for (const std::string_view needle : needles) {
      for (int shape = 0; shape < 5; ++shape) {
        std::string text(size, '.');
        for (size_t i = 0; i < size; ++i)
          text[i] = "ab.-MxX\"`@{["[i * 7 % 12];
        const auto put = [&](size_t at, std::string_view what) {
          if (at + what.size() <= size)
            text.replace(at, what.size(), what);
        };
        if (shape == 1)
          put(0, needle);
        if (shape == 2 && size >= needle.size())
          put(size - needle.size(), needle);
        if (shape == 3) {
          put(size / 3, needle);
          put(size - std::min(size, needle.size()), needle);
        }
        if (shape == 4) // the first and last bytes only, every 17 bytes
          for (size_t at = 0; at + needle.size() <= size; at += 17) {
            text[at] = needle.front();
            text[at + needle.size() - 1] = needle.back();
          }
        auto exact = std::make_unique<char[]>(size ? size : 1);
        std::copy(text.begin(), text.end(), exact.get());
        const std::string_view hay(exact.get(), size);
        std::string upper(needle);
        for (char& c : upper)
          c = ToUpperAscii(c);
        for (size_t from : {size_t{0}, size_t{1}, size / 2, size, size + 1}) {
          SCOPED_TRACE(::testing::Message() << "size " << size << ", needle " << needle
                                            << ", shape " << shape << ", from " << from);
          EXPECT_EQ(Find(hay, needle, from), plain(hay, needle, from, false));
          EXPECT_EQ(FindNoCase(hay, needle, from), plain(hay, needle, from, true));
          EXPECT_EQ(FindNoCase(hay, upper, from), plain(hay, upper, from, true));
        }
      }
    }
  }
}

// The first `name="` at or after a place: texts of attributes packed close
// and sparse, names in either case, a name without its `=` or cut by the
// start, quotes on every side of the 64-byte steps; each text in a block of
// its own size, so that a read past its end is caught.
TEST(Text, AttributeSearchAgreesWithAPlainSearch) {
  const auto plain = [](std::string_view text, std::string_view name, size_t from) {
    const std::string wanted = std::string(name) + "=\"";
    for (size_t i = from; i + wanted.size() <= text.size(); ++i)
      if (EqualsNoCase(text.substr(i, wanted.size()), wanted))
        return i;
    return npos;
  };
  const std::string_view pieces[] = {
      "Local-ip=\"10.0.0.1\" ", "src-IP=\"", "\"\"",   "ip\"",  "x=\"", "-ip=",
      "UTCTime=\"2021\" ",      " ",         "=\"=\"", "-IP=\""};
  for (size_t size = 0; size <= 200; ++size) {
    for (int seed = 0; seed < 4; ++seed) {
      std::string text;
      for (size_t k = 0; text.size() < size; ++k)
        text += pieces[(k * (seed + 3) + seed + k / 5) % std::size(pieces)];
      text.resize(size);
      auto exact = std::make_unique<char[]>(size ? size : 1);
      std::copy(text.begin(), text.end(), exact.get());
      const std::string_view hay(exact.get(), size);
      for (const std::string_view name : {"-ip", "Local-ip", "utctime", "x", "Src-ip"}) {
        for (size_t from : {size_t{0}, size_t{1}, size / 3, size / 2, size, size + 1}) {
          SCOPED_TRACE(::testing::Message()
                       << "size " << size << ", seed " << seed << ", " << name << " from " << from);
          ASSERT_EQ(FindAttributeNoCase(hay, name, from), plain(hay, name, from));
        }
      }
    }
  }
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

TEST(Text, BlanksAreTheSixOfTheCLocale) {
  // Every byte, high ones and NUL included; bytes past ' ' must not wrap
  // into the blanks' bits.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool blank = b == ' ' || b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r';
    EXPECT_EQ(IsSpace(c), blank) << "byte " << b;
    const std::string padded = std::string(1, c) + "x" + std::string(1, c);
    EXPECT_EQ(Trim(padded), blank ? "x" : std::string_view(padded)) << "byte " << b;
  }
}
