/*
 * Checks how a Tahoe trace is turned into SIP messages and a call record. Each reader test feeds
 * text through RunLogReader into a fresh ReaderRig, then compares the rows, message objects and
 * app.state left behind. Three of them share one fixture and the last brings its own text, while
 * the line table calls IsTahoeEntryLine directly and needs no rig.
 */
#include "parsers/webex/tahoe_trace_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/sip_log_test_util.h"

namespace sorvane {
namespace {

using testing::CountRows;
using testing::ReadFixture;
using testing::RunLogReader;
using testing::SipAt;
using testing::SipRow;
using testing::SipRows;

TEST(TahoeTraceReader, ServerTraceGivesEveryMarkedEntryWithItsCallRecord) {
  ReaderRig app;
  RunLogReader(app, ParseWebExTahoeTraceFile, ReadFixture("webex/tahoe.log"), "tahoe.log");
  // Line 40 opens a message of one line (no name); line 41 has no marker.
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {2, "INVITE", "In", "10.5.5.5", "10.6.6.6"},
                              {15, "100 Trying", "Out", "10.5.5.5", "10.6.6.6"},
                              {23, "INVITE", "Out", "10.7.7.7", "10.6.6.6"},
                              {32, "486 Busy Here", "In", "10.7.7.7", "10.6.6.6"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 42); // 41 lines and the empty one after the last line end
  const SIPMessage& invite = SipAt(app, 0);
  EXPECT_EQ(invite.GetTimestamp(), "03/05/2024 14:22:10.600");
  // One instant is stored as both local and GMT time, so no shift may be applied between the two.
  EXPECT_EQ(invite.GetEpochTimestamp(), invite.GetEpochTimestampGMT());
  EXPECT_TRUE(invite.usingGlobalGmtOffset);
  EXPECT_EQ(invite.GetSourceFilePath(), "/logs/tahoe.log");
  // The blank line before the body is left out.
  EXPECT_NE(invite.GetMsgText().find("application/sdp\nv=0\no=- 1 1 IN IP4 10.5.5.5"),
            std::string::npos);
  // One record for the GUID: first message's origin, last one's final number.
  ASSERT_EQ(app.state.iosGuidList->size(), 1u);
  // Dereferencing begin() relies on the ASSERT above, which leaves the test when the list is
  // empty; an EXPECT there would carry on into an invalid iterator.
  const CdrDataStruct& call = *app.state.iosGuidList->begin()->second;
  EXPECT_EQ(call.callingPartyNumber(), "1001");
  EXPECT_EQ(call.originalCalledPartyNumber(), "2001");
  EXPECT_EQ(call.finalCalledPartyNumber(), "2009");
  EXPECT_EQ(call.dateTimeOriginationMsec, invite.GetEpochTimestamp());
  EXPECT_EQ(call.IncomingProtocolID(), "1");
  EXPECT_EQ(call.OutgoingProtocolID(), "1");
  EXPECT_EQ(CountRows(app, " Done Parsing"), 1);
}

TEST(TahoeTraceReader, ABodyEndsAtAnEntryOfAnyLevel) {
  ReaderRig app;
  RunLogReader(app, ParseWebExTahoeTraceFile, ReadFixture("webex/tahoe.log"));
  ASSERT_EQ(SipRows(app).size(), 4u);
  // The WARN, DEBUG and ERROR entries are not part of the texts before them.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(SipAt(app, i).GetMsgText().find("] WARN"), std::string::npos);
    EXPECT_EQ(SipAt(app, i).GetMsgText().find("] DEBUG"), std::string::npos);
    EXPECT_EQ(SipAt(app, i).GetMsgText().find("] ERROR"), std::string::npos);
  }
}

TEST(TahoeTraceReader, AnEntryWithoutItsTimeKeepsThePreviousMessagesAndIsLogged) {
  ReaderRig app;
  RunLogReader(app, ParseWebExTahoeTraceFile, ReadFixture("webex/tahoe.log"));
  ASSERT_EQ(SipRows(app).size(), 4u);
  EXPECT_EQ(SipAt(app, 3).GetTimestamp(), "03/05/2024 14:22:10.800");
  EXPECT_EQ(CountRows(app, "line 32; the previous message's kept"), 1);
}

TEST(TahoeTraceReader, EntryLines) {
  // The bracketed time must come first, with eight date digits and a dot before the milliseconds.
  // Then "]", exactly one blank, a level in capitals and another blank must follow. The third case
  // has an inner "[t]", so the search may not give up at the first "]" that has no level after it.
  const std::pair<const char*, bool> cases[] = {
      {"[20240305-142210.600 0x1] INFO  x", true},
      {"[20240305-142210.600] WARN x", true},
      {"x [20240305-142210.600 [t] y] DEBUG x", true},
      {"[20240305-142210.600 0x1] INFOx", false}, // no blank after the level
      {"[20240305-142210.600 0x1] info x", false},
      {"[20240305-142210.600 0x1]  INFO x", false},
      {"[2024030-142210.600 0x1] INFO x", false},
      {"[20240305-142210,600 0x1] INFO x", false},
      {"INFO x [20240305-142210.600]", false},
      {"] INFO [20240305-142210.600", false},
      {"", false},
  };
  for (const auto& [line, entry] : cases)
    EXPECT_EQ(IsTahoeEntryLine(line), entry) << line;
}

TEST(TahoeTraceReader, MarkersOnlyOpenMessagesOutsideABody) {
  ReaderRig app;
  RunLogReader(app, ParseWebExTahoeTraceFile,
               "[20240305-142210.600 0x1] INFO  a - Send message ==> 10.5.5.5:5060\n"
               "SIP/2.0 200 OK\nNote: Receive message <== 10.9.9.9:1\n"
               "To: <sip:1@10.6.6.6>\n"
               "[20240305-142210.700 0x1] INFO  a - Receive message <== 10.5.5.5:5060\n");
  ASSERT_EQ(SipRows(app), (std::vector<SipRow>{{1, "200 OK", "Out", "10.5.5.5", "10.6.6.6"}}));
  EXPECT_EQ(app.state.linesProcessed, 6);
}

} // namespace
} // namespace sorvane
