// Captures through the whole load: the kind from the magic number picks the
// byte order the reader uses.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../../bench/tools/tracegen_pcap.h"
#include "app/app.h"
#include "intake_test_util.h"
#include "load/load_driver.h"
#include "load/load_host.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;
using sorvane::testing::TempDir;

namespace {

// Both files hold the same INVITE in the same Ethernet frame; they differ in byte order and in one
// second of record time. That gives two messages but one call, as both carry the same Call-ID and
// Cisco-Guid.
TEST(PcapLoad, CapturesOfBothByteOrdersLoadWithTheirCallRecords) {
  const std::string invite = "INVITE sip:2000@10.0.0.2 SIP/2.0\r\nCall-ID: load-1\r\n"
                             "From: <sip:1000@10.0.0.1>;tag=1\r\nTo: <sip:2000@10.0.0.2>\r\n"
                             "Cisco-Guid: 9-9-9-9\r\nCSeq: 1 INVITE\r\n\r\n";
  tracegen_pcap::PcapBuilder little(true), big(false);
  // List order and time order agree here: le.pcap is named first and its record is one second
  // earlier. So At(0) is the little-endian message whichever of the two orders the load follows.
  little.Record(1'700'000'000, 0, tracegen_pcap::EthernetFrame({}, invite));
  big.Record(1'700'000'001, 0, tracegen_pcap::EthernetFrame({}, invite));
  TempDir dir;
  App app;
  app.ParseFiles({dir.Write("le.pcap", little.bytes), dir.Write("be.pcap", big.bytes)}, true);
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
  // A cast to a reference throws on a message of another type, so the test fails instead of
  // reading a wrong object.
  const auto& first = dynamic_cast<const SIPMessage&>(*app.state.msgList->At(0));
  const auto& second = dynamic_cast<const SIPMessage&>(*app.state.msgList->At(1));
  EXPECT_EQ(first.GetFileName(), "le.pcap");
  EXPECT_EQ(second.GetFileName(), "be.pcap");
  EXPECT_EQ(first.GetCallId(), "load-1");
  // A capture has no text lines, so the line count stays 0 although two messages were read.
  EXPECT_EQ(app.state.linesProcessed, 0);
  EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
}

// The messages a load shows the user.
class MessageHost : public LoadHost {
public:
  ProgressSink& Progress() override { return progress_; }
  // The loads below run to their end, messages included, with no target.
  LoadTarget* Target() override { return nullptr; }
  // Makes a string of its own from the view, as the texts are compared only after ParseFiles has
  // returned.
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void YieldEvents() override {}
  std::vector<std::string> messages;

private:
  // Progress() hands out a reference to this member, so the host must outlive the load that uses
  // it.
  NullProgress progress_;
};

// A capture of another link layer than Ethernet (`tcpdump -i any` writes
// Linux cooked captures) gives no message; the user is told why, and the
// load then says it found no messages.
TEST(PcapLoad, CapturesOfAnotherLinkTypeSayWhyTheyGiveNothing) {
  const std::string invite = "INVITE sip:2000@10.0.0.2 SIP/2.0\r\nCall-ID: link-1\r\n"
                             "CSeq: 1 INVITE\r\n\r\n";
  // Cuts off the 14 bytes of the Ethernet header, two addresses of 6 bytes and a type of 2, so the
  // rest starts at the IP header.
  const std::string ip = tracegen_pcap::EthernetFrame({}, invite).substr(14);
  // The length 16 must be given: the bytes begin with a zero, and without a length the string
  // would end there and be empty.
  const std::string cooked = std::string("\x00\x00\x00\x01\x00\x06\x00\x11\x22\x33\x44\x55\x00\x00"
                                         "\x08\x00",
                                         16) +
                             ip;
  // Three numbers, 101, 12 and 14, share one name in the text, while 147 has none and is told by
  // its number alone.
  struct Case {
    uint32_t linkType;
    std::string frame;
    std::string said; // after "libpcap capture x.pcap: "
  } cases[] = {
      {113, cooked, "link type 113 (Linux cooked) is not read"},
      {101, ip, "link type 101 (raw IP) is not read"},
      {12, ip, "link type 12 (raw IP) is not read"},
      {14, ip, "link type 14 (raw IP) is not read"},
      {0, std::string("\x02\x00\x00\x00", 4) + ip, "link type 0 (BSD loopback) is not read"},
      {147, ip, "link type 147 is not read"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // The link type is itself a number in the file header, so it must come out right in both byte
    // orders.
    for (const bool little : {true, false}) {
      tracegen_pcap::PcapBuilder capture(little, c.linkType);
      capture.Record(1'700'000'000, 0, c.frame);
      App app;
      MessageHost host;
      app.loadHost = &host;
      app.ParseFiles({dir.Write("x.pcap", capture.bytes)}, true);
      EXPECT_EQ(app.state.msgList->GetNumMessages(), 0);
      // The whole list is compared, so the order counts and a message too many fails: first the
      // reason, then the text for a load without messages.
      EXPECT_EQ(host.messages,
                (std::vector<std::string>{"libpcap capture x.pcap: " + c.said +
                                              "; only Ethernet captures (link type 1) are",
                                          kNoMessagesInFilesText}))
          << c.linkType;
    }
  }
}

} // namespace
