/*
 * Checks how a Webex App log becomes SIP messages: their time, direction, addresses and the SDP
 * that the log holds apart from them. The reader tests run whole texts through
 * ParseWebexAppWxCalling and look at the rows and messages in a ReaderRig. State carried from line
 * to line matters most here: a socket line gives the peer, a "v=0" block waits for a redacted
 * message, and a missing time is taken from the message before. The flavour tests at the end call
 * the line functions directly, so a failure there points to the parsing of one line and not to the
 * carried state.
 */
#include "parsers/webex/webex_app_log_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "parsers/sip_log_test_util.h"
#include "parsers/webex/webex_app_sip_flavour.h"

namespace sorvane {
namespace {

using testing::CountRows;
using testing::ReadFixture;
using testing::RunLogReader;
using testing::SipAt;
using testing::SipRow;
using testing::SipRows;

// Message times count from 1904, the test values from 1970. The gap is 24,107 days of 86,400,000
// ms, so both sides compare only after this is added.
constexpr int64_t kMsec1904To1970Test = 2'082'844'800'000;

// Compares bytes as they are, so the line ends in the searched text matter: "\r\n" before a block
// and "\n" within it are part of what is checked.
bool Holds(const SIPMessage& m, std::string_view text) {
  return m.GetMsgText().find(text) != std::string::npos;
}

TEST(WebexAppLogReader, CallingLogGivesTheTransportMessagesWithPeerAndOwnAddress) {
  ReaderRig app;
  // Supplies the text for a token named "callid". Tokens are written {!name!}, as the unmasking
  // test below shows.
  app.callingEnvironment["callid"] = "wx-1@192.168.1.10";
  RunLogReader(app, ParseWebexAppWxCalling, ReadFixture("webex/webex_app.log"), "webex.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {9, "INVITE", "Out", "10.20.30.40", "192.168.1.10"},
                              {21, "100 Trying", "In", "10.20.30.40", "192.168.1.10"},
                              {29, "200 OK", "In", "10.20.30.40", "192.168.1.10"},
                              {43, "ACK", "Out", "10.20.30.40", "192.168.1.10"},
                              {50, "INVITE", "Out", "10.20.30.40", "192.168.1.10"},
                              {59, "BYE", "In", "10.20.30.40", "192.168.1.10"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 65); // 64 lines and the empty one after the last line end
  EXPECT_EQ(SipAt(app, 0).GetCallId(), "wx-1@192.168.1.10");
  EXPECT_EQ(SipAt(app, 0).GetSourceFilePath(), "/logs/webex.log");
  // UTC times: local and GMT alike. A fraction counts by its digits; an
  // offset is taken off.
  const std::vector<int64_t> times = {1709648530512, 1709648530700, 1709648531123,
                                      1709648531300, 1709648531300, 1709648532000};
  for (size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(SipAt(app, i).GetEpochTimestamp(), times[i] + kMsec1904To1970Test) << i;
    EXPECT_EQ(SipAt(app, i).GetEpochTimestampGMT(), times[i] + kMsec1904To1970Test) << i;
  }
  EXPECT_EQ(SipAt(app, 2).GetTimestamp(), "03/05/2024 14:22:11.123");
  // No call records, one closing row.
  EXPECT_TRUE(app.state.iosGuidList == nullptr || app.state.iosGuidList->empty());
  EXPECT_TRUE(app.state.messageTypesFound->containsSIPMessage);
  EXPECT_EQ(CountRows(app, " Done Parsing"), 1);
}

// A block replaces the redaction placeholder of a message and is then used up. Order therefore
// decides the pairing, and a message with no block left keeps its placeholder.
TEST(WebexAppLogReader, EachSdpBlockFillsOneMessageFromItsFirstLine) {
  ReaderRig app;
  RunLogReader(app, ParseWebexAppWxCalling, ReadFixture("webex/webex_app.log"));
  // The outgoing INVITE takes the block logged before it, the origin line
  // (the one after the marker line) included.
  EXPECT_TRUE(Holds(SipAt(app, 0), "\r\nv=0\no=BroadWorks 1 1 IN IP4 192.168.1.10\ns=-\n"
                                   "c=IN IP4 192.168.1.10\nt=0 0\nm=audio 5004 RTP/AVP 0"));
  // The incoming 200 OK ("Content-Type:" without the blank) the next one.
  EXPECT_TRUE(Holds(SipAt(app, 2), "\r\nv=0\no=BroadWorks 9 9 IN IP4 10.20.30.40\ns=-\n"
                                   "c=IN IP4 10.20.30.40"));
  // The re-INVITE gets neither its own earlier block nor the peer's.
  EXPECT_TRUE(Holds(SipAt(app, 4), "****redacted from logs****"));
  // Finding "v=0" here would mean that a block already given to an earlier message was handed out
  // a second time.
  EXPECT_FALSE(Holds(SipAt(app, 4), "v=0"));
}

TEST(WebexAppLogReader, AMissingTimeKeepsThePreviousMessagesAndIsLogged) {
  ReaderRig app;
  RunLogReader(app, ParseWebexAppWxCalling, ReadFixture("webex/webex_app.log"));
  ASSERT_EQ(SipRows(app).size(), 6u);
  EXPECT_EQ(SipAt(app, 4).GetEpochTimestamp(), SipAt(app, 3).GetEpochTimestamp());
  EXPECT_EQ(CountRows(app, "line 50; the previous message's kept"), 1);

  // A first message without a time starts from 1970.
  ReaderRig first;
  // The transport line has no time and no message precedes it, so there is nothing to carry over.
  RunLogReader(first, ParseWebexAppWxCalling,
               "transport_tcp.cpp :BWC:INTERNAL: Writing request\n"
               "OPTIONS sip:x@10.0.0.2 SIP/2.0\nVia: SIP/2.0/TCP 10.0.0.1:5060\n");
  ASSERT_EQ(SipRows(first).size(), 1u);
  // Unix time 0 on the 1904 scale is the offset itself.
  EXPECT_EQ(SipAt(first, 0).GetEpochTimestamp(), kMsec1904To1970Test);
}

TEST(WebexAppLogReader, AnEntryLineRightAfterTheSdpMarkerIsReadAgain) {
  // The marker line directly followed by a transport line: the message is
  // not lost, and the block is "v=0" alone.
  const std::string text =
      "2024-03-05T14:22:10.000Z <Info> media.cpp :BWC:INTERNAL: v=0\n"
      "2024-03-05T14:22:10.100Z <Info> transport_tcp.cpp :BWC:INTERNAL: Writing request\n"
      "INVITE sip:x@10.0.0.2 SIP/2.0\nVia: SIP/2.0/TCP 10.0.0.1:5060\n"
      "Content-Type: application/sdp\n\n****redacted from logs****\n";
  ReaderRig app;
  RunLogReader(app, ParseWebexAppWxCalling, text);
  // No socket line came before, so the peer is "unknown"; the own address is the Via host of the
  // request being sent.
  ASSERT_EQ(SipRows(app), (std::vector<SipRow>{{2, "INVITE", "Out", "unknown", "10.0.0.1"}}));
  EXPECT_TRUE(SipAt(app, 0).GetMsgText().ends_with("\r\nv=0"));
  // Seven lines and the empty one after the last line end. The entry line that is read again must
  // not be counted twice.
  EXPECT_EQ(app.state.linesProcessed, 8);
}

TEST(WebexAppLogReader, AMessageWithItsOwnSdpTakesNoBlock) {
  // Only a redacted description waits for a block: the 183 below keeps its
  // own, and the block goes to the INVITE after it.
  const std::string text =
      "2024-03-05T14:22:10.000Z <Info> media.cpp :BWC:INTERNAL: v=0\n"
      "o=- 5 5 IN IP4 10.0.0.1\n"
      "2024-03-05T14:22:10.100Z <Info> transport_tcp.cpp :BWC:INTERNAL: Writing response\n"
      "SIP/2.0 183 Progress\nVia: SIP/2.0/TCP 10.0.0.2:5060\n"
      "Content-Type: application/sdp\n\nv=0\no=- 7 7 IN IP4 10.0.0.1\n"
      "2024-03-05T14:22:10.200Z <Info> transport_tcp.cpp :BWC:INTERNAL: Writing request\n"
      "INVITE sip:x@10.0.0.2 SIP/2.0\nVia: SIP/2.0/TCP 10.0.0.1:5060\n"
      "Content-Type: application/sdp\n\n****redacted from logs****\n";
  ReaderRig app;
  RunLogReader(app, ParseWebexAppWxCalling, text);
  ASSERT_EQ(SipRows(app).size(), 2u);
  // Message 0 stands between the block and the INVITE, so a block has to survive a message that
  // doesn't need it.
  EXPECT_FALSE(Holds(SipAt(app, 0), "o=- 5 5"));
  EXPECT_TRUE(Holds(SipAt(app, 1), "\r\nv=0\no=- 5 5 IN IP4 10.0.0.1"));
}

TEST(WebexAppLogReader, TokensInTheTransportLineAreUnmaskedBeforeItIsRead) {
  ReaderRig app;
  app.callingEnvironment["when"] = "2024-03-05T14:22:10.512Z";
  app.callingEnvironment["peer"] = "10.9.9.9";
  RunLogReader(
      app, ParseWebexAppWxCalling,
      "x stream_socket.cpp BWC:SCORTCH_IO remote: std::shared_ptr >{ ip: {!peer!}, port: 1 }\n"
      "{!when!} <Info> transport_tcp.cpp :BWC:INTERNAL: Received request\n"
      "OPTIONS sip:x@10.0.0.1 SIP/2.0\nTo: <sip:x@10.0.0.1>\n");
  ASSERT_EQ(SipRows(app), (std::vector<SipRow>{{2, "OPTIONS", "In", "10.9.9.9", "unknown"}}));
  EXPECT_EQ(SipAt(app, 0).GetEpochTimestamp(), 1709648530512 + kMsec1904To1970Test);
}

TEST(WebexAppSipFlavour, IsoTimesAlsoTakeAnOffsetInPlaceOfZ) {
  struct Case {
    const char* line;
    // With true, the time must be followed by " <", as at the start of a log entry; with false,
    // other text or nothing may follow.
    bool entry;
    std::optional<int64_t> msec;
  };
  // An offset is subtracted: 00:00:01 at -00:30 is 00:30:01 UTC, or 1801000 ms. The loose form
  // "T0:0:1:7Z" also passes, with one-digit fields and a colon before the fraction, whose "7"
  // counts as 700 ms.
  const Case cases[] = {
      {"1970-01-01T00:00:01.250Z <Info>", true, 1250},
      {"1970-01-01T00:00:01.5Z <Info>", true, 1500},          // ".5" is 500 ms
      {"1970-01-01T00:00:01.123456Z <Info>", true, 1123},     // ".123456" is 123 ms
      {"x 1970-01-01T01:00:01.000+01:00 <Info>", true, 1000}, // offset taken off
      {"1970-01-01T00:00:01.000-00:30 <Info>", true, 1801000},
      {"1970-01-01T00:00:01.000Z transport", false, 1000},
      {"1970-01-01T00:00:01.000Z transport", true, std::nullopt}, // no " <"
      {"1970-01-01T00:00:01.000 <Info>", true, std::nullopt},     // no zone
      {"1970-01-01 00:00:01.000Z <Info>", true, std::nullopt},
      {"--1970-01-01T0:0:1:7Z", false, 1700},
      {"1970-01-01T00:00:01.", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WebexAppIsoTime(c.line, c.entry), c.msec) << c.line;
}

TEST(WebexAppSipFlavour, TransportAndSocketLines) {
  // The words are matched without regard to case: "writing" makes it sent, "Response" makes it no
  // request.
  const auto sent = ReadWebexAppTransportLine(
      "2024-03-05T14:22:10.512Z TRANSPORT_TCP.cpp :bwc:internal: writing Response");
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->sent);
  EXPECT_FALSE(sent->request);
  // Both words: a request.
  const auto both = ReadWebexAppTransportLine(
      "transport_tcp.cpp :BWC:INTERNAL: Received request, not a response");
  ASSERT_TRUE(both);
  EXPECT_FALSE(both->sent);
  EXPECT_TRUE(both->request);
  // A line without a time is still a transport line. The empty value is what lets the reader fall
  // back to the previous message's time.
  EXPECT_FALSE(both->epochMsec);
  EXPECT_FALSE(ReadWebexAppTransportLine("transport_tcp.cpp :BWC:INTERNAL: closing"));

  const std::string socket = "stream_socket.cpp BWC:SCORTCH_IO remote: std::shared_ptr";
  EXPECT_EQ(WebexAppSocketPeer(socket + " >{ ip: 10.0.0.1, port: 1 } >{ ip: 10.0.0.2, port: 2 }"),
            "10.0.0.2");
  EXPECT_EQ(WebexAppSocketPeer(socket + " >{ ip: 10.0.0.1, port: 1 } >{ ip: 10.0.0.2 }"),
            "10.0.0.1");
  EXPECT_FALSE(WebexAppSocketPeer(socket + " >{ ip: 10.0.0.1 }"));
  // Recognising the line doesn't depend on an address being there, so a socket line may still give
  // no peer.
  EXPECT_TRUE(IsWebexAppSocketLine(socket));
}

} // namespace
} // namespace sorvane
