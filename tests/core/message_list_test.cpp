#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/message_list.h"
#include "core/pick_lists.h"

using namespace sorvane;

namespace {

class TestMessage : public Message {
public:
  TestMessage(std::string name, int64_t local, int64_t gmt, int64_t type = 0)
      : name_(std::move(name)) {
    epochMsecTimestamp = local;
    epochMsecTimestampGmt = gmt;
    msgType = type;
  }
  std::string GetMsgName() const override { return name_; }

private:
  std::string name_;
};

MessagePtr Msg(std::string name, int64_t t = 0) {
  return std::make_shared<TestMessage>(std::move(name), t, t);
}

std::string Names(MessageList& list) {
  std::string out;
  list.ResetSearchPosition();
  while (auto m = list.GetNextMessage())
    out += m->GetMsgName();
  return out;
}

} // namespace

TEST(MessageList, EmptyList) {
  MessageList list;
  int64_t index = 99;
  EXPECT_EQ(list.GetNextMessage(), nullptr);
  EXPECT_EQ(list.GetPreviousMessage(), nullptr);
  EXPECT_EQ(list.GetNextMessageAndIndex(index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.GetCurrentMessage(), nullptr);
  EXPECT_EQ(list.GetIndexForCurrentMessage(), 0);
  EXPECT_EQ(list.GetMessageN(1), nullptr);
  EXPECT_EQ(list.GetMessageN(0), nullptr);
  list.RemoveCurrentMessage();
  EXPECT_EQ(list.GetNumMessages(), 0);
  list.AddMessage(nullptr);
  EXPECT_EQ(list.GetNumMessages(), 0);
}

TEST(MessageList, WalkingBothWays) {
  MessageList list;
  for (auto n : {"A", "B", "C"})
    list.AddMessage(Msg(n));
  list.ResetSearchPosition();
  std::string fwd;
  for (int i = 0; i < 4; ++i) {
    auto m = list.GetNextMessage();
    fwd += m ? m->GetMsgName() : "-";
  }
  EXPECT_EQ(fwd, "ABC-");
  EXPECT_EQ(list.GetNextMessage()->GetMsgName(), "A"); // starts again at the head
  list.ResetSearchPosition();
  std::string back;
  for (int i = 0; i < 5; ++i) {
    auto m = list.GetPreviousMessage();
    back += m ? m->GetMsgName() : "-";
  }
  EXPECT_EQ(back, "CBA-C");
}

TEST(MessageList, PositionsAndIndexes) {
  MessageList list;
  auto m = Msg("M");
  list.AddMessageWithIndex(m, 42);
  EXPECT_EQ(list.GetMessageN(1), m);
  EXPECT_EQ(list.GetMessageIndexN(1), 42);
  EXPECT_EQ(list.GetMessageNumByIndex(42), 1);
  EXPECT_EQ(list.GetMessageByIndex(42), m);
  EXPECT_EQ(list.GetMessageNumByIndex(1), 0);
  EXPECT_EQ(list.GetMessageByIndex(1), nullptr);
  EXPECT_EQ(list.GetMessageByIndex(0), nullptr);
  EXPECT_EQ(list.GetMessageIndexN(2), 0);

  MessageList dup;
  dup.AddMessageWithIndex(Msg("a"), 7);
  dup.AddMessageWithIndex(Msg("b"), 7);
  EXPECT_EQ(dup.GetMessageNumByIndex(7), 2); // the later append wins

  MessageList plain;
  for (int i = 0; i < 10; ++i)
    plain.AddMessage(Msg("x"));
  EXPECT_EQ(plain.GetMessageIndexN(10), 10);
  EXPECT_EQ(plain.GetMessageNumByIndex(10), 10);
  EXPECT_EQ(plain.GetMessageNumByIndex(11), 0);
}

TEST(MessageList, CopyKeepsIndexes) {
  MessageList source;
  source.AddMessageWithIndex(Msg("a"), 5);
  source.AddMessageWithIndex(Msg("b"), 9);
  source.AddMessageWithIndex(Msg("c"), 12);
  source.GetNextMessage();
  MessageList copy;
  copy.AddMessage(Msg("old"));
  copy.CopyFromMessageList(&source);
  EXPECT_EQ(copy.GetNumMessages(), 3);
  EXPECT_EQ(copy.GetMessageIndexN(1), 5);
  EXPECT_EQ(copy.GetMessageIndexN(3), 12);
  EXPECT_EQ(copy.GetMessageNumByIndex(9), 2);
  EXPECT_EQ(source.GetCurrentMessage(), nullptr);
  EXPECT_EQ(Names(copy), "abc");
  copy.CopyFromMessageList(nullptr);
  EXPECT_EQ(copy.GetNumMessages(), 0);
}

TEST(MessageList, RemovingWhileWalking) {
  struct Case {
    int standOn; // 1-based position of the cursor when removing
    const char* left;
    const char* current; // "" = unset
    const char* next;    // "" = none
  } cases[] = {
      {2, "AC", "A", "C"},
      {1, "BC", "", "B"},
      {3, "AB", "B", ""},
  };
  for (const auto& c : cases) {
    MessageList list;
    for (auto n : {"A", "B", "C"})
      list.AddMessage(Msg(n));
    list.ResetSearchPosition();
    for (int i = 0; i < c.standOn; ++i)
      list.GetNextMessage();
    list.RemoveCurrentMessage();
    EXPECT_EQ(list.GetNumMessages(), 2);
    auto cur = list.GetCurrentMessage();
    EXPECT_EQ(cur ? cur->GetMsgName() : "", c.current) << c.standOn;
    auto next = list.GetNextMessage();
    EXPECT_EQ(next ? next->GetMsgName() : "", c.next) << c.standOn;
    EXPECT_EQ(Names(list), c.left);
    // No stale lookups: positions and indexes follow the removal.
    EXPECT_EQ(list.GetMessageN(3), nullptr);
    EXPECT_EQ(list.GetMessageN(2)->GetMsgName(), std::string(1, c.left[1]));
    EXPECT_EQ(list.GetMessageNumByIndex(3), c.standOn == 3 ? 0 : 2);
    EXPECT_EQ(list.GetMessageByIndex(c.standOn), nullptr); // the removed index is gone
  }
  MessageList one;
  one.AddMessage(Msg("A"));
  one.GetNextMessage();
  one.RemoveCurrentMessage();
  EXPECT_EQ(one.GetNumMessages(), 0);
  EXPECT_EQ(one.GetMessageByIndex(1), nullptr);
  one.AddMessage(Msg("Z"));
  EXPECT_EQ(one.GetMessageIndexN(1), 1);
}

TEST(MessageList, ClearTwiceAndRefill) {
  MessageList list;
  list.AddMessage(Msg("a"));
  list.ClearList();
  list.ClearList();
  EXPECT_EQ(list.GetNumMessages(), 0);
  list.AddMessage(Msg("b"));
  EXPECT_EQ(list.GetMessageIndexN(1), 1);
  EXPECT_EQ(list.GetMessageN(1)->GetMsgName(), "b");
}

// A copy and a selection share the source's entries until one of the lists
// changes; a change to any of them leaves the others as they were.
TEST(MessageList, CopiesAndSelectionsStayApartWhenEitherChanges) {
  struct Case {
    const char* what;
    void (*change)(MessageList&);
    const char* changed; // the changed list's names afterwards
  } cases[] = {
      {"append", [](MessageList& l) { l.AddMessage(Msg("Z", 0)); }, "Z"},
      {"sort", [](MessageList& l) { l.SortByTimestamp(false); }, ""},
      {"remove",
       [](MessageList& l) {
         l.ResetSearchPosition();
         l.GetNextMessage();
         l.RemoveCurrentMessage();
       },
       "-"},
      {"clear", [](MessageList& l) { l.ClearList(); }, "="},
  };
  // Each case changes in turn the source, the copy and the selection.
  for (const Case& c : cases) {
    for (int changed = 0; changed < 3; ++changed) {
      MessageList source;
      const std::pair<const char*, int64_t> timed[] = {{"A", 3}, {"B", 1}, {"C", 2}, {"D", 4}};
      for (const auto& [name, time] : timed)
        source.AddMessage(Msg(name, time));
      MessageList copy, picked;
      copy.CopyFromMessageList(&source);
      picked.SelectFrom(source, {1, 3});
      MessageList* lists[] = {&source, &copy, &picked};
      const std::string before[] = {"ABCD", "ABCD", "BD"};
      c.change(*lists[changed]);
      for (int l = 0; l < 3; ++l) {
        std::string expected = before[l];
        if (l == changed) {
          if (std::string_view(c.changed) == "Z")
            expected += "Z";
          else if (std::string_view(c.changed) == "-")
            expected.erase(0, 1);
          else if (std::string_view(c.changed) == "=")
            expected.clear();
          else // sorted by time
            expected = l == 2 ? "BD" : "BCAD";
        }
        EXPECT_EQ(Names(*lists[l]), expected) << c.what << " of list " << changed << ", list " << l;
      }
    }
  }
}

// A selection keeps the entries' indexes and class codes; a lookup by index
// finds them whether indexes rise (binary search) or not (index map).
TEST(MessageList, SelectionKeepsIndexesAndClassCodes) {
  MessageList source;
  for (int i = 0; i < 6; ++i)
    source.AddMessageWithIndex(
        std::make_shared<TestMessage>(std::string(1, char('a' + i)), 0, 0, kMsgTypeSCCP + i % 2),
        10 * (i + 1));
  MessageList rising;
  rising.SelectFrom(source, {0, 2, 3, 5});
  EXPECT_EQ(Names(rising), "acdf");
  EXPECT_EQ(rising.GetMessageIndexN(3), 40);
  EXPECT_EQ(rising.KindAt(0), kMsgTypeSCCP);
  EXPECT_EQ(rising.KindAt(3), kMsgTypeSCCP + 1);
  struct Lookup {
    int64_t index;
    int64_t position;
  } lookups[] = {{10, 1}, {30, 2}, {40, 3}, {60, 4}, {20, 0}, {5, 0}, {35, 0}, {70, 0}, {0, 0}};
  for (const Lookup& l : lookups)
    EXPECT_EQ(rising.GetMessageNumByIndex(l.index), l.position) << l.index;

  // A selection from a selection; then out of order, then grown by one.
  MessageList again;
  again.SelectFrom(rising, {3, 1});
  EXPECT_EQ(Names(again), "fc");
  EXPECT_EQ(again.GetMessageNumByIndex(30), 2);
  EXPECT_EQ(again.GetMessageNumByIndex(60), 1);
  again.AddMessageWithIndex(Msg("g"), 15);
  EXPECT_EQ(Names(again), "fcg");
  EXPECT_EQ(again.GetMessageNumByIndex(15), 3);
  EXPECT_EQ(again.KindAt(0), kMsgTypeSCCP + 1);

  // Selecting nothing, and a list selecting from itself.
  MessageList none;
  none.SelectFrom(source, {});
  EXPECT_EQ(none.GetNumMessages(), 0);
  rising.SelectFrom(rising, {1});
  EXPECT_EQ(Names(rising), "c");
  EXPECT_EQ(rising.GetMessageNumByIndex(30), 1);
}

TEST(StableSort, MatchesStdStableSortOnManyTies) {
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 11, 12, 13, 100, 1000, 5000}) {
    std::vector<std::pair<int, int>> items;
    for (int i = 0; i < n; ++i)
      items.push_back({static_cast<int>(rng() % 7), i});
    auto expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    SortLibrary::StableSort(items, [](auto& a, auto& b) {
      return a.first == b.first ? 0 : (a.first < b.first ? -1 : 1);
    });
    EXPECT_EQ(items, expected) << n;
  }
  std::vector<int> v = {3, 2, 1};
  SortLibrary::StableSort(
      v, [](int a, int b) { return a - b; }, 2, 1); // last below first
  EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
}

TEST(StableSort, ComparatorResults) {
  auto early = Msg("e", 1), late = Msg("l", 2);
  MessageComparator c;
  EXPECT_EQ(c.Compare(late, early), 1);
  EXPECT_EQ(c.Compare(early, late), -1);
  EXPECT_EQ(c.Compare(early, early), 0);
}

TEST(MessageList, SortByLocalOrGmtTime) {
  PickLists pickLists;
  MessageList list(&pickLists);
  // Two traces: local 10:00 at UTC+1 and local 09:30 at UTC+0.
  list.AddMessage(std::make_shared<TestMessage>("east", 1000 * 3600 * 10, 1000 * 3600 * 9));
  list.AddMessage(
      std::make_shared<TestMessage>("west", 1000 * 3600 * 9 + 1800000, 1000 * 3600 * 9 + 1800000));
  list.AddMessage(std::make_shared<TestMessage>("tie", 1000 * 3600 * 10, 1000 * 3600 * 9));
  list.SortByTimestamp(true); // GMT order
  EXPECT_EQ(Names(list), "easttiewest");
  list.SortByTimestamp(false);
  EXPECT_EQ(Names(list), "westeasttie");
  EXPECT_EQ(list.GetMessageIndexN(3), 3);
  EXPECT_EQ(list.GetCurrentMessage(), nullptr);

  MessageList empty(&pickLists);
  empty.SortByTimestamp(true);
  EXPECT_EQ(empty.GetNumMessages(), 0);
}

// A list already in time order (ties included) keeps its entries where they
// are and is renumbered from 1; lookups by the new indexes find them.
TEST(MessageList, SortOfAListInTimeOrderRenumbersIt) {
  for (const bool byGmt : {false, true}) {
    MessageList list;
    const std::pair<const char*, int64_t> timed[] = {{"A", 1}, {"B", 2}, {"C", 2}, {"D", 9}};
    int64_t index = 5;
    for (const auto& [name, time] : timed) {
      list.AddMessageWithIndex(Msg(name, time), index);
      index += 3;
    }
    list.SortByTimestamp(byGmt);
    EXPECT_EQ(Names(list), "ABCD");
    for (int64_t n = 1; n <= 4; ++n) {
      EXPECT_EQ(list.GetMessageIndexN(n), n);
      ASSERT_NE(list.GetMessageByIndex(n), nullptr);
      EXPECT_EQ(list.GetMessageByIndex(n)->GetMsgName(),
                std::string(1, static_cast<char>('A' + n - 1)));
    }
    EXPECT_EQ(list.GetMessageByIndex(5), nullptr);
  }
}

// Out of order, every mix of cycle lengths and ties ends as a stable sort
// would leave it, in a list long enough that its sorted entries' pages are
// taken on another thread too, and a list that selects from another sorts
// its own picks, not the other's.
TEST(MessageList, SortOutOfOrderMatchesAStableSort) {
  std::mt19937 random(7);
  for (const size_t n : {2u, 3u, 17u, 200u, 70000u}) {
    for (int round = 0; round < (n > 1000 ? 1 : 5); ++round) {
      MessageList list;
      std::vector<std::pair<int64_t, std::string>> expected;
      for (size_t i = 0; i < n; ++i) {
        const auto time = static_cast<int64_t>(random() % (n / 2 + 1));
        std::string name = "m";
        name.append(std::to_string(i)).push_back(';');
        list.AddMessage(Msg(name, time));
        expected.emplace_back(time, name);
      }
      std::stable_sort(expected.begin(), expected.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::string want;
      for (const auto& e : expected)
        want += e.second;
      const std::string before = Names(list);
      MessageList picked;
      std::vector<uint32_t> all(n);
      for (size_t i = 0; i < n; ++i)
        all[i] = static_cast<uint32_t>(n - 1 - i);
      picked.SelectFrom(list, all);
      picked.SortByTimestamp(false);
      EXPECT_EQ(Names(list), before) << n;
      list.SortByTimestamp(false);
      EXPECT_EQ(Names(list), want) << n;
      for (size_t i = 1; i <= n; ++i)
        EXPECT_EQ(list.GetMessageIndexN(static_cast<int64_t>(i)), static_cast<int64_t>(i));
    }
  }
}

// A later list's entries join in order, numbered as the next positions, as
// adding them one by one would; a list of its own is left empty, a list that
// selects from another leaves that other list as it was.
TEST(MessageList, TakeAllFromAppendsAsAddingOneByOne) {
  for (const bool selected : {false, true}) {
    for (const int64_t firstIndex : {1, 9}) {
      MessageList into, added;
      for (MessageList* l : {&into, &added}) {
        l->AddMessageWithIndex(Msg("a", 1), firstIndex);
        l->AddMessageWithIndex(Msg("b", 2), firstIndex + 1);
      }
      MessageList source;
      for (const char* name : {"c", "d", "e"})
        source.AddMessage(Msg(name, 3));
      MessageList picked;
      if (selected)
        picked.SelectFrom(source, {2, 0}); // shares the source's entries
      MessageList& later = selected ? picked : source;
      for (size_t i = 0; i < static_cast<size_t>(later.GetNumMessages()); ++i)
        added.AddMessageWithIndex(later.At(i), added.GetNumMessages() + 1);
      into.TakeAllFrom(later);
      EXPECT_EQ(Names(into), Names(added));
      EXPECT_EQ(later.GetNumMessages(), 0);
      if (selected) {
        EXPECT_EQ(Names(source), "cde");
      }
      for (int64_t n = 1; n <= into.GetNumMessages(); ++n) {
        EXPECT_EQ(into.GetMessageIndexN(n), added.GetMessageIndexN(n));
        ASSERT_NE(into.GetMessageByIndex(into.GetMessageIndexN(n)), nullptr);
        EXPECT_EQ(into.GetMessageByIndex(into.GetMessageIndexN(n))->GetMsgName(),
                  added.GetMessageByIndex(added.GetMessageIndexN(n))->GetMsgName());
      }
    }
  }
}

TEST(PickLists, FedByAddMessage) {
  PickLists pickLists;
  auto list = std::make_shared<MessageList>(&pickLists);
  auto a = std::make_shared<TestMessage>("INVITE", 0, 0, kMsgTypeSIP);
  a->SetIpAddress("10.0.0.1");
  a->SetNodeId("node1");
  list->AddMessage(a);
  auto b = std::make_shared<TestMessage>("", 0, 0, kMsgTypeMGCP);
  list->AddMessage(b);
  EXPECT_EQ(pickLists.msgDeviceIpList.GetList(), (std::vector<std::string>{"10.0.0.1", "node1"}));
  EXPECT_EQ(pickLists.msgNodeIdList.GetList(), (std::vector<std::string>{"node1", ""}));
  EXPECT_EQ(pickLists.msgMessageNameList.GetList(), (std::vector<std::string>{"INVITE"}));
  // Re-adding (a sort, a second load) adds nothing new; letter case counts as one.
  auto c = std::make_shared<TestMessage>("invite", 0, 0, kMsgTypeSIP);
  list->AddMessage(c);
  list->SortByTimestamp(true);
  EXPECT_EQ(pickLists.msgMessageNameList.Count(), 1u);
  EXPECT_EQ(pickLists.msgDeviceIpList.Count(), 2u);
}

// A sort moves messages, not values: the pick lists keep the texts the load
// left (the latest text of a value in load order), not those of a second
// feeding in time order.
TEST(PickLists, SortLeavesThePickListTextsAsTheLoadLeftThem) {
  PickLists pickLists;
  auto list = std::make_shared<MessageList>(&pickLists);
  list->AddMessage(std::make_shared<TestMessage>("INVITE", 2000, 2000));
  list->AddMessage(std::make_shared<TestMessage>("invite", 1000, 1000));
  list->SortByTimestamp(true);
  EXPECT_EQ(list->At(0)->GetMsgName(), "invite");
  EXPECT_EQ(pickLists.msgMessageNameList.GetList(), std::vector<std::string>{"invite"});
}

TEST(StringList, SetOfTexts) {
  StringList s;
  s.Add("A");
  s.Add("b");
  s.Add("a");
  s.Add("");
  auto list = s.GetList();
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", ""}));
  list.push_back("zz");
  EXPECT_EQ(s.Count(), 3u); // GetList is a copy
}
