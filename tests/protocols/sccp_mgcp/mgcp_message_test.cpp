/*
 * Feeds written-out trace text to MGCPMessage and checks what it parses. The first line of the
 * text is the trace line, which gives time, direction and peer address; the second holds a command
 * or a response with its transaction id; later lines count as parameters. Each test builds its own
 * text with Join or a literal, so the tests share nothing but two constant trace lines and can run
 * in any order. Keepalive detection has two tests, which vary how much text follows the last
 * marker and how the text is closed.
 */
#include "protocols/sccp_mgcp/mgcp_message.h"

#include <gtest/gtest.h>

#include "core/line_end.h"
#include "core/string_list.h"

using namespace sorvane;

namespace {

constexpr std::string_view kSent =
    "03/14/2011 10:21:33.123 CCM|MGCPHandler send MGCP msg to: 10.1.1.1";
constexpr std::string_view kReceived =
    "03/14/2011 10:21:33.456 CCM|MGCPHandler received msg from: 10.1.1.1";

MGCPMessage Make(std::string_view text) {
  return MGCPMessage(text, TraceTimeContext::Sdi());
}

// Puts eol between lines and none after the last, so a caller that wants a closing line end passes
// a final "": Join({"a", ""}) gives "a\n".
std::string Join(std::initializer_list<std::string_view> lines, std::string_view eol = "\n") {
  std::string out;
  bool first = true;
  for (std::string_view l : lines) {
    if (!first)
      out.append(eol);
    out.append(l);
    first = false;
  }
  return out;
}

} // namespace

TEST(MGCPMessage, CommandLine) {
  const MGCPMessage m = Make(Join(
      {kSent, "CRCX 00123 S0/SU0/DS1-0/1@gw.example.com MGCP 0.1", "C: A0001", "", "v=0"}, "\r\n"));
  EXPECT_EQ(m.GetMsgType(), kMsgTypeMGCP);
  // The input was joined with CR LF, so finding no CR shows that the stored text has been
  // normalised to LF.
  EXPECT_EQ(m.GetMsgText().find('\r'), std::string::npos);
  EXPECT_EQ(m.GetDirection(), "Out");
  // The direction text stays empty although the direction is known, so the two getters cannot
  // stand in for each other.
  EXPECT_EQ(m.GetDirectionText(), "");
  EXPECT_EQ(m.GetIPAddress(), "10.1.1.1");
  EXPECT_TRUE(m.IsCommand());
  EXPECT_EQ(m.GetMessageName(), "CRCX");
  EXPECT_EQ(m.GetMsgName(), "CreateConnection (CRCX)");
  // The id goes through a number, which drops the leading zeros of 00123. Pairing relies on this
  // when only one side writes the zeros.
  EXPECT_EQ(m.GetTransactionIdText(), "123");
  EXPECT_EQ(m.GetEndpointID(), "S0/SU0/DS1-0/1@gw.example.com");
  // Everything after the command line counts, the empty separator line included: "C: A0001", ""
  // and "v=0" make 3.
  EXPECT_EQ(m.GetNumParameterLines(), 3);
  const std::vector<std::string_view> want = {"C: A0001", "", "v=0"};
  EXPECT_EQ(m.GetParameterLines(), want);
  EXPECT_EQ(m.GetResponseText(), "");
  EXPECT_EQ(m.GetTimestamp(), "03/14/2011 10:21:33.123");
}

TEST(MGCPMessage, LineShapes) {
  struct Case {
    std::string_view line1;
    // The name keeps the spelling of the line while the decoded form is upper case, as "rqnt"
    // shows. An id that is no number, such as x12, reads as "0", the same as no id at all.
    std::string_view name, decoded, tid, endpoint, response;
    bool command;
  } cases[] = {
      {"200 123 OK", "200", "200", "123", "", "OK", false},
      {"250 77 Connection was deleted", "250", "250", "77", "", "Connection was deleted", false},
      {"200 5", "200", "200", "5", "", "", false},
      {"rqnt 9 aaln/1@gw MGCP 0.1", "rqnt", "NotificationRequest (RQNT)", "9", "aaln/1@gw", "",
       true},
      // No "@": the whole endpoint is the domain, so no endpoint id.
      {"AUEP 9 aaln MGCP 0.1", "AUEP", "AuditEndpoint (AUEP)", "9", "", "", true},
      // Nothing after the endpoint: no endpoint kept.
      {"DLCX 9 aaln/1@gw", "DLCX", "DeleteConnection (DLCX)", "9", "", "", true},
      {"RSIP x12 aaln/1@gw MGCP 0.1", "RSIP", "RestartInProgress (RSIP)", "0", "aaln/1@gw", "",
       true},
      {"NOBLANK", "", "", "0", "", "", false},
      {"", "", "", "0", "", "", false},
  };
  for (const Case& c : cases) {
    // With the trace line and one more line there is nothing left for parameters, which is why the
    // loop can expect "In" and a count of 0 for every row.
    const MGCPMessage m = Make(Join({kReceived, c.line1}));
    EXPECT_EQ(m.GetMessageName(), c.name) << c.line1;
    EXPECT_EQ(m.GetMsgName(), c.decoded) << c.line1;
    EXPECT_EQ(m.GetTransactionIdText(), c.tid) << c.line1;
    EXPECT_EQ(m.GetEndpointID(), c.endpoint) << c.line1;
    EXPECT_EQ(m.GetResponseText(), c.response) << c.line1;
    EXPECT_EQ(m.IsCommand(), c.command) << c.line1;
    EXPECT_EQ(m.GetDirection(), "In");
    EXPECT_EQ(m.GetNumParameterLines(), 0);
    // The name list takes the decoded name, and nothing for an empty one.
    StringList names;
    m.AddMsgNameToPickList(names);
    const std::vector<std::string> listed = c.decoded.empty()
                                                ? std::vector<std::string>{}
                                                : std::vector<std::string>{std::string(c.decoded)};
    EXPECT_EQ(names.Values(), listed) << c.line1;
  }
}

TEST(MGCPMessage, DirectionAndPeer) {
  // "received" wins over "send" even when "send" stands first. The search heeds case, so "Sending"
  // gives "Unkn". The address is all the text after the marker up to the line's end, and it stays
  // empty when "from: " is absent.
  struct Case {
    std::string_view line0;
    std::string_view direction, ip;
  } cases[] = {
      {"x received from: 10.0.0.9", "In", "10.0.0.9"},
      {"x send to: 10.0.0.8", "Out", "10.0.0.8"},
      {"x send received from: 10.0.0.7 to: 1.1.1.1", "In", "10.0.0.7 to: 1.1.1.1"},
      {"x Sending to: 10.0.0.6", "Unkn", ""},
      {"x received 10.0.0.5", "In", ""},
      {"x", "Unkn", ""},
  };
  for (const Case& c : cases) {
    // There is no second line here, so name, id and command flag must keep their empty values
    // whatever the direction.
    const MGCPMessage m = Make(c.line0);
    EXPECT_EQ(m.GetDirection(), c.direction) << c.line0;
    EXPECT_EQ(m.GetIPAddress(), c.ip) << c.line0;
    EXPECT_EQ(m.GetMessageName(), "");
    EXPECT_EQ(m.GetTransactionIdText(), "0");
    EXPECT_FALSE(m.IsCommand());
  }
}

TEST(MGCPMessage, KeepaliveByDistanceFromTheMarker) {
  // The base ends right after "O: ", so each tail is exactly the text measured. Tails of 0 and 2
  // characters pass, those of 1 and 3 fail.
  const std::string base = Join({kSent, "NTFY 1000 *@gw MGCP 0.1", "X: 0", "O: "});
  struct Case {
    std::string_view tail;
    bool keepalive;
  } cases[] = {
      {"", true}, {"L", false}, {"L/", true}, {"L/h", false}, {"\n\n", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Make(base + std::string(c.tail)).IsKeepalive(), c.keepalive) << c.tail;
  }
  // CR LF line ends are normalised before the test; case is ignored.
  EXPECT_TRUE(Make(Join({kSent, "ntfy 1 *@gw mgcp 0.1", "x: 0", "o: "}, "\r\n")).IsKeepalive());
  // Only NTFY is tested.
  EXPECT_FALSE(Make(Join({kSent, "RQNT 1000 *@gw MGCP 0.1", "X: 0", "O: "})).IsKeepalive());
  // A response is no keepalive by its own text; it becomes one when told.
  MGCPMessage ack = Make(Join({kReceived, "200 1000 OK"}));
  EXPECT_FALSE(ack.IsKeepalive());
  // PendingTransactionList depends on this setter, as a response carries no sign of its own that
  // it answers a keepalive.
  ack.SetIsKeepAliveValue(true);
  EXPECT_TRUE(ack.IsKeepalive());
  // The call without an argument works the answer out again from the message, so the value set
  // above is lost.
  ack.SetIsKeepalive();
  EXPECT_FALSE(ack.IsKeepalive());
}

TEST(MGCPMessage, ParameterLinesIncludeEveryLaterLine) {
  // The last "" becomes a closing line end and counts as one more empty line, hence 4 and not 3.
  const MGCPMessage m = Make(Join({kSent, "MDCX 4 a@b MGCP 0.1", "C: 1", "", "v=0", ""}));
  EXPECT_EQ(m.GetNumParameterLines(), 4);
  const std::vector<std::string_view> want = {"C: 1", "", "v=0", ""};
  EXPECT_EQ(m.GetParameterLines(), want);
  // Lone CR line ends count as line ends too.
  EXPECT_EQ(Make(Join({kSent, "MDCX 4 a@b MGCP 0.1", "C: 1"}, "\r")).GetNumParameterLines(), 1);
  EXPECT_EQ(Make(Join({kSent, "MDCX 4 a@b MGCP 0.1"})).GetNumParameterLines(), 0);
}

TEST(MGCPMessage, Decode) {
  const std::string text = Join({kSent, "RQNT 9 aaln/1@gw MGCP 0.1", "X: 1"}, "\r\n");
  MGCPMessage m = Make(text);
  // The same lines joined with LF: Decode returns the normalised text, not the CR LF input.
  const std::string stored = Join({kSent, "RQNT 9 aaln/1@gw MGCP 0.1", "X: 1"});
  EXPECT_EQ(m.Decode(false), stored);
  m.SetFileName("sdl002.txt");
  // The file name line is set off with kLineEnd, while the message text before it keeps its LF
  // line ends.
  EXPECT_EQ(m.Decode(true), stored + std::string(kLineEnd) + "Source Filename: sdl002.txt");
}

TEST(MGCPMessage, SdlTimestamp) {
  // An SDL line carries a time but no date, so the date comes from the context. The offset is in
  // seconds and the epoch values in milliseconds: local time is GMT plus -3600 s, so GMT minus
  // local is 3600 * 1000.
  const MGCPMessage m("11|10:00:00.250|AppInfo|MGCPHandler send to: 10.2.2.2\nAUEP 1 a@b MGCP 0.1",
                      TraceTimeContext::Sdl("01/02/2020", -3600, false));
  EXPECT_EQ(m.GetTimestamp(), "01/02/2020 10:00:00.250");
  EXPECT_EQ(m.GetEpochTimestampGMT() - m.GetEpochTimestamp(), 3600 * 1000);
}

TEST(MGCPMessage, KeepaliveMeasureLeavesOutClosingLineEnds) {
  // A reader that closes every line with a line end gives the same answer as
  // one that joins lines without a closing one.
  const std::string base = Join({kSent, "NTFY 1000 *@gw MGCP 0.1", "X: 0", "O: "});
  // Were closing line ends counted, "L\n" would measure 2 and pass, and "\n" would measure 1 and
  // fail. Both expectations here are the reverse.
  struct Case {
    std::string_view tail;
    bool keepalive;
  } cases[] = {
      {"\n", true},   {"\r", true},   {"\r\n", true},
      {"L/\n", true}, {"L\n", false}, {"L/h\r\n", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Make(base + std::string(c.tail)).IsKeepalive(), c.keepalive) << c.tail;
}
