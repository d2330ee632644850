#include "protocols/sip/call_id_list_map.h"

#include <gtest/gtest.h>

#include "protocols/sip/sip_maps.h"

using namespace sorvane;

using Texts = std::vector<std::string>;

TEST(CallIdListMap, LinksEachCallIdOnceInFirstOrderAndCase) {
  SipAnalysisIdToCallIdMap map;
  map.AssignCallIdToAnalysisId("k1", "Call-A");
  map.AssignCallIdToAnalysisId("K1", "call-a"); // same key, same Call-ID
  map.AssignCallIdToAnalysisId("k1", "call-b");
  map.AssignCallIdToAnalysisId("k1", "Call-A");
  EXPECT_EQ(map.GetCallIdGivenAnalysisId("k1").Items(), (Texts{"Call-A", "call-b"}));
  EXPECT_EQ(map.theMap.size(), 1u);

  // A lookup of an absent key adds nothing.
  EXPECT_TRUE(map.GetCallIdGivenAnalysisId("absent").Empty());
  EXPECT_EQ(map.theMap.size(), 1u);
  map.AssignCallIdToAnalysisId("absent", "c");
  EXPECT_EQ(map.GetCallIdGivenAnalysisId("ABSENT").Items(), Texts{"c"});

  map.Clear();
  EXPECT_TRUE(map.GetCallIdGivenAnalysisId("k1").Empty());
  // The pair linked last, linked again after a clear or into a map moved
  // from, is linked anew.
  map.AssignCallIdToAnalysisId("absent", "c");
  EXPECT_EQ(map.GetCallIdGivenAnalysisId("absent").Items(), Texts{"c"});
  SipAnalysisIdToCallIdMap moved = std::move(map);
  map.AssignCallIdToAnalysisId("absent", "c");
  EXPECT_EQ(map.GetCallIdGivenAnalysisId("absent").Items(), Texts{"c"});
  EXPECT_EQ(moved.GetCallIdGivenAnalysisId("absent").Items(), Texts{"c"});
}

TEST(CallIdListMap, LongListsStayUniqueAndOrdered) {
  SipCiscoGuidToCallIdMap map;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 50; ++i)
      map.AssignCallIdToCiscoGuid("g", (round ? "CALL" : "call") + std::to_string(i));
  const UniqueTextList& list = map.GetCallIdGivenCiscoGuid("g");
  ASSERT_EQ(list.Count(), 50u);
  for (size_t i = 0; i < list.Count(); ++i)
    EXPECT_EQ(list[i], "call" + std::to_string(i));
}

// Merging a later map gives what linking its pairs one after the other
// gives: keys keep their first spelling, each list its first order. The
// entries the later map kept (keys held here) go to `unused` when asked.
TEST(CallIdListMap, MergeGivesWhatLinkingInOrderGives) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const Pairs first = {{"g1", "a"}, {"G2", "b"}, {"g1", "c"}};
  const Pairs later = {{"G1", "C"}, {"g3", "d"}, {"g1", "e"},
                       {"g2", "b"}, {"g3", "d"}, {"g2", "f"}};
  for (const bool firstEmpty : {false, true})
    for (const bool keepUnused : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << "first empty " << firstEmpty << ", unused kept " << keepUnused);
      CallIdListMap linked, merged, part;
      CallIdListMap::Map unused;
      for (const auto& [k, c] : firstEmpty ? Pairs{} : first) {
        linked.Assign(k, c);
        merged.Assign(k, c);
      }
      for (const auto& [k, c] : later) {
        linked.Assign(k, c);
        part.Assign(k, c);
      }
      merged.MergeFrom(std::move(part), keepUnused ? &unused : nullptr);
      EXPECT_TRUE(part.theMap.empty());
      // The keys the first map held: their later lists, as they were.
      if (keepUnused && !firstEmpty) {
        ASSERT_EQ(unused.size(), 2u);
        EXPECT_EQ(unused.at("g1").Items(), (Texts{"C", "e"}));
        EXPECT_EQ(unused.at("g2").Items(), (Texts{"b", "f"}));
      } else {
        EXPECT_TRUE(unused.empty());
      }
      ASSERT_EQ(merged.theMap.size(), linked.theMap.size());
      for (const auto& [key, callIds] : linked.theMap) {
        const auto it = merged.theMap.find(std::string_view(key));
        ASSERT_NE(it, merged.theMap.end()) << key;
        EXPECT_EQ(it->first, key); // the first spelling
        EXPECT_EQ(it->second.Items(), callIds.Items()) << key;
      }
      // The pair linked last before the merge is linked anew after it.
      merged.Assign("g9", "z");
      EXPECT_EQ(merged.Get("g9").Items(), Texts{"z"});
    }
}
