#include "protocols/sip/sip_session_map_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace sorvane;

using Texts = std::vector<std::string>;

namespace {

const std::string kU1(32, '1');
const std::string kU2(32, '2');
const std::string kU3(32, '3');
const std::string kU4(32, '4');
const std::string kZero(32, '0');

// "c<n>", appended: "c" + std::to_string(n) trips GCC 12's -Wrestrict false
// positive at -O2.
std::string CallId(int n) {
  return std::string("c").append(std::to_string(n));
}

std::string Id(int n) {
  char buf[33];
  std::snprintf(buf, sizeof buf, "%032x", n);
  return buf;
}

Texts CallIdsOf(const SipSessionMapData& store, std::string_view callId) {
  const SessionData* g = store.FindSessionDataForCallId(callId);
  return g ? g->callIds.Items() : Texts{};
}

Texts SessionIdsOf(const SipSessionMapData& store, std::string_view callId) {
  const SessionData* g = store.FindSessionDataForCallId(callId);
  return g ? g->sessionIds.Items() : Texts{};
}

} // namespace

TEST(SipSessionStore, LinksAreSymmetricUniqueAndIgnoreCase) {
  SipSessionMapData store;
  store.AddSessionData(kU1, kU2, "c1");
  store.AddSessionData(kU1, kU2, "c1"); // again: nothing changes
  store.AddSessionData(std::string(32, 'A'), std::string(32, 'a'), "C1");

  const SessionIdToSessionIDNode* n1 = store.sessionIdToSessionIdMap.Find(kU1);
  ASSERT_NE(n1, nullptr);
  EXPECT_EQ(n1->relatedSessionIds.Items(), Texts{kU2});
  EXPECT_EQ(store.sessionIdToSessionIdMap.Find(kU2)->relatedSessionIds.Items(), Texts{kU1});
  // Local equal to remote: the identifier lists itself once.
  const SessionIdToSessionIDNode* self = store.sessionIdToSessionIdMap.Find(std::string(32, 'a'));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->uuid, std::string(32, 'A'));
  EXPECT_EQ(self->relatedSessionIds.Items(), Texts{std::string(32, 'a')});

  EXPECT_EQ(store.sessionIdToCallIdMap.Find(kU1)->relatedCallIds.Items(), Texts{"c1"});
  EXPECT_EQ(store.callIdToSessionIdMap.Find("C1")->relatedSessionIds.Items(),
            (Texts{kU1, kU2, std::string(32, 'A')}));
}

TEST(SipSessionStore, UnusableIdentifiersAndEmptyCallIds) {
  SipSessionMapData store;
  store.AddSessionData(kU1, kZero, "c1"); // remote unusable: only the local link
  EXPECT_EQ(store.sessionIdToSessionIdMap.Count(), 0u);
  EXPECT_EQ(store.sessionIdToCallIdMap.Find(kU1)->relatedCallIds.Items(), Texts{"c1"});
  EXPECT_FALSE(store.sessionIdToCallIdMap.HasKey(kZero));

  // An empty Call-ID is never linked, but the identifiers still are.
  store.AddSessionData(kU2, kU3, "");
  EXPECT_FALSE(store.callIdToSessionIdMap.HasKey(""));
  EXPECT_TRUE(store.sessionIdToCallIdMap.Find(kU2)->relatedCallIds.Empty());
  EXPECT_TRUE(store.sessionIdToSessionIdMap.HasKey(kU3));

  // The Call-ID pair form: nothing for an empty side, one entry per Call-ID.
  store.AddSessionData(std::string_view("a"), std::string_view(""));
  store.AddSessionData(std::string_view(""), std::string_view("b"));
  EXPECT_EQ(store.callIdToCallIdMap.Count(), 0u);
  store.AddSessionData(std::string_view("a"), std::string_view("b"));
  store.AddSessionData(std::string_view("A"), std::string_view("B"));
  EXPECT_EQ(store.callIdToCallIdMap.Find("a")->relatedCallIds.Items(), Texts{"b"});
  EXPECT_EQ(store.callIdToCallIdMap.Find("b")->relatedCallIds.Items(), Texts{"a"});

  store.CorrelateSessionData();
  EXPECT_EQ(store.FindSessionDataForCallId(""), nullptr);

  // The header recorded last, recorded again after a clear, is linked anew.
  store.AddSessionData(kU1, kU2, "c1");
  store.Clear();
  store.AddSessionData(kU1, kU2, "c1");
  EXPECT_EQ(store.sessionIdToCallIdMap.Find(kU2)->relatedCallIds.Items(), Texts{"c1"});
  EXPECT_EQ(store.sessionIdToSessionIdMap.Find(kU1)->relatedSessionIds.Items(), Texts{kU2});
}

TEST(SipSessionCorrelation, GroupsFollowLinkedIdentifiers) {
  SipSessionMapData store;
  store.AddSessionData(kU1, kU2, "leg1");
  store.AddSessionData(kU2, kU3, "leg2");
  store.AddSessionData(kU3, kZero, "leg3");
  store.AddSessionData(kU4, kZero, "lone1"); // never linked to another identifier
  store.AddSessionData(kU4, "", "lone2");
  store.CorrelateSessionData();

  EXPECT_EQ(SessionIdsOf(store, "leg1"), (Texts{kU1, kU2, kU3}));
  EXPECT_EQ(CallIdsOf(store, "leg1"), (Texts{"leg1", "leg2", "leg3"}));
  EXPECT_EQ(store.FindSessionDataForCallId("LEG3"), store.FindSessionDataForCallId("leg1"));
  EXPECT_EQ(store.sessionIdSessionDataMap.size(), 3u);

  // Pass 2: the identifier alone with all its Call-IDs.
  EXPECT_EQ(SessionIdsOf(store, "lone2"), Texts{kU4});
  EXPECT_EQ(CallIdsOf(store, "lone1"), (Texts{"lone1", "lone2"}));
  EXPECT_EQ(store.FindSessionDataForCallId("unknown"), nullptr);
}

TEST(SipSessionCorrelation, ClearKeepsGroupsUntilTheNextCorrelation) {
  SipSessionMapData store;
  store.AddSessionData(kU1, kU2, "c1");
  store.CorrelateSessionData();
  store.Clear();
  EXPECT_EQ(store.sessionIdToSessionIdMap.Count(), 0u);
  EXPECT_NE(store.FindSessionDataForCallId("c1"), nullptr);
  store.CorrelateSessionData();
  EXPECT_EQ(store.FindSessionDataForCallId("c1"), nullptr);
  EXPECT_TRUE(store.sessionIdSessionDataMap.empty());
}

TEST(SipSessionCorrelation, AppendedLinksMergeEarlierGroups) {
  SipSessionMapData store;
  store.AddSessionData(kU1, kU2, "a");
  store.AddSessionData(kU3, kU4, "b");
  store.CorrelateSessionData();
  EXPECT_NE(store.FindSessionDataForCallId("a"), store.FindSessionDataForCallId("b"));
  store.AddSessionData(kU2, kU3, "c");
  store.CorrelateSessionData();
  EXPECT_EQ(SessionIdsOf(store, "b"), (Texts{kU1, kU2, kU3, kU4}));
  EXPECT_EQ(CallIdsOf(store, "a"), (Texts{"a", "c", "b"}));
}

// Depth-first pre-order: a deeper branch is finished before the next sibling.
TEST(SipSessionCorrelation, WalkOrderIsDepthFirst) {
  SipSessionMapData store;
  store.AddSessionData(Id(1), Id(2), "x");
  store.AddSessionData(Id(1), Id(3), "x");
  store.AddSessionData(Id(2), Id(4), "x");
  store.AddSessionData(Id(4), Id(3), "x");
  SessionData g;
  store.FindSessionRelationships(g, Id(1));
  EXPECT_EQ(g.sessionIds.Items(), (Texts{Id(1), Id(2), Id(4), Id(3)}));
}

TEST(SipSessionCorrelation, LongChainNeedsNoDeepStack) {
  constexpr int kChain = 100'000;
  SipSessionMapData store;
  for (int i = 0; i < kChain; ++i)
    store.AddSessionData(Id(i + 1), Id(i + 2), "call" + std::to_string(i));
  store.CorrelateSessionData();
  const SessionData* g = store.FindSessionDataForCallId("call0");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->sessionIds.Count(), static_cast<size_t>(kChain + 1));
  EXPECT_EQ(g->callIds.Count(), static_cast<size_t>(kChain));
  EXPECT_EQ(g->sessionIds[0], Id(1));
  EXPECT_EQ(g->sessionIds[kChain], Id(kChain + 1));
  EXPECT_EQ(store.FindSessionDataForCallId("call99999"), g);
}

// The same links give the same groups, in the same order, on every run.
TEST(SipSessionCorrelation, GroupsAreRepeatable) {
  auto build = [](SipSessionMapData& store) {
    uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int a = 1 + static_cast<int>((seed >> 16) % 400);
      seed = seed * 1103515245u + 12345u;
      const int b = 1 + static_cast<int>((seed >> 16) % 400);
      store.AddSessionData(Id(a), i % 3 ? Id(b) : kZero, CallId(i % 700));
    }
    store.CorrelateSessionData();
  };
  SipSessionMapData one, two;
  build(one);
  build(two);
  for (int i = 0; i < 700; ++i) {
    const std::string c = CallId(i);
    SCOPED_TRACE(c);
    EXPECT_EQ(SessionIdsOf(one, c), SessionIdsOf(two, c));
    EXPECT_EQ(CallIdsOf(one, c), CallIdsOf(two, c));
  }
}

// A load keeps the previous store aside by swapping it out and back.
TEST(SipSessionStore, SwappedStoreKeepsItsLinks) {
  SipSessionMapData a, b;
  for (int i = 1; i <= 50; ++i)
    a.AddSessionData(Id(i), Id(i + 1), CallId(i));
  std::swap(a, b);
  EXPECT_EQ(a.sessionIdToSessionIdMap.Count(), 0u);
  ASSERT_NE(b.sessionIdToSessionIdMap.Find(Id(7)), nullptr);
  EXPECT_EQ(b.sessionIdToSessionIdMap.Find(Id(7))->relatedSessionIds.Items(),
            (Texts{Id(6), Id(8)}));
  b.AddSessionData(Id(7), Id(60), "x");
  b.CorrelateSessionData();
  EXPECT_EQ(SessionIdsOf(b, "x").size(), 52u);
}

namespace {

// One recording: a Session-ID header (local, remote, Call-ID) or, with an
// empty remote and a Call-ID pair, a remote-call-control link.
struct Recording {
  std::string local, remote, callId;
  bool callPair = false;
};

void Record(SipSessionMapData& store, const Recording& r) {
  if (r.callPair)
    store.AddSessionData(std::string_view(r.local), std::string_view(r.callId));
  else
    store.AddSessionData(r.local, r.remote, r.callId);
}

// The four link maps as text: keys in their order, each with its list.
std::string Links(const SipSessionMapData& store) {
  std::string out;
  auto dump = [&](const auto& map, auto key, auto list) {
    for (const auto& node : map.Nodes()) {
      out += node.*key + ":";
      for (const std::string& t : node.*list)
        out += t + ",";
      out += ";";
    }
    out += "\n";
  };
  dump(store.sessionIdToSessionIdMap, &SessionIdToSessionIDNode::uuid,
       &SessionIdToSessionIDNode::relatedSessionIds);
  dump(store.sessionIdToCallIdMap, &SessionIdToCallIDNode::uuid,
       &SessionIdToCallIDNode::relatedCallIds);
  dump(store.callIdToSessionIdMap, &CallIdToSessionIdNode::callId,
       &CallIdToSessionIdNode::relatedSessionIds);
  dump(store.callIdToCallIdMap, &CallIdToCallIdNode::callId, &CallIdToCallIdNode::relatedCallIds);
  return out;
}

} // namespace

// Recordings split into consecutive parts, each recorded into a store of its
// own and merged in order, give the links of recording them all into one
// store: keys in the order first met, lists in the order first added,
// letter case ignored.
TEST(SipSessionStore, MergingPartsEqualsRecordingInOrder) {
  std::mt19937 random(5);
  const std::vector<std::string> ids = {Id(1), Id(2), Id(3), Id(4), kZero, "", Id(5)};
  const std::vector<std::string> callIds = {"a@x", "A@X", "b@x", "c@x", ""};
  std::vector<Recording> all;
  for (int i = 0; i < 400; ++i) {
    Recording r{ids[random() % ids.size()], ids[random() % ids.size()],
                callIds[random() % callIds.size()], random() % 5 == 0};
    if (r.callPair)
      r.local = callIds[random() % callIds.size()];
    all.push_back(r);
    if (random() % 4 == 0)
      all.push_back(r); // a dialog repeats its header
  }
  for (const size_t parts : {size_t{1}, size_t{2}, size_t{7}, size_t{50}}) {
    SCOPED_TRACE(testing::Message() << parts << " parts");
    SipSessionMapData inOrder;
    for (const Recording& r : all)
      Record(inOrder, r);
    SipSessionMapData merged;
    for (size_t p = 0; p < parts; ++p) {
      SipSessionMapData part;
      for (size_t i = all.size() * p / parts; i < all.size() * (p + 1) / parts; ++i)
        Record(part, all[i]);
      merged.MergeFrom(std::move(part));
      EXPECT_EQ(Links(part), "\n\n\n\n");
    }
    EXPECT_EQ(Links(merged), Links(inOrder));
    // Recording goes on alike after a merge.
    Record(merged, all.front());
    Record(inOrder, all.front());
    EXPECT_EQ(Links(merged), Links(inOrder));
  }
}
