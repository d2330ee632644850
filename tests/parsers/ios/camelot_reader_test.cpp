/*
 * Runs Camelot log text through ParseCamelotTraceFile and checks what it leaves in the parse
 * state. Each test gives a ReaderRig an empty state, wraps the text in an ArrayIterator, parses it
 * with all messages asked for, and then reads the results from app.state. The first test keeps its
 * log in the source and also follows the two messages into the call record joined by their
 * Cisco-Guid. The second loads its log from the test data directory and compares one row of fields
 * per message.
 */
#include "parsers/ios/camelot_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/year_test_util.h"
#include "input/array_iterator.h"
#include "parsers/reader_rig.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;
using sorvane::testing::ThisYear;
using sorvane::testing::Year4;

namespace {

// Camelot wraps the gateway's debug lines in its own columns.
constexpr std::string_view kCamelotLog =
    "10:11:00.000 | info     | siptransp    | sipx2: [registered]\n" // 1
    "10:11:12.345 | info     | siptransp    | sipx2: [Mar  1 10:11:12.345: "
    "//1/AB/SIP/Msg/ccsipDisplayMsg:\n"                                                    // 2
    "Sent: SIP UDP message from 10.2.0.1:5060 to 10.2.0.9:5060\n"                          // 3
    "INVITE sip:2000@10.2.0.9 SIP/2.0\n"                                                   // 4
    "From: <sip:1000@10.2.0.1>;tag=a\n"                                                    // 5
    "\n"                                                                                   // 6
    "To: <sip:2000@10.2.0.9>\n"                                                            // 7
    "Call-ID: cam-1\n"                                                                     // 8
    "Cisco-Guid: 11-22-33-44\n"                                                            // 9
    "CSeq: 1 INVITE\n"                                                                     // 10
    "10:11:12.900 | info     | siptransp    | sipx2: [Mar  1 10:11:12.900: stack: idle]\n" // 11
    "Via: stray line that belongs to no message\n"                                         // 12
    "10:11:13.000 | info     | siptransp    | sipx2: [Mar  1 10:11:13.000: "
    "//1/AB/SIP/Msg/ccsipDisplayMsg:\n"                               // 13
    "Received: SIP UDP message from 10.2.0.9:5060 to 10.2.0.1:5060\n" // 14
    "SIP/2.0 180 Ringing\n"                                           // 15
    "From: <sip:1000@10.2.0.1>;tag=a\n"                               // 16
    "To: <sip:2001@10.2.0.9>;tag=b\n"                                 // 17
    "Call-ID: cam-1\n"                                                // 18
    "Cisco-Guid: 11-22-33-44\n"                                       // 19
    "CSeq: 1 INVITE\n"                                                // 20
    "Mar  1 10:11:14.000: //1/AB/SIP/Msg/ccsipDisplayMsg:\n"          // 21
    "Sent: no start line follows\n";                                  // 22

TEST(CamelotReader, SipBlocksGiveMessagesAndOneCallRecordPerGuid) {
  ReaderRig app;
  // The state is given pointers to the rig's own pick lists and debug log, so it must not be used
  // after the rig is gone.
  app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
  ArrayIterator lines = ArrayIterator::FromText(kCamelotLog);
  auto file = std::make_shared<const SourceFile>(SourceFile{"camelot.log", "/t/camelot.log"});
  ParseCamelotTraceFile(app.ReaderContext(), lines, file, MessagesToRead::All());

  const MessageList& list = *app.state.msgList;
  ASSERT_EQ(list.GetNumMessages(), 2);
  const auto& invite = static_cast<const SIPMessage&>(*list.At(0));
  const auto& ringing = static_cast<const SIPMessage&>(*list.At(1));
  // The log's stamps carry month and day but no year, so the expected date takes the current one.
  const std::string day = "03/01/" + Year4(ThisYear()) + " ";
  EXPECT_EQ(invite.GetMsgName(), "INVITE");
  // A message is numbered by its marker line, 2, not by the INVITE line, 4.
  EXPECT_EQ(invite.GetLineNumber(), 2);
  EXPECT_EQ(invite.GetTimestamp(), day + "10:11:12.345");
  EXPECT_EQ(invite.GetDirectionText(), "Out");
  // The address expected is the far end's, here the "to" side because the message was sent.
  EXPECT_EQ(invite.GetIPAddress(), "10.2.0.9");
  EXPECT_EQ(invite.GetFileName(), "camelot.log");
  EXPECT_EQ(invite.toHeaderUser, "2000"); // the blank line 6 is left out
  EXPECT_EQ(ringing.GetMsgName(), "180 Ringing");
  EXPECT_EQ(ringing.GetLineNumber(), 13);
  EXPECT_EQ(ringing.GetDirectionText(), "In");
  // One more than the 22 numbered lines of the text, the last of which ends in a newline.
  EXPECT_EQ(app.state.linesProcessed, 23);
  EXPECT_TRUE(app.state.messageTypesFound->containsSIPMessage);
  EXPECT_TRUE(app.debugLog.Rows().back().ends_with(" Done Parsing"));

  // Both messages carry the same Cisco-Guid, so they share one record. The size is asserted before
  // the entry is looked up and dereferenced.
  ASSERT_EQ(app.state.iosGuidList->size(), 1u);
  const CdrDataStruct& call = *app.state.iosGuidList->at("11-22-33-44");
  EXPECT_EQ(call.callingPartyNumber(), "1000");
  EXPECT_EQ(call.originalCalledPartyNumber(), "2000");
  // The To user changes from 2000 in the INVITE to 2001 in the 180 Ringing. The later one becomes
  // the final called number, while the original stays 2000.
  EXPECT_EQ(call.finalCalledPartyNumber(), "2001");
  EXPECT_EQ(call.dateTimeOriginationMsec, invite.GetEpochTimestamp());
  EXPECT_EQ(call.IncomingProtocolID(), "1");
  // The incoming leg is tied to the INVITE and the outgoing leg to the 180 Ringing, although both
  // messages have Call-ID cam-1.
  EXPECT_EQ(call.IncomingProtocolCallRef(), invite.GetAnalysisCallId());
  EXPECT_EQ(call.OutgoingProtocolID(), "1");
  EXPECT_EQ(call.OutgoingProtocolCallRef(), ringing.GetAnalysisCallId());
  // Nothing may be left waiting in the temporary map once the file has been read.
  EXPECT_TRUE(app.state.tempIosCdrData.theMap.empty());
}

// The marker written in capitals starts an entry, and the message made of
// it is read as a gateway debug block all the same: time, direction and
// addresses.
TEST(CamelotReader, MarkerInAnyLetterCaseGivesTheDebugBlocksFields) {
  // Binary mode hands over the file's line ends unchanged. A file that fails to open gives empty
  // text, which shows up below as missing rows.
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/ios/camelot_upper_marker.log",
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ReaderRig app;
  app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
  ArrayIterator lines = ArrayIterator::FromText(text.str());
  auto file = std::make_shared<const SourceFile>(SourceFile{"camelot.log", "/t/camelot.log"});
  ParseCamelotTraceFile(app.ReaderContext(), lines, file, MessagesToRead::All());

  // The defaulted comparison takes in every field, so one wrong value makes the rows differ.
  struct Row {
    int64_t line;
    std::string time, direction, name, ip, node;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;
  for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i) {
    const MessagePtr& m = app.state.msgList->At(static_cast<size_t>(i));
    rows.push_back({m->GetLineNumber(), m->GetTimestamp(), m->GetDirectionText(), m->GetMsgName(),
                    m->GetIPAddress(), m->GetNodeId()});
  }
  const std::string day = "03/01/" + Year4(ThisYear()) + " ";
  const std::vector<Row> expected = {
      {2, day + "10:11:12.345", "Out", "INVITE", "10.2.0.9", "10.2.0.1"},
      {10, day + "10:11:13.000", "In", "180 Ringing", "10.2.0.9", "10.2.0.1"},
      {18, day + "10:11:14.000", "In", "200 OK", "10.2.0.9", "10.2.0.1"},
  };
  // Comparing whole vectors also checks count and order, so an extra, missing or misplaced message
  // fails too.
  EXPECT_EQ(rows, expected);
}

} // namespace
