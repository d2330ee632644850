#include "parsers/clients/csf_log_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/sip_log_test_util.h"

namespace sorvane {
namespace {

using testing::ReadFixture;
using testing::RunLogReader;
using testing::SipAt;
using testing::SipRow;
using testing::SipRows;

TEST(CsfLogReader, JabberLogGivesEachBlockWithTheAddressLoggedAfterIt) {
  ReaderRig app;
  app.callingEnvironment["contact"] = "alice";
  RunLogReader(app, ParseCsfTraceFile, ReadFixture("clients/jabber_csf.log"), "jabber.log");
  // Outgoing requests and incoming responses take their node from Via.
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {2, "INVITE", "Out", "10.10.1.20", "10.10.1.50"},
                              {14, "100 Trying", "In", "10.10.1.20", "10.10.1.50"},
                              {23, "200 OK", "In", "10.10.1.21", "10.10.1.50"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 33); // 32 lines and the empty one after the last line end
  const SIPMessage& invite = SipAt(app, 0);
  EXPECT_EQ(invite.GetTimestamp(), "03/05/2024 14:22:10.512");
  EXPECT_EQ(invite.GetCallId(), "c1@10.10.1.50");
  EXPECT_EQ(invite.GetSourceFilePath(), "/logs/jabber.log");
  // Unmasked as read; the blank line before the end marker is not kept.
  EXPECT_NE(invite.GetMsgText().find("Contact: <sip:alice@10.10.1.50"), std::string::npos);
  EXPECT_EQ(invite.GetMsgText().find("Content-Length: 0\n\n\n"), std::string::npos);
  // One call record for the GUID, updated by the 200 OK.
  ASSERT_EQ(app.state.iosGuidList->size(), 1u);
  const CdrDataStruct& call = *app.state.iosGuidList->begin()->second;
  EXPECT_EQ(call.callingPartyNumber(), "1001");
  EXPECT_EQ(call.finalCalledPartyNumber(), "2001");
  EXPECT_EQ(call.OutgoingProtocolID(), "1");
  EXPECT_TRUE(app.state.messageTypesFound->containsSIPMessage);
  EXPECT_EQ(testing::CountRows(app, " Done Parsing"), 1);
}

TEST(CsfLogReader, LinesAreUnmaskedBeforeTheyAreTested) {
  const std::string text = "2024-03-05 14:22:10,512 DEBUG [{!tag!}] - sipio-sent---> \n"
                           "INVITE sip:2001@10.10.1.20 SIP/2.0\n"
                           "Via: SIP/2.0/TCP 10.10.1.50:5060;branch=z1\n"
                           "To: <sip:2001@10.10.1.20>\n"
                           "Call-ID: {!id!} and {!ID!} and {!unknown!}\n"
                           "{!end!}\n"
                           "[[MESSAGE_1.0]]: [10.10.1.99]\n";
  ReaderRig app;
  app.callingEnvironment = {
      {"tag", "platform_print_sip_msg"}, {"id", "x1"}, {"end", "::End-Of-Sip-Message::"}};
  RunLogReader(app, ParseCsfTraceFile, text);
  ASSERT_EQ(SipRows(app), (std::vector<SipRow>{{1, "INVITE", "Out", "10.10.1.99", "10.10.1.50"}}));
  EXPECT_EQ(SipAt(app, 0).GetCallId(), "x1 and x1 and {!unknown!}");

  // Without a table nothing is replaced: no block opens.
  ReaderRig plain;
  RunLogReader(plain, ParseCsfTraceFile, text);
  EXPECT_TRUE(SipRows(plain).empty());
  EXPECT_EQ(plain.state.linesProcessed, 8);
}

TEST(CsfLogReader, LinesHoldingBothMarkersOpenNoBlock) {
  ReaderRig app;
  RunLogReader(app, ParseCsfTraceFile,
               "[PLATFORM_PRINT_SIP_MSG] ::End-Of-Sip-Message::\n"
               "[Platform_Print_Sip_Msg] sipio-sent---> \n"
               "INVITE sip:1@10.0.0.2 SIP/2.0\nTo: <sip:1@10.0.0.2>\n::END-OF-SIP-MESSAGE::\n"
               "Call-ID: kept\n::End-Of-Sip-Message::\n");
  // The start test ignores letter case; the end marker's does not.
  ASSERT_EQ(SipRows(app).size(), 1u);
  EXPECT_EQ(SipRows(app)[0].line, 2);
  EXPECT_EQ(SipAt(app, 0).GetCallId(), "kept");
}

} // namespace
} // namespace sorvane
