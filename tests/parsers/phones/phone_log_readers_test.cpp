#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/line_end.h"
#include "core/regex.h"
#include "core/text.h"
#include "parsers/clients/csf_log_reader.h"
#include "parsers/phones/mpp_log_reader.h"
#include "parsers/phones/mpp_sip_flavour.h"
#include "parsers/phones/synergy_lite_log_reader.h"
#include "parsers/sip_log_reader_frame.h"
#include "parsers/sip_log_test_util.h"

namespace sorvane {
namespace {

using testing::ReadFixture;
using testing::RunLogReader;
using testing::SipAt;
using testing::SipRow;
using testing::SipRows;

TEST(SynergyLiteLogReader, PhoneLogGivesEachBlockWithTheDeviceAddress) {
  ReaderRig app;
  RunLogReader(app, ParseSynergyLiteTraceFile, ReadFixture("phones/synergy_lite.log"));
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {2, "REGISTER", "Out", "10.10.1.20", "10.10.1.60"},
                              {12, "200 OK", "In", "10.10.1.20", "10.10.1.60"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 22);
  const SIPMessage& reg = SipAt(app, 0);
  // The log gives no year.
  EXPECT_EQ(reg.GetTimestamp().substr(0, 5), "03/05");
  EXPECT_EQ(reg.GetTimestamp().substr(10), " 14:22:10.512");
  EXPECT_EQ(reg.GetCallId(), "reg1@10.10.1.60");
  EXPECT_EQ(reg.GetMsgText().find("^M"), std::string::npos);
  EXPECT_TRUE(app.state.iosGuidList->empty()); // no Cisco-Guid
}

// A console log: numbered records, no address lines, a long message cut into
// several records, start lines logged alone, an XML body.
TEST(SynergyLiteLogReader, ConsoleRecordsContinuingAMessageLoseTheirPrefix) {
  ReaderRig app;
  const std::string log = ReadFixture("phones/synergy_lite_console.log");
  RunLogReader(app, ParseSynergyLiteTraceFile, log);
  const std::vector<SipRow> rows = SipRows(app);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].line, 2);
  EXPECT_EQ(rows[0].name, "INVITE");
  EXPECT_EQ(rows[0].direction, "Out");
  EXPECT_EQ(app.state.linesProcessed, 41); // the empty line after the last line end too
  const std::string_view text = SipAt(app, 0).GetMsgText();
  // A record after a line ended by "^M" starts a line; one cut from the
  // middle of a line joins it again.
  const std::string end(kLineEnd);
  EXPECT_NE(text.find("\nContact: <sip:3001@10.10.1.60:51000;transport=tcp>" + end), npos) << text;
  EXPECT_NE(text.find("\nAllow: ACK,BYE,CANCEL,INVITE,NOTIFY,OPTIONS,REFER,REGISTER,UPDATE,"
                      "SUBSCRIBE,INFO" +
                      end),
            npos)
      << text;
  EXPECT_EQ(text.find("JAVA-"), npos) << text;
  EXPECT_EQ(text.find(" NOT "), npos) << text;
  EXPECT_NE(text.find("\nm=audio 20000 RTP/AVP 0" + end), npos) << text;
  EXPECT_EQ(SipAt(app, 0).GetCSeq(), "CSeq: 101 INVITE");
}

// The reader has taken the end marker off already: the body's last line
// (a closing tag, a multipart boundary) is the message's own.
TEST(SynergyLiteSipFlavour, LastLineDroppedOnlyWhenItIsAnEndMarker) {
  const std::string head = "Mar  5 14:22:11.000000 JAVA-sipio-recv<--- NOTIFY sip:3001@10.10.1.60 "
                           "SIP/2.0^M\nCall-ID: n1^M\nContent-Type: multipart/mixed;boundary=b1^M\n"
                           "^M\n--b1^M\n<dialog-info>^M\n";
  struct Case {
    const char* what;
    std::string text;
    std::string lastKept;
  };
  const Case cases[] = {
      {"closing tag", head + "</dialog-info>^M", "</dialog-info>"},
      {"closing boundary", head + "--b1--^M", "--b1--"},
      {"an end marker left at the end", head + "--b1--^M\n::End-Of-Sip-Message::", "--b1--"},
  };
  for (const Case& c : cases) {
    ReaderRig app;
    const auto m = MakeSipLogMessage(app.ReaderContext(), c.text, "10.10.1.20");
    const std::string text(m->GetMsgText());
    EXPECT_NE(text.find("\n" + c.lastKept + std::string(kLineEnd)), npos) << c.what << text;
    EXPECT_EQ(text.find("End-Of-Sip"), npos) << c.what;
    EXPECT_EQ(m->GetMessageName(), "NOTIFY") << c.what;
  }
}

// Start lines logged alone (provisional responses) are messages with the
// name of their start line, in every phone and client log.
TEST(PhoneAndClientLogs, StartLineLoggedAloneIsAMessage) {
  struct Case {
    const char* what;
    testing::LogReader reader;
    std::string text;
    std::vector<SipRow> rows;
  };
  const Case cases[] = {
      {"Synergy Lite",
       ParseSynergyLiteTraceFile,
       "Mar  5 14:22:10.600000 JAVA-sipio-recv<--- SIP/2.0 100 Trying^M\n"
       "::End-Of-Sip-Message::\n"
       "Mar  5 14:22:10.600100 JAVA-[[MESSAGE_1.0]]: received from [10.10.1.20]:5060\n"
       "Mar  5 14:22:10.900000 JAVA-sipio-recv<--- SIP/2.0 180 Ringing^M\n"
       "Via: SIP/2.0/TCP 10.10.1.60:51000;branch=z9hG4bKinv1^M\n"
       "::End-Of-Sip-Message::\n",
       {{1, "100 Trying", "In", "10.10.1.20", ""},
        {4, "180 Ringing", "In", "10.10.1.20", "10.10.1.60"}}},
      {"console log",
       ParseSynergyLiteTraceFile,
       ReadFixture("phones/synergy_lite_console.log"),
       {{2, "INVITE", "Out", "10.10.1.20", "10.10.1.60"},
        {22, "100 Trying", "In", "", "10.10.1.60"},
        {24, "180 Ringing", "In", "", "10.10.1.60"},
        {26, "NOTIFY", "In", "10.10.1.20", "10.10.1.20"}}},
      {"Jabber",
       ParseCsfTraceFile,
       "2024-03-05 14:22:10,640 DEBUG [0x1] [platform_print_sip_msg] - sipio-recv<--- SIP/2.0 "
       "100 Trying\n::End-Of-Sip-Message::\n"
       "2024-03-05 14:22:10,641 INFO [0x1] [csf.sip] - [[MESSAGE_1.0]]: received from "
       "[10.10.1.20]:5060\n",
       {{1, "100 Trying", "In", "10.10.1.20", ""}}},
      {"MPP",
       ParseMppPhoneLog,
       "Mar  5 14:22:10.600000 (1234) voice- <===== Recv (TLS) [10.10.1.20]:5061 SIP MSG::  "
       "SIP/2.0 180 Ringing^M\n::End-Of-Sip-Message::\n",
       {{1, "180 Ringing", "In", "10.10.1.20", ""}}},
  };
  for (const Case& c : cases) {
    ReaderRig app;
    RunLogReader(app, c.reader, c.text);
    EXPECT_EQ(SipRows(app), c.rows) << c.what;
  }
}

// Pre-scan: the TLS Via of the line after a "Send" line.
TEST(MppPhoneLog, PreScanFindsThePhoneAddress) {
  struct Case {
    const char* what;
    std::string text;
    std::string address;
  };
  const std::string send = "Mar  5 14:22:10.512345 (1) voice- =====> Send (TLS) [10.0.0.9]:5061 "
                           "SIP MSG::  INVITE sip:1@10.0.0.9 SIP/2.0^M\n";
  const Case cases[] = {
      {"TLS via", send + "Via: SIP/2.0/TLS 10.1.1.5:5061;branch=z9^M\n", "10.1.1.5"},
      {"UDP via, then TLS",
       send + "Via: SIP/2.0/UDP 10.1.1.6:5060;branch=z9\n" + send +
           "Via: SIP/2.0/TLS 10.1.1.7:5061;branch=z9\n",
       "10.1.1.7"},
      {"a parameter before branch", send + "Via: SIP/2.0/TLS 10.1.1.5:5061;rport;branch=z9\n", ""},
      {"a received line", "x voice- <===== Recv\nVia: SIP/2.0/TLS 10.1.1.5:5061;branch=z9\n", ""},
      {"markers in capitals", "VOICE- =====> SEND\nVia: SIP/2.0/TLS 10.1.1.8:5061;branch=z9\n",
       "10.1.1.8"},
      // The searched line is itself tested as the next "Send" line.
      {"two Send lines in a row", send + send + "Via: SIP/2.0/TLS 10.1.1.9:5061;branch=z9\n",
       "10.1.1.9"},
      {"no lines", "", ""},
  };
  for (const Case& c : cases) {
    DebugLog log;
    ArrayIterator lines = ArrayIterator::FromText(c.text);
    EXPECT_EQ(FindMppPhoneIpAddress(lines, log), c.address) << c.what;
    EXPECT_EQ(log.Rows().size(), c.address.empty() ? 0u : 1u) << c.what;
    if (!c.address.empty()) {
      EXPECT_EQ(log.Rows()[0], "Found IP Address for MPP Phone = " + c.address);
    }
  }
}

TEST(MppPhoneLog, PhoneLogGivesEachBlockWithThePhoneAddress) {
  ReaderRig app;
  RunLogReader(app, ParseMppPhoneLog, ReadFixture("phones/mpp_phone.log"));
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {2, "INVITE", "Out", "10.10.1.20", "10.10.1.50"},
                              {14, "100 Trying", "In", "10.10.1.20", "10.10.1.50"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 23);
  EXPECT_EQ(testing::CountRows(app, "Found IP Address for MPP Phone = 10.10.1.50"), 1);
  const std::string_view text = SipAt(app, 0).GetMsgText();
  // A wrapped line is joined on; "^M" is cut; the blank line is kept.
  EXPECT_NE(text.find("\nAllow: INVITE,ACK,BYE,CANCEL,OPTIONS,INFO\n"), std::string::npos);
  EXPECT_EQ(text.find("^M"), std::string::npos);
  ASSERT_EQ(app.state.iosGuidList->size(), 1u);
  const CdrDataStruct& call = *app.state.iosGuidList->begin()->second;
  EXPECT_EQ(call.callingPartyNumber(), "1001");
  EXPECT_EQ(call.OutgoingProtocolID(), "1");
}

TEST(MppPhoneLog, StartLinesEndBodiesAndAddressSearchesAndOpenTheirOwnBlocks) {
  auto block = [](const std::string& marker, const std::string& callId, bool end) {
    std::string text = "Mar  5 14:22:10.512345 (1) voice- " + marker +
                       " (TCP) [10.0.0.9]:5060 SIP MSG::  INVITE sip:1@10.0.0.9 SIP/2.0^M\n"
                       "Via: SIP/2.0/TCP 10.1.1.5:5060;branch=z9^M\n"
                       "To: <sip:1@10.0.0.9>^M\nCall-ID: " +
                       callId + "^M\n";
    return end ? text + "::End-Of-Sip-Message::\n" : text;
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<int64_t> lines;
    std::vector<std::string> callIds;
  };
  const Case cases[] = {
      {"a block without its end marker ends at the next start line",
       block("=====> Send", "c1", false) + block("<===== Recv", "c2", true),
       {1, 5},
       {"c1", "c2"}},
      {"the device address search ends at the next start line",
       block("=====> Send sipio-", "c1", true) + block("=====> Send", "c2", true) +
           "JAVA-[[MESSAGE_1.0]]: [10.2.2.2]\n",
       {1, 6},
       {"c1", "c2"}},
      {"the last block without its end marker",
       block("=====> Send", "c1", true) + block("=====> Send", "c2", false),
       {1, 6},
       {"c1", "c2"}},
      {"an end marker ends its block even on a line that opens another",
       block("=====> Send", "c1", false) +
           [&] {
             std::string next = block("<===== Recv", "c2", true);
             return next.insert(next.find('\n'), " ::End-Of-Sip-Message::");
           }(),
       {1},
       {"c1"}},
  };
  for (const Case& c : cases) {
    ReaderRig app;
    RunLogReader(app, ParseMppPhoneLog, c.text);
    const std::vector<SipRow> rows = SipRows(app);
    ASSERT_EQ(rows.size(), c.lines.size()) << c.what;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].line, c.lines[i]) << c.what;
      EXPECT_EQ(SipAt(app, i).GetCallId(), c.callIds[i]) << c.what;
      EXPECT_EQ(rows[i].ip, "10.0.0.9") << c.what;
    }
    EXPECT_EQ(app.state.linesProcessed,
              static_cast<int64_t>(std::count(c.text.begin(), c.text.end(), '\n')) + 1)
        << c.what;
  }
}

TEST(MppPhoneLog, SipioBlockTakesTheDeviceAddressFromTheNextAddressLine) {
  const std::string start = "Mar  5 14:22:10.512345 voice- <===== Recv sipio-recv\n";
  const std::string body = "INVITE sip:1@10.0.0.9 SIP/2.0^M\nVia: SIP/2.0/UDP 10.3.3.3:5060^M\n"
                           "To: <sip:1@10.0.0.9>^M\n::End-Of-Sip-Message::\n";
  ReaderRig app;
  // The first block has no address yet: the phone address (none here) is
  // used; the second takes 10.2.2.2; the third keeps it.
  RunLogReader(app, ParseMppPhoneLog,
               start + body + "skipped\nJAVA-[[MESSAGE_1.0]]: x\n" + start + body +
                   "JAVA-[[MESSAGE_1.0]]: from [10.2.2.2]:5060\n" + start + body +
                   "JAVA-[[MESSAGE_1.0]]: none\n");
  const std::vector<SipRow> rows = SipRows(app);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].ip, "10.3.3.3"); // an incoming request without an address: its Via
  EXPECT_EQ(rows[1].ip, "10.2.2.2");
  EXPECT_EQ(rows[2].ip, "10.2.2.2");
  EXPECT_EQ(rows[1].line, 8);
}

// The markers of a line are found by a pair search, then tried where each
// pair stands; they read as a plain search for each marker reads them: at
// every place in short and long lines, cut short, in other letter cases,
// in runs of their own bytes, after high bytes, twice over.
TEST(MppPhoneLog, LineMarkersReadAsAPlainSearch) {
  const std::string markers[] = {
      "voice- =====> Send",  "voice- <===== Recv",  "::End-Of-Sip-Message::",   ") voice-",
      "VOICE- =====> sEND",  "Voice- <===== RECV",  "::end-of-sip-message::",   ") VOICE-",
      "voice- ======> Send", "voice- <====== Recv", ":::End-Of-Sip-Message:::", ")) voice-",
      "voice- =====>Send",   "voice-<===== Recv",   "End-Of-Sip-Message::",     ") voice",
  };
  std::vector<std::string> lines;
  for (const std::string& marker : markers) {
    for (const char pad : {'x', '=', ':', ')', ' ', '\xff'}) {
      for (size_t before = 0; before <= 40; ++before) {
        for (const size_t after : {0, 1, 2, 15, 16, 17, 40}) {
          lines.push_back(std::string(before, pad) + marker + std::string(after, pad));
          lines.push_back(lines.back().substr(0, lines.back().size() - after - 1));
          lines.push_back(std::string(before, pad) + marker + ") voice-" + marker);
        }
      }
    }
  }
  for (size_t n = 0; n <= 70; ++n)
    lines.push_back(std::string(n, '='));
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const MppLineMarkers m = ReadMppLineMarkers(line);
    EXPECT_EQ(m.opens,
              FindNoCase(line, kMppSendMarker) != npos || FindNoCase(line, kMppRecvMarker) != npos);
    EXPECT_EQ(m.ends, line.find(kEndOfSipMessage) != npos);
    EXPECT_EQ(m.continuation, line.find(") voice-"));
    EXPECT_EQ(OpensMppBlock(line), m.opens);
  }
}

// Body lines: "^M" cut in either case (not before blanks: the message cuts
// that one, past the blanks), a line wrapped twice joined on after its first
// continuation marker, a blank line kept.
TEST(MppPhoneLog, BodyLinesAreCutAndJoined) {
  ReaderRig app;
  RunLogReader(app, ParseMppPhoneLog,
               "Mar  5 14:22:10.512345 (1) voice- =====> Send (TCP) [10.0.0.9]:5060 SIP MSG::  "
               "INVITE sip:1@10.0.0.9 SIP/2.0^M\n"
               "Via: SIP/2.0/TCP 10.1.1.5:5060;branch=z9^m\n"
               "To: <sip:1@10.0.0.9>^M\n"
               "Mar  5 14:22:10.6 (1) voice-;tag=a) voice-b^M\n"
               "Call-ID: c1 ^M  \n"
               "^M\n"
               "::End-Of-Sip-Message::\n");
  ASSERT_EQ(SipRows(app).size(), 1u);
  const std::string end(kLineEnd);
  EXPECT_EQ(SipAt(app, 0).GetMsgText(),
            "INVITE sip:1@10.0.0.9 SIP/2.0" + end + "Via: SIP/2.0/TCP 10.1.1.5:5060;branch=z9" +
                end + "To: <sip:1@10.0.0.9>;tag=a) voice-b" + end + "Call-ID: c1 " + end + end);
  EXPECT_EQ(SipAt(app, 0).GetCallId(), "c1 ");
}

// The entry line's far end and start line are read by hand; each line reads
// as the pattern it stands for reads it: several brackets and ports, the
// tail in another case, a bracket too early, a second line, no tail at all.
TEST(MppSipFlavour, AddressLineReadsAsItsPattern) {
  const Regex addressLine(R"(\(T..\) \[(.*)\]:\d* SIP MSG::  (.*))");
  const char* texts[] = {
      "voice- =====> Send (TLS) [10.10.1.20]:5061 SIP MSG::  INVITE sip:2001@x SIP/2.0",
      "Recv (tcp) [2001:db8::1]:5060 SIP MSG::  SIP/2.0 200 OK",
      "(TLS) [a]:1 SIP MSG::  x [b]:2 SIP MSG::  y",
      "(TLS) [a]: sip msg::  lower",
      "(TLS) [a]:12x SIP MSG::  no",
      "(UDP) [a]:1 SIP MSG::  wrong transport letter",
      "(T) [a]:1 SIP MSG::  short",
      "] (TLS) [a]:1 SIP MSG::  ",
      "(TLS) [:1 SIP MSG::  bracket only before",
      "(TLS) []:1 SIP MSG::  empty",
      "(TLS) [a]:1 SIP MSG:: one blank",
      "(TLS) [a]\n:1 SIP MSG::  split\n(T  ) [b]:7 SIP MSG::  second line",
      "(TLS) [",
      "",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string_view address, startLine;
    Match m;
    const bool read = ReadMppAddressLine(text, address, startLine);
    ASSERT_EQ(read, addressLine.Search(text, m));
    if (read) {
      EXPECT_EQ(address, m.Group(1));
      EXPECT_EQ(startLine, m.Group(2));
    }
  }
}

} // namespace
} // namespace sorvane
