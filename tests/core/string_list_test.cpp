#include "core/pick_lists.h"
#include "core/string_list.h"
#include "core/text.h"
#include "core/text_spill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

// Only ASCII letters fold: the bytes next to 'A' and 'Z' and bytes above
// 0x7F stay apart, at every place in an eight-byte word and in the tail.
TEST(StringList, LetterCaseFoldsForAsciiLettersOnly) {
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"", "", true},
      {"sip:Alice@Example.COM;tag=Zz", "SIP:alice@example.com;TAG=zZ", true},
      {"@[`{", "@[`{", true},
      {"@", "`", false},                       // 0x40 / 0x60
      {"[", "{", false},                       // 0x5B / 0x7B
      {"abcdefgh\xC4", "ABCDEFGH\xE4", false}, // Latin-1 letters stay apart
      {"\xC1", "\xE1", false},
      {"abcdefghi", "abcdefgh", false},
      {"10.1.2.3", "10.1.2.3", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    if (c.equal) {
      EXPECT_EQ(StringList::HashNoCase(c.a), StringList::HashNoCase(c.b)) << c.a;
    }
  }
  // A capital at every place of texts of every length up to 20.
  for (size_t len = 1; len <= 20; ++len) {
    const std::string small(len, 'q');
    for (size_t at = 0; at < len; ++at) {
      std::string capital = small;
      capital[at] = 'Q';
      EXPECT_TRUE(EqualsNoCase(small, capital));
      EXPECT_EQ(StringList::HashNoCase(small), StringList::HashNoCase(capital)) << len << at;
      capital[at] = 'r';
      EXPECT_FALSE(EqualsNoCase(small, capital)) << len << at;
    }
  }
}

TEST(StringList, KeepsFirstAddedOrderAndTheLastSpelling) {
  StringList list;
  for (int i = 0; i < 1000; ++i) // grows its table many times over
    list.Add("Value-" + std::to_string(i));
  list.Add("VALUE-7");
  list.Add("value-999");
  list.Add("new");
  ASSERT_EQ(list.Count(), 1001u);
  EXPECT_EQ(list.Values()[0], "Value-0");
  EXPECT_EQ(list.Values()[7], "VALUE-7");
  EXPECT_EQ(list.Values()[999], "value-999");
  EXPECT_EQ(list.Values()[1000], "new");
  EXPECT_TRUE(list.Contains("value-500"));
  EXPECT_TRUE(list.Contains("NEW"));
  EXPECT_FALSE(list.Contains("Value-1000"));
  EXPECT_FALSE(StringList().Contains(""));
  EXPECT_EQ(list.GetList(), list.Values());

  // Another list's texts taken over in order, with room made first, give
  // the list that adding them would.
  StringList added;
  StringList taken;
  for (StringList* l : {&added, &taken})
    l->Add("value-3");
  taken.Reserve(list.Count() + 1);
  StringList source;
  for (const std::string& v : list.Values())
    source.Add(v);
  for (const std::string& v : list.Values())
    added.Add(v);
  for (std::string& v : source.TakeValues())
    taken.Take(std::move(v));
  EXPECT_EQ(taken.Values(), added.Values());
  EXPECT_EQ(source.Count(), 0u);
  EXPECT_FALSE(source.Contains("value-3"));
  EXPECT_TRUE(taken.Contains("VALUE-999"));

  // Taken whole, with the hashes the source holds: the same list again, a
  // value spelt otherwise in the source replacing the one held, and the
  // source left empty and usable.
  StringList whole;
  whole.Add("value-3");
  whole.Add("Extra");
  StringList all;
  for (const std::string& v : list.Values())
    all.Add(v);
  all.Add("EXTRA");
  whole.TakeAll(std::move(all));
  std::vector<std::string> expected = added.Values();
  expected.insert(expected.begin() + 1, "EXTRA");
  EXPECT_EQ(whole.Values(), expected);
  EXPECT_TRUE(whole.Contains("value-999"));
  EXPECT_TRUE(whole.Contains("extra"));
  EXPECT_EQ(all.Count(), 0u);
  EXPECT_FALSE(all.Contains("value-3"));
  all.Add("again");
  EXPECT_EQ(all.Values(), std::vector<std::string>{"again"});
}

// A text added again from the same bytes is found without hashing; the
// list still follows what those bytes read now.
TEST(StringList, TheSameBytesAddedAgainReadAsTheyAreNow) {
  StringList list;
  std::string buffer = "Alpha";
  list.Add(buffer);
  list.Add("ALPHA"); // another spelling replaces the value
  list.Add(buffer);  // and the first one comes back
  EXPECT_EQ(list.Values(), std::vector<std::string>{"Alpha"});
  buffer[0] = 'B'; // same place, another text
  list.Add(buffer);
  EXPECT_EQ(list.Values(), (std::vector<std::string>{"Alpha", "Blpha"}));
  list.TakeValues();
  list.Add(buffer);
  EXPECT_EQ(list.Values(), std::vector<std::string>{"Blpha"});
  EXPECT_FALSE(list.Contains("Alpha"));
}

// A byte changed in place at any position of a text of any length, in its
// letter case or to another letter, is seen: the list follows the text.
TEST(StringList, AByteChangedInPlaceIsSeenAtEveryPlace) {
  for (size_t len = 1; len <= 40; ++len) {
    for (size_t at = 0; at < len; ++at) {
      SCOPED_TRACE(testing::Message() << len << " " << at);
      StringList list;
      std::string buffer(len, 'q');
      list.Add(buffer);
      buffer[at] = 'Q'; // the same text in other letters
      list.Add(buffer);
      ASSERT_EQ(list.Values(), std::vector<std::string>{buffer});
      buffer[at] = 'r'; // another text
      list.Add(buffer);
      ASSERT_EQ(list.Count(), 2u);
      EXPECT_EQ(list.Values()[1], buffer);
      list.Add(buffer); // the same again: nothing new
      buffer[at] = '\xF1';
      list.Add(buffer);
      EXPECT_EQ(list.Count(), 3u);
    }
  }
}

// A list set aside and made again holds the same texts in the same order and
// finds them as before, at every size around its table's growth steps; it
// goes on adding as before.
TEST(StringList, SpilledAndRefilledListReadsTheSame) {
  for (size_t count : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 1000}) {
    SCOPED_TRACE(count);
    StringList list;
    for (size_t i = 0; i < count; ++i) {
      std::string value = i % 2 ? "Call-" : "v";
      value.append(std::to_string(i));
      if (i % 2)
        value.append("@a-host-name-longer-than-sso.example");
      list.Add(value);
    }
    const std::vector<std::string> before = list.Values();
    TextSpill spill;
    list.SpillTo(spill);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_FALSE(list.Contains("v0"));
    list.RefillFrom(spill);
    EXPECT_EQ(list.Values(), before);
    for (size_t i = 0; i < count; ++i) {
      // The other spelling of a plain value finds it too.
      std::string spelling = before[i];
      if (spelling[0] == 'v')
        spelling[0] = 'V';
      ASSERT_TRUE(list.Contains(spelling)) << i;
    }
    if (count > 0) {
      list.Add("V0"); // another spelling of a present text: no new entry
      EXPECT_EQ(list.Count(), count);
      EXPECT_EQ(list.Values()[0], "V0");
    }
    list.Add("new");
    EXPECT_EQ(list.Count(), count + 1);
    EXPECT_EQ(list.Values().back(), "new");
  }
}

// The eight pick lists go through one spill and each comes back whole.
TEST(PickLists, SpilledAndRefilledListsKeepTheirOwnTexts) {
  PickLists lists;
  lists.msgDeviceIpList.Add("10.0.0.1");
  lists.msgCallRefList.Add("0x1234");
  lists.msgCallRefList.Add("0x5678");
  lists.msgSessionIdList.Add("session-with-a-long-identifier-0123456789");
  PickLists copy;
  copy.msgDeviceIpList.Add("10.0.0.1");
  copy.msgCallRefList.Add("0x1234");
  copy.msgCallRefList.Add("0x5678");
  copy.msgSessionIdList.Add("session-with-a-long-identifier-0123456789");
  TextSpill spill;
  lists.SpillTo(spill);
  lists.RefillFrom(spill);
  EXPECT_EQ(lists.msgDeviceIpList.Values(), copy.msgDeviceIpList.Values());
  EXPECT_EQ(lists.msgCallRefList.Values(), copy.msgCallRefList.Values());
  EXPECT_EQ(lists.msgFromTagList.Count(), 0u);
  EXPECT_EQ(lists.msgTcpHandleList.Count(), 0u);
  EXPECT_EQ(lists.msgMessageNameList.Count(), 0u);
  EXPECT_EQ(lists.msgNodeIdList.Count(), 0u);
  EXPECT_EQ(lists.msgCallIdList.Count(), 0u);
  EXPECT_EQ(lists.msgSessionIdList.Values(), copy.msgSessionIdList.Values());
}

} // namespace
} // namespace sorvane
