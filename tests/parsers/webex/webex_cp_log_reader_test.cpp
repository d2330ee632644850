/*
 * Checks how cloud proxy events, JSON objects after a "SAEVENT" marker, are rebuilt into SIP text.
 * The reader tests run ParseWebexCpLog over whole texts and compare rows, messages and the one row
 * that sums up malformed events. The flavour tests hand single events to ReadCloudProxyEvent,
 * which answers kSip, kPassedOver or kMalformed and fills a CloudProxySip. The difference between
 * the last two matters to the reader, since malformed events are counted and reported while
 * passed-over ones are not. The remaining cases pin down the JSON rules, the nesting limit, member
 * order and the repair of ill-formed UTF-8.
 */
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
  // The event's time is in Unix milliseconds; the second number moves it from 1970 to the 1904
  // start that message times use.
  EXPECT_EQ(SipAt(app, 0).GetEpochTimestamp(), 1709648530512 + 2'082'844'800'000);
  // Unlike in the Tahoe reader, the time doesn't depend on the global offset.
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
  // Leaves the event object open after "dataParam": so that a case supplies the inner object and
  // the loop adds the last brace.
  const std::string head =
      R"({"ts":1,"type":"ProtocolEvents","id":"CloudproxyEvent","level":"info","dataParam":)";
  // The address members a message needs. One case below leaves them out and gives its port as
  // text.
  const std::string ends =
      R"("localIPAddress":"a","localPort":1,"remoteIPAddress":"b","remotePort":2)";
  // Another type is passed over even without "dataParam", so the type decides before the data is
  // looked at. A protocol event without "ts", or no text at all, is malformed.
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
  // A SIP message type other than request or response is passed over, while a request or response
  // lacking what it needs is malformed. Named members such as "Via" and "sdp" must be text, so 7
  // and [] reject the event. Unnamed ones are more lenient: the number -3 becomes a header and
  // true is left out. The last case also shows that direction and message type ignore case.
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
      // The port is a JSON number in the event but is handed on as text.
      EXPECT_EQ(out.localPort, "1");
    }
  }
}

// An event nesting deeper than the JSON reader allows is dropped as malformed
// before any value is built, whatever its size; the load goes on.
TEST(WebexCpSipFlavour, DeepNestingIsMalformed) {
  // Builds a valid response whose "Route" is a list nested to the given depth. A list gives no
  // header, so the depth alone decides between kSip and kMalformed.
  const auto event = [](size_t depth) {
    return std::string(R"({"ts":1,"type":"ProtocolEvents","id":"CloudproxyEvent",)"
                       R"("level":"info","dataParam":{"direction":"IN","sipMsgType":"Response",)"
                       R"("reason":"180 Ringing","Route":)") +
           std::string(depth, '[') + std::string(depth, ']') +
           R"(,"localIPAddress":"a","localPort":1,"remoteIPAddress":"b","remotePort":2}})";
  };
  // The first two cases sit on either side of the limit: with the two outer objects,
  // kMaxJsonNesting - 2 lists reach it exactly and one more passes it. The last case never closes
  // its brackets.
  const std::pair<std::string, CloudProxyEvent> cases[] = {
      // The event and its "dataParam" take two levels.
      {event(kMaxJsonNesting - 2), CloudProxyEvent::kSip},
      {event(kMaxJsonNesting - 1), CloudProxyEvent::kMalformed},
      {event(150000), CloudProxyEvent::kMalformed}, // 300 KB
      {R"({"ts":1,"type":"ProtocolEvents","x":)" + std::string(300000, '['),
       CloudProxyEvent::kMalformed},
  };
  for (const auto& [json, result] : cases) {
    // Only the size goes into the trace, as some of these texts are 300,000 characters long.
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

// The event text is read as strict JSON: a key written twice keeps its first
// place and its later value, numbers are whole only within 64 bits, escapes
// are decoded, and anything after the object makes the event malformed.
TEST(WebexCpSipFlavour, EventTextFollowsTheJsonRules) {
  struct Case {
    std::string data; // the dataParam members before the addresses
    CloudProxyEvent result;
    // Compared for kSip only, so the malformed cases leave it empty.
    std::string text; // the message text when read
  };
  const std::string ends =
      R"("localIPAddress":"a","localPort":1,"remoteIPAddress":"b","remotePort":2)";
  // "reason" is written straight after "SIP/2.0 ", which is why the expected texts start with
  // "SIP/2.0 180 R".
  const std::string response = R"("direction":"IN","sipMsgType":"Response","reason":"180 R",)";
  // The data goes before the fixed addresses, so a member given in both places ends up with the
  // fixed value; that is how "localPort":"x" still gives a message. The second argument closes
  // both objects and lets a case add members or stray text.
  const auto event = [&](const std::string& data, const std::string& after = "}") {
    return R"({"ts":1,"type":"ProtocolEvents","id":"CloudproxyEvent","level":"info",)"
           R"("dataParam":{)" +
           data + ends + after;
  };
  // Whole numbers are written as signed 64-bit values, so 18446744073709551615 comes out as -1.
  // One more is no longer whole and is left out, like 1.0 and 1e2. A number too large for a
  // double, such as 1e400 or 400 nines, makes the event malformed, but 1e-400 doesn't. A later
  // list removes a header that first had text. The NUL case gives its length, 14 bytes for the
  // status line and 6 for the header, because a plain C string would stop at the NUL. The lone
  // byte C3 is rejected here, so the reader must repair the text before this call.
  const Case cases[] = {
      {response + R"("X":"a","Y":"b","X":"c",)", CloudProxyEvent::kSip,
       "SIP/2.0 180 R\nX: c\nY: b\n"},
      {response + R"("X":"a","Y":"b","X":[1],)", CloudProxyEvent::kSip, "SIP/2.0 180 R\nY: b\n"},
      {response + R"("Via":"v1","Via":"v2",)", CloudProxyEvent::kSip, "SIP/2.0 180 R\nVia: v2\n"},
      {response + R"("reason":"1","reason":"2",)", CloudProxyEvent::kSip, "SIP/2.0 2\n"},
      {response + R"("localPort":"x",)", CloudProxyEvent::kSip, "SIP/2.0 180 R\n"},
      {response + R"("X":"\u00e9\ud83d\ude00\"\\\/\t",)", CloudProxyEvent::kSip,
       "SIP/2.0 180 R\nX: \xC3\xA9\xF0\x9F\x98\x80\"\\/\t\n"},
      {response + R"("X\u0041":"\u0000",)", CloudProxyEvent::kSip,
       std::string("SIP/2.0 180 R\nXA: \0\n", 20)},
      {response + R"("X":18446744073709551615,"Y":-9223372036854775808,"Z":-0,)",
       CloudProxyEvent::kSip, "SIP/2.0 180 R\nX: -1\nY: -9223372036854775808\nZ: 0\n"},
      {response + R"("X":18446744073709551616,"Y":-9223372036854775809,"Z":1.0,"W":1e2,)",
       CloudProxyEvent::kSip, "SIP/2.0 180 R\n"},
      {response + R"("X":true,"Y":null,"Z":{"a":[{},[]]},"W":"w",)", CloudProxyEvent::kSip,
       "SIP/2.0 180 R\nW: w\n"},
      {response + R"("X":"\ud800",)", CloudProxyEvent::kMalformed, ""},
      {response + R"("X":"\udc00",)", CloudProxyEvent::kMalformed, ""},
      {response + R"("X":"\x",)", CloudProxyEvent::kMalformed, ""},
      {response + "\"X\":\"a\tb\",", CloudProxyEvent::kMalformed, ""},
      {response + "\"X\":\"\xC3\",", CloudProxyEvent::kMalformed, ""},
      {response + R"("X":1e-400,"Y":-0.000e999,)", CloudProxyEvent::kSip, "SIP/2.0 180 R\n"},
      {response + R"("X":1e400,)", CloudProxyEvent::kMalformed, ""},
      {response + R"("X":-0.5e310,)", CloudProxyEvent::kMalformed, ""},
      {response + "\"X\":" + std::string(400, '9') + ",", CloudProxyEvent::kMalformed, ""},
      {response + R"("X":01,)", CloudProxyEvent::kMalformed, ""},
      {response + R"("X":1.,)", CloudProxyEvent::kMalformed, ""},
      {response + R"("X":tru,)", CloudProxyEvent::kMalformed, ""},
      {response + R"("X":[1,],)", CloudProxyEvent::kMalformed, ""},
      {response + R"("X":1 "Y":2,)", CloudProxyEvent::kMalformed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    // A fresh result for each case, so text left from an earlier event can't make a later check
    // pass.
    CloudProxySip out;
    EXPECT_EQ(ReadCloudProxyEvent(event(c.data, "}}"), out), c.result);
    if (c.result == CloudProxyEvent::kSip) {
      EXPECT_EQ(out.text, c.text);
    }
  }

  const std::string one = response;
  // Blanks and line ends may follow the event, and a complete three-byte UTF-8 mark may come
  // before it; two of its bytes may not. Repeated top-level keys are settled before the members
  // are judged: a later "type":"Other" turns a good event into a passed-over one. The second
  // "dataParam" isn't merged with the first, so its missing "reason" and addresses make the event
  // malformed.
  const std::pair<std::string, CloudProxyEvent> whole[] = {
      {event(one, "}} \r\n\t"), CloudProxyEvent::kSip},
      {"\xEF\xBB\xBF" + event(one, "}}"), CloudProxyEvent::kSip},
      {"\xEF\xBB" + event(one, "}}"), CloudProxyEvent::kMalformed},
      {event(one, "}}x"), CloudProxyEvent::kMalformed},
      {event(one, "}}{}"), CloudProxyEvent::kMalformed},
      {event(one, "}"), CloudProxyEvent::kMalformed},
      // The later "dataParam" is read, whole.
      {event(one, R"(},"dataParam":{"direction":"IN","sipMsgType":"Response"}})"),
       CloudProxyEvent::kMalformed},
      {event(one, R"(},"dataParam":{}})"), CloudProxyEvent::kMalformed},
      {event(one, R"(},"ts":"1"})"), CloudProxyEvent::kMalformed},
      {event(one, R"(},"type":"Other"})"), CloudProxyEvent::kPassedOver},
  };
  for (const auto& [json, result] : whole) {
    SCOPED_TRACE(json);
    CloudProxySip out;
    EXPECT_EQ(ReadCloudProxyEvent(json, out), result);
  }

  // A top-level member nests one level less deep than the data's members.
  const auto deepTop = [&](size_t depth) {
    std::string nested;
    for (size_t i = 0; i < depth; ++i)
      nested += R"({"a":)";
    nested.append("1").append(depth, '}'); // appends: GCC 12 -Wrestrict false positive at -O2
    return event(one, R"(},"x":)" + nested + "}");
  };
  // The event itself takes one level, so kMaxJsonNesting - 1 objects just fit and one more is
  // refused.
  for (const auto& [depth, result] : {std::pair{kMaxJsonNesting - 1, CloudProxyEvent::kSip},
                                      std::pair{kMaxJsonNesting, CloudProxyEvent::kMalformed}}) {
    CloudProxySip out;
    EXPECT_EQ(ReadCloudProxyEvent(deepTop(depth), out), result) << depth;
  }
}

// Many members, some written twice, keep the first place and the later value.
TEST(WebexCpSipFlavour, ManyMembersKeepTheirFirstPlace) {
  std::string data = R"("direction":"IN","sipMsgType":"Response","reason":"R",)";
  std::string expected = "SIP/2.0 R\n";
  // Writes K0 to K99 with "a", but expects "b" for each third key, whose value is replaced by the
  // loop below. The expected text starts K0: b, K1: a, K2: a, K3: b.
  for (int i = 0; i < 100; ++i) {
    // Appends, not `+`: GCC 12 -Wrestrict false positive at -O2.
    data.append("\"K").append(std::to_string(i)).append("\":\"a\",");
    expected.append("K").append(std::to_string(i)).append(": ").append(i % 3 == 0 ? "b" : "a");
    expected.append("\n");
  }
  // Repeats 34 keys, K0 to K99 in steps of three, after all the first ones. If a repeat moved its
  // key to the end, the order in the expected text would no longer match.
  for (int i = 0; i < 100; i += 3)
    data.append("\"K").append(std::to_string(i)).append("\":\"b\",");
  CloudProxySip out;
  ASSERT_EQ(ReadCloudProxyEvent(
                R"({"ts":1,"type":"ProtocolEvents","id":"CloudproxyEvent","level":"info",)"
                R"("dataParam":{)" +
                    data +
                    R"("localIPAddress":"a","localPort":1,"remoteIPAddress":"b","remotePort":2}})",
                out),
            CloudProxyEvent::kSip);
  EXPECT_EQ(out.text, expected);
}

TEST(WebexCpSipFlavour, IllFormedUtf8IsReplaced) {
  // Bytes that form no valid character are each replaced by U+FFFD (EF BF BD): the overlong pair
  // gives two and the surrogate three, while valid two-byte and four-byte characters stay. The
  // literal after \xFF is split because "b" is a hex digit and would be read as part of the
  // escape.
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
