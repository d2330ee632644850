// Captures through the whole load: the kind from the magic number picks the
// byte order the reader uses.
#include <gtest/gtest.h>

#include <string>

#include "../../bench/tools/tracegen_pcap.h"
#include "app/app.h"
#include "intake_test_util.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;
using sorvane::testing::TempDir;

namespace {

TEST(PcapLoad, CapturesOfBothByteOrdersLoadWithTheirCallRecords) {
  const std::string invite = "INVITE sip:2000@10.0.0.2 SIP/2.0\r\nCall-ID: load-1\r\n"
                             "From: <sip:1000@10.0.0.1>;tag=1\r\nTo: <sip:2000@10.0.0.2>\r\n"
                             "Cisco-Guid: 9-9-9-9\r\nCSeq: 1 INVITE\r\n\r\n";
  tracegen_pcap::PcapBuilder little(true), big(false);
  little.Record(1'700'000'000, 0, tracegen_pcap::EthernetFrame({}, invite));
  big.Record(1'700'000'001, 0, tracegen_pcap::EthernetFrame({}, invite));
  TempDir dir;
  App app;
  app.ParseFiles({dir.Write("le.pcap", little.bytes), dir.Write("be.pcap", big.bytes)}, true);
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
  const auto& first = dynamic_cast<const SIPMessage&>(*app.state.msgList->At(0));
  const auto& second = dynamic_cast<const SIPMessage&>(*app.state.msgList->At(1));
  EXPECT_EQ(first.GetFileName(), "le.pcap");
  EXPECT_EQ(second.GetFileName(), "be.pcap");
  EXPECT_EQ(first.GetCallId(), "load-1");
  EXPECT_EQ(app.state.linesProcessed, 0);
  EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
}

} // namespace
