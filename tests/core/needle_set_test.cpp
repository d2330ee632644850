#include "core/needle_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

using namespace sorvane;

// One pass finds each needle wherever it stands: at either end of the text,
// overlapping another, sharing its anchor byte with another, cut short at
// the end, and without regard to case where asked.
TEST(NeedleSet, FindAllMarksEveryNeedleTheTextHolds) {
  const NeedleSet set{{"|AppInfo"},                 // bit 0
                      {"  RX  "},                   // bit 1
                      {"X  T"},                     // bit 2: shares bytes with bit 1
                      {"voice- =====> Send", true}, // bit 3
                      {"abc"}};                     // bit 4: lower-case only
  struct Case {
    std::string_view text;
    uint64_t found;
  };
  const Case cases[] = {
      {"", 0},
      {"|AppInfo", 1},
      {"xx|AppInfo", 1},
      {"|AppInf", 0},
      {"|appinfo", 0},
      {"a  RX  T", 2 | 4},
      {"  RX ", 0},
      {"VOICE- =====> SEND", 8},
      {"Voice- =====>  Send", 0},
      {"abc|AppInfo  RX  voice- =====> send", 1 | 2 | 8 | 16},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxabc", 16},
      {"ab", 0},
      {"ABC", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set.FindAll(c.text), c.found) << c.text;
    EXPECT_EQ(set.FindAll(c.text, 1) & 1, c.found & 1) << c.text;
  }
  // The pass stops at the first needle that is enough, before those after it.
  EXPECT_EQ(set.FindAll("|AppInfo abc", 1), 1u);
  EXPECT_EQ(set.FindAll("abc |AppInfo", 1), 1u | 16u);
}

// Any bytes, the anchor byte at every position and texts ending mid-needle:
// the pass never reads outside the text (the sanitizers watch) and agrees
// with searching for each needle on its own.
TEST(NeedleSet, AgreesWithSeparateSearchesOnEveryCut) {
  const NeedleSet set{{"[sip]"}, {"<==", true}, {"\tTX"}};
  const std::string_view needles[] = {"[sip]", "<==", "\tTX"};
  const std::string text = "a[sip]b<==c\tTX[si<=\t";
  for (size_t from = 0; from < text.size(); ++from) {
    for (size_t len = 0; from + len <= text.size(); ++len) {
      const std::string cut = text.substr(from, len); // own buffer, exact size
      uint64_t expected = 0;
      for (size_t i = 0; i < 3; ++i)
        if (cut.find(needles[i]) != std::string::npos)
          expected |= uint64_t{1} << i;
      EXPECT_EQ(set.FindAll(cut), expected) << cut;
    }
  }
}

namespace {

// Rows whose meanings are shared, whose anchors fall on shared, common and
// repeated pairs, and one compared without case.
constexpr Needle kRows[] = {
    {.text = "StationD: ", .meaning = 1},
    {.text = "SIPStationD: ", .meaning = 2},
    {.text = "<NID::", .meaning = 4},
    {.text = " HDR|", .meaning = 8},
    {.text = "abab", .meaning = 16},
    {.text = "In  Message -- ", .meaning = 32},
    {.text = "Out Message -- ", .meaning = 32},
    {.text = "aaaa", .meaning = 64},
    {.text = "::=", .meaning = 128},
    {.text = "h245", .ignoreCase = true, .meaning = 256},
};

uint64_t Plain(std::string_view text) {
  uint64_t found = 0;
  for (const Needle& n : kRows) {
    const bool there = n.ignoreCase ? ContainsNoCase(text, n.text) : Contains(text, n.text);
    if (there)
      found |= n.meaning;
  }
  return found;
}

// The first place a row stands, by a plain search: the smallest end of an
// occurrence.
size_t PlainFirst(std::string_view text, size_t from) {
  size_t best = std::string_view::npos;
  size_t bestEnd = std::string_view::npos;
  for (const Needle& n : kRows) {
    for (size_t at = from; at + n.text.size() <= text.size(); ++at) {
      const std::string_view there = text.substr(at, n.text.size());
      if (n.ignoreCase ? EqualsNoCase(there, n.text) : there == n.text) {
        if (at + n.text.size() < bestEnd || best == std::string_view::npos) {
          best = at;
          bestEnd = at + n.text.size();
        }
        break;
      }
    }
  }
  return best;
}

// Up to 13 pieces picked at random, one after the other.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& pieces) {
  std::string text;
  const int count = static_cast<int>(random() % 14);
  for (int i = 0; i < count; ++i)
    text += pieces[random() % pieces.size()];
  return text;
}

} // namespace

TEST(NeedleSet, RowsSetTheirMeanings) {
  const NeedleSet set(kRows);
  struct Case {
    std::string_view text;
    uint64_t found;
  };
  const Case cases[] = {
      {"", 0},
      {"Sta", 0},
      {"StationD: ", 1},
      {"StationD:", 0}, // one byte short at the end
      {"xSIPStationD: (1) DEBUG", 1 | 2},
      {"<NID::10.1.1.1>", 4},
      {"x<CLID::A><NID::B>", 4},
      {"HDR|", 0},
      {" HDR|", 8},
      {"ababab", 16},
      {"aaaaa", 64},
      {"In  Message -- Out Message -- ", 32},
      {"Out Message --", 0},
      {"value H323 ::= {", 128},
      {"H245Interface", 256},
      {"x (h245client session)", 256},
  };
  for (const Case& c : cases)
    EXPECT_EQ(set.FindAll(c.text), c.found) << c.text;
}

// Text built from pieces of the rows, so that near misses abound: every
// find agrees with a plain search, and the first find is on the first line
// that holds a row.
TEST(NeedleSet, AgreesWithAPlainSearchOnRandomText) {
  const NeedleSet set(kRows);
  const std::vector<std::string> pieces = {
      "Sta", "tion", "D: ", "D:", "SIP", "<N",       "ID::", "<CLID::", " H",
      "DR|", "ab",   "a",   "b",  "In ", " Message", " -- ", "Out",     "e --",
      "x",   " ",    "|",   ":",  "=",   "H2",       "45",   "\n"};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random, pieces);
    ASSERT_EQ(set.FindAll(text), Plain(text)) << text;
    const size_t from = text.empty() ? 0 : random() % text.size();
    const NeedleSet::Hit hit = set.FindFirst(text, from);
    const size_t plain = PlainFirst(text, from);
    ASSERT_EQ(hit.at == std::string_view::npos, plain == std::string_view::npos) << text;
    if (plain == std::string_view::npos)
      continue;
    // Both on the same line, and a row stands where the hit says.
    ASSERT_GE(hit.at, from) << text;
    const std::string_view rest = std::string_view(text).substr(hit.at);
    ASSERT_NE(set.FindAll(rest.substr(0, rest.find('\n'))), 0u) << text;
    ASSERT_EQ(text.find('\n', std::min(hit.at, plain)), text.find('\n', std::max(hit.at, plain)))
        << text;
  }
}

// The pass stops at the first find: bytes after it are not read.
TEST(NeedleSet, FindFirstReadsNoFurtherThanItsFind) {
  const NeedleSet set(kRows);
  const std::string text = "noise <NID::1> " + std::string(100000, 'q') + " HDR|";
  size_t examined = 0;
  const NeedleSet::Hit hit = set.FindFirst(text, 0, &examined);
  EXPECT_EQ(hit.at, 6u);
  EXPECT_EQ(hit.meaning, 4u);
  EXPECT_LE(examined, 6u + 6u + 9u); // a few bytes read ahead at most
  const NeedleSet::Hit last = set.FindFirst(text, 7, &examined);
  EXPECT_EQ(last.at, text.size() - 5);
  EXPECT_EQ(last.meaning, 8u);
  EXPECT_EQ(set.FindFirst(text, text.size() - 4, &examined).at, std::string_view::npos);
  EXPECT_EQ(examined, text.size());
}

TEST(NeedleSet, RefusesShortNeedlesAndTooManyNumberedOnes) {
  EXPECT_THROW(NeedleSet({{"a"}}), std::invalid_argument);
  NeedleSet numbered;
  std::vector<std::string> texts;
  for (int i = 0; i < 70; ++i)
    texts.push_back("needle" + std::to_string(i));
  for (size_t i = 0; i < 64; ++i)
    EXPECT_EQ(numbered.Add({texts[i]}), uint64_t{1} << i);
  EXPECT_THROW(numbered.Add({texts[64]}), std::invalid_argument);
  // Rows with a meaning of their own are not numbered.
  EXPECT_EQ(numbered.Add({.text = texts[65], .meaning = 3}), 3u);
}

// A set of long rows, all compared exactly, is found by the window skip:
// it agrees with a plain search too, on texts shorter than a window as well.
TEST(NeedleSet, LongRowsAgreeWithAPlainSearch) {
  // The shortest needle gives the window: eight bytes here, twelve and
  // sixteen below.
  static constexpr Needle kLong[] = {
      {.text = "StationD: ", .meaning = 1},      {.text = "SIPStationD: ", .meaning = 2},
      {.text = "In  Message -- ", .meaning = 4}, {.text = "Out Message -- ", .meaning = 4},
      {.text = "abababab", .meaning = 8},        {.text = "aaaaaaaaa", .meaning = 16},
      {.text = "|IsdnMsgData", .meaning = 32},   {.text = "H245Interface-", .meaning = 64},
  };
  static constexpr Needle kLonger[] = {
      {.text = "|IsdnMsgData", .meaning = 1},           {.text = "H245Interface-", .meaning = 2},
      {.text = "SIPStationD: ", .meaning = 4},          {.text = "abababababab", .meaning = 8},
      {.text = "aaaaaaaaaaaaaaaaaaaaa", .meaning = 16}, {.text = "In  Message -- ", .meaning = 32},
  };
  static constexpr Needle kLongest[] = {
      {.text = "In  Message -- StationD: ", .meaning = 1},
      {.text = "aaaaaaaaaaaaaaaaaa", .meaning = 2},
      {.text = "ababababababababab", .meaning = 4},
  };
  const std::vector<std::string> pieces = {
      "Sta", "tion", "D: ",  "D:",    "SIP",     "In ",  " Message",   " -- ", "Out", "e --",
      "ab",  "a",    "aaaa", "|Isdn", "MsgData", "H245", "Interface-", " ",    "x"};
  for (const std::span<const Needle> rows :
       {std::span<const Needle>(kLong), std::span<const Needle>(kLonger),
        std::span<const Needle>(kLongest)}) {
    const NeedleSet set(rows);
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
      const std::string text = RandomText(random, pieces);
      uint64_t expected = 0;
      for (const Needle& n : rows)
        if (text.find(n.text) != std::string::npos)
          expected |= n.meaning;
      ASSERT_EQ(set.FindAll(text), expected) << text;
      // Told that one meaning is enough, the pass gives that meaning where
      // the text holds it, and everything else the text holds where not.
      for (const uint64_t enough : {uint64_t{4}, uint64_t{1 | 2}}) {
        const uint64_t found = set.FindAll(text, enough);
        if (expected & enough)
          ASSERT_NE(found & enough, 0u) << text;
        else
          ASSERT_EQ(found, expected) << text;
        ASSERT_EQ(found & ~expected, 0u) << text;
      }
    }
  }
}

// A needle that differs from the text in any one byte is not found, whether
// the text runs on past it or ends with it; a byte that differs only in bit 5
// ('[' and '{', '@' and '`', a letter's case) counts as the same only for a
// letter of a needle compared without case.
TEST(NeedleSet, OneByteOffIsNoFindAtEveryPlace) {
  struct Row {
    std::string_view text;
    bool ignoreCase;
  };
  const Row rows[] = {{"a[b@c`d", true},        {"a[b@c`d{", true}, {"Ab[@]c`de", false},
                      {"wait[Tr@nsport", true}, {"S@P[x]", false},  {"ab", true}};
  for (const Row& row : rows) {
    const NeedleSet set{{row.text, row.ignoreCase}};
    for (size_t k = 0; k < row.text.size(); ++k) {
      for (const char delta : {char{0x20}, char{0x01}}) {
        std::string needle(row.text);
        needle[k] = static_cast<char>(needle[k] ^ delta);
        for (const std::string_view tail : {"", "x", "xxxxxxxxxxxx"}) {
          const std::string text = "zz" + needle + std::string(tail);
          const bool plain = row.ignoreCase ? ContainsNoCase(text, row.text)
                                            : text.find(row.text) != std::string::npos;
          EXPECT_EQ(set.FindAll(text) != 0, plain) << row.text << " in " << text;
          EXPECT_EQ(set.FindFirst(text).at != std::string_view::npos, plain)
              << row.text << " in " << text;
        }
      }
    }
    EXPECT_EQ(set.FindAll(row.text), 1u) << row.text;
    EXPECT_EQ(set.FindAll(std::string(row.text) + "~~~~~~~~~"), 1u) << row.text;
  }
}

namespace {

// More rows than the filter has buckets: anchors that share their first
// byte, their half-bytes, or differ only in case, and rows without case.
constexpr Needle kCrowded[] = {
    {.text = " HDR|"},
    {.text = "IsdnMsgData"},
    {.text = "In  Message -- "},
    {.text = "Out Message"},
    {.text = "MMan_Id"},
    {.text = "MGCPBh - Rx "},
    {.text = "StationInit:"},
    {.text = "SIPStationD: "},
    {.text = "EBUG"},
    {.text = "INFO"},
    {.text = "::="},
    {.text = "<NID::"},
    {.text = "H245Interface", .ignoreCase = true},
    {.text = "wait[Tr@nsport", .ignoreCase = true},
    {.text = "value H323"},
    {.text = "|AppInfo"},
    {.text = "~~"},
    {.text = "\x01\xFF"},
    {.text = "a`b{c", .ignoreCase = true},
    {.text = "zz"},
};

uint64_t CrowdedPlain(std::string_view text) {
  uint64_t found = 0;
  for (size_t i = 0; i < std::size(kCrowded); ++i) {
    const Needle& n = kCrowded[i];
    if (n.ignoreCase ? ContainsNoCase(text, n.text) : Contains(text, n.text))
      found |= uint64_t{1} << i;
  }
  return found;
}

} // namespace

// Texts longer than the 64 pairs the filter takes at once: every row at
// every place of texts up to 200 bytes (across each window's edge and in the
// last pairs), in a heap block of exactly the text's size, and random texts
// of near misses up to 400 bytes, agree with searching for each row alone.
TEST(NeedleSet, LongTextsAgreeWithSeparateSearchesAtEveryPlace) {
  const NeedleSet set(kCrowded);
  const auto check = [&](std::string_view text) {
    const auto block = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), block.get());
    const std::string_view exact(block.get(), text.size());
    const uint64_t expected = CrowdedPlain(exact);
    EXPECT_EQ(set.FindAll(exact), expected) << text;
    // One meaning that is enough still comes back where the text holds it.
    for (const uint64_t enough : {uint64_t{1} << 11, uint64_t{1} << 12 | 1}) {
      const uint64_t found = set.FindAll(exact, enough);
      EXPECT_EQ(found & ~expected, 0u) << text;
      EXPECT_EQ((found & enough) != 0, (expected & enough) != 0) << text;
    }
  };
  const std::string filler(200, '.');
  for (const Needle& n : kCrowded) {
    for (size_t at = 0; at + n.text.size() <= filler.size(); ++at) {
      std::string text = filler;
      text.replace(at, n.text.size(), n.text);
      check(text.substr(0, at + n.text.size()));     // ends with the row
      check(text.substr(0, at + n.text.size() - 1)); // cut one byte short
      check(text);
      if (n.ignoreCase) {
        std::string upper = text;
        for (char& c : upper)
          c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        check(upper);
      }
    }
  }
  const std::vector<std::string> pieces = {
      "Station", "D: ",         "SIP",       "<N",   "ID::", "<CLID::", " H",  "DR|",
      "In  ",    "Message -- ", "Out",       "EBU",  "G",    "INF",     "O",   "::",
      "=",       "h245",        "INTERFACE", "~",    "\x01", "\xFF",    "A`B", "{C",
      "z",       "value ",      "H323",      "|App", "Info", "        "};
  std::mt19937 random(5);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const size_t count = random() % 60;
    for (size_t i = 0; i < count; ++i)
      text += pieces[random() % pieces.size()];
    check(text);
  }
}
