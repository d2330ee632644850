/*
 * Checks how MatchH225Messages pairs H.225 dumps with the Q.931 messages they belong to. The
 * helpers put Q.931 messages into msgList and dumps into h225msgList; the matcher then joins two
 * of them when time, message name, dump type and protocol fit. A used dump leaves h225msgList and
 * its text becomes UUIE data of the Q.931 message, so the tests look at both ends. Conference ids
 * and H.245 addresses found on the way go into maps in the shared state.
 */
#include "parsers/cucm/h225_matcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "parsers/reader_rig.h"
#include "protocols/q931/h225_asn_message.h"
#include "protocols/q931/h323_maps.h"
#include "protocols/q931/q931_message.h"

using namespace sorvane;

namespace {

// Times are milliseconds after 10:21:34.000.
std::string Stamp(int ms) {
  char buf[64];
  // An ms of 1250 gives 35.250. From 26000 on the seconds would reach 60, so keep the values below
  // that.
  std::snprintf(buf, sizeof buf, "03/14/2011 10:21:%02d.%03d CCM|", 34 + ms / 1000, ms % 1000);
  return buf;
}

// The frame is 08 02 00, then callRef, then the message type, all in hex: "05" is SETUP and "07"
// CONNECT. The message is returned so that a test can look at it after the matcher has changed it
// in place.
std::shared_ptr<Q931Message> AddQ931(ReaderRig& app, int ms, bool in, const char* typeHex,
                                     const char* protocol = "H225", const char* callRef = "05") {
  const std::string text =
      Stamp(ms) + "IsdnMsgData1= 08 02 00 " + callRef + " " + typeHex + "|<CLID::x>";
  auto m = std::make_shared<Q931Message>(
      Q931TraceFrame{.text = text, .inbound = in, .protocol = protocol, .address = "10.0.0.1"});
  app.state.msgList->AddMessage(m);
  return m;
}

// The word given as body is the name the matcher compares with the Q.931 type, while extra lands
// after it, inside the braces.
std::shared_ptr<H225ASNMessage> AddDump(ReaderRig& app, int ms, const std::string& body,
                                        const std::string& type = "H323-UserInformation",
                                        const std::string& extra = "") {
  const std::string text = "{\r\n  h323-uu-pdu \r\n  {\r\n    h323-message-body " + body +
                           " : \r\n" + extra + "  }\r\n}";
  auto d = std::make_shared<H225ASNMessage>(text, Stamp(ms) + "{", type, TraceTimeContext::Sdi());
  app.state.h225msgList->AddMessage(d);
  return d;
}

struct Fixture {
  ReaderRig app;
  Fixture() {
    app.state.msgList = app.NewMessageList();
    app.state.h225msgList = app.NewMessageList();
  }
};

} // namespace

TEST(MatchH225Messages, TimeWindowByDirection) {
  struct Case {
    bool in;
    int dumpMs;
    bool matched;
  } cases[] = {
      {true, 100, true}, {true, 105, true},  {true, 106, false},  {true, 99, false},
      {false, 95, true}, {false, 103, true}, {false, 104, false}, {false, 94, false},
  };
  // With the Q.931 message at 100 ms, an inbound one accepts dumps from 100 to 105 and an outbound
  // one from 95 to 103, both ends included. Each row needs a new Fixture, since a match removes
  // the dump.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in) + " " + std::to_string(c.dumpMs));
    Fixture f;
    auto q = AddQ931(f.app, 100, c.in, "05");
    AddDump(f.app, c.dumpMs, "setup");
    MatchH225Messages(f.app.ReaderContext());
    EXPECT_EQ(!q->GetUuieData().empty(), c.matched);
    EXPECT_EQ(f.app.state.h225msgList->GetNumMessages(), c.matched ? 0 : 1);
  }
}

TEST(MatchH225Messages, NameTypeAndProtocolMustFit) {
  Fixture f;
  auto connect = AddQ931(f.app, 100, true, "07");
  auto q931Only = AddQ931(f.app, 100, true, "05", "Q931");
  AddDump(f.app, 101, "alerting");
  AddDump(f.app, 101, "setup", "H323-Other");
  AddDump(f.app, 101, "setup");
  MatchH225Messages(f.app.ReaderContext());
  EXPECT_TRUE(connect->GetUuieData().empty());
  EXPECT_TRUE(q931Only->GetUuieData().empty());
  // The alerting dump has the wrong name, H323-Other the wrong type, and the last dump fits only
  // the SETUP whose protocol is "Q931", not "H225". All three therefore stay.
  EXPECT_EQ(f.app.state.h225msgList->GetNumMessages(), 3);
}

TEST(MatchH225Messages, EqualMessagesTakeOneDumpEachInOrder) {
  Fixture f;
  auto first = AddQ931(f.app, 100, true, "05", "H225", "05");
  auto second = AddQ931(f.app, 100, true, "05", "H225", "06");
  // Listed out of time order: the pairing sorts the dumps by time first.
  AddDump(f.app, 103, "setup", "H323-UserInformation", "    conferenceID 'BB'H\r\n");
  AddDump(f.app, 101, "setup", "H323-UserInformation", "    conferenceID 'AA'H\r\n");
  // Sorted by time, the 101 ms dump (AA) goes to the first SETUP and the 103 ms dump (BB) to the
  // second. Unsorted, the two conference ids would be swapped.
  MatchH225Messages(f.app.ReaderContext());
  EXPECT_EQ(first->GetH225ConferenceId(), "AA");
  EXPECT_EQ(second->GetH225ConferenceId(), "BB");
  EXPECT_EQ(f.app.state.h225ConfIdToCallRefMap.GetCallRefGivenH225ConfId("AA"), 5);
  EXPECT_EQ(f.app.state.h225ConfIdToCallRefMap.GetCallRefGivenH225ConfId("BB"), 6);
  EXPECT_EQ(f.app.state.h225msgList->GetNumMessages(), 0);
}

TEST(MatchH225Messages, NonStandardDumpTakesOneNeighbour) {
  const std::string nonStandard = "    nonStandardIdentifier h221NonStandard : { }\r\n";
  {
    Fixture f; // inbound: the dump after it
    auto q = AddQ931(f.app, 100, true, "05");
    AddDump(f.app, 101, "setup", "H323-UserInformation", nonStandard);
    AddDump(f.app, 102, "x", "H323-NonStandard");
    AddDump(f.app, 103, "x", "H323-NonStandard");
    MatchH225Messages(f.app.ReaderContext());
    EXPECT_NE(q->GetUuieData().find("h323-message-body x"), std::string::npos);
    // Of three dumps the SETUP takes its own and the one at 102 ms; the one at 103 ms is left
    // over.
    EXPECT_EQ(f.app.state.h225msgList->GetNumMessages(), 1);
  }
  {
    Fixture f; // outbound: the dump before it
    auto q = AddQ931(f.app, 100, false, "05");
    AddDump(f.app, 98, "x", "H323-Other");
    AddDump(f.app, 99, "setup", "H323-UserInformation", nonStandard);
    MatchH225Messages(f.app.ReaderContext());
    EXPECT_EQ(f.app.state.h225msgList->GetNumMessages(), 0);
  }
  {
    Fixture f; // a UUIE neighbour is not added
    auto q = AddQ931(f.app, 100, true, "05");
    AddDump(f.app, 101, "setup", "H323-UserInformation", nonStandard);
    AddDump(f.app, 102, "setup");
    MatchH225Messages(f.app.ReaderContext());
    EXPECT_EQ(f.app.state.h225msgList->GetNumMessages(), 1);
  }
}

TEST(MatchH225Messages, H245AddressAndAppendingLoads) {
  Fixture f;
  auto q = AddQ931(f.app, 100, true, "05");
  AddDump(f.app, 101, "setup", "H323-UserInformation",
          "      h245Address ipAddress : \r\n      {\r\n        ip 'C0A8010A'H,\r\n"
          "        port 1720\r\n      },\r\n");
  MatchH225Messages(f.app.ReaderContext());
  // The hex address C0 A8 01 0A reads as 192.168.1.10.
  EXPECT_EQ(
      f.app.state.h245TransportToH225MessageMap.GetH225MessageGivenIpPort("192.168.1.10", "1720"),
      q);
  const std::string uuie = q->GetUuieData();
  // An appending load runs the pairing again: the completed message takes no second dump.
  AddDump(f.app, 102, "setup");
  MatchH225Messages(f.app.ReaderContext());
  EXPECT_EQ(q->GetUuieData(), uuie);
  // The dump at 102 ms is inside the inbound window of 100 to 105, so only the UUIE data already
  // present keeps it from being taken.
  EXPECT_EQ(f.app.state.h225msgList->GetNumMessages(), 1);
}

TEST(MatchH225Messages, NothingToDo) {
  ReaderRig app;
  MatchH225Messages(app.ReaderContext()); // no lists at all
  Fixture f;
  auto q = AddQ931(f.app, 100, true, "05");
  MatchH225Messages(f.app.ReaderContext());
  EXPECT_TRUE(q->GetUuieData().empty());
}
