#include "parsers/webex/webex_cp_log_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json_read.h"
#include "parsers/sip_log_test_util.h"
#include "parsers/webex/webex_cp_sip_flavour.h"

namespace sorvane {
namespace {

using testing::CountRows;
using testing::ReadFixture;
using testing::RunLogReader;
using testing::SipAt;
using testing::SipRow;
using testing::SipRows;

TEST(WebexCpLogReader, ProtocolEventsAreReadFromTheMarkerFoundAndTheRestIsSkipped) {
  ReaderRig app;
  RunLogReader(app, ParseWebexCpLog, ReadFixture("webex/cloud_proxy.log"), "cp.log");
  // Line 3 has text before its marker; line 7's empty own address takes
  // the node of the message before it.
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{
                              {2, "INVITE", "In", "203.0.113.9", "10.1.1.1"},
                              {3, "100 Trying", "Out", "203.0.113.9", "10.1.1.1"},
                              {7, "200 OK", "Out", "203.0.113.9", "10.1.1.1"},
                          }));
  EXPECT_EQ(app.state.linesProcessed, 9);
  // Named headers first in their order, the other entries in JSON order
  // (a list left out), then the SDP after an empty line.
  EXPECT_EQ(SipAt(app, 0).GetMsgText(), "INVITE sip:2001@10.1.1.1 SIP/2.0\n"
                                        "Via: SIP/2.0/TLS 203.0.113.9:40001;branch=z9hG4bKa\n"
                                        "From: <sip:1001@example.com>;tag=f1\n"
                                        "To: <sip:2001@example.com>\n"
                                        "Call-ID: cp-1@203.0.113.9\n"
                                        "CSeq: 1 INVITE\n"
                                        "Contact: <sip:1001@203.0.113.9:40001;transport=tls>\n"
                                        "Max-Forwards: 70\n"
                                        "Cisco-Guid: 0123456789-0123456789-0123456789-0123456789\n"
                                        "\n"
                                        "v=0\n"
                                        "o=- 1 1 IN IP4 203.0.113.9\n"
                                        "s=-\n");
  // The response's reason as given; no code, no empty line without SDP.
  EXPECT_EQ(SipAt(app, 1).GetMsgText().substr(0, 70),
            "SIP/2.0 100 Trying\nVia: SIP/2.0/TLS 203.0.113.9:40001;branch=z9hG4bKa\n");
  EXPECT_EQ(SipAt(app, 1).GetMsgText().find("\n\n"), std::string::npos);
  EXPECT_EQ(SipAt(app, 0).GetEpochTimestamp(), 1709648530512 + 2'082'844'800'000);
  EXPECT_FALSE(SipAt(app, 0).usingGlobalGmtOffset);
  // Ill-formed bytes replaced, the event kept.
  EXPECT_NE(SipAt(app, 2).GetMsgText().find("From: \xEF\xBF\xBD\xEF\xBF\xBD"
                                            "Bob <sip:1001@"),
            std::string::npos);
  // One call record, the 200 OK its outgoing side.
  ASSERT_EQ(app.state.iosGuidList->size(), 1u);
  const CdrDataStruct& call = *app.state.iosGuidList->begin()->second;
  EXPECT_EQ(call.callingPartyNumber(), "1001");
  EXPECT_EQ(call.originalCalledPartyNumber(), "2001");
  EXPECT_EQ(call.OutgoingProtocolID(), "1");
  // Malformed events (a text "ts", a cut line) in one row; no closing row.
  EXPECT_EQ(CountRows(app, " 2 malformed events skipped, the first on line 4"), 1);
  EXPECT_EQ(CountRows(app, " Done Parsing"), 0);
}

TEST(WebexCpLogReader, AFileOfUnreadableEventsLoadsNothingAndSaysSoOnce) {
  ReaderRig app;
  RunLogReader(app, ParseWebexCpLog,
               "noise\nSAEVENT {\"ts\":1,\"type\":\"ProtocolEvents\"\n"
               "SAEVENT [\"ProtocolEvents\"]\nSAEVENT {\"ts\":1.5,\"type\":\"ProtocolEvents\","
               "\"id\":\"CloudproxyEvent\",\"level\":\"info\",\"dataParam\":{}}\n");
  EXPECT_TRUE(SipRows(app).empty());
  EXPECT_EQ(app.state.linesProcessed, 5);
  EXPECT_EQ(CountRows(app, " 3 malformed events skipped, the first on line 2"), 1);
}

TEST(WebexCpSipFlavour, EventsThatGiveNoMessageIncludingOtherSipMessageTypes) {
  struct Case {
    const char* json;
    CloudProxyEvent result;
  };
  const std::string head =
      R"({"ts":1,"type":"ProtocolEvents","id":"CloudproxyEvent","level":"info","dataParam":)";
  const std::string ends =
      R"("localIPAddress":"a","localPort":1,"remoteIPAddress":"b","remotePort":2)";
  const Case cases[] = {
      {R"({"ts":1,"type":"Other","id":"x","level":"info"})", CloudProxyEvent::kPassedOver},
      {R"({"type":"ProtocolEvents","id":"CloudproxyEvent","level":"info","dataParam":{}})",
       CloudProxyEvent::kMalformed},
      {"", CloudProxyEvent::kMalformed},
  };
  for (const Case& c : cases) {
    CloudProxySip out;
    EXPECT_EQ(ReadCloudProxyEvent(c.json, out), c.result) << c.json;
  }
  const std::pair<std::string, CloudProxyEvent> data[] = {
      {R"({"direction":"IN","sipMsgType":"Notify",)" + ends + "}", CloudProxyEvent::kPassedOver},
      {R"({"direction":"IN","sipMsgType":"",)" + ends + "}", CloudProxyEvent::kPassedOver},
      {R"({"direction":"IN","sipMsgType":"Request",)" + ends + "}", CloudProxyEvent::kMalformed},
      {R"({"direction":"IN","sipMsgType":"Response","reason":"180 Ringing","Via":7,)" + ends + "}",
       CloudProxyEvent::kMalformed},
      {R"({"direction":"IN","sipMsgType":"Response","reason":"180 Ringing","sdp":[],)" + ends + "}",
       CloudProxyEvent::kMalformed},
      {R"({"direction":"IN","sipMsgType":"Response","reason":"180 Ringing","localPort":"1"})",
       CloudProxyEvent::kMalformed},
      {R"({"direction":"in","sipMsgType":"RESPONSE","reason":"180 Ringing","X":-3,"Y":true,)" +
           ends + "}",
       CloudProxyEvent::kSip},
  };
  for (const auto& [param, result] : data) {
    CloudProxySip out;
    EXPECT_EQ(ReadCloudProxyEvent(head + param + "}", out), result) << param;
    if (result == CloudProxyEvent::kSip) {
      EXPECT_TRUE(out.received);
      EXPECT_EQ(out.text, "SIP/2.0 180 Ringing\nX: -3\n");
      EXPECT_EQ(out.localPort, "1");
    }
  }
}

// An event nesting deeper than the JSON reader allows is dropped as malformed
// before any value is built, whatever its size; the load goes on.
TEST(WebexCpSipFlavour, DeepNestingIsMalformed) {
  const auto event = [](size_t depth) {
    return std::string(R"({"ts":1,"type":"ProtocolEvents","id":"CloudproxyEvent",)"
                       R"("level":"info","dataParam":{"direction":"IN","sipMsgType":"Response",)"
                       R"("reason":"180 Ringing","Route":)") +
           std::string(depth, '[') + std::string(depth, ']') +
           R"(,"localIPAddress":"a","localPort":1,"remoteIPAddress":"b","remotePort":2}})";
  };
  const std::pair<std::string, CloudProxyEvent> cases[] = {
      // The event and its "dataParam" take two levels.
      {event(kMaxJsonNesting - 2), CloudProxyEvent::kSip},
      {event(kMaxJsonNesting - 1), CloudProxyEvent::kMalformed},
      {event(150000), CloudProxyEvent::kMalformed}, // 300 KB
      {R"({"ts":1,"type":"ProtocolEvents","x":)" + std::string(300000, '['),
       CloudProxyEvent::kMalformed},
  };
  for (const auto& [json, result] : cases) {
    SCOPED_TRACE(json.size());
    CloudProxySip out;
    EXPECT_EQ(ReadCloudProxyEvent(json, out), result);
  }

  ReaderRig app;
  RunLogReader(app, ParseWebexCpLog,
               ReadFixture("webex/cloud_proxy.log") + "SAEVENT " + event(150000) + "\n" +
                   "SAEVENT " + event(1) + "\n",
               "cp.log");
  EXPECT_EQ(SipRows(app).size(), 4u);
  EXPECT_EQ(CountRows(app, " 3 malformed events skipped, the first on line 4"), 1);
}

TEST(WebexCpSipFlavour, IllFormedUtf8IsReplaced) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},                                 // cut sequence
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [in, out] : cases) {
    std::string buffer;
    EXPECT_EQ(WellFormedUtf8(in, buffer), out) << in;
  }
}

} // namespace
} // namespace sorvane
