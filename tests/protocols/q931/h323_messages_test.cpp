/*
 * Trace text goes into H.245 and H.225 message objects, and their getters are compared with tables
 * of expected fields. The input is either a single dump, where a second line and a time context
 * can supply the time, or a block of lines with its own heading. Readers written by hand are also
 * checked against regular expressions, on drawn blocks and on fixed lines with their cuts. The
 * last test stores and looks up entries in three H.323 maps. The block tests share one heading
 * constant, so a change to it moves several expected values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/pick_lists.h"
#include "core/regex.h"
#include "protocols/q931/h225_asn_message.h"
#include "protocols/q931/h225_message.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/h323_maps.h"
#include "protocols/q931/q931_message.h"

namespace sorvane {
namespace {

TEST(H245MessageTest, TtPidLines) {
  // The name is what stands between the first two " : " marks after "::=", so "command : a : b"
  // gives "a" and "request :  : x" gives an empty name. The pid keeps its parentheses, and a
  // direction word such as "Sideways" gives "Unknown".
  struct Case {
    const char* text;
    const char* pid;
    const char* direction;
    const char* name;
  } cases[] = {
      {"05/12/2026 13:45:10.250 |H245ASN - TtPid=(38478) -Outgoing #425886", "(38478)", "Out", ""},
      {"05/12/2026 13:45:10.250 |H245ASN - TtPid=(1,100,73,1) -Incoming #1 value "
       "MultimediaSystemControlMessage ::= request : terminalCapabilitySet : {",
       "(1,100,73,1)", "In", "terminalCapabilitySet"},
      {"05/12/2026 13:45:10.250 |H245ASN - TtPid=(7) -outgoing value X ::= response : "
       "openLogicalChannelAck : {",
       "(7)", "Out", "openLogicalChannelAck"},
      {"05/12/2026 13:45:10.250 |H245ASN - TtPid=(7) xxIncomingxx -Incoming", "(7)", "In", ""},
      {"05/12/2026 13:45:10.250 |H245ASN - TtPid=(7) -Sideways value X ::= command : a : b", "(7)",
       "Unknown", "a"},
      {"05/12/2026 13:45:10.250 |H245ASN - TtPid=(7) -Outgoing ::= request :  : x", "(7)", "Out",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    H245Message m(c.text, "", TraceTimeContext::Sdi());
    EXPECT_EQ(m.GetMsgType(), kMsgTypeH245);
    EXPECT_EQ(m.GetPid(), c.pid);
    EXPECT_EQ(m.GetDirectionText(), c.direction);
    EXPECT_EQ(m.GetMsgName(), c.name);
    EXPECT_EQ(m.GetIPAddress(), "notfound");
    EXPECT_EQ(m.GetTimestamp(), "05/12/2026 13:45:10.250");
    EXPECT_EQ(m.Decode(true), c.text);
    EXPECT_EQ(m.GetCallRefText(), "unknown");
    EXPECT_EQ(m.GetCallRefValueNoMSB(), 0);
  }
}

TEST(H245MessageTest, MissingMarkerOrParenthesisAndFallbackTime) {
  // Without the marker nothing but the type is filled in: even the time stays empty though the
  // second line has one, and the address is "" where a recognised line gives "notfound".
  H245Message none("no marker here", "05/12/2026 13:45:10.250 |x", TraceTimeContext::Sdi());
  EXPECT_EQ(none.GetMsgType(), kMsgTypeH245);
  EXPECT_EQ(none.GetDirectionText(), "");
  EXPECT_EQ(none.GetTimestamp(), "");
  EXPECT_EQ(none.GetIPAddress(), "");

  // The marker is there but its parenthesis never closes, so the pid and the direction stay empty
  // while the address and the time are still set.
  H245Message open("H245ASN - TtPid=(38478 -Outgoing", "05/12/2026 13:45:10.250 |prev",
                   TraceTimeContext::Sdi());
  EXPECT_EQ(open.GetPid(), "");
  EXPECT_EQ(open.GetDirectionText(), "");
  EXPECT_EQ(open.GetIPAddress(), "notfound");
  EXPECT_EQ(open.GetTimestamp(), "05/12/2026 13:45:10.250"); // from the fallback line

  // Here the fallback line holds a time of day without a date, and the date comes from the
  // context. The 3600 seconds show up as 3,600,000 milliseconds between the two epoch values.
  H245Message sdl("H245ASN - TtPid=(9) -Incoming", "12345|13:45:10.250|AppInfo",
                  TraceTimeContext::Sdl("05/12/2026", 3600, false));
  EXPECT_EQ(sdl.GetTimestamp(), "05/12/2026 13:45:10.250");
  EXPECT_EQ(sdl.GetEpochTimestamp() - sdl.GetEpochTimestampGMT(), 3600 * 1000);

  // Setting a reference replaces "unknown"; 0x8003 less the flag 0x8000 is 3.
  sdl.SetCallRef(CallReference(0x8003, 2));
  EXPECT_EQ(sdl.GetCallRefText(), "0x8003");
  EXPECT_EQ(sdl.GetCallRefValueNoMSB(), 3);
}

// The node name must stand between a blank and " tvcs: UTCTime=", and two blanks must part the
// address from the port, or the patterns used further down would not match. Both times name the
// same instant, which the getters give as 05/12/2026 13:45:10.250.
constexpr const char* kVcsHead =
    "2026-05-12T13:45:10.250+00:00 vcs01 tvcs: UTCTime=\"2026-05-12 13:45:10,250\" "
    "Module=\"network.h323\" Level=\"DEBUG\":  Dst-ip=\"10.0.0.5\"  Dst-port=\"1720\"";

TEST(H245MessageTest, VcsEntryHasTypeTimeAndDirection) {
  const std::string entry = std::string(kVcsHead) +
                            "\r\nSending H.245 PDU:\r\n value MultimediaSystemControlMessage ::= "
                            "request : terminalCapabilitySet : {\r\n }";
  // The one-argument constructor takes the block whole, with no fallback line or context.
  // "Sending" gives Out, and Decode hands the block back with its line ends intact.
  H245Message m{std::string_view(entry)};
  EXPECT_EQ(m.GetMsgType(), kMsgTypeH245);
  EXPECT_EQ(m.GetTimestamp(), "05/12/2026 13:45:10.250");
  EXPECT_GT(m.GetEpochTimestamp(), 0);
  EXPECT_EQ(m.GetDirectionText(), "Out");
  EXPECT_EQ(m.GetNodeId(), "vcs01");
  EXPECT_EQ(m.GetIPAddress(), "10.0.0.5");
  EXPECT_EQ(m.GetMsgName(), "terminalCapabilitySet");
  EXPECT_EQ(m.Decode(false), entry);
}

TEST(H225MessageTest, VcsBlocks) {
  // Line order matters: the heading is line one, line1 and line2 follow, and the type and the
  // reference land on lines five and seven, where the reader looks for them.
  auto block = [](const std::string& line1, const std::string& line2, const std::string& type,
                  const std::string& ref) {
    std::string b = std::string(kVcsHead) + "\r\n" + line1 + "\r\n" + line2 + "\r\n";
    b += "  Protocol discriminator: 8\r\n  Message Type: " + type + "\r\n";
    b += "  Call reference length: 2\r\n  Call reference value: 0x" + ref + "\r\n  rest";
    return b;
  };
  struct Case {
    std::string text;
    const char* protocol;
    // In needs "Received"; the other rows, even the one-line block, give Out.
    const char* direction;
    // A known type gets its short upper-case form, as "Setup Ack" to SETUP_ACK, and "Congestion
    // Control" passes through unchanged. "Forwarded" leaves the name empty though the reference is
    // still read.
    const char* name;
    const char* callRef;
    // False where Decode gives an empty string instead of the block, as for the "Forwarded" and
    // "Sending something" rows.
    bool hasText;
  } cases[] = {
      {block("Received H.225 PDU:", "  Q931 message:", "Setup", "8012"), "H225", "In", "SETUP",
       "0x8012", true},
      {block("Sending H.225 PDU:", "  Q931 message:", "Setup Ack", "0012"), "H225", "Out",
       "SETUP_ACK", "0x0012", true},
      {block("Sending H.225 PDU:", "  Q931 message:", "Congestion Control", "0012"), "H225", "Out",
       "Congestion Control", "0x0012", true},
      {block("Sending H.225 PDU:", "  no frame", "Setup", "0012"), "H225", "Out", "", "NONE", true},
      {std::string(kVcsHead) + "\r\nSending RAS PDU:\r\nvalue RasMessage ::= registrationRequest "
                               ": {\r\n}",
       "RAS", "Out", "registrationRequest", "NONE", true},
      {block("Forwarded H.225 PDU:", "  Q931 message:", "Setup", "8012"), "H225", "Out", "",
       "0x8012", false},
      {block("Sending something", "  Q931 message:", "Setup", "8012"), "", "Out", "", "NONE",
       false},
      {"one line only Src-ip=\"10.0.0.7\"  Src-port=\"1719\"", "Unknown", "Out", "", "NONE", true},
  };
  PickLists pickLists;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    H225Message m(c.text);
    EXPECT_EQ(m.GetMsgType(), kMsgTypeH225);
    EXPECT_EQ(m.GetProtocol(), c.protocol);
    EXPECT_EQ(m.GetDirectionText(), c.direction);
    EXPECT_EQ(m.GetMsgName(), c.name);
    EXPECT_EQ(m.GetCallRefText(), c.callRef);
    EXPECT_EQ(m.Decode(false), c.hasText ? c.text : "");
    m.AddTypeValuesToPickLists(pickLists);
  }
  // Rows are picked by index here and at cases[7] below, so a row added before them would change
  // which block is read. 0x8012 less 0x8000 gives 0x12.
  H225Message full(cases[0].text);
  EXPECT_EQ(full.GetNodeId(), "vcs01");
  EXPECT_EQ(full.GetIPAddress(), "10.0.0.5");
  EXPECT_EQ(full.GetTimestamp(), "05/12/2026 13:45:10.250");
  EXPECT_EQ(full.GetCallRefValueNoMSB(), 0x12);
  EXPECT_TRUE(pickLists.msgCallRefList.Contains("0x8012"));
  EXPECT_TRUE(pickLists.msgCallRefList.Contains("NONE"));
  H225Message oneLine(cases[7].text);
  EXPECT_EQ(oneLine.GetIPAddress(), "10.0.0.7");
}

// A block cut after each of its first lines, with either line end, a '\r'
// or an empty line at the cut: the type needs the fifth line, the reference
// the seventh, and a block of fewer than three lines is no H.225 one.
TEST(H225MessageTest, BlockCutAfterEachLineReadsWhatItsLinesHold) {
  const std::vector<std::string> full = {kVcsHead,
                                         "Received H.225 PDU:",
                                         "  Q931 message:",
                                         "  Protocol discriminator: 8",
                                         "  Message Type: Setup",
                                         "  Call reference length: 2",
                                         "  Call reference value: 0x8012",
                                         "  rest"};
  const struct {
    // Line feeds decide the count: two lines and a closing '\n' make a third, empty one, which is
    // enough for H225. Five lines without it give no name, five with it give SETUP, and six with
    // it still give NONE because the seventh is empty.
    size_t lines;
    const char* after; // after the last line
    const char* protocol;
    const char* direction;
    const char* name;
    const char* callRef;
  } cases[] = {
      {1, "", "Unknown", "Out", "", "NONE"},      {2, "", "Unknown", "Out", "", "NONE"},
      {2, "\n", "H225", "In", "", "NONE"},        {3, "", "H225", "In", "", "NONE"},
      {5, "", "H225", "In", "", "NONE"},          {5, "\n", "H225", "In", "SETUP", "NONE"},
      {6, "", "H225", "In", "SETUP", "NONE"},     {6, "\n", "H225", "In", "SETUP", "NONE"},
      {7, "", "H225", "In", "SETUP", "0x8012"},   {8, "", "H225", "In", "SETUP", "0x8012"},
      {8, "\n", "H225", "In", "SETUP", "0x8012"},
  };
  for (const char* end : {"\r\n", "\n"}) {
    for (const auto& c : cases) {
      // The expected fields are the same with a lone '\r' at the cut, so the reader must drop it:
      // a last line ending in 0x8012 and '\r' has to give 0x8012.
      for (const char* cr : {"", "\r"}) {
        std::string text;
        for (size_t i = 0; i < c.lines; ++i)
          text += (i > 0 ? end : "") + full[i];
        text = text + cr + c.after;
        SCOPED_TRACE(text);
        H225Message m(text);
        EXPECT_EQ(m.GetProtocol(), c.protocol);
        EXPECT_EQ(m.GetDirectionText(), c.direction);
        EXPECT_EQ(m.GetMsgName(), c.name);
        EXPECT_EQ(m.GetCallRefText(), c.callRef);
      }
    }
  }
}

// Blocks put together from pieces of the heading and the address, so that
// near misses of every part meet the reading: the node's name and the
// address are what their patterns take.
TEST(H225MessageTest, HeadingAndAddressReadAsTheirPatternsReadThem) {
  // The greedy group runs from the first blank to the last " tvcs: UTCTime=", so " a b tvcs:
  // UTCTime=" yields "a b".
  static const Regex host(R"( (.*) tvcs: UTCTime=)");
  // The dots are unescaped, so another character may part the digit groups, and each group may be
  // empty: "7x7x7x7" has to be accepted too. Group two is the address, whether Src or Dst stands
  // before it.
  static const Regex address(R"re((Src|Dst)-ip="(\d*.\d*.\d*.\d*)"  (Src|Dst)-port="(\d*)")re");
  const std::vector<std::string> headingPieces = {" ",
                                                  "vcs01",
                                                  " tvcs: UTCTime=",
                                                  " TVCS: utctime=",
                                                  " tvcs:",
                                                  "UTCTime=",
                                                  "x",
                                                  "\r",
                                                  "2026-05-12T13:45:10+00:00",
                                                  "\"2026-05-12 13:45:10,250\""};
  const std::vector<std::string> addressPieces = {
      "Src-ip=\"", "Dst-ip=\"", "src-IP=\"",   "10.0.0.5",    ".",      "7",  "\"", "\"  ", "\"   ",
      "\" ",       "  ",        "Src-port=\"", "DST-port=\"", "1720\"", "\"", "\n", "x",    " "};
  // The fixed seed makes a build draw the same blocks on each run, so a failure can be repeated.
  std::mt19937 random(7);
  const auto draw = [&](const std::vector<std::string>& pieces, int most) {
    std::string text;
    for (int i = 0, n = 1 + static_cast<int>(random() % most); i < n; ++i)
      text += pieces[random() % pieces.size()];
    return text;
  };
  for (int n = 0; n < 3000; ++n) {
    // No heading piece holds a line feed, so the first line of the block is exactly this text and
    // the node pattern can be run on it alone.
    const std::string heading = draw(headingPieces, 8);
    const std::string block = heading + "\nReceived H.225 PDU:\n  Q931 message:\n" +
                              draw(addressPieces, 12) + "\n" + draw(addressPieces, 12);
    SCOPED_TRACE(block);
    std::string_view first = heading;
    // One '\r' before the line feed belongs to the line end and is kept from the pattern; a second
    // one would stay in the text.
    if (!first.empty() && first.back() == '\r')
      first.remove_suffix(1);
    const H225Message m(block);
    Match found;
    EXPECT_EQ(m.GetNodeId(), host.Search(first, found) ? found.Group(1) : "");
    // The address is searched for in the whole block, since the drawn address pieces stand after
    // its third line.
    EXPECT_EQ(m.GetIPAddress(), address.Search(block, found) ? found.Group(2) : "");
  }
}

// The heading lines read by hand give what their patterns capture.
TEST(H225MessageTest, HeadingLinesReadAsTheirPatternsReadThem) {
  struct Reader {
    const char* pattern;
    // Answers whether the pattern would match and, if so, points the second argument at the
    // captured part of the line.
    bool (*read)(std::string_view, std::string_view&);
  };
  const Reader readers[] = {
      {R"(value RasMessage ::= (.*) :)", ReadRasName},
      {R"(Message Type: (.*))", ReadQ931TypeName},
      {R"(Call reference value: 0x(.*))", ReadCallRefDigits},
  };
  // Each reader gets each line, so lines written for one pattern serve as misses for the others.
  // Some pin the greedy group, as "a : b : {" giving "a : b". "::= : {" fails for want of a second
  // blank, while "::=  :" captures an empty name.
  const std::string_view lines[] = {
      "",
      "value RasMessage ::= registrationRequest : {",
      "  VALUE rasmessage ::= gatekeeperRequest :",
      "value RasMessage ::= a : b : {",
      "value RasMessage ::= : {",
      "value RasMessage ::=  :",
      "value RasMessage ::= x:",
      "value RasMessage ::= x",
      "value RasMessage :: x :",
      "value RasMessage ::= value RasMessage ::= y :",
      "value RasMessage ::= \xe9\xff :\r",
      "value RasMessage ::= a\rb : c",
      "  Message Type: Setup Ack",
      "message type: ",
      "Message Type:Setup",
      "Message  Type: Setup",
      "MESSAGE TYPE: Message Type: \xc3\r",
      "Message Type",
      "Call reference value: 0x8012",
      "CALL REFERENCE VALUE: 0X",
      "Call reference value: 0x",
      "Call reference value: 8012",
      "Call reference value: 0x0x12 \xff",
      "Call reference value: 0",
  };
  for (const Reader& r : readers) {
    const Regex re(r.pattern);
    for (std::string_view line : lines) {
      SCOPED_TRACE(std::string(r.pattern) + " on " + std::string(line));
      Match m;
      std::string_view got;
      const bool found = r.read(line, got);
      // A disagreement stops the test here, since the capture checks below mean nothing unless
      // both sides matched.
      ASSERT_EQ(found, re.Search(line, m));
      if (found) {
        EXPECT_EQ(got, m.Group(1));
        // The view must point into the line at the captured position: for "message type: " the
        // empty capture starts at offset 14. Equal text held elsewhere would fail.
        EXPECT_EQ(got.data() - line.data(), static_cast<ptrdiff_t>(m.Start(1)));
      }
      // Every cut of the line.
      for (size_t n = 0; n < line.size(); ++n) {
        Match cut;
        std::string_view part;
        EXPECT_EQ(r.read(line.substr(0, n), part), re.Search(line.substr(0, n), cut)) << n;
      }
    }
  }
}

// Messages made empty and then set, as the filters' tests make them; the
// Q.931-only fields read empty or zero on every message.
TEST(H225MessageTest, SettersAndQ931OnlyFields) {
  // SetProtocol keeps RAS, ras and H225 as given and turns "" and "H.225" into "Unknown". Names
  // are matched whatever their case but not trimmed: "Status Enquiry " with its closing blank
  // stays as it is.
  struct Case {
    const char* protocolIn;
    const char* protocol;
    const char* nameIn;
    const char* name;
  } cases[] = {
      {"", "Unknown", "", ""},
      {"RAS", "RAS", "registrationRequest", "registrationRequest"},
      {"ras", "ras", "release complete", "RELEASE_COMP"},
      {"H225", "H225", "Status Enquiry", "STATUS_ENQ"},
      {"H.225", "Unknown", "Status Enquiry ", "Status Enquiry "},
  };
  // A message that was never set has an empty protocol, unlike one given "" through SetProtocol,
  // which reads "Unknown".
  H225Message blank;
  EXPECT_EQ(blank.GetMsgType(), kMsgTypeH225);
  EXPECT_EQ(blank.GetProtocol(), "");
  EXPECT_EQ(blank.GetMsgName(), "");
  EXPECT_EQ(blank.GetCallRefText(), "NONE");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.protocolIn) + "|" + c.nameIn);
    H225Message m;
    m.SetProtocol(c.protocolIn);
    m.SetMessageType(c.nameIn);
    EXPECT_EQ(m.GetProtocol(), c.protocol);
    EXPECT_EQ(m.GetProtocolText(), c.protocol);
    EXPECT_EQ(m.GetMessageTypeText(), c.name);
    EXPECT_EQ(m.DecodeMessageType(7), c.name);
    EXPECT_EQ(m.GetMsgName(), c.name);
  }
  // A later set replaces the name.
  H225Message m;
  m.SetMessageType("Setup");
  m.SetMessageType("Connect");
  EXPECT_EQ(m.GetMessageTypeText(), "CONNECT");
  // In 0802801F the octet 02 is the length and 801F the value; the call returns 2.
  EXPECT_EQ(m.SetCallRef("0802801F"), 2);
  EXPECT_EQ(m.GetCallRefText(), "0x801F");

  // The closing line end matters: it makes the empty sixth line without which the type on line
  // five would not be read.
  const H225Message read(std::string(kVcsHead) +
                         "\r\nReceived H.225 PDU:\r\n  Q931 message:\r\n"
                         "  Protocol discriminator: 8\r\n  Message Type: Setup\r\n");
  EXPECT_EQ(read.GetMsgName(), "SETUP");
  const H225Message* const all[] = {&blank, &m, &read};
  for (const H225Message* q : all) {
    EXPECT_EQ(q->GetCause(), 0);
    EXPECT_FALSE(q->GetHasCause());
    EXPECT_EQ(q->GetFrameString(), "");
    EXPECT_EQ(q->GetH225ConferenceId(), "");
    EXPECT_EQ(q->GetUuieData(), "");
    EXPECT_EQ(q->GetMessageSize(), 0);
    EXPECT_EQ(q->GetPD(), 0);
  }
}

TEST(H225ASNMessageTest, UserInformationDumps) {
  // The name is the word after h323-message-body, here setup. The text carries no time, so the one
  // expected below is from the second argument.
  const std::string dump =
      "value H323-UserInformation ::= { h323-uu-pdu { h323-message-body setup : { "
      "nonStandardIdentifier h221NonStandard } } }";
  // The type is compared without regard to case, lower case here and mixed below, and
  // GetMessageType gives it back as passed.
  H225ASNMessage m(dump, "05/12/2026 13:45:10.250 |x", "h323-userinformation",
                   TraceTimeContext::Sdi());
  EXPECT_EQ(m.GetMsgType(), kMsgTypeH225ASN);
  EXPECT_EQ(m.GetMessageName(), "setup");
  EXPECT_TRUE(m.GetContainsNonStandard());
  EXPECT_EQ(m.GetMessageType(), "h323-userinformation");
  EXPECT_EQ(m.GetIPAddress(), "notfound");
  EXPECT_EQ(m.GetTimestamp(), "05/12/2026 13:45:10.250");
  EXPECT_EQ(m.GetDirectionText(), "");
  EXPECT_EQ(m.GetCallRefText(), "unknown");
  EXPECT_EQ(m.Decode(true), dump);

  H225ASNMessage caps("H323-MESSAGE-BODY alerting : {", "", "H323-UserInformation",
                      TraceTimeContext::Sdi());
  EXPECT_EQ(caps.GetMessageName(), "alerting");
  // A name that ends the text, with no blank after it, is still read.
  H225ASNMessage tail("h323-message-body connect", "", "H323-UserInformation",
                      TraceTimeContext::Sdi());
  EXPECT_EQ(tail.GetMessageName(), "connect");
  // The same dump under another type is not looked into: there is no name, and the flag stays
  // false although the text has nonStandardIdentifier.
  H225ASNMessage other(dump, "", "RasMessage", TraceTimeContext::Sdi());
  EXPECT_EQ(other.GetMessageName(), "");
  EXPECT_FALSE(other.GetContainsNonStandard());
}

TEST(H323MapsTest, AssignLookupAndClear) {
  H245PidIpPortMap pids;
  pids.AssignIpPortToH245Pid("38478", "10.0.0.1", "1720");
  // A second assignment to the same pid replaces the address and the port together.
  pids.AssignIpPortToH245Pid("38478", "10.0.0.2", "1721");
  ASSERT_NE(pids.GetH245TransportGivenPid("38478"), nullptr);
  EXPECT_EQ(pids.GetH245TransportGivenPid("38478")->ipAddr, "10.0.0.2");
  EXPECT_EQ(pids.GetH245TransportGivenPid("38478")->port, "1721");
  EXPECT_EQ(pids.GetH245TransportGivenPid("1"), nullptr);
  pids.Clear();
  EXPECT_EQ(pids.GetH245TransportGivenPid("38478"), nullptr);

  H245IpPortH225MessageMap messages;
  auto q931 = std::make_shared<Q931Message>();
  messages.AssignH225MessageToIpPort("10.0.0.1", "1720", q931);
  EXPECT_EQ(messages.GetH225MessageGivenIpPort("10.0.0.1", "1720"), q931);
  // Ports are compared as text, so 01720 does not find 1720.
  EXPECT_EQ(messages.GetH225MessageGivenIpPort("10.0.0.1", "01720"), nullptr);
  messages.Clear();
  messages.Clear();
  EXPECT_EQ(messages.GetH225MessageGivenIpPort("10.0.0.1", "1720"), nullptr);

  H225ConferenceIdToCallRefMap conf;
  conf.AssignCallRefToConfId("ABCD", 5);
  EXPECT_EQ(conf.GetCallRefGivenH225ConfId("ABCD"), 5);
  // An unknown id gives 0, the same answer as after Clear.
  EXPECT_EQ(conf.GetCallRefGivenH225ConfId("FFFF"), 0);
  conf.Clear();
  EXPECT_EQ(conf.GetCallRefGivenH225ConfId("ABCD"), 0);

  H245PidIpPortMap fresh;
  fresh.AssignIpPortToH245Pid("1", "a", "b");
  EXPECT_NE(fresh.GetH245TransportGivenPid("1"), nullptr);
}

} // namespace
} // namespace sorvane
