// IOS call data through whole loads: what a clearing load drops and an
// appending load keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Each kind as the intake detects it, read by its reader; an event-trace
// text file is detected and read by none.
TEST(IosLoad, KindsAreDetectedAndRead) {
  TempDir dir;
  std::string binary = {0, 0, 0, char(184), 0, 0, 2, 16, 0, 0, 0, 0};
  std::string record(528, '\0');
  const std::string sip = "OPTIONS sip:a@b SIP/2.0\r\nCall-ID: bin-1\r\nCSeq: 1 OPTIONS\r\n";
  record.replace(18, sip.size(), sip);
  record[523] = 1; // the last fragment
  binary += record;
  const std::string camelot =
      "x | info     | siptransp    | sipx2: [start]\n"
      "x | info     | siptransp    | sipx2: [Mar  1 10:00:00.000: //1/A/SIP/Msg/ccsipDisplayMsg:\n"
      "Sent: SIP UDP message from 10.0.0.1:5060 to 10.0.0.2:5060\n"
      "BYE sip:a@10.0.0.2 SIP/2.0\nCall-ID: cam-1\nCSeq: 2 BYE\n";
  App app;
  app.ParseFiles({dir.Write("ev.bin", binary), dir.Write("camelot.log", camelot),
                  dir.Write("event.txt", "a: This ccCallid = 5\nb\nc\n")},
                 true);
  std::vector<std::string> names;
  for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i)
    names.push_back(app.state.msgList->At(static_cast<size_t>(i))->GetMsgName());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BYE", "OPTIONS"}));
  EXPECT_EQ(app.state.linesProcessed, 7); // the Camelot log's lines only
}

} // namespace
