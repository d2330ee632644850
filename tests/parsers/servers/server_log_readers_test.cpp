// The readers of SIP server and platform logs on small excerpts of each
// format.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/message_kinds.h"
#include "core/page_buffer.h"
#include "input/array_iterator.h"
#include "parsers/servers/broadworks_log_reader.h"
#include "parsers/servers/cusp_log_reader.h"
#include "parsers/servers/cusp_trace_reader.h"
#include "parsers/servers/tps_xml_reader.h"
#include "parsers/servers/tropo_log_reader.h"
#include "parsers/servers/vcs_log_reader.h"
#include "parsers/sip_log_test_util.h"

namespace sorvane {
namespace {

using testing::CountRows;
using testing::ReadFixture;
using testing::SipAt;
using testing::SipRow;
using testing::SipRows;

// Each test reads into a fresh load.
void RunLogReader(ReaderRig& app, testing::LogReader reader, std::string_view text,
                  const std::string& name = "server.log") {
  app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
  testing::RunLogReader(app, reader, text, name);
}

const CdrDataStruct& CallOf(const ReaderRig& app, const std::string& guid) {
  return *app.state.iosGuidList->at(guid);
}

// --- CUSP SIP trace ---

// A column body runs to the next column line: the line with another date
// form stays in the Trying's text.
TEST(CuspTraceReader, ColumnLinesGiveMessages) {
  ReaderRig app;
  RunLogReader(app, ParseCuspTraceFile, ReadFixture("servers/cusp_trace.log"), "cusp.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {2, "INVITE", "In", "10.0.0.9", "10.0.0.2"},
                              {10, "100 Trying", "Out", "10.0.0.9", "10.0.0.2"},
                              {17, "BYE", "Out", "10.0.0.2", "10.0.0.9"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 24);
  EXPECT_EQ(SipAt(app, 0).GetTimestamp(), "03/10/2016 10:05:00.123");
  EXPECT_NE(SipAt(app, 1).GetMsgText().find("2016/03/10"), std::string::npos);
  EXPECT_EQ(CountRows(app, " Done Parsing"), 1);
  const CdrDataStruct& call = CallOf(app, "1111-2222-3333-4444");
  EXPECT_EQ(call.callingPartyNumber(), "1000");
  EXPECT_EQ(call.finalCalledPartyNumber(), "2000");
  EXPECT_EQ(call.dateTimeOriginationMsec, SipAt(app, 0).GetEpochTimestamp());
}

// A sentence that lacks the port part is a body line.
TEST(CuspTraceReader, SentenceLinesGiveMessagesWithTheProxyAsNode) {
  ReaderRig app;
  RunLogReader(app, ParseCuspTraceFile, ReadFixture("servers/cusp_sentences.log"), "cusp.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {2, "INVITE", "Out", "10.0.0.3", "10.0.0.2"},
                              {11, "180 Ringing", "In", "10.0.0.3", "10.0.0.2"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 21);
  EXPECT_EQ(SipAt(app, 0).GetTimestamp(), "03/10/2016 10:05:01.000");
  EXPECT_NE(SipAt(app, 1).GetMsgText().find("without ports"), std::string::npos);
  const CdrDataStruct& call = CallOf(app, "1111-2222-3333-4444");
  EXPECT_EQ(call.originalCalledPartyNumber(), "2001");
  EXPECT_EQ(call.finalCalledPartyNumber(), "2002");
}

TEST(CuspTraceReader, SplitsAtTheFirstDirectionColumnNotALaterTxInTheStartLine) {
  EXPECT_EQ(SplitCuspColumnLine("2016-03-10 10:05:00.123\tTX\tINVITE sip:TX@10.0.0.2 SIP/2.0"),
            "2016-03-10 10:05:00.123\tTX\n\tINVITE sip:TX@10.0.0.2 SIP/2.0");
  EXPECT_EQ(SplitCuspColumnLine("[worker-3] 2016-03-10 10:05:00.200  RX  SIP/2.0 200 OK"),
            "2016-03-10 10:05:00.200  RX\nSIP/2.0 200 OK");
  EXPECT_EQ(SplitCuspColumnLine("no date\tTX\tSIP/2.0 200 OK"), "");

  ReaderRig app;
  RunLogReader(app, ParseCuspTraceFile,
               "2016-03-10 10:05:00.123\tTX\tINVITE sip:RX-TX@10.0.0.2 SIP/2.0\n"
               "Via: SIP/2.0/UDP 10.0.0.9:5060;branch=z9hG4bK1\nCall-ID: c1\nCSeq: 1 INVITE\n");
  ASSERT_EQ(SipRows(app).size(), 1u);
  EXPECT_EQ(SipAt(app, 0).GetMsgName(), "INVITE");
  EXPECT_EQ(SipAt(app, 0).GetDirectionText(), "Out");
}

// The split line no longer holds "  TX  ": the reader's own flavour still
// reads it as a column text (time and direction from its first line).
TEST(CuspTraceReader, DoubleBlankColumnLineKeepsItsTimeAndDirectionAfterTheSplit) {
  ReaderRig app;
  RunLogReader(app, ParseCuspTraceFile,
               "2016-03-10 10:05:00.200  TX  SIP/2.0 100 Trying\nVia: SIP/2.0/UDP "
               "10.0.0.9:5060;branch=z9hG4bK1\nCall-ID: c1\nCSeq: 1 INVITE\n");
  ASSERT_EQ(SipRows(app).size(), 1u);
  EXPECT_EQ(SipAt(app, 0).GetTimestamp(), "03/10/2016 10:05:00.200");
  EXPECT_EQ(SipAt(app, 0).GetDirectionText(), "Out");
}

TEST(CuspTraceReader, ColumnLineTests) {
  struct Case {
    const char* line;
    bool marker, column;
  };
  const Case cases[] = {
      {"2016-03-10 10:05:00.123\tTX\tx", true, true},
      {"2016-03-10 10:05:00.123  RX  x", true, true},
      {"2016-03-10 10:05:00.123 TX x", false, true},
      {"2016/03/10 10:05:00.123\tTX", true, false},
      {"x\tRX 2016-03-10 10:05:00.123", true, false},
      {"2016-03-10 10:05:00:123 rx", false, true},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(HasCuspColumnMarker(c.line), c.marker);
    EXPECT_EQ(IsCuspColumnLine(c.line), c.column);
  }
}

// --- CUSP log ---

TEST(CuspLogReader, PacketsGiveMessagesWithTheirSdpAndNoHeaderCarriesOver) {
  ReaderRig app;
  RunLogReader(app, ParseCuspLogTraceFile, ReadFixture("servers/cusp_log.log"), "cusp.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {1, "INVITE", "Out", "10.1.1.2", "10.1.1.1"},
                              {16, "180 Ringing", "In", "10.1.1.3", "10.1.1.1"},
                              {25, "BYE", "", "", ""},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 32);
  const SIPMessage& invite = SipAt(app, 0);
  EXPECT_EQ(invite.GetTimestamp(), "05/01/2024 10:20:30.123");
  EXPECT_EQ(invite.GetEpochTimestamp(), 3'797'403'630'123);
  EXPECT_NE(invite.GetMsgText().find("application/sdp\n\nv=0\no=- 1 1 IN IP4 10.1.1.1\nc=IN"),
            std::string::npos);
  // The header that names no direction takes nothing from the one before.
  EXPECT_EQ(SipAt(app, 2).GetEpochTimestamp(), kMsec1904To1970);
  EXPECT_EQ(CountRows(app, "Tried to parse CUSP message but did not find Sending or Received"), 1);
  const CdrDataStruct& call = CallOf(app, "0123-4567-89ab-cdef");
  EXPECT_EQ(call.dateTimeOrigination(), "3797403630");
  EXPECT_EQ(call.finalCalledPartyNumber(), "2001");
  EXPECT_EQ(call.OutgoingProtocolID(), "1");
}

TEST(CuspLogReader, PacketLineGivesBothSidesAndTheTimeAsWritten) {
  const CuspPacketLine sent = ReadCuspPacketLine(
      "DEBUG 2024.5.1 10:20:30:1234 DsSipLlApi.Wire - Sending TCP packet on 1.1.1.1:5060,"
      "destination 2.2.2.2:5070");
  EXPECT_EQ(sent.direction, "TX");
  EXPECT_EQ(std::string(sent.sourceIp) + ":" + std::string(sent.sourcePort), "1.1.1.1:5060");
  EXPECT_EQ(std::string(sent.destinationIp) + ":" + std::string(sent.destinationPort),
            "2.2.2.2:5070");
  EXPECT_EQ(sent.epochMsec, 1'714'558'830'000 + 1234);
  const CuspPacketLine both = ReadCuspPacketLine("x DsSipLlApi.Wire Sending Received");
  EXPECT_EQ(both.direction, "TX");
  EXPECT_EQ(both.sourceIp, "");
  EXPECT_EQ(both.epochMsec, 0);
  // Digit runs too long for a date neither overflow nor go before 1970.
  const CuspPacketLine huge = ReadCuspPacketLine(
      "DEBUG 0001.99999999999999999999.1 1:1:1:99999999999999999999 DsSipLlApi.Wire - Received "
      "UDP packet on 1.1.1.1:1, source 2.2.2.2:2");
  EXPECT_EQ(huge.direction, "RX");
  EXPECT_GE(huge.epochMsec, 0);
}

// Other records of the server stand between its packets: a message ends at
// the next record, so none of them joins the SIP text before it.
TEST(CuspLogReader, MessageEndsAtTheNextLogRecord) {
  ReaderRig app;
  RunLogReader(app, ParseCuspLogTraceFile, ReadFixture("servers/cusp_records_between.log"),
               "cusp.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {1, "INVITE", "In", "10.1.1.2", "10.1.1.1"},
                              {16, "INVITE", "Out", "10.1.1.3", "10.1.1.1"},
                              {31, "100 Trying", "In", "10.1.1.3", "10.1.1.1"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 42);
  for (size_t i = 0; i < 3; ++i) {
    const std::string_view text = SipAt(app, i).GetMsgText();
    EXPECT_EQ(text.find(" INFO "), std::string::npos) << i;
    EXPECT_EQ(text.find("DsSipObject"), std::string::npos) << i;
  }
  EXPECT_NE(SipAt(app, 1).GetMsgText().find("m=audio 20000 RTP/AVP 0"), std::string::npos);

  // Lines of a message that merely hold a level word or a date stay in it;
  // a record's first line and any line with the packet marker end it.
  struct Case {
    const char* line;
    bool ends;
  };
  const Case cases[] = {
      {"[RESPONSEI.2] WARN 2024.05.01 10:20:30:201 x - y", true},
      {"ERROR 2024.05.01 10:20:30:201 x - y", true},
      {"[t]  INFO  2024.05.01 10:20:30:201 x", true},
      {"a=X-info: INFO 2024.05.01", false},
      {"Subject: DEBUG 2024.05.01", false},
      {"[t] DEBUG at 2024.05.01", false},
      {"[t DEBUG 2024.05.01 10:20:30:201", false},
      {"DEBUG 24.05.01 10:20:30:201", false},
      {"\tWARN 2024.05.01 10:20:30:201 x", true},
      {"FATAL 2024.", true},
      {"Type: TRACE 2024.05.01", false},
      {"F", false},
      {"[", false},
      {"", false},
      // Near misses of the packet marker.
      {"DsSipLlApi.Wir", false},
      {"sSipLlApi.Wire and more", false},
      {"dssipllapi.wire - Sending", false},
      {"DsSipLlApi:Wire", false},
      {"LLLLLLLLLLLLLLLLLLLLLLLL", false},
  };
  for (const Case& c : cases) {
    RunLogReader(app, ParseCuspLogTraceFile,
                 "[w] DEBUG 2024.05.01 10:20:30:123 DsSipLlApi.Wire - Received UDP packet on "
                 "10.1.1.1:5060, source 10.1.1.2:5060\nBYE sip:a@b SIP/2.0\n" +
                     std::string(c.line) + "\nCall-ID: k\n");
    ASSERT_EQ(SipRows(app).size(), 1u) << c.line;
    EXPECT_EQ(SipAt(app, 0).GetCallId().empty(), c.ends) << c.line;
  }
  // The packet marker anywhere in a line starts the next packet there.
  for (const char* line :
       {"x DsSipLlApi.Wire", "DsSipLlApi.Wire", "a=X: LLLLLLLLLLLLLLLL DsSipLlApi.WireL",
        "DsSipLlApi.WireDsSipLlApi.Wire"}) {
    RunLogReader(app, ParseCuspLogTraceFile,
                 "[w] DEBUG 2024.05.01 10:20:30:123 DsSipLlApi.Wire - Received UDP packet on "
                 "10.1.1.1:5060, source 10.1.1.2:5060\nBYE sip:a@b SIP/2.0\n" +
                     std::string(line) + "\nCall-ID: k\n");
    ASSERT_EQ(SipRows(app).size(), 2u) << line;
    EXPECT_TRUE(SipAt(app, 0).GetCallId().empty()) << line;
    EXPECT_EQ(SipAt(app, 1).GetCallId(), "k") << line;
  }
}

// --- VCS / Expressway ---

// An Expressway excerpt pasted from a page: one blank after the level's
// colon, the local time with milliseconds before its offset.
TEST(VcsLogReader, PastedLogKeepsItsEntriesAndLocalTimes) {
  ReaderRig app;
  RunLogReader(app, ParseVcsTraceFile, ReadFixture("servers/vcs_pasted.log"), "vcs.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {16, "INVITE", "In", "10.0.0.2", "10.0.0.1"},
                              {26, "100 Trying", "Out", "10.0.0.2", "10.0.0.1"},
                              {36, "INVITE", "Out", "10.0.0.3", "10.0.0.1"},
                              {46, "180 Ringing", "In", "10.0.0.3", "10.0.0.1"},
                              {56, "180 Ringing", "Out", "10.0.0.2", "10.0.0.1"},
                          }));
  const SIPMessage& invite = SipAt(app, 0);
  EXPECT_EQ(invite.GetTimestamp(), "05/03/2019 10:16:23.373");
  EXPECT_EQ(invite.GetEpochTimestampGMT() - invite.GetEpochTimestamp(), 14'400'000);
  EXPECT_NE(invite.GetMsgText().find("m=audio 20000 RTP/AVP 0"), std::string::npos);
}

TEST(VcsLogReader, SipAndH323EntriesGiveTheirMessages) {
  ReaderRig app;
  RunLogReader(app, ParseVcsTraceFile, ReadFixture("servers/vcs.log"), "vcs.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {14, "INVITE", "In", "10.0.0.2", "10.0.0.1"},
                              {22, "SETUP", "In", "10.0.0.3", "vcs01"},
                              {27, "terminalCapabilitySet", "Out", "10.0.0.3", "vcs01"},
                              {38, "200 OK", "Out", "10.0.0.2", "10.0.0.1"},
                              {43, "registrationRequest", "In", "10.0.0.3", "vcs01"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 43);
  const MessageList& list = *app.state.msgList;
  EXPECT_EQ(list.At(0)->GetTimestamp(), "09/10/2014 10:03:53.123");
  EXPECT_EQ(list.At(1)->GetMsgType(), kMsgTypeH225);
  EXPECT_TRUE(app.state.messageTypesFound->containsQ931Message);
  EXPECT_TRUE(app.state.messageTypesFound->containsSIPMessage);
  const CdrDataStruct& call = CallOf(app, "0AAA0BBB-0CCC-0DDD-0EEE-0FFF00001111");
  EXPECT_EQ(call.callingPartyNumber(), "1000");
  EXPECT_EQ(call.finalCalledPartyNumber(), "2001");
}

// A bar inside a header and one inside a crypto line are text; the SDP
// stays in the message up to the bar alone on its line.
TEST(VcsLogReader, OnlyABarAloneClosesTheSipMessage) {
  ReaderRig app;
  RunLogReader(app, ParseVcsTraceFile, ReadFixture("servers/vcs.log"), "vcs.log");
  const std::string_view text = SipAt(app, 0).GetMsgText();
  EXPECT_NE(text.find("\nINVITE sip:2000@10.0.0.1 SIP/2.0\n"), std::string::npos);
  EXPECT_NE(text.find("From: \"Sales | East\""), std::string::npos);
  EXPECT_NE(text.find("a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:abcd|2^31|1:1"),
            std::string::npos);
  EXPECT_EQ(SipAt(app, 0).fromHeaderUser, "1000");
}

TEST(VcsLogReader, H245EntryIsATimedH245Message) {
  ReaderRig app;
  RunLogReader(app, ParseVcsTraceFile, ReadFixture("servers/vcs.log"), "vcs.log");
  const Message& h245 = *app.state.msgList->At(2);
  EXPECT_EQ(h245.GetMsgType(), kMsgTypeH245);
  EXPECT_EQ(h245.GetTimestamp(), "09/10/2014 10:03:55.000");
  EXPECT_NE(h245.GetEpochTimestamp(), 0);
  EXPECT_TRUE(app.state.messageTypesFound->containsH245Message);
}

// An entry with no closing line ends where the next entry begins; the
// message's line is the last line the entry took.
TEST(VcsLogReader, BodiesStopAtTheNextEntryLine) {
  ReaderRig app;
  RunLogReader(app, ParseVcsTraceFile, ReadFixture("servers/vcs.log"), "vcs.log");
  const std::string_view ok = SipAt(app, 3).GetMsgText();
  EXPECT_EQ(ok.find("network.h323"), std::string::npos);
  EXPECT_EQ(ok.find("RasMessage"), std::string::npos);
}

// --- BroadWorks / WxCAS ---

TEST(BroadworksLogReader, EntriesGiveMessagesAndTheHostNameDescribesTheNode) {
  ReaderRig app;
  RunLogReader(app, ParseBroadworkLog, ReadFixture("servers/broadworks.log"), "bw.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {2, "INVITE", "Out", "10.9.9.9", "10.8.8.8"},
                              {18, "180 Ringing", "In", "10.9.9.9", "10.8.8.8"},
                              {27, "BYE", "In", "", "10.8.8.8"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 41);
  const SIPMessage& invite = SipAt(app, 0);
  EXPECT_EQ(invite.GetTimestamp(), "05/04/2023 12:00:00.123");
  // One empty line between headers and body, none inside the SDP.
  EXPECT_NE(invite.GetMsgText().find(
                "application/sdp\n\nv=0\no=- 1 1 IN IP4 10.8.8.8\nc=IN IP4 10.8.8.8"),
            std::string::npos);
  // The entry after the Ringing has a stamp without a zone and starts where
  // the Ringing's text stops: it takes the Ringing's time.
  EXPECT_EQ(SipAt(app, 1).GetMsgText().find("Call Half"), std::string::npos);
  EXPECT_EQ(SipAt(app, 2).GetTimestamp(), "05/04/2023 12:00:01.000");
  EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.8.8.8"), "wxcas-node-1.example.com");
  EXPECT_EQ(CallOf(app, "9999-8888-7777-6666").callingPartyNumber(), "1000");
}

TEST(BroadworksLogReader, LearntHostNameLeavesATypedDescription) {
  ReaderRig app;
  app.deviceAliasList.SetDescriptionForIp("10.8.8.8", "edge SBC");
  RunLogReader(app, ParseBroadworkLog, ReadFixture("servers/broadworks.log"), "bw.log");
  EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.8.8.8"), "edge SBC");
}

// An application server's log: entries stamped in the server's zone, a
// correlation id and an empty line before the address line, media server
// legs as " | SipMedia | " entries, other categories' entries in between.
TEST(BroadworksLogReader, ServerZoneEntriesWithLinesBeforeTheAddressGiveEveryMessage) {
  ReaderRig app;
  RunLogReader(app, ParseBroadworkLog, ReadFixture("servers/broadworks_as.log"), "bw.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {5, "INVITE", "In", "10.61.205.219", "10.61.205.10"},
                              {27, "100 Trying", "Out", "10.61.205.219", "10.61.205.10"},
                              {39, "INVITE", "Out", "10.61.205.40", "10.61.205.10"},
                              {60, "200 OK", "In", "10.61.205.40", "10.61.205.10"},
                              {82, "ACK", "Out", "10.61.205.40", "10.61.205.10"},
                              {97, "180 Ringing", "Out", "10.61.205.219", "10.61.205.10"},
                              {109, "200 OK", "Out", "10.61.205.219", "10.61.205.10"},
                              {131, "ACK", "In", "10.61.205.219", "10.61.205.10"},
                              {143, "BYE", "In", "10.61.205.219", "10.61.205.10"},
                              {155, "200 OK", "Out", "10.61.205.219", "10.61.205.10"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 167);
  // 16:51:41.106 CET.
  EXPECT_EQ(SipAt(app, 0).GetTimestamp(), "01/26/2023 15:51:41.106");
  EXPECT_EQ(SipAt(app, 9).GetTimestamp(), "01/26/2023 15:52:10.020");
  const std::string_view invite = SipAt(app, 0).GetMsgText();
  EXPECT_TRUE(invite.starts_with("INVITE sip:+4930654321@10.61.205.10:5060 SIP/2.0\n"));
  EXPECT_NE(invite.find("Content-Length: 180\n\nv=0\n"), std::string::npos);
  // The entry of another category after the ACK is no part of it.
  EXPECT_EQ(SipAt(app, 4).GetMsgText().find("Media connected"), std::string::npos);
  EXPECT_EQ(SipAt(app, 4).GetMsgText().find("CorrelationId"), std::string::npos);
  EXPECT_EQ(CountRows(app, "its times are read as UTC"), 0);
}

// A stamp is read in the zone named after it; without a zone name or a stamp
// the entry keeps the time of the entry before; an unknown name is read as
// UTC with one debug-log row.
// What follows a stamp in the entries of the stamp tests.
constexpr std::string_view kStampRest = " | Info | Sip | x\n\tSIP Bytes IN from 10.8.8.8:5060\n"
                                        "OPTIONS sip:b@h SIP/2.0\nCall-ID: c1\n\n\n";

// Reads an entry at 09:00 UTC and then one with `stamp`; the second
// message's time, in UTC.
std::string SecondStampReads(ReaderRig& app, std::string_view stamp) {
  const std::string rest(kStampRest);
  RunLogReader(app, ParseBroadworkLog,
               "2023.05.04 09:00:00:000 UTC" + rest + std::string(stamp) + rest);
  EXPECT_EQ(SipRows(app).size(), 2u) << stamp;
  return SipRows(app).size() == 2 ? SipAt(app, 1).GetTimestamp() : std::string();
}

TEST(BroadworksLogReader, StampIsReadInItsZone) {
  const std::string rest(kStampRest);
  const struct {
    const char* line;
    const char* expected; // UTC
  } cases[] = {
      {"2023.05.04 12:00:00:123 UTC", "05/04/2023 12:00:00.123"},
      {"2023.05.04 12:00:00:123 gmt", "05/04/2023 12:00:00.123"},
      {"2023.01.26 16:51:41:106 CET", "01/26/2023 15:51:41.106"},
      {"2023.05.04 12:00:00:123 CEST", "05/04/2023 10:00:00.123"},
      {"2023.05.04 12:00:00:123 EEST", "05/04/2023 09:00:00.123"},
      {"2023.05.04 12:00:00:123 WET", "05/04/2023 12:00:00.123"},
      {"2023.01.04 12:00:00:123 EST", "01/04/2023 17:00:00.123"},
      {"2023.05.04 12:00:00:123 EDT", "05/04/2023 16:00:00.123"},
      {"2023.05.04 12:00:00:123 CDT", "05/04/2023 17:00:00.123"},
      {"2023.05.04 12:00:00:123 MST", "05/04/2023 19:00:00.123"},
      {"2023.05.04 23:30:00:000 PDT", "05/05/2023 06:30:00.000"},
      {"2023.01.01 00:30:00:000 CET", "12/31/2022 23:30:00.000"},
      {"2023.05.04 12:00:00:123", "05/04/2023 09:00:00.000"},
      {"no stamp", "05/04/2023 09:00:00.000"},
  };
  for (const auto& c : cases) {
    ReaderRig app;
    EXPECT_EQ(SecondStampReads(app, c.line), c.expected) << c.line;
    EXPECT_EQ(CountRows(app, "its times are read as UTC"), 0) << c.line;
  }
  ReaderRig app;
  RunLogReader(app, ParseBroadworkLog,
               "2023.05.04 12:00:00:123 XYZT" + rest + "2023.05.04 12:00:01:000 QQQ" + rest);
  ASSERT_EQ(SipRows(app).size(), 2u);
  EXPECT_EQ(SipAt(app, 0).GetTimestamp(), "05/04/2023 12:00:00.123");
  EXPECT_EQ(SipAt(app, 1).GetTimestamp(), "05/04/2023 12:00:01.000");
  EXPECT_EQ(
      CountRows(app, "BroadWorks log: time zone \"XYZT\" is unknown; its times are read as UTC"),
      1);
  EXPECT_EQ(CountRows(app, "its times are read as UTC"), 1);
}

// Stamps of other shapes than two digits a number: fewer or more digits,
// a long millisecond run, cut short, a high byte or another separator in
// place, text before the stamp. What cannot be read keeps the time before.
TEST(BroadworksLogReader, StampsOfOddShapesAreReadDigitRunByDigitRun) {
  const struct {
    const char* line;
    const char* expected; // UTC
  } cases[] = {
      {"2023.5.4 9:0:0:7 UTC", "05/04/2023 09:00:00.007"},
      {"2023.005.04 012:00:00:123 UTC", "05/04/2023 12:00:00.123"},
      {"2023.05.04 12:00:00:1 UTC", "05/04/2023 12:00:00.001"},
      {"2023.05.04 12:00:00:1234567 UTC", "05/04/2023 12:16:39.999"},
      {"2023.05.04 12:00:00: UTC", "05/04/2023 09:00:00.000"},
      {"2023.05.04 12:00:00:", "05/04/2023 09:00:00.000"},
      {"2023.05.04 12:00:0", "05/04/2023 09:00:00.000"},
      {"2023.05.04 12:00:00:123UTC", "05/04/2023 09:00:00.000"},
      {"2023.05.04 1\xC3:00:00:123 UTC", "05/04/2023 09:00:00.000"},
      {"2023.05.04\t12:00:00:123 UTC", "05/04/2023 09:00:00.000"},
      {"2023.05.04 12:00.00:123 UTC", "05/04/2023 09:00:00.000"},
      {"x 2023.05.04 12:00:00:123 UTC", "05/04/2023 12:00:00.123"},
      {"2023.05.04 12:00:00:123 2024.01.02 03:04:05:006 UTC", "05/04/2023 09:00:00.000"},
  };
  for (const auto& c : cases) {
    ReaderRig app;
    EXPECT_EQ(SecondStampReads(app, c.line), c.expected) << c.line;
  }
}

// The address line is the first "SIP Bytes" line within four lines of the
// entry line; an entry without one gives no message.
TEST(BroadworksLogReader, AddressLineIsFoundWithinTheEntrysFirstLines) {
  const std::string message = "OPTIONS sip:b@h SIP/2.0\nCall-ID: c1\n\n\n";
  const std::string entry = "2023.05.04 12:00:00:123 UTC | Info | SipMedia | x\n";
  const std::string address = "\tudp 9 SIP Bytes OUT to 10.8.8.8:5060\n";
  const struct {
    const char* what;
    std::string before; // lines between the entry line and the address line
    size_t messages;
  } cases[] = {
      {"right after", "", 1},
      {"correlation id and empty line", "\tCorrelationId=1\n\n", 1},
      {"three lines", "a\n\nb\n", 1},
      {"four lines", "a\n\nb\nc\n", 0},
  };
  for (const auto& c : cases) {
    ReaderRig app;
    RunLogReader(app, ParseBroadworkLog, entry + c.before + address + message);
    ASSERT_EQ(SipRows(app).size(), c.messages) << c.what;
    if (c.messages > 0) {
      EXPECT_EQ(SipAt(app, 0).GetMsgText(), "OPTIONS sip:b@h SIP/2.0\nCall-ID: c1") << c.what;
      EXPECT_EQ(SipAt(app, 0).GetDirectionText(), "Out") << c.what;
    }
  }
}

// Cut at any byte, the log gives no more messages than whole and counts every
// line; long runs of stamps, bars and digits are read in one pass.
TEST(BroadworksLogReader, CutOrHostileLogsAreReadSafely) {
  const std::string whole = ReadFixture("servers/broadworks_as.log");
  for (size_t n = 0; n <= whole.size(); n += 23) {
    ReaderRig app;
    const std::string cut = whole.substr(0, n);
    RunLogReader(app, ParseBroadworkLog, cut, "bw.log");
    EXPECT_LE(SipRows(app).size(), 10u) << n;
    EXPECT_EQ(app.state.linesProcessed,
              cut.empty() ? 0 : std::count(cut.begin(), cut.end(), '\n') + 1)
        << n;
  }
  std::string stamps;
  for (int i = 0; i < 20000; ++i)
    stamps += "2023.01.26 16:51:41:106 ";
  const std::string hostile[] = {
      stamps + "CET | Info | Sip | x\n\tSIP Bytes IN from 1.2.3.4:5\nOPTIONS sip:a@b SIP/2.0\n",
      std::string(300000, '|') + " | Sip | \n",
      " | Sip" + std::string(300000, 'a') + "\n" + std::string(300000, '9') + "." +
          std::string(300000, '9') + "\n",
  };
  for (const std::string& text : hostile) {
    ReaderRig app;
    RunLogReader(app, ParseBroadworkLog, text, "bw.log");
    EXPECT_LE(SipRows(app).size(), 1u);
  }
}

// The message text is the trimmed lines with one empty line before the
// body, whatever blanks and line ends the file has around them.
TEST(BroadworksLogReader, MessageTextIsTheSameWhateverBlanksAndLineEndsSurroundIt) {
  const std::string expected = "OPTIONS sip:b@h SIP/2.0\nCall-ID: c1\nCSeq: 1 OPTIONS\n"
                               "Content-Type: application/sdp\n\nv=0\nc=IN IP4 10.1.1.1";
  const std::string head = "2023.05.04 12:00:00:123 UTC | Info | Sip | x\n\tudp 9 Bytes\n"
                           "\tSIP Bytes OUT to 10.8.8.8:5060\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain", head + expected + "\n"},
      {"blanks on the first line", head + "  OPTIONS sip:b@h SIP/2.0\t\nCall-ID: c1\n"
                                          "CSeq: 1 OPTIONS\nContent-Type: application/sdp\n\n"
                                          "v=0\nc=IN IP4 10.1.1.1\n"},
      {"blanks before the empty line",
       head + "OPTIONS sip:b@h SIP/2.0\nCall-ID: c1 \nCSeq: 1 OPTIONS\n"
              "Content-Type: application/sdp \n\nv=0\nc=IN IP4 10.1.1.1\n"},
      {"blanks in the body", head + "OPTIONS sip:b@h SIP/2.0\nCall-ID: c1\nCSeq: 1 OPTIONS\n"
                                    "Content-Type: application/sdp\n\n\tv=0\nc=IN IP4 10.1.1.1 \n"},
      {"CR LF line ends", "2023.05.04 12:00:00:123 UTC | Info | Sip | x\r\n\tudp 9 Bytes\r\n"
                          "\tSIP Bytes OUT to 10.8.8.8:5060\r\nOPTIONS sip:b@h SIP/2.0\r\n"
                          "Call-ID: c1\r\nCSeq: 1 OPTIONS\r\nContent-Type: application/sdp\r\n"
                          "\r\nv=0\r\nc=IN IP4 10.1.1.1\r\n\r\n\r\n"},
      {"next entry right after", head + expected + "\n" + head + expected},
  };
  for (const auto& c : cases) {
    ReaderRig app;
    RunLogReader(app, ParseBroadworkLog, c.text);
    ASSERT_GE(app.state.msgList->GetNumMessages(), 1) << c.what;
    EXPECT_EQ(SipAt(app, 0).GetMsgText(), expected) << c.what;
  }
}

// A body ends at a line that holds " | Sip", letters and " | " anywhere,
// whatever bars the lines before it hold; the far end is the first address
// after the lead in any letter case.
TEST(BroadworksLogReader, MarkersAndFarEndsAreFoundWhereverTheyStand) {
  const std::string entry = "2023.05.04 12:00:00:123 UTC | Info | Sip | x\n";
  const std::string in = "\tSIP Bytes IN from 10.8.8.8:5060\n";
  const std::string message = "OPTIONS sip:b@h SIP/2.0\nCall-ID: c1";
  std::string headers;
  for (size_t i = 1; i <= 40; ++i)
    headers += "X-" + std::to_string(i) + ": " + std::string(i * 3, 'a') + "\n";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> ips; // of the messages made
    std::string firstText;
  } cases[] = {
      {"bars that make no marker",
       entry + in + message + "\nX-A: a | b | Sip\nX-B: | Sip |\n",
       {"10.8.8.8"},
       message + "\nX-A: a | b | Sip\nX-B: | Sip |"},
      {"a bar first on the line",
       entry + in + message + "\n| Sip | z\n",
       {"10.8.8.8"},
       message + "\n| Sip | z"},
      {"a marker without a stamp",
       entry + in + message + "\n | SipMedia | y\n" + in + message,
       {"10.8.8.8", "10.8.8.8"},
       message},
      {"a marker after many lines with no bar",
       entry + in + message + "\n" + headers + entry + in + message,
       {"10.8.8.8", "10.8.8.8"},
       message + "\n" + headers.substr(0, headers.size() - 1)},
      {"the lead in other letters first",
       entry + "\tsip bytes in from 10.1.1.1:1 SIP Bytes IN from 10.8.8.8:5060\n" + message,
       {"10.1.1.1"},
       message},
      {"the lead as written first with no address",
       entry + "\tSIP Bytes IN from x sip BYTES in FROM 10.1.1.1:1\n" + message,
       {"10.1.1.1"},
       message},
      {"the lead in other letters first with no address",
       entry + "\tSIP BYTES IN FROM x SIP Bytes IN from 10.8.8.8:5060\n" + message,
       {"10.8.8.8"},
       message},
  };
  for (const auto& c : cases) {
    ReaderRig app;
    RunLogReader(app, ParseBroadworkLog, c.text);
    std::vector<std::string> ips;
    for (const SipRow& row : SipRows(app))
      ips.push_back(row.ip);
    EXPECT_EQ(ips, c.ips) << c.what;
    if (!ips.empty()) {
      EXPECT_EQ(SipAt(app, 0).GetMsgText(), c.firstText) << c.what;
    }
  }
}

// The direction is "SIP Bytes OUT" anywhere on the address line, else "SIP
// Bytes IN", both as written; the far end follows the first lead of that
// direction in any letter case that has an address after it.
TEST(BroadworksLogReader, AddressLineGivesTheDirectionAndFarEndWhereverItsWordsStand) {
  const std::string entry = "2023.05.04 12:00:00:123 UTC | Info | Sip | x\n";
  const std::string message = "\nOPTIONS sip:b@h SIP/2.0\nCall-ID: c1\n";
  const struct {
    const char* line;
    const char* direction; // empty: no message
    const char* ip;
  } cases[] = {
      {"\tSIP Bytes OUT to 10.2.2.2:2", "Out", "10.2.2.2"},
      {"\tSIP Bytes IN from 10.1.1.1:1", "In", "10.1.1.1"},
      {"\tSIP Bytes IN from 10.1.1.1:1 SIP Bytes OUT to 10.2.2.2:2", "Out", "10.2.2.2"},
      {"\tSIP Bytes IN from 10.1.1.1:1SIP Bytes OUT to 10.2.2.2:2", "Out", "10.2.2.2"},
      {"\tSIP Bytes IN from SIP Bytes OUT to 10.2.2.2:2", "Out", "10.2.2.2"},
      {"\tSIP Bytes IN from 10.1.1.1:1 SIP Bytes OUT", "Out", ""},
      {"\tSIP Bytes OUT to 10.2.2.2:2 SIP Bytes OUT to 10.3.3.3:3", "Out", "10.2.2.2"},
      {"\tSIP Bytes OUT to 10.2.2.2:2\xFF", "Out", "10.2.2.2"},
      {"\tSIP Bytes IN from 1.2.3.4:56789012", "In", "1.2.3.4"},
      {"SIP Bytes OUT to 1.2.3.4:5", "Out", "1.2.3.4"},
      {"\tSIP Bytes OUT to 10.2.2.2:2 and more text after it", "Out", "10.2.2.2"},
      {"\tSIP Bytes OUT to 100.200.100.2:50 x", "Out", "100.200.100.2"},
      {"\tSIP Bytes OUT to 10.2.2.2:50600000000000000000 x", "Out", "10.2.2.2"},
      {"\tSIP Bytes OUT to 1234567890123456789.2.2.2:2 x", "Out", "1234567890123456789.2.2.2"},
      {"\tSIP Bytes OUT to 10.2.2.2 :2 x", "Out", ""},
      {"\tSIP Bytes OUT to 10.2.2.2.2:2 x", "Out", ""},
      {"\tSIP Bytes OUT to 10.2.2.2:x SIP Bytes OUT to 10.3.3.3:3", "Out", "10.3.3.3"},
      {"\tSIP Bytes x SIP Bytes IN from 10.1.1.1:1", "In", "10.1.1.1"},
      {"\tSIP Bytes OUT 7 SIP Bytes OUT to 10.2.2.2:2", "Out", "10.2.2.2"},
      {"\tSIP Bytes IN 7 sip bytes in from 10.1.1.1:1", "In", "10.1.1.1"},
      {"\tsip bytes out to 10.2.2.2:2 SIP Bytes IN from 10.1.1.1:1", "In", "10.1.1.1"},
      {"SIP Bytes OUT to 10.2.2.2:2x", "Out", "10.2.2.2"},
      {"\tSIP Bytes OUT to 10.2.2.2:", "Out", ""},
      {"\tSIP Bytes OUT to 10.2.2:2", "Out", ""},
      {"\tSIP Bytes OUT to 10.2.2.\xC3:2", "Out", ""},
      {"\tSIP Bytes OUT to 10..2.2:2", "Out", ""},
      {"\tSIP Bytes OUT to", "Out", ""},
      {"\tSIP Bytes OU", "", ""},
      {"\tSIP Bytes  OUT to 10.2.2.2:2", "", ""},
      {"\tSIP BYTES OUT to 10.2.2.2:2", "", ""},
      {"\tSIP Bytes ", "", ""},
  };
  for (const auto& c : cases) {
    ReaderRig app;
    RunLogReader(app, ParseBroadworkLog, entry + c.line + message);
    const std::vector<SipRow> rows = SipRows(app);
    ASSERT_EQ(rows.size(), *c.direction ? 1u : 0u) << c.line;
    if (!rows.empty()) {
      EXPECT_EQ(rows[0].direction, c.direction) << c.line;
      EXPECT_EQ(rows[0].ip, c.ip) << c.line;
    }
  }
}

// Lines past the end of the file are not counted.
TEST(BroadworksLogReader, EntryOnTheLastLineCountsOnlyTheLinesThatExist) {
  ReaderRig app;
  RunLogReader(app, ParseBroadworkLog, "a\n2023.05.04 12:00:00:123 UTC | Info | Sip | x");
  EXPECT_TRUE(SipRows(app).empty());
  EXPECT_EQ(app.state.linesProcessed, 2);
}

// --- TPS XML ---

TEST(TpsXmlReader, SipMessageElementsGiveMessagesWithLineNumberZero) {
  ReaderRig app;
  RunLogReader(app, ParseTpsProtocolLog, ReadFixture("servers/tps.xml"), "tps.xml");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {0, "INVITE", "In", "10.5.5.5", "10.6.6.6"},
                              {0, "180 Ringing", "Out", "10.5.5.5", "10.6.6.6"},
                              {0, "ACK", "", "", "10.6.6.6"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 0);
  EXPECT_EQ(SipAt(app, 0).GetTimestamp(), "05/04/2023 12:00:00.123");
  EXPECT_EQ(SipAt(app, 0).toHeaderUser, "2000"); // from the second piece
  const CdrDataStruct& call = CallOf(app, "5555-6666-7777-8888");
  EXPECT_EQ(call.originalCalledPartyNumber(), "2000");
  EXPECT_EQ(call.finalCalledPartyNumber(), "2001");
  EXPECT_EQ(CountRows(app, " Done Parsing"), 0);
}

TEST(TpsXmlReader, TimeStampThatIsNoNumberKeepsTheMessageAtTimeZeroWithALogRow) {
  ReaderRig app;
  RunLogReader(app, ParseTpsProtocolLog, ReadFixture("servers/tps.xml"), "tps.xml");
  EXPECT_EQ(SipAt(app, 1).GetEpochTimestamp(), kMsec1904To1970);
  EXPECT_EQ(CountRows(app, "\"12:00:00\" is not a number; the message keeps time 0"), 1);
}

// A time stamp is a whole decimal number of no less than 0 and at most the
// largest 64-bit signed number, blanks around it left out; any other text
// reads as time 0 with a log row.
TEST(TpsXmlReader, TimeStampsAreWholeNonNegativeNumbersInRange) {
  const struct {
    const char* stamp;
    int64_t msec; // -1: not a number
  } cases[] = {
      {"1683201600123", 1683201600123},
      {" \t7\n", 7},
      {"0001", 1},
      {"0", 0},
      {"-0", 0},
      {"-000", 0},
      {"000000000000000000001683201600123", 1683201600123},
      {"-1", -1},
      {"-", -1},
      {"+1", -1},
      {"", -1},
      {" ", -1},
      {"12a", -1},
      {"1 2", -1},
      {"1e3", -1},
      {"0x10", -1},
      {"--1", -1},
      {"\xd9\xa3", -1},
      {"9223372036854775808", -1},
      {"09999999999999999999", -1},
      {"18446744073709551616", -1},
      {"123456789012345678901234", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    ReaderRig app;
    RunLogReader(app, ParseTpsProtocolLog,
                 std::string("<?xml version=\"1.0\"?>\n<root>\n<message protocol=\"SIP\" "
                             "timestamp=\"") +
                     c.stamp +
                     "\"><RX><SIP><p Value=\"OPTIONS sip:a@b SIP/2.0&#10;Call-ID: c&#10;\"/>"
                     "</SIP></RX></message>\n</root>\n",
                 "tps.xml");
    ASSERT_EQ(SipRows(app).size(), 1u);
    EXPECT_EQ(SipAt(app, 0).GetEpochTimestamp(), kMsec1904To1970 + std::max<int64_t>(c.msec, 0));
    EXPECT_EQ(CountRows(app, "is not a number; the message keeps time 0"), c.msec < 0 ? 1 : 0);
  }
}

TEST(TpsXmlReader, XmlErrorsAreReportedWithFileAndLine) {
  ReaderRig app;
  RunLogReader(app, ParseTpsProtocolLog,
               "<call_protocol_messages>\n<message protocol=\"SIP\">\n<RX><SIP></RX>\n",
               "broken.xml");
  EXPECT_TRUE(SipRows(app).empty());
  EXPECT_NE(app.state.fileFailure.find("broken.xml"), std::string::npos);
  EXPECT_NE(app.state.fileFailure.find("line 3"), std::string::npos);
}

// A document cut short or damaged is still reported, and the messages read
// whole before the fault are kept.
TEST(TpsXmlReader, CutOrDamagedDocumentKeepsTheMessagesBeforeTheFault) {
  const std::string whole = ReadFixture("servers/tps_six.xml");
  // The fifth message closed by the wrong tag: the fault is inside it.
  std::string mismatched = whole;
  const size_t fifth = mismatched.find("</RX_msg>", mismatched.find("CSeq: 1 ACK"));
  mismatched.replace(fifth, 9, "</TX_msg>");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"cut", ReadFixture("servers/tps_cut.xml")},
      {"overwritten with NUL bytes", ReadFixture("servers/tps_damaged.xml")},
      {"mismatched tag", mismatched},
  };
  for (const auto& c : cases) {
    ReaderRig app;
    RunLogReader(app, ParseTpsProtocolLog, c.text, "tps.xml");
    const std::vector<SipRow> rows = SipRows(app);
    ASSERT_EQ(rows.size(), 4u) << c.what;
    EXPECT_EQ(rows[0].name, "INVITE");
    EXPECT_EQ(rows[3].name, "200 OK");
    EXPECT_NE(app.state.fileFailure.find("XML error in tps.xml"), std::string::npos) << c.what;
  }

  // Cut anywhere: every message whose element was closed is kept, none other.
  const std::string end = "</call_protocol_messages>";
  for (size_t n = 0; n <= whole.size(); ++n) {
    const std::string cut = whole.substr(0, n);
    size_t closed = 0;
    for (size_t p = cut.find("</message>"); p != std::string::npos;
         p = cut.find("</message>", p + 1))
      ++closed;
    ReaderRig app;
    RunLogReader(app, ParseTpsProtocolLog, cut, "tps.xml");
    EXPECT_EQ(SipRows(app).size(), closed) << n;
    EXPECT_EQ(app.state.fileFailure.empty(), cut.find(end) != std::string::npos) << n;
  }
}

TEST(TpsXmlReader, DeclaredEntitiesAreNotExpanded) {
  ReaderRig app;
  RunLogReader(app, ParseTpsProtocolLog,
               "<?xml version=\"1.0\"?>\n"
               "<!DOCTYPE d [<!ENTITY ext SYSTEM \"file:///etc/hostname\"><!ENTITY in \"X\">]>\n"
               "<call_protocol_messages><message protocol=\"SIP\" timestamp=\"1\"><RX><SIP>"
               "<p Value=\"OPTIONS sip:a@b SIP/2.0&#10;Call-ID: &ext;&in;&#10;\"/>"
               "</SIP></RX></message></call_protocol_messages>\n");
  ASSERT_EQ(SipRows(app).size(), 1u);
  EXPECT_EQ(SipAt(app, 0).GetCallId(), "&ext;&in;");
}

// Documents of the plain shape are read without the XML parser; a comment
// after the declaration sends the same document through the parser. Both
// ways give the same messages, times, addresses and log rows.
TEST(TpsXmlReader, PlainDocumentsGiveWhatTheXmlParserGives) {
  const std::string invite = "INVITE sip:b@h SIP/2.0\nCall-ID: c1\nCSeq: 1 INVITE\n";
  // Pieces of every length up to past 32 bytes, entities at their ends and
  // side by side: the quote and the entities fall at every place of a block.
  std::string spread = "<message protocol=\"SIP\" source=\"&quot;1.1.1.1:1\" timestamp=\"&amp;\">"
                       "<RX><SIP><p Value=\"" +
                       invite + "\"/>";
  for (size_t n = 0; n <= 36; ++n)
    spread += "<p Value=\"X-" + std::string(n, 'a') + ": &lt;" + std::string(n % 5, 'b') +
              "&gt;&amp;&apos;&quot;\n\"/><p Value=\"" + std::string(n, 'c') + "&amp;\"/>";
  spread += "</SIP></RX></message>";
  const std::string odd = "<message protocol=\"SIP\"><RX><SIP><p Value=\"" + invite;
  const struct {
    const char* what;
    std::string inner; // the root's children
  } cases[] = {
      {"pieces with entities and CR LF line ends",
       "<message protocol=\"SIP\" source=\"10.1.1.1:5060\" destination=\"10.2.2.2:5061\" "
       "timestamp=\"1683201600123\"><RX_msg><SIP>"
       "<p Value=\"INVITE sip:b@h SIP/2.0\r\nFrom: &lt;sip:a@h&gt;;tag=&quot;x&apos;&amp;\r\n\"/>"
       "<p Value='Call-ID: c1\rCSeq: 1 INVITE\n'/></SIP></RX_msg></message>"},
      {"blanks around names, signs and ends",
       "<message  protocol = 'SIP'\tsource=\"1.2.3.4:5\"\r\ntimestamp=\"7\" ><TX_msg ><SIP >"
       "<p Value=\"" +
           invite + "\" ></p ><p/></SIP\n></TX_msg\t></message >"},
      {"first attribute of a name counts, missing ones read empty",
       "<message protocol=\"SIP\" protocol=\"H323\" source=\"a:b:c\" source=\"1.1.1.1:1\">"
       "<RX><SIP><p Value=\"" +
           invite + "\" Value=\"X\"/><p Other=\"Y\"/></SIP></RX></message>"},
      {"only the first child element and its first child count",
       "<message protocol=\"sip\" timestamp=\"12:00\"><TX><SIP><p Value=\"" + invite +
           "\"><deeper Value=\"Z\"/></p></SIP><SIP><p Value=\"W\"/></SIP></TX>"
           "<RX><SIP><p Value=\"V\"/></SIP></RX></message>"
           "<message protocol=\"SIP\"><RX><Other/><SIP><p Value=\"U\"/></SIP></RX></message>"
           "<message protocol=\"SIP\"/><other protocol=\"SIP\"><RX><SIP/></RX></other>"
           "<message protocol=\"SIP\"><RX/></message>"},
      {"entities at every place of a block", spread},
      {"an entity cut short at a value's end", odd + "X: a&lt\"/></SIP></RX></message>"},
      {"an entity in capitals", odd + "X: &LT;a&GT;\"/></SIP></RX></message>"},
      {"an ampersand alone", odd + "X: a & b\"/></SIP></RX></message>"},
      {"a character reference", odd + "X: &#97;\"/></SIP></RX></message>"},
      {"names like ones met before: longer, shorter, in other cases, past 16 bytes",
       "<message protocol=\"SIP\" source=\"1.1.1.1:1\"><RX><SIP><p Value=\"" + invite +
           "\"/></SIP></RX></message>"
           "<messages protocol=\"SIP\"><RX><SIP><p Value=\"A\"/></SIP></RX></messages>"
           "<Message protocolx=\"H323\" protocol=\"SIP\" sourc=\"2.2.2.2:2\" source.=\"3\">"
           "<RX.1><SIP-><p Value=\"B\"/></SIP-><SIP><p Value=\"C\"/></SIP></RX.1></Message>"
           "<message protocol=\"SIP\"><RX_msg_with_a_long_name><SIP><p_with_a_long_name_ "
           "Value=\"" +
           invite +
           "\" Value_=\"D\"/></SIP></RX_msg_with_a_long_name></message>"
           "<message PROTOCOL=\"H323\" protocol=\"SIP\"><RX><SIP><p:q Value=\"" +
           invite + "\"/><p Value=\"E\"/></SIP></RX></message>"},
      {"the other quote and bytes past ASCII",
       odd + "X: it's \xc3\xa9\n\"/><p Value='Y: \"\xff\"\n'/></SIP></RX></message>"},
  };
  for (const auto& c : cases) {
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const std::string body = "<root a=\"1\">\n" + c.inner + "\n</root>\n";
    ReaderRig plain, parsed;
    RunLogReader(plain, ParseTpsProtocolLog, head + body, "tps.xml");
    RunLogReader(parsed, ParseTpsProtocolLog, head + "<!-- via the parser -->\n" + body, "tps.xml");
    EXPECT_TRUE(plain.state.fileFailure.empty()) << c.what;
    EXPECT_TRUE(parsed.state.fileFailure.empty()) << c.what;
    const int64_t count = plain.state.msgList->GetNumMessages();
    ASSERT_EQ(count, parsed.state.msgList->GetNumMessages()) << c.what;
    EXPECT_GT(count, 0) << c.what;
    EXPECT_EQ(SipRows(plain), SipRows(parsed)) << c.what;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      const SIPMessage& a = SipAt(plain, i);
      const SIPMessage& b = SipAt(parsed, i);
      EXPECT_EQ(a.GetMsgText(), b.GetMsgText()) << c.what << " " << i;
      EXPECT_EQ(a.GetEpochTimestamp(), b.GetEpochTimestamp()) << c.what << " " << i;
      EXPECT_EQ(a.GetDirectionText(), b.GetDirectionText()) << c.what << " " << i;
    }
    EXPECT_EQ(CountRows(plain, "the message keeps time 0"),
              CountRows(parsed, "the message keeps time 0"))
        << c.what;
  }
}

// On the file's last reading the text read gives its pages back as the
// messages are made, or as it is copied for the XML parser (every byte in
// sanitizer builds, where a late read of them faults); what is made and
// reported is the same either way.
TEST(TpsXmlReader, TextReadIsGivenBackAndTheMessagesStayTheSame) {
  const std::string six = ReadFixture("servers/tps_six.xml");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain", six},
      {"plain with a time that is no number", ReadFixture("servers/tps.xml")},
      {"through the parser", "<!-- via the parser -->" + six.substr(six.find('\n'))},
      {"cut", ReadFixture("servers/tps_cut.xml")},
      {"overwritten with NUL bytes", ReadFixture("servers/tps_damaged.xml")},
  };
  for (const auto& c : cases) {
    ReaderRig kept, given;
    RunLogReader(kept, ParseTpsProtocolLog, c.text, "tps.xml");
    given.state = ParseState::Empty(&given.pickLists, &given.debugLog);
    ArrayIterator lines = ArrayIterator::FromText(c.text);
    lines.AllowRelease();
    auto file = std::make_shared<const SourceFile>(SourceFile{"tps.xml", "/logs/tps.xml"});
    ParseTpsProtocolLog(given.ReaderContext(), lines, file, MessagesToRead::All());
    const std::vector<SipRow> rows = SipRows(kept);
    ASSERT_FALSE(rows.empty()) << c.what;
    EXPECT_EQ(SipRows(given), rows) << c.what;
    EXPECT_EQ(given.state.fileFailure, kept.state.fileFailure) << c.what;
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(SipAt(given, i).GetMsgText(), SipAt(kept, i).GetMsgText()) << c.what << i;
    if (PageBuffer::ReleaseStep() == 0) {
      EXPECT_GE(lines.Lines()->ReleasedBytes(), c.text.size()) << c.what;
    }
  }
}

// --- Tropo ---

TEST(TropoLogReader, SipLinesAreRecognisedAndNothingIsMade) {
  ReaderRig app;
  RunLogReader(app, ParseTropoTraceFile, ReadFixture("servers/tropo.log"), "tropo.log");
  EXPECT_TRUE(SipRows(app).empty());
  EXPECT_TRUE(app.state.iosGuidList->empty());
  EXPECT_FALSE(app.state.messageTypesFound->containsSIPMessage);
  EXPECT_EQ(CountRows(app, " Done Parsing"), 1);
  EXPECT_EQ(app.state.linesProcessed, 7);
}

// Lines past the end of the file are not counted.
TEST(TropoLogReader, SipLineLastInTheFileCountsOnlyItself) {
  ReaderRig app;
  RunLogReader(app, ParseTropoTraceFile, "a\nx/#SIP#: (o)[BYE sip:1@a SIP/2.0] #[TropoSBCRouter]");
  EXPECT_EQ(app.state.linesProcessed, 2);
}

} // namespace
} // namespace sorvane
