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
