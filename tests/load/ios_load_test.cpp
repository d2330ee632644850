// IOS call data through whole loads: what a clearing load drops and an
// appending load keeps.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "load/intake_test_util.h"

using namespace sorvane;
using sorvane::testing::TempDir;

namespace {

std::string GatewayLog(std::string_view correlationId, std::string_view callId) {
  return "*Mar  1 10:00:00.000: //1/" + std::string(correlationId) +
         "/SIP/Msg/ccsipDisplayMsg:\n"
         "Received: SIP UDP message from 10.1.1.1:5060 to 10.1.1.2:5060\n"
         "INVITE sip:2000@10.1.1.2 SIP/2.0\nFrom: <sip:1000@10.1.1.1>;tag=a\n"
         "To: <sip:2000@10.1.1.2>\nCall-ID: " +
         std::string(callId) + "\nCSeq: 1 INVITE\nCisco-Guid: 1-2-3-" + std::string(callId) + "\n";
}

TEST(IosLoad, ClearingLoadsDropTheCallDataAndAppendingLoadsKeepIt) {
  TempDir dir;
  for (bool parallel : {false, true}) {
    SCOPED_TRACE(parallel);
    App app;
    app.parallelLoads = parallel;
    app.ParseFiles({dir.Write("a.log", GatewayLog("AAAA", "a1"))}, true);
    EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
    EXPECT_TRUE(app.state.tempIosCdrData.GetCdrDataForSipCallid("a1"));

    // Appending: the earlier call stays and is not listed a second time.
    app.ParseFiles({dir.Write("b.log", GatewayLog("BBBB", "b1"))}, false);
    EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 2);
    EXPECT_TRUE(app.state.tempIosCdrData.GetCdrDataForSipCallid("a1"));

    // File > Open replaces everything: no call from the dropped load's records.
    app.ParseFiles({dir.Write("c.log", GatewayLog("CCCC", "c1"))}, true);
    EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
    EXPECT_FALSE(app.state.tempIosCdrData.GetCdrDataForSipCallid("a1"));
    EXPECT_FALSE(app.state.tempIosCdrData.GetCdrDataForSipCallid("b1"));
    EXPECT_EQ(app.state.iosCorrelationIdToSipCallid.KeysInOrder(),
              std::vector<std::string>{"CCCC"});

    // Two files in one parallel-capable load keep both files' links.
    app.ParseFiles({dir.Write("d.log", GatewayLog("DDDD", "d1")),
                    dir.Write("e.log", GatewayLog("DDDD", "e1"))},
                   true);
    EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
    EXPECT_EQ(app.state.iosCorrelationIdToSipCallid.Get("DDDD").Items(),
              (std::vector<std::string>{"d1", "e1"}));
  }
}

} // namespace
