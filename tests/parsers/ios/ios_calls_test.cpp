#include "parsers/ios/ios_calls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "parsers/reader_rig.h"

using namespace sorvane;

namespace {

CdrPtr Record(std::string_view analysisId, std::string_view finalCalled) {
  auto r = std::make_shared<CdrDataStruct>();
  r->SetText(CdrField::IncomingProtocolCallRef, analysisId);
  if (!analysisId.empty())
    r->SetText(CdrField::IncomingProtocolID, "1");
  r->SetText(CdrField::finalCalledPartyNumber, finalCalled);
  return r;
}

struct Fixture {
  ReaderRig app;
  Fixture() { app.state = ParseState::Empty(&app.pickLists, &app.debugLog); }
  ParseState& S() { return app.state; }
  void Leg(std::string_view correlationId, std::string_view callId, CdrPtr record) {
    if (record)
      S().tempIosCdrData.AssignCdrToSipCallid(callId, std::move(record));
    S().iosCorrelationIdToSipCallid.AssignCallIdToIosCorrelationId(correlationId, callId);
  }
  std::vector<std::string> Linked(std::string_view analysisId) {
    return S().sip.sipAnalysisIdToCallId.GetCallIdGivenAnalysisId(analysisId).Items();
  }
};

TEST(FindIosCalls, OneCallPerCorrelationIdFromItsLegs) {
  Fixture f;
  const CdrPtr first = Record("", "2000");
  f.Leg("A", "a1", first);
  f.Leg("A", "a2", Record("AN1", "3000"));
  f.Leg("A", "a3", Record("AN3", "4000")); // the latest analysis id wins
  f.Leg("A", "a4", nullptr);               // linked, no record
  const CdrPtr single = Record("BN", "5000");
  f.Leg("B", "b1", single);
  f.Leg("C", "c1", Record("", "6000")); // no analysis id: no call, no link
  f.Leg("D", "d1", nullptr);
  FindIosCalls(f.app.ReaderContext());

  EXPECT_EQ(f.S().parseCallList->GetNumCalls(), 2);
  EXPECT_EQ(first->IncomingProtocolCallRef(), "AN3");
  EXPECT_EQ(first->OutgoingProtocolCallRef(), "AN3");
  EXPECT_EQ(first->IncomingProtocolID(), "1");
  EXPECT_EQ(first->OutgoingProtocolID(), "1");
  EXPECT_EQ(first->finalCalledPartyNumber(), "3000"); // the second leg's
  EXPECT_EQ(single->finalCalledPartyNumber(), "5000");
  EXPECT_EQ(single->OutgoingProtocolCallRef(), "BN");
  EXPECT_EQ(f.Linked("AN3"), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
  EXPECT_EQ(f.Linked("BN"), (std::vector<std::string>{"b1"}));
  EXPECT_TRUE(f.S().sip.sipAnalysisIdToCallId.theMap.size() == 2);
}

// The same record under two correlation ids, and a second pass after an
// appending load: each record is listed once.
TEST(FindIosCalls, ListsEveryRecordOnce) {
  Fixture f;
  f.Leg("A", "x", Record("AN", "1"));
  f.Leg("B", "x", nullptr);
  (*f.S().iosGuidList)["guid-1"] = Record("G", "7");
  FindIosCalls(f.app.ReaderContext());
  EXPECT_EQ(f.S().parseCallList->GetNumCalls(), 2);

  f.Leg("C", "y", Record("CN", "9"));
  (*f.S().iosGuidList)["guid-2"] = Record("G2", "8");
  FindIosCalls(f.app.ReaderContext());
  EXPECT_EQ(f.S().parseCallList->GetNumCalls(), 4);
}

// Enough of both kinds that a load builds them at once: the records by
// GUID in origination order (ties by GUID), then the links' calls in their
// ids' order; a record of both is listed once, at its GUID's place.
TEST(FindIosCalls, ManyOfBothKindsListInTheOrderOfOneAfterTheOther) {
  constexpr int kEach = 3000;
  Fixture f;
  std::vector<const CdrDataStruct*> expected(kEach);
  for (int i = 0; i < kEach; ++i) {
    CdrPtr r = Record("G" + std::to_string(i), "1");
    // Times fall as the GUIDs rise; every pair shares one time.
    const int time = (kEach - 1 - i) / 2;
    r->dateTimeOriginationMsec = time;
    char guid[16];
    std::snprintf(guid, sizeof guid, "guid-%05d", i);
    expected[static_cast<size_t>(2 * time + i % 2)] = r.get();
    (*f.S().iosGuidList)[guid] = std::move(r);
  }
  const CdrPtr shared = (*f.S().iosGuidList)["guid-00007"];
  f.Leg("id-shared", "shared-call", shared);
  for (int i = 0; i < kEach; ++i) {
    CdrPtr r = Record("AN" + std::to_string(i), std::to_string(i));
    expected.push_back(r.get());
    f.Leg("id-" + std::to_string(i), "call-" + std::to_string(i), std::move(r));
  }
  FindIosCalls(f.app.ReaderContext());

  ASSERT_EQ(f.S().parseCallList->GetNumCalls(), 2 * kEach);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(f.S().parseCallList->At(i).get(), expected[i]) << i;
  EXPECT_EQ(shared->OutgoingProtocolCallRef(), "G7");
  EXPECT_EQ(f.Linked("AN2999"), (std::vector<std::string>{"call-2999"}));
  EXPECT_EQ(f.Linked("G7"), (std::vector<std::string>{"shared-call"}));
}

TEST(FindIosCalls, NothingToBuildLeavesTheCallListAlone) {
  Fixture f;
  FindIosCalls(f.app.ReaderContext());
  EXPECT_EQ(f.S().parseCallList->GetNumCalls(), 0);
}

} // namespace
