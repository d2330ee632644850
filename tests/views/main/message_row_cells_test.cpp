/*
 * Checks the text of each column for one message and the rule that picks abnormal Q.931 causes.
 * Messages of several protocol classes are built by hand, partly with the helpers of
 * main_window_messages.h, and Row gathers their cells for comparison. The expected values show
 * where the classes differ, such as in the fallback text for an absent address or call reference.
 */
#include "views/main/message_row_cells.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "main_window_messages.h"
#include "protocols/q931/h225_asn_message.h"
#include "protocols/sccp_mgcp/mgcp_backhaul_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;
using namespace sorvane::testing;

namespace {

// Starts at column 1, so index i of the result is column i + 1: Row(m)[6] is the cell of column 7.
// Column 0, the time, is checked on its own.
std::vector<std::string> Row(const Message& m) {
  std::vector<std::string> cells;
  for (int c = 1; c < MessageRowCells::kColumnCount; ++c)
    cells.push_back(MessageRowCells::CellText(m, c));
  return cells;
}

} // namespace

TEST(MessageRowCells, CellsFollowTheMessageClass) {
  auto setup = Q931("08 02 00 01 05");
  setup->SetNodeId("node1");
  auto noRef = std::make_shared<Q931Message>();
  auto h245 = H245("(38478)");
  auto sccp = Sccp("node2", "(0000123)", "", "", "OffHookMessageID");
  auto keepalive = Sccp("node2", "(0000123)", "", "", "Keepalive");
  MGCPBackhaulMessage bh("03/14/2011 10:21:33.123 CCM|MGCPBhHandler Receiving BhHdr: 0000 0001 "
                         "0000 0007 0001 0010 more",
                         "|<CLID::x><IP::10.3.3.3>", TraceTimeContext::Sdi());
  MGCPMessage mgcp("03/14/2011 10:21:33.123 CCM|MGCPHandler send MGCP msg to: 10.1.1.1\r\n"
                   "CRCX 00123 S0/SU0/DS1-0/1@gw.example.com MGCP 0.1",
                   TraceTimeContext::Sdi());
  H225ASNMessage dump("value H323-UserInformation ::= { }", "05/12/2026 13:45:10.250 |x", "Setup",
                      TraceTimeContext::Sdi());

  // Declared before the SIP message and so destroyed after it, which keeps the debug log alive as
  // long as the message.
  App app;
  SIPMessage sip(
      app.debugLog,
      SipSplitText{.text = "INVITE sip:bob@example.com SIP/2.0\nVia: SIP/2.0/TCP 10.4.4.4:5060\n"
                           "From: <sip:alice@example.com>;tag=abc123\nTo: <sip:bob@example.com>\n"
                           "Call-ID: call-1@10.4.4.4\nCSeq: 1 INVITE\n\n",
                   .sourceIp = "10.4.4.4",
                   .destinationIp = "10.5.5.5",
                   .rxTx = "RX"});

  using V = std::vector<std::string>;
  // In these octets 02 is the length of the call reference 00 01, shown as 0x0001, and 05 is the
  // message type, shown as SETUP.
  EXPECT_EQ(Row(*setup), (V{"node1", "10.1.1.1", "In", "Q931", "SETUP", "", "0x0001"}));
  EXPECT_EQ(Row(*noRef)[6], "NONE");
  EXPECT_EQ(Row(*noRef)[5], "");
  EXPECT_EQ(Row(*h245)[3], "H245");
  EXPECT_EQ(Row(*h245)[5], "(38478)");
  EXPECT_EQ(Row(*h245)[6], "unknown");
  // An empty address shows as "not found" here, but a message named Keepalive leaves the cell
  // empty.
  EXPECT_EQ(Row(*sccp), (V{"node2", "not found", "In", "SCCP", "OffHookMessageID", "(0000123)",
                           sccp->GetCallReference()}));
  EXPECT_EQ(Row(*keepalive)[1], "");
  // The address comes from the IP tag in the second text, and the reference is the fourth group of
  // the header, 0007.
  EXPECT_EQ(Row(bh), (V{"", "10.3.3.3", "In", "MGCP BH", "REGISTER", "", "0007"}));
  EXPECT_EQ(Row(mgcp), (V{"", "10.1.1.1", "Out", "MGCP", "CreateConnection (CRCX)", "", ""}));
  // The dump leaves columns 1 to 7 empty; its time in column 0 is still given.
  EXPECT_EQ(Row(dump), V(7));
  EXPECT_EQ(Row(sip)[2], sip.GetDirectionText());
  EXPECT_EQ(Row(sip)[3], "SIP");
  EXPECT_EQ(Row(sip)[4], "INVITE");
  EXPECT_EQ(Row(sip)[5], "abc123");
  EXPECT_EQ(Row(sip)[6], "call-1@10.4.4.4");
  EXPECT_EQ(MessageRowCells::CellText(dump, 0), dump.GetTimestamp());
  EXPECT_EQ(MessageRowCells::CellText(*setup, 0), "05/12/2026 13:45:10.250");
  // Column 8 is one past the last column and gives an empty text.
  EXPECT_EQ(MessageRowCells::CellText(*setup, 8), "");
}

TEST(MessageRowCells, OnlyQ931CausesOtherThanNormalClearingAreRed) {
  struct Case {
    const char* octets;
    bool red;
  } cases[] = {
      {"08 02 80 01 5A 08 02 80 90", false},
      {"08 02 80 01 5A 08 02 80 91", true},
      {"08 02 80 01 5A", false},
      {"08 02 80 01 45 08 01 80", true}, // too short: cause 0
  };
  // The last octet carries the cause in its low seven bits: 90 gives 16, normal clearing, and 91
  // gives 17. A frame without a cause element is not red.
  for (const Case& c : cases)
    EXPECT_EQ(MessageRowCells::IsAbnormalCause(*Q931(c.octets)), c.red) << c.octets;
  EXPECT_FALSE(MessageRowCells::IsAbnormalCause(*Sccp("n", "(1)", "", "")));
}
