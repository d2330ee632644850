#include "parsers/ios/ios_trace_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/line_end.h"
#include "core/year_test_util.h"
#include "input/array_iterator.h"
#include "parsers/ios/cover_buffer.h"
#include "parsers/reader_rig.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;
using sorvane::testing::ThisYear;
using sorvane::testing::Year4;

namespace {

// A gateway debug excerpt: a Q.931 SETUP before any SIP message, an
// initial INVITE received, a 100 Trying sent, a cover buffer and a
// Q.931 DISCONNECT after the SIP messages.
constexpr std::string_view kGatewayLog =
    "Router#debug ccsip messages\n"                                                           // 1
    "*Mar  1 10:11:12.001: ISDN Se0/0/0:23 Q931: TX -> SETUP pd = 8  callref = 0x0042\n"      // 2
    "        Bearer Capability i = 0x8090A2\n"                                                // 3
    "        Called Party Number i = 0x80, '2000'\n"                                          // 4
    "*Mar  1 10:11:12.345: //-1/0123456789AB/SIP/Msg/ccsipDisplayMsg:\n"                      // 5
    "Received: SIP UDP message from 10.1.1.1:5060 to 10.1.1.2:5060\n"                         // 6
    "INVITE sip:2000@10.1.1.2:5060 SIP/2.0\n"                                                 // 7
    "Via: SIP/2.0/UDP 10.1.1.1:5060;branch=z9hG4bK1\n"                                        // 8
    "From: <sip:1000@10.1.1.1>;tag=f1\n"                                                      // 9
    "To: <sip:2000@10.1.1.2>\n"                                                               // 10
    "Call-ID: leg1@10.1.1.1\n"                                                                // 11
    "Cisco-Guid: 0123456789-0123456789-0123456789-0123456789\n"                               // 12
    "CSeq: 101 INVITE\n"                                                                      // 13
    "Content-Length: 0\n"                                                                     // 14
    "\n"                                                                                      // 15
    "*Mar  1 2021 10:11:12.400: //5/0123456789AB/SIP/Msg/ccsipDisplayMsg:\n"                  // 16
    "Sent: SIP UDP message from 10.1.1.2:5060 to 10.1.1.1:5060\n"                             // 17
    "SIP/2.0 100 Trying\n"                                                                    // 18
    "Via: SIP/2.0/UDP 10.1.1.1:5060;branch=z9hG4bK1\n"                                        // 19
    "From: <sip:1000@10.1.1.1>;tag=f1\n"                                                      // 20
    "To: <sip:2000@10.1.1.2>\n"                                                               // 21
    "Call-ID: leg1@10.1.1.1\n"                                                                // 22
    "CSeq: 101 INVITE\n"                                                                      // 23
    "\n"                                                                                      // 24
    "------------------ Cover Buffer ---------------\n"                                       // 25
    "Search-key = 0123456789AB\n"                                                             // 26
    "\n"                                                                                      // 27
    "-----------------------------------------------\n"                                       // 28
    "*Mar  1 10:11:15.500: ISDN Se0/0/0:23 Q931: RX <- DISCONNECT pd = 8  callref = 0x8042\n" // 29
    "        Cause i = 0x8290 - Normal call clearing (16)\n";                                 // 30

struct Row {
  int64_t type;
  int64_t line;
  std::string time;
  std::string direction;
  std::string name;
  std::string node;
  std::string ip;
  bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const ReaderRig& app) {
  std::vector<Row> rows;
  for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i) {
    const MessagePtr& m = app.state.msgList->At(static_cast<size_t>(i));
    rows.push_back({m->GetMsgType(), m->GetLineNumber(), m->GetTimestamp(), m->GetDirectionText(),
                    m->GetMsgName(), m->GetNodeId(), m->GetIPAddress()});
  }
  return rows;
}

void Read(ReaderRig& app, std::string_view text, const std::string& name = "gw.log") {
  if (!app.state.messageTypesFound)
    app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
  ArrayIterator lines = ArrayIterator::FromText(text);
  auto file = std::make_shared<const SourceFile>(SourceFile{name, "/traces/" + name});
  ParseIosTraceFile(app.ReaderContext(), lines, file, MessagesToRead::All());
}

std::string Stamp(std::string_view dayAndTime, int64_t year = ThisYear()) {
  return "03/01/" + Year4(year) + " " + std::string(dayAndTime);
}

TEST(IosTraceReader, GatewayLogGivesMessagesTimesDirectionsAndCallData) {
  ReaderRig app;
  Read(app, kGatewayLog);
  const std::vector<Row> expected = {
      {kMsgTypeSIP, 5, Stamp("10:11:12.345"), "In", "INVITE", "10.1.1.2", "10.1.1.1"},
      {kMsgTypeSIP, 16, Stamp("10:11:12.400", 2021), "Out", "100 Trying", "10.1.1.2", "10.1.1.1"},
      {kMsgTypeQ931, 29, Stamp("10:11:15.500"), "In", "DISCONNECT", "10.1.1.2", "Se0/0/0:23"},
      // Held until the gateway's address was known: added at the end.
      {kMsgTypeQ931, 2, Stamp("10:11:12.001"), "Out", "SETUP", "10.1.1.2", "Se0/0/0:23"},
  };
  EXPECT_EQ(Rows(app), expected);
  EXPECT_EQ(app.state.linesProcessed, 31);
  EXPECT_TRUE(app.state.messageTypesFound->containsSIPMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsQ931Message);
  EXPECT_TRUE(app.state.iosGuidList->empty());
  EXPECT_TRUE(app.debugLog.Rows().back().ends_with(" Done Parsing"));
  // A Q.931 block's report is its lines and a bare LF; its text and
  // message name stay empty.
  const std::string setup(kGatewayLog.substr(28, 164));
  ASSERT_TRUE(setup.starts_with("*Mar") && setup.ends_with("'2000'")) << setup;
  const MessagePtr& q = app.state.msgList->At(3);
  EXPECT_EQ(q->Decode(false), setup + "\n");
  EXPECT_EQ(q->Decode(true), setup + "\n" + std::string(kLineEnd) + "Source Filename: gw.log");
  EXPECT_TRUE(q->GetMsgText().empty());
  EXPECT_EQ(app.state.msgList->At(2)->Decode(false),
            std::string(kGatewayLog.substr(kGatewayLog.find("*Mar  1 10:11:15"))));

  ASSERT_EQ(app.state.tempIosCdrData.theMap.size(), 1u);
  const CdrPtr record = app.state.tempIosCdrData.GetCdrDataForSipCallid("LEG1@10.1.1.1");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->callingPartyNumber(), "1000");
  EXPECT_EQ(record->originalCalledPartyNumber(), "2000");
  EXPECT_EQ(record->finalCalledPartyNumber(), "2000");
  const int64_t ms = app.state.msgList->At(0)->GetEpochTimestamp();
  EXPECT_EQ(record->dateTimeOriginationMsec, ms);
  EXPECT_EQ(record->dateTimeOrigination(), std::to_string(ms / 1000));
  // The log writes no year: the reader takes the current one.
  EXPECT_EQ(record->dateTimeOriginationFormatted, Year4(ThisYear()) + "-03-01 10:11:12");
  EXPECT_EQ(record->IncomingProtocolID(), "1");
  EXPECT_EQ(record->IncomingProtocolCallRef(),
            static_cast<const SIPMessage&>(*app.state.msgList->At(0)).GetAnalysisCallId());
  EXPECT_FALSE(record->IncomingProtocolCallRef().empty());
  EXPECT_TRUE(record->OutgoingProtocolID().empty());

  const UniqueTextList& linked = app.state.iosCorrelationIdToSipCallid.Get("0123456789AB");
  EXPECT_EQ(linked.Items(), std::vector<std::string>{"leg1@10.1.1.1"});
}

// A block's time is the first stamp shape found anywhere in it, the shapes
// with milliseconds before the others, wherever the block's own stamp stands.
TEST(IosTraceReader, BlockTimeIsTheFirstStampShapeFoundAnywhereInTheBlock) {
  struct Case {
    std::string first;  // the block's first line
    std::string header; // one header line of the SIP message
    std::string time;
  };
  const std::string path = ": //-1/0123456789AB/SIP/Msg/ccsipDisplayMsg:";
  const Case cases[] = {
      {"*Mar  1 2021 10:11:12.400" + path, "Date: Mon, 01 Mar 2021 10:00:00 GMT",
       Stamp("10:11:12.400", 2021)},
      {"Mar  1 2021 10:11:12.400" + path, "X: Apr  2 2020 09:08:07.123",
       Stamp("10:11:12.400", 2021)},
      {"*mar 1 10:11:12.400" + path, "X: Apr  2 09:08:07.123", Stamp("10:11:12.400")},
      // A stamp without a year comes before one with a year.
      {"*Mar  1 2021 10:11:12.400" + path, "X: Apr  2 09:08:07.123",
       "04/02/" + Year4(ThisYear()) + " 09:08:07.123"},
      {"*Mar  1 2021 10:11:12.400" + path, "X: 10:00:00.5 Apr  2 09:08:07.123",
       "04/02/" + Year4(ThisYear()) + " 09:08:07.123"},
      // Milliseconds come before a stamp without them.
      {"*Mar  1 10:11:12" + path, "X: Apr  2 2020 09:08:07.123", "04/02/2020 09:08:07.123"},
      // Without milliseconds, a stamp with a year comes first.
      {"*Mar  1 10:11:12" + path, "X: Apr  2 2020 09:08:07", "04/02/2020 09:08:07.000"},
      {"*Mar  1 10:11:12" + path, "X: Apr  2 09:08:07", Stamp("10:11:12.000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " / " + c.header);
    ReaderRig app;
    Read(app, c.first +
                  "\nReceived: SIP UDP message from 10.1.1.1:5060 to 10.1.1.2:5060\n"
                  "INVITE sip:2000@10.1.1.2:5060 SIP/2.0\nCall-ID: leg1@10.1.1.1\n" +
                  c.header + "\nCSeq: 101 INVITE\n\n");
    ASSERT_EQ(app.state.msgList->GetNumMessages(), 1);
    EXPECT_EQ(app.state.msgList->At(0)->GetTimestamp(), c.time);
  }
}

TEST(IosTraceReader, CallRecordsAndLinksFollowInitialInvitesAndDebugPaths) {
  auto block = [](std::string_view path, std::string_view startLine, std::string_view callId,
                  std::string_view toTag, bool guid) {
    std::string b = "*Mar  1 10:00:00.000: " + std::string(path) + "\n";
    b += "Received: SIP UDP message from 10.1.1.1:5060 to 10.1.1.2:5060\n";
    b += std::string(startLine) + "\nFrom: <sip:1000@10.1.1.1>;tag=a\nTo: <sip:2000@10.1.1.2>";
    b += toTag.empty() ? "" : ";tag=" + std::string(toTag);
    b += "\nCall-ID: " + std::string(callId) + "\nCSeq: 1 INVITE\n";
    if (guid)
      b += "Cisco-Guid: 1-2-3-4\n";
    return b;
  };
  const std::string invite = "INVITE sip:2000@10.1.1.2 SIP/2.0";
  ReaderRig app;
  Read(app, block("//1/AAAA/SIP/Msg/ccsipDisplayMsg:", invite, "c1", "", false) +
                block("//1/AAAA/SIP/Msg/ccsipDisplayMsg:", invite, "c2", "t", true) + // re-INVITE
                block("no debug path ccsipDisplayMsg:", invite, "c3", "", true) +     // no link
                block("//1/xxxxxxxxxxxx/SIP/Msg/ccsipDisplayMsg:", invite, "c4", "", true) +
                block("//1/BBBB/SIP/Msg/ccsipDisplayMsg:", "SIP/2.0 200 OK", "c1", "t", false));
  const IosTempCdrData& temp = app.state.tempIosCdrData;
  EXPECT_TRUE(temp.GetCdrDataForSipCallid("c1"));
  EXPECT_TRUE(temp.GetCdrDataForSipCallid("c1")->IncomingProtocolID().empty()); // no Cisco-Guid
  EXPECT_FALSE(temp.GetCdrDataForSipCallid("c2"));
  EXPECT_TRUE(temp.GetCdrDataForSipCallid("c3"));
  EXPECT_TRUE(temp.GetCdrDataForSipCallid("c4"));
  const IosCorrelationIdToSipCallIdMap& links = app.state.iosCorrelationIdToSipCallid;
  EXPECT_EQ(links.KeysInOrder(), (std::vector<std::string>{"AAAA", "BBBB"}));
  EXPECT_EQ(links.Get("AAAA").Items(), (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(links.Get("BBBB").Items(), (std::vector<std::string>{"c1"}));
}

// Two blocks whose Sent/Received lines carry no addresses, between blocks
// that do: the address of the last block that had one stays the gateway's.
TEST(IosTraceReader, SipBlockWithoutAddressesKeepsTheGatewayAddress) {
  const std::string log =
      "*Mar  1 10:00:00.000: //1/A/SIP/Msg/ccsipDisplayMsg:\n"
      "Sent: SIP UDP message from 10.9.9.9:5060 to 10.1.1.1:5060\n"
      "SIP/2.0 200 OK\nCall-ID: x\n"
      "*Mar  1 10:00:01.000: //1/A/SIP/Msg/ccsipDisplayMsg:\n"
      "Received: \n"
      "ACK sip:2000@10.9.9.9 SIP/2.0\nCall-ID: x\n"
      "*Mar  1 10:00:02.000: ISDN Se0/0/0:23 Q931: TX -> CONNECT pd = 8  callref = 0x8001\n";
  ReaderRig app;
  Read(app, log);
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 3);
  EXPECT_EQ(app.state.msgList->At(2)->GetMsgName(), "CONNECT");
  EXPECT_EQ(app.state.msgList->At(2)->GetNodeId(), "10.9.9.9");
}

TEST(IosTraceReader, HeldQ931MessagesAreAddedInTheOrderMade) {
  const std::string log =
      "*Mar  1 10:00:00.000: ISDN Se0/0/0:23 Q931: RX <- SETUP pd = 8  callref = 0x0001\n"
      "*Mar  1 10:00:01.000: ISDN Se0/0/0:23 Q931: TX -> CALL_PROC pd = 8  callref = 0x8001\n"
      "*Mar  1 10:00:02.000: ISDN Se0/0/0:23 q931: tx -> CONNECT pd = 8  callref = 0x8001\n";
  ReaderRig app;
  Read(app, log);
  const std::vector<Row> rows = Rows(app);
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].line, static_cast<int64_t>(i + 1));
    EXPECT_EQ(rows[i].node, "Unknown IP");
  }
  EXPECT_EQ(rows[0].direction, "In");
  EXPECT_EQ(rows[2].direction, "Out");
}

// Each file starts without a gateway: its Q.931 blocks before its first SIP
// block with addresses take its own last gateway, or none, whatever the file
// before left.
TEST(IosTraceReader, GatewayDoesNotGoOnIntoTheNextFile) {
  const std::string sip = "*Mar  1 10:00:00.000: //1/A/SIP/Msg/ccsipDisplayMsg:\n"
                          "Sent: SIP UDP message from 10.9.9.9:5060 to 10.1.1.1:5060\n"
                          "BYE sip:1000@10.1.1.1 SIP/2.0\nCall-ID: x\n";
  const std::string q931 =
      "*Mar  1 10:00:01.000: ISDN Se0/0/0:23 Q931: TX -> CONNECT pd = 8  callref = 0x8001\n";
  const struct {
    std::string next;
    std::vector<std::string> nodes; // of the next file's messages
  } cases[] = {
      {q931, {"Unknown IP"}},
      {q931 + sip, {"10.9.9.9", "10.9.9.9"}},
      {q931 + ReplaceAll(sip, "10.9.9.9", "10.8.8.8"), {"10.8.8.8", "10.8.8.8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next);
    ReaderRig app;
    Read(app, sip + q931, "first.log");
    Read(app, c.next, "next.log");
    const std::vector<Row> rows = Rows(app);
    ASSERT_EQ(rows.size(), 2 + c.nodes.size());
    for (size_t i = 0; i < c.nodes.size(); ++i)
      EXPECT_EQ(rows[2 + i].node, c.nodes[i]);
  }
}

// A block's text is its kept lines joined by line feeds, whatever the file's
// line ends: lines blank but for blanks and tabs are left out wherever they
// stand, a line with text and trailing blanks stays whole.
TEST(IosTraceReader, BlockTextIsItsKeptLinesJoined) {
  const std::string_view first =
      "*Mar  1 10:00:00.000: ISDN Se0/0/0:23 Q931: TX -> SETUP pd = 8  callref = 0x0001";
  struct Case {
    std::vector<std::string_view> body;
    std::string_view text; // after the first line
  };
  const Case cases[] = {
      {{"  Bearer Capability i = 0x8090A2", "  Cause i = 0x8290"},
       "\n  Bearer Capability i = 0x8090A2\n  Cause i = 0x8290"},
      {{"  a", "", "  b", "   ", "  c"}, "\n  a\n  b\n  c"},
      {{"", "\t", "  a  ", "b\t"}, "\n  a  \nb\t"},
      {{"  a", "  b", "", ""}, "\n  a\n  b"},
      {{" ", "x"}, "\nx"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    for (std::string_view end : {"\n", "\r\n"}) {
      std::string log = std::string(first) + std::string(end);
      for (std::string_view line : c.body)
        log.append(line).append(end);
      log.append("*Mar  1 10:00:01.000: next entry").append(end);
      SCOPED_TRACE(log);
      ReaderRig app;
      Read(app, log);
      ASSERT_EQ(app.state.msgList->GetNumMessages(), 1);
      EXPECT_EQ(app.state.msgList->At(0)->Decode(false),
                std::string(first) + std::string(c.text) + "\n");
    }
  }
}

// Before the closing line was required the block took every later line,
// the SIP and Q.931 blocks included.
TEST(IosTraceReader, CoverBufferWithoutClosingLineEndsAtTheNextEntry) {
  const std::string log =
      "------------------ Cover Buffer ---------------\n"
      "Search-key = 1\n"
      "*Mar  1 10:00:00.000: //1/A/SIP/Msg/ccsipDisplayMsg:\n"
      "Sent: SIP UDP message from 10.1.1.2:5060 to 10.1.1.1:5060\n"
      "BYE sip:1000@10.1.1.1 SIP/2.0\nCall-ID: x\n"
      "------------------ Cover Buffer ---------------\n"
      "CallID = 5\n"
      "Mar  1 10:00:01.000: ISDN Se0/0/0:23 Q931: TX -> RELEASE pd = 8  callref = 0x8001\n"
      "------------------ Cover Buffer ---------------\n"
      "Mar  1 10:00:01.500: some other debug: text\n"
      "Mar  1 10:00:02.000: ISDN Se0/0/0:23 Q931: RX <- RELEASE_COMP pd = 8  callref = 0x0001\n";
  ReaderRig app;
  Read(app, log);
  std::vector<std::string> names;
  for (const Row& r : Rows(app))
    names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BYE", "RELEASE", "RELEASE_COMP"}));
  EXPECT_EQ(app.state.linesProcessed, 13); // the last line end leaves an empty line
}

// A cover-buffer block starts at its marker anywhere in a line, in any
// letter case, and takes its closing line even where that line also holds
// an entry marker: the SIP entry after a near miss of the marker is read.
TEST(IosTraceReader, CoverBufferMarkerIsFoundAnywhereInAnyCase) {
  struct Case {
    std::string_view first;
    bool cover;
  };
  const Case cases[] = {
      {"------------------ Cover Buffer ---------------", true},
      {"x: ------------------ COVER BUFFER --------------- y", true},
      {"------------------ cover buffer ---------------", true},
      {"------------------- Cover Buffer ---------------", true},
      {"------------------ Cover Bufer ---------------", false},
      {"------------------ Cover Buffer --------------", false},
      {"----------------- Cover Buffer ---------------", false},
      {"------------------ Cover Buff\xE5r ---------------", false},
      {"------------------ Cover Buffer ---------------x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    ReaderRig app;
    Read(app, std::string(c.first) +
                  "\nCallID = 5\n"
                  "----------------------------------------------- //1/A/SIP/Msg/ccsipDisplayMsg:\n"
                  "Sent: SIP UDP message from 10.1.1.2:5060 to 10.1.1.1:5060\n"
                  "BYE sip:1000@10.1.1.1 SIP/2.0\nCall-ID: x\n");
    EXPECT_EQ(app.state.msgList ? app.state.msgList->GetNumMessages() : 0, c.cover ? 0 : 1);
    EXPECT_EQ(app.state.linesProcessed, 7);
  }
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/ios/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An IOS 12 excerpt copied from a mail: every stamp's colon is followed
// straight by the debug path or the text. Each block still ends where the
// next stamped line begins, so the twelve messages are twelve.
TEST(IosTraceReader, StampWithoutBlankAfterItsColonEndsTheBlock) {
  ReaderRig app;
  Read(app, Fixture("ios12_ccsip_no_blank.log"));
  const std::string a = "10.1.1.1", b = "10.1.1.2";
  const std::vector<Row> expected = {
      {kMsgTypeSIP, 4, Stamp("00:01:02.345"), "Out", "INVITE", a, b},
      {kMsgTypeSIP, 25, Stamp("00:01:02.401"), "In", "100 Trying", a, b},
      {kMsgTypeSIP, 36, Stamp("00:01:02.902"), "In", "180 Ringing", a, b},
      {kMsgTypeSIP, 48, Stamp("00:01:05.117"), "In", "200 OK", a, b},
      {kMsgTypeSIP, 68, Stamp("00:01:05.130"), "Out", "ACK", a, b},
      {kMsgTypeSIP, 79, Stamp("00:01:20.500"), "In", "BYE", a, b},
      {kMsgTypeSIP, 90, Stamp("00:01:20.512"), "Out", "200 OK", a, b},
      {kMsgTypeSIP, 101, Stamp("00:02:00.010"), "In", "INVITE", a, b},
      {kMsgTypeSIP, 122, Stamp("00:02:00.020"), "Out", "100 Trying", a, b},
      {kMsgTypeSIP, 133, Stamp("00:02:00.100"), "Out", "486 Busy here", a, b},
      {kMsgTypeSIP, 144, Stamp("00:02:00.150"), "In", "ACK", a, b},
      {kMsgTypeSIP, 155, Stamp("00:03:00.000"), "Out", "OPTIONS", a, b},
  };
  EXPECT_EQ(Rows(app), expected);
  EXPECT_EQ(app.state.linesProcessed, 166);
  // The INVITE keeps its SDP and stops before the next stamped line.
  const std::string_view invite = app.state.msgList->At(0)->GetMsgText();
  EXPECT_NE(invite.find("a=rtpmap:0 PCMU/8000"), std::string::npos);
  EXPECT_EQ(invite.find("ccsip_spi_get_msg_type"), std::string::npos);
  EXPECT_EQ(app.state.msgList->At(3)->GetMsgText().find("sipSPIUpdCallWithSdpInfo"),
            std::string::npos);
}

// An entry's marker stands anywhere in its first line, in any letter case,
// the line as long as the marker or longer; a cut marker, or a letter
// given as a high byte, starts nothing.
TEST(IosTraceReader, EntryMarkersAreFoundAnywhereInAnyCase) {
  struct Case {
    std::string_view marker;
    int64_t type; // of the message the entry gives; 0: no entry
  };
  const Case cases[] = {
      {"ccsipDisplayMsg", kMsgTypeSIP},
      {"CCSIPDISPLAYMSG", kMsgTypeSIP},
      {"ccsipdisplaymsG", kMsgTypeSIP},
      {" Q931: TX -> ", kMsgTypeQ931},
      {" q931: rx <- ", kMsgTypeQ931},
      {" Q931: Rx <- ", kMsgTypeQ931},
      {"ccsipDisplayMs", 0},
      {"ccsipDisplayM\xC7g", 0},
      {"ccsipDisplayMs\xC7", 0},
      {" \xD1"
       "931: TX -> ",
       0},
      {" Q931: TX -", 0},
      {" Q931: TX <- ", 0},
      // A marker's letters elsewhere, a cut marker before a whole one, and
      // the SIP marker outranking the Q.931 one wherever it stands.
      {"Msg/ccsipDisplayMsg", kMsgTypeSIP},
      {"ccsipDisplayMsccsipDisplayMsg", kMsgTypeSIP},
      {" Q931: TX - Q931: RX <- ", kMsgTypeQ931},
      {"qqq Q931: TX -> ", kMsgTypeQ931},
      {" Q931: TX -> ccsipDisplayMsg", kMsgTypeSIP},
      {"ccsipDisplayMsg Q931: RX <- ", kMsgTypeSIP},
      // One byte off in the marker's first or last eight bytes.
      {"ccsipDisplaxMsg", 0},
      {"xcsipDisplayMsg", 0},
      {" Q931: TX ->x", 0},
      {"\xC3"
       "csipDisplayMsg",
       0},
  };
  for (const Case& c : cases) {
    // Every place from the line's start to past two blocks of sixteen bytes.
    for (size_t before = 0; before < 40; ++before) {
      for (const char* after : {"", " x", "\xE7\xF1\xEF tail of the entry line"}) {
        const std::string first = std::string(before, '-') + std::string(c.marker) + after;
        SCOPED_TRACE(first);
        ReaderRig app;
        Read(app, first + "\nReceived: SIP UDP message from 10.1.1.1:5060 to 10.1.1.2:5060\n"
                          "BYE sip:2000@10.1.1.2:5060 SIP/2.0\nCall-ID: x\nCSeq: 2 BYE\n");
        if (c.type == 0) {
          EXPECT_EQ(app.state.msgList ? app.state.msgList->GetNumMessages() : 0, 0);
          continue;
        }
        ASSERT_EQ(app.state.msgList->GetNumMessages(), 1);
        EXPECT_EQ(app.state.msgList->At(0)->GetMsgType(), c.type);
        EXPECT_EQ(app.state.msgList->At(0)->GetLineNumber(), 1);
      }
    }
  }
}

// A piece of a large log may begin at a line only where, reading the file
// whole, the line starts a SIP block after whatever entry is open before
// it: a SIP or Q.931 block, a cover buffer that lost its closing line, or
// none. Each line is tried after each of those; a line that is no piece
// start fails after at least one of them.
TEST(IosTraceReader, PiecesBeginOnlyWhereEveryEntryBeforeEnds) {
  struct Case {
    std::string_view line;
    bool piece;
  };
  const Case cases[] = {
      {"*Mar  1 10:00:00.000: //1/A/SIP/Msg/ccsipDisplayMsg:", true},
      {"*Mar  1 2021 10:00:00.000://1/A/SIP/Msg/ccsipDisplayMsg:", true},
      {"000123: *Mar  1 2021 10:00:00.000 UTC: //1/A/sip/msg/CCSIPDISPLAYMSG:", true},
      {"Mar 12 10:00:00: ccsipDisplayMsg Q931: TX -> SETUP", true},
      {"//1/A/SIP/Msg/ccsipDisplayMsg:", false},
      {"Subject: Mar  1 10:00:00.000 //1/A/SIP/Msg/ccsipDisplayMsg", false},
      {"*Mar  1 10:00:00.000: ISDN Se0/0/0:23 Q931: TX -> SETUP pd = 8  callref = 0x0001", false},
      {"*Mar  1 10:00:00.000: //-1/xxxxxxxxxxxx/CCAPI/cc_api_display_ie_subfields:", false},
      {"-----------------------------------------------*Mar  1 10:00:00.000: "
       "//1/A/SIP/Msg/ccsipDisplayMsg:",
       false},
      {"*Mar  1 10:00:00.000: ------------------ Cover Buffer --------------- ccsipDisplayMsg",
       true},
  };
  const std::string sip = "*Mar  1 09:00:00.000: //1/A/SIP/Msg/ccsipDisplayMsg:\n"
                          "Sent: SIP UDP message from 10.9.9.9:5060 to 10.1.1.1:5060\n"
                          "INVITE sip:2000@10.1.1.1 SIP/2.0\nCall-ID: before\n";
  // After a stamped line that ends the SIP block.
  const std::string cover = "*Mar  1 09:00:00.500: //-1/xxxxxxxxxxxx/CCAPI/cc_api: ev 5\n"
                            "------------------ Cover Buffer ---------------\nCallID = 1\n";
  const std::string before[] = {
      sip,
      sip + "*Mar  1 09:00:01.000: ISDN Se0/0/0:23 Q931: TX -> SETUP pd = 8  callref = 0x0001\n"
            "        Called Party Number i = 0x80, '2000'\n",
      sip + cover,
      sip + cover + "-----------------------------------------------\n",
  };
  for (const Case& c : cases) {
    bool startsAfterEach = true;
    for (const std::string& open : before) {
      const std::string log = open + std::string(c.line) +
                              "\nSent: SIP UDP message from 10.9.9.9:5060 to 10.1.1.1:5060\n"
                              "BYE sip:2000@10.1.1.1 SIP/2.0\nCall-ID: cut\n";
      const auto at = static_cast<int64_t>(std::count(open.begin(), open.end(), '\n') + 1);
      ReaderRig app;
      Read(app, log);
      bool starts = false;
      for (const Row& r : Rows(app))
        starts = starts || (r.line == at && r.type == kMsgTypeSIP);
      startsAfterEach = startsAfterEach && starts;
    }
    EXPECT_EQ(StartsIosPiece(c.line), c.piece) << c.line;
    EXPECT_EQ(startsAfterEach, c.piece) << c.line;
  }
}

// What ends a SIP block besides the stamped lines with a blank after the
// colon, and what stays in it.
TEST(IosTraceReader, StampedLinesWithOrWithoutTheBlankEndABlock) {
  struct Case {
    const char* line;
    bool ends;
  };
  const Case cases[] = {
      {"*Mar  1 00:01:02.345: text", true},
      {"*Mar  1 00:01:02.345:text", true},
      {"Mar  1 00:01:02.345:", true},
      {"Mar 12 00:01:02:text", true},
      {"000123: *Mar  1 2021 00:01:02.345 UTC:text", true},
      {".Mar  1 00:01:02.345 EST://-1/xxxxxxxxxxxx/SIP/Msg/ccsipDisplayMsg:", true},
      {"*Mar  1 00:01:02.345:ISDN Se0/0/0:23 Q931: TX -> SETUP pd = 8  callref = 0x0001", true},
      {"Date: Mon, 01 Mar 1993 00:01:02 GMT", false},
      {"Subject: Mar  1 00:01:02.345 meeting", false},
      {"X-Note: Mar 1 call at 00:01:02.345 UTC", false},
      {"a=X-time:Mar  1 00:01", false},
  };
  for (const Case& c : cases) {
    const std::string log = "*Mar  1 00:00:00.000://-1/A/SIP/Msg/ccsipDisplayMsg:\n"
                            "Received:\nBYE sip:1000@10.1.1.1 SIP/2.0\nCall-ID: x\n" +
                            std::string(c.line) + "\nCSeq: 2 BYE\n";
    ReaderRig app;
    Read(app, log);
    ASSERT_GE(app.state.msgList->GetNumMessages(), 1) << c.line;
    const std::string_view text = app.state.msgList->At(0)->GetMsgText();
    EXPECT_EQ(text.find("CSeq: 2 BYE") == std::string::npos, c.ends) << c.line;
    EXPECT_EQ(app.state.linesProcessed, 7) << c.line;
  }
}

// A "Sent:" block without an address line takes its node from its Via,
// written here with two blanks before the host: the gateway is still the
// one node its other blocks name.
TEST(IosTraceReader, NodeFromAViaWithTwoBlanksIsTrimmed) {
  const std::string log =
      "*Mar  1 10:00:00.000: //1/A/SIP/Msg/ccsipDisplayMsg:\n"
      "Received: SIP UDP message from 10.9.9.9:5060 to 10.1.1.1:5060\n"
      "INVITE sip:2000@10.1.1.1 SIP/2.0\nVia: SIP/2.0/UDP 10.9.9.9:5060\nCall-ID: x\n"
      "*Mar  1 10:00:01.000: //1/A/SIP/Msg/ccsipDisplayMsg:\n"
      "Sent:\n"
      "BYE sip:2000@10.9.9.9 SIP/2.0\nVia: SIP/2.0/UDP  10.1.1.1:5060;branch=z9\n"
      "To: <sip:2000@10.9.9.9>\nCall-ID: x\n"
      "*Mar  1 10:00:02.000: //1/A/SIP/Msg/ccsipDisplayMsg:\n"
      "Received:\n"
      "SIP/2.0 200 OK\nVia: SIP/2.0/UDP  10.1.1.1:5060;branch=z9\n"
      "To: <sip:2000@10.9.9.9>;tag=t\nCall-ID: x\n";
  ReaderRig app;
  Read(app, log);
  const std::vector<Row> rows = Rows(app);
  ASSERT_EQ(rows.size(), 3u);
  for (const Row& r : rows) {
    EXPECT_EQ(r.node, "10.1.1.1") << r.name;
    EXPECT_EQ(r.ip, "10.9.9.9") << r.name;
  }
}

TEST(IosTraceReader, EventTraceScanCountsLinesOnly) {
  ReaderRig app;
  app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
  ArrayIterator lines = ArrayIterator::FromText(
      "a: This ccCallid = 5\nCalled-number 2000\nCalling NUmber 1000\nSIP Call Id = x\nother");
  ParseIosEventTrace(app.ReaderContext(), lines);
  EXPECT_EQ(app.state.linesProcessed, 5);
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 0);
  EXPECT_TRUE(app.debugLog.Rows().empty());
}

TEST(CoverBuffer, FieldsFromKeyValueLines) {
  const std::string block = std::string(kCoverBufferMarker) +
                            "\n  search-key  =  ABC  \nTimestamp = 03/01/2021 10:11:12.345\n"
                            "Buffer-Id = 1234\nCallID = 7.9\nPeer-CallID = -7.9\n"
                            "Correlator = 12\nCalled-Number = \n"
                            "Calling-Number =1000\nSIP CallID = a = b\nSIP Session ID = s1\n"
                            "GUID = g1\nGUID = g2\nTenant = t\n" +
                            std::string(kCoverBufferEnd);
  const CoverBuffer c(block);
  EXPECT_EQ(c.searchKey, "ABC");
  EXPECT_EQ(c.timestamp, "03/01/2021 10:11:12.345");
  EXPECT_EQ(c.bufferId, 1234);
  EXPECT_EQ(c.callId, 7);
  EXPECT_EQ(c.peerCallId, -7);
  EXPECT_EQ(c.correlator, 12);
  EXPECT_EQ(c.calledNumber, "");
  EXPECT_EQ(c.callingNumber, ""); // no blank after the equals sign
  EXPECT_EQ(c.sipCallId, "");     // the separator twice
  EXPECT_EQ(c.sipSessionId, "s1");
  EXPECT_EQ(c.guid, "g2");
  EXPECT_EQ(c.tenant, "t");

  for (const std::string& other :
       {std::string(), "*Mar 1: " + std::string(kCoverBufferMarker) + "\nBuffer-Id = 1",
        std::string(kCoverBufferMarker) + " \nBuffer-Id = 1"}) {
    EXPECT_EQ(CoverBuffer(other).bufferId, 0) << other;
  }
  EXPECT_EQ(CoverBuffer("------------------ COVER BUFFER ---------------\nbuffer-id = 3").bufferId,
            3);
}

// Long digit runs once overflowed the 64-bit fields.
TEST(CoverBuffer, IntegerFieldsSaturateOnLongDigitRuns) {
  const CoverBuffer c(std::string(kCoverBufferMarker) +
                      "\nBuffer-Id = 99999999999999999999999\nCallID = -99999999999999999999999");
  EXPECT_EQ(c.bufferId, INT64_MAX);
  EXPECT_EQ(c.callId, -INT64_MAX);
}

} // namespace
