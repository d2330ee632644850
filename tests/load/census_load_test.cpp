// The census of live objects against what a load made.
#include <gtest/gtest.h>

#include <string>

#include "../../bench/tools/tracegen_pcap.h"
#include "app/app.h"
#include "core/instance_census.h"
#include "intake_test_util.h"

using namespace sorvane;
using sorvane::testing::TempDir;

namespace {

// Sums the census entries whose names end in "Message", leaving out mscMessage, so the total
// depends on how the message classes are named.
int64_t LiveMessages() {
  int64_t n = 0;
  for (const InstanceCensus::Count& c : InstanceCensus::Take())
    if (c.name.ends_with("Message") && c.name != "mscMessage")
      n += c.count;
  return n;
}

TEST(CensusLoad, CountsExactlyTheMessagesOfAGeneratedCapture) {
  tracegen_pcap::PcapBuilder capture(true);
  constexpr int kMessages = 37;
  for (int i = 0; i < kMessages; ++i) {
    const std::string id = std::to_string(i);
    capture.Record(1'700'000'000 + i, 0,
                   tracegen_pcap::EthernetFrame(
                       {}, "INVITE sip:2000@10.0.0.2 SIP/2.0\r\nCall-ID: census-" + id +
                               "\r\nFrom: <sip:1000@10.0.0.1>;tag=" + id +
                               "\r\nTo: <sip:2000@10.0.0.2>\r\nCSeq: 1 INVITE\r\n\r\n"));
  }
  // Taken before the App exists, so messages still alive from elsewhere in the process cancel out
  // of the difference.
  const int64_t before = LiveMessages();
  TempDir dir;
  {
    App app;
    app.ParseFiles({dir.Write("census.pcap", capture.bytes)}, true);
    ASSERT_EQ(app.state.msgList->GetNumMessages(), kMessages);
    EXPECT_EQ(LiveMessages() - before, kMessages);
  }
  // The App is gone by now; a message still held anywhere else would keep the count above the
  // starting value.
  EXPECT_EQ(LiveMessages(), before);
}

} // namespace
