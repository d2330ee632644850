/*
 * Drives ParseSdiTraceFile with whole trace texts, from fixture files or built in place, and
 * checks what it leaves in the rig's state. Load runs one file; Rows, MessageAt and CountType then
 * read the message list, while H.225 dumps wait in a list of their own until MatchH225Messages is
 * called. Many tests turn on the lookahead: a line read while gathering one message but not part
 * of it must come back later with its own number and be counted once. Others cover rolled files,
 * broken input, switches and offsets.
 */
#include "parsers/cucm/sdi_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "input/array_iterator.h"
#include "parsers/cucm/h225_matcher.h"
#include "parsers/cucm/q931_call_state.h"
#include "parsers/reader_rig.h"
#include "protocols/q931/h225_asn_message.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/h323_maps.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/mgcp_backhaul_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;

namespace {

// Binary mode keeps the line ends as they are in the fixture. A file that cannot be opened gives
// an empty string and no error here; the test then fails at its message count.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/sdi/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Calling this twice on one rig loads two files into the same state, which is how the tests model
// rolled trace files. Use a new rig where earlier messages or call state must not show through.
void Load(ReaderRig& app, std::string_view text, const MessagesToRead& sw = MessagesToRead::All(),
          const std::string& name = "ccm00000001.txt") {
  ArrayIterator lines = ArrayIterator::FromText(text);
  auto file = std::make_shared<const SourceFile>(SourceFile{name, "/traces/" + name});
  ParseSdiTraceFile(app.ReaderContext(), lines, file, sw);
}

// A plain copy of what the tests compare. The direction is the text from GetDirectionText, which
// is empty for the MGCP backhaul message; its direction has to be asked from the message itself.
struct Row {
  int64_t type;
  int64_t line;
  std::string time;
  std::string direction;
  std::string ip;
  std::string name;
  std::string node;
};

// Rows keep the order of the list, so an index here is also the index to give to MessageAt.
std::vector<Row> Rows(const ReaderRig& app) {
  std::vector<Row> rows;
  for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i) {
    const MessagePtr& m = app.state.msgList->At(static_cast<size_t>(i));
    rows.push_back({m->GetMsgType(), m->GetLineNumber(), m->GetTimestamp(), m->GetDirectionText(),
                    m->GetIPAddress(), m->GetMsgName(), m->GetNodeId()});
  }
  return rows;
}

// Gives null when the message at i is of another class, so check the result before using it. An
// index past the end is not caught here.
template <typename T> std::shared_ptr<T> MessageAt(const ReaderRig& app, size_t i) {
  return std::dynamic_pointer_cast<T>(app.state.msgList->At(i));
}

int64_t CountType(const ReaderRig& app, int64_t type) {
  int64_t n = 0;
  for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i)
    n += app.state.msgList->At(static_cast<size_t>(i))->GetMsgType() == type ? 1 : 0;
  return n;
}

} // namespace

TEST(SdiReader, EveryKindWithLinesTimesDirectionsAddressesAndNodes) {
  ReaderRig app;
  Load(app, ReadFixture("kind1_all.txt"));

  const std::vector<Row> rows = Rows(app);
  // An ASSERT, not an EXPECT: the loop below indexes want by the number of rows, and a surplus row
  // would read past the table.
  ASSERT_EQ(rows.size(), 11u);
  struct Want {
    int64_t type;
    int64_t line;
    const char* time;
    const char* ip;
    const char* node;
  } want[] = {
      {kMsgTypeSCCP, 2, "03/14/2011 10:21:33.101", "10.1.2.3", ""},
      {kMsgTypeSCCP, 3, "03/14/2011 10:21:33.102", "", "CM-B"},
      {kMsgTypeQ931, 7, "03/14/2011 10:21:33.112", "192.168.1.10", "CM-B"},
      {kMsgTypeMGCPBackhaul, 8, "03/14/2011 10:21:33.113", "10.3.3.3", "CM-B"},
      {kMsgTypeMGCP, 10, "03/14/2011 10:21:33.120", "10.3.3.3", "CM-B"},
      {kMsgTypeMGCP, 15, "03/14/2011 10:21:33.125", "10.3.3.3", "CM-B"},
      {kMsgTypeSIP, 18, "03/14/2011 10:21:33.130", "10.4.4.4", "CM-B"},
      {kMsgTypeQ931, 29, "03/14/2011 10:21:34.001", "192.168.1.10", "CM-B"},
      // Set aside while the H.225 dump was gathered; keeps its own line number.
      {kMsgTypeQ931, 35, "03/14/2011 10:21:34.003", "192.168.1.10", "CM-B"},
      {kMsgTypeH245, 51, "03/14/2011 10:21:34.030", "notfound", "CM-B"},
      {kMsgTypeSCCP, 61, "03/14/2011 10:21:35.100", "10.0.0.1", "CM-B"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].type, want[i].type);
    EXPECT_EQ(rows[i].line, want[i].line);
    EXPECT_EQ(rows[i].time, want[i].time);
    EXPECT_EQ(rows[i].ip, want[i].ip);
    EXPECT_EQ(rows[i].node, want[i].node);
    EXPECT_EQ(app.state.msgList->At(i)->GetFileName(), "ccm00000001.txt");
    EXPECT_EQ(app.state.msgList->At(i)->GetSourceFilePath(), "/traces/ccm00000001.txt");
  }

  // Q.931: direction, protocol and gateway from the lines before; text cut
  // before the second "|".
  auto pri = MessageAt<Q931Message>(app, 2);
  ASSERT_TRUE(pri);
  EXPECT_EQ(pri->GetDirectionText(), "Out");
  EXPECT_EQ(pri->GetProtocol(), "Q931");
  EXPECT_EQ(pri->GetMessageTypeText(), "SETUP");
  auto h225Setup = MessageAt<Q931Message>(app, 7);
  ASSERT_TRUE(h225Setup);
  EXPECT_EQ(h225Setup->GetDirectionText(), "In");
  EXPECT_EQ(h225Setup->GetProtocol(), "H225");
  EXPECT_EQ(MessageAt<Q931Message>(app, 8)->GetMessageTypeText(), "INFORMATION");
  // The text of the last Q.931 line, cut before its second "|".
  EXPECT_EQ(app.state.carried.Get<Q931CallState>().currentIsdnData,
            "03/14/2011 10:21:34.003 CCM|IsdnMsgData1= 08 02 00 05 7B");

  EXPECT_EQ(rows[3].direction, "");
  EXPECT_EQ(MessageAt<MGCPBackhaulMessage>(app, 3)->GetDirection(), "Out");
  EXPECT_EQ(rows[6].direction, "In");
  EXPECT_EQ(rows[6].name, "INVITE");

  // MGCP: four lines, the "|" line consumed; the answer to a keepalive is one.
  auto ntfy = MessageAt<MGCPMessage>(app, 4);
  auto ack = MessageAt<MGCPMessage>(app, 5);
  ASSERT_TRUE(ntfy && ack);
  EXPECT_TRUE(ntfy->IsCommand());
  EXPECT_TRUE(ntfy->IsKeepalive());
  EXPECT_FALSE(ack->IsCommand());
  EXPECT_TRUE(ack->IsKeepalive());
  // The NTFY waits in this list until its answer comes; the answer takes it out, so a count of 0
  // shows that the two were paired.
  EXPECT_EQ(app.state.pendingMGCPTransactions->Count(), 0u);

  // SIP: the last line cut before its "|".
  const std::string_view sip = app.state.msgList->At(6)->GetMsgText();
  EXPECT_EQ(sip.find("<CLID::"), std::string::npos);
  EXPECT_NE(sip.find("Content-Length: 0"), std::string::npos);

  // H.245: a dump split over two trace entries is joined back.
  auto h245 = MessageAt<H245Message>(app, 9);
  ASSERT_TRUE(h245);
  EXPECT_EQ(h245->GetPid(), "(1,100,73,1)");
  EXPECT_EQ(h245->GetDirectionText(), "Out");
  EXPECT_EQ(h245->GetMsgName(), "terminalCapabilitySet");
  EXPECT_NE(h245->GetMsgText().find("multiplexCapability h2250Capability :   {"),
            std::string::npos);
  // The second entry's time stamp must be gone, or it would stand in the middle of the joined
  // structure.
  EXPECT_EQ(h245->GetMsgText().find("10:21:34.031"), std::string::npos);

  // H.245 transport addresses, under the process number the H.245 messages
  // are looked up by; a line without "port = " records nothing.
  const H245PidIpPortMap& pids = app.state.h245pidToTransportMap;
  struct Transport {
    const char* pid;
    const char* ip;
    const char* port;
  } transports[] = {
      {"1", "10.1.2.3", "1720"}, {"2", "10.9.9.9", "2000"}, {"4", "10.1.2.4", "16384"}};
  for (const Transport& t : transports) {
    const H245TransportIpPort* found = pids.GetH245TransportGivenPid(t.pid);
    ASSERT_NE(found, nullptr) << t.pid;
    EXPECT_EQ(found->ipAddr, t.ip);
    EXPECT_EQ(found->port, t.port);
  }
  // Process 3 is the one whose line had no port, so it has no entry at all rather than one with an
  // empty port.
  EXPECT_EQ(pids.GetH245TransportGivenPid("3"), nullptr);
  // The H.245 message above has the pid "(1,100,73,1)", but the key is its first number alone,
  // "1".
  EXPECT_EQ(pids.GetH245TransportGivenPid("1,100,73,1"), nullptr);

  // The H.225 dump waits in its own list, with the line of its "value" line.
  ASSERT_EQ(app.state.h225msgList->GetNumMessages(), 1);
  auto dump = std::dynamic_pointer_cast<H225ASNMessage>(app.state.h225msgList->At(0));
  ASSERT_TRUE(dump);
  EXPECT_EQ(dump->GetLineNumber(), 30);
  EXPECT_EQ(dump->GetTimestamp(), "03/14/2011 10:21:34.003");
  EXPECT_EQ(dump->GetMessageType(), "H323-UserInformation");
  EXPECT_EQ(dump->GetMessageName(), "setup");
  // A Q.931 line came in while the dump was being gathered. It must be in msgList, as checked
  // above, and not in the dump's text.
  EXPECT_EQ(dump->GetMsgText().find("IsdnMsgData"), std::string::npos);

  EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
  EXPECT_EQ(app.state.linesProcessed, 62);
  EXPECT_TRUE(app.state.messageTypesFound->containsQ931Message);
  EXPECT_TRUE(app.state.messageTypesFound->containsSkinnyMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsMGCPMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsMGCPBHMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsSIPMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsH245Message);

  // After the load the dump completes its SETUP and fills the two maps.
  MatchH225Messages(app.ReaderContext());
  // The inbound SETUP is stamped 34.001 and the dump 34.003, 2 ms later and within the 5 ms
  // allowed. The INFORMATION message at 34.003 is just as near but has the wrong name.
  EXPECT_EQ(app.state.h225msgList->GetNumMessages(), 0);
  // h225Setup was fetched before the matching and still shows the new data, because the message is
  // completed in place and not replaced.
  EXPECT_NE(h225Setup->GetUuieData().find("h323-message-body setup"), std::string::npos);
  EXPECT_EQ(h225Setup->GetH225ConferenceId(), "0102030405060708090A0B0C0D0E0F10");
  EXPECT_EQ(
      app.state.h245TransportToH225MessageMap.GetH225MessageGivenIpPort("192.168.1.10", "1720"),
      h225Setup);
  EXPECT_EQ(app.state.h225ConfIdToCallRefMap.GetCallRefGivenH225ConfId(
                "0102030405060708090A0B0C0D0E0F10"),
            5);

  const auto& log = app.debugLog.Rows();
  ASSERT_GE(log.size(), 2u);
  EXPECT_NE(log.front().find(" Start Reading Messages"), std::string::npos);
  EXPECT_NE(log.back().find(" Done Parsing"), std::string::npos);
}

TEST(SdiReader, HeaderGivesDateAndNodeToEveryMessage) {
  ReaderRig app;
  Load(app, ReadFixture("kind2_header.txt"));
  const std::vector<Row> rows = Rows(app);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].type, kMsgTypeSCCP);
  // Lines of such a file carry only a time; the date comes from the " HDR|" line and is put in
  // front.
  EXPECT_EQ(rows[0].time, "03/14/2011 10:21:33.101");
  EXPECT_EQ(rows[1].type, kMsgTypeSIP);
  EXPECT_EQ(rows[1].line, 3);
  EXPECT_EQ(rows[1].direction, "Out");
  EXPECT_EQ(rows[1].ip, "10.4.4.5");
  EXPECT_EQ(rows[1].name, "200 OK");
  EXPECT_EQ(rows[2].type, kMsgTypeQ931);
  EXPECT_EQ(rows[2].line, 14);
  EXPECT_EQ(rows[2].time, "03/14/2011 10:21:34.002");
  for (const Row& r : rows)
    EXPECT_EQ(r.node, "CM-HDR");
  // rfind with position 0 tests for a prefix: the date is added to the message text too, not only
  // to its time stamp.
  EXPECT_EQ(
      app.state.msgList->At(0)->GetMsgText().rfind("03/14/2011 10:21:33.101 CCM|StationInit", 0),
      0u);

  ASSERT_EQ(app.state.h225msgList->GetNumMessages(), 1);
  auto dump = std::dynamic_pointer_cast<H225ASNMessage>(app.state.h225msgList->At(0));
  EXPECT_EQ(dump->GetTimestamp(), "03/14/2011 10:21:34.004");
  // The date added to the lines must not end up in the dump, whose text starts after the entry's
  // prefix.
  EXPECT_EQ(dump->GetMsgText().find("03/14/2011"), std::string::npos);
  EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);

  // An outbound CONNECT takes a dump from 5 ms before to 3 ms after it.
  MatchH225Messages(app.ReaderContext());
  auto connect = MessageAt<Q931Message>(app, 2);
  // The CONNECT is at 34.002 and the dump at 34.004, so the 2 ms between them fit.
  EXPECT_EQ(connect->GetH225ConferenceId(), "1112131415161718191A1B1C1D1E1F20");
}

TEST(SdiReader, SwitchedOffKindsAreDropped) {
  // A load with all kinds on gives the counts to compare with, so the test does not depend on how
  // many messages the fixture has.
  ReaderRig all;
  Load(all, ReadFixture("kind1_all.txt"));
  struct Case {
    bool MessagesToRead::*which;
    int64_t type;
  } cases[] = {
      {&MessagesToRead::q931, kMsgTypeQ931}, {&MessagesToRead::sccp, kMsgTypeSCCP},
      {&MessagesToRead::mgcp, kMsgTypeMGCP}, {&MessagesToRead::mgcpBh, kMsgTypeMGCPBackhaul},
      {&MessagesToRead::sip, kMsgTypeSIP},   {&MessagesToRead::h245, kMsgTypeH245},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MessagesToRead sw = MessagesToRead::All();
    // The pointer to member turns off one switch per round; the other five stay on.
    sw.*c.which = false;
    ReaderRig app;
    Load(app, ReadFixture("kind1_all.txt"), sw);
    EXPECT_EQ(CountType(app, c.type), 0);
    for (int64_t other : {kMsgTypeQ931, kMsgTypeSCCP, kMsgTypeMGCP, kMsgTypeMGCPBackhaul,
                          kMsgTypeSIP, kMsgTypeH245}) {
      if (other != c.type) {
        // Switching one kind off must not change the others: the lines of the dropped kind still
        // have to be consumed as before, or their remains could be read as something else.
        EXPECT_EQ(CountType(app, other), CountType(all, other)) << other;
      }
    }
    EXPECT_EQ(app.state.linesProcessed, 62);
    EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1); // CDR lines need no switch
    // The dumps have no switch of their own. They go with Q.931, since without those messages
    // there is nothing for them to complete.
    EXPECT_EQ(app.state.h225msgList->GetNumMessages(), c.type == kMsgTypeQ931 ? 0 : 1);
  }
}

TEST(SdiReader, QueuedDumpDoesNotTakeBackItsOwnDeferredLines) {
  // The second dump's first line comes from the queue; the line after it has
  // no brace and is set aside again. The read must end, and every line is
  // counted once.
  const std::string text =
      "03/14/2011 10:21:34.000 CCM|value H323-A ::= \n"
      "03/14/2011 10:21:34.001 CCM|value H323-UserInformation ::= \n"
      "03/14/2011 10:21:34.002 CCM|StationInit: (0000123) OffHook.|<CLID::x><IP::10.1.2.3>\n";
  ReaderRig app;
  Load(app, text);
  // Both headers yield a dump although neither finds a brace.
  EXPECT_EQ(app.state.h225msgList->GetNumMessages(), 2);
  EXPECT_EQ(app.state.linesProcessed, 4); // the text's last line end leaves an empty fourth line
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 1);
  // The line went through the queue twice and still reports its place in the file.
  EXPECT_EQ(app.state.msgList->At(0)->GetLineNumber(), 3);
}

TEST(SdiReader, DumpHeaderWithoutBraceGathersNothingAndTheLinesAfterItAreRead) {
  const std::string header = "03/14/2011 10:21:34.000 CCM|value H323-UserInformation ::= \n";
  const std::string sccp =
      "03/14/2011 10:21:34.001 CCM|StationInit: (0000001) OffHook.|<IP::1.2.3.4>\n";
  const std::string body = "03/14/2011 10:21:34.002 CCM|{\n"
                           "  h323-uu-pdu \n"
                           "}\n"
                           "|<CLID::StandAloneCluster>\n";
  // Many headers whose brace never comes, each followed by a line of another
  // message: one empty dump per header, every other line read in turn.
  std::string many;
  // 300 pairs make 600 lines, and each header looks ahead for a brace that is not there. Lines set
  // aside over and over must neither get lost nor change their order.
  for (int i = 0; i < 300; ++i)
    many += header + sccp;
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> dumps; // each dump's type, "+" in front when it has a body
    std::vector<int64_t> messageLines;
  } cases[] = {
      {"header, then the end", header + sccp, {"H323-UserInformation"}, {2}},
      // A brace after other lines still opens the dump; the lines before it wait.
      {"brace after a line", header + sccp + body, {"+H323-UserInformation"}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderRig app;
    Load(app, c.text);
    ASSERT_EQ(app.state.h225msgList->GetNumMessages(), static_cast<int64_t>(c.dumps.size()));
    for (size_t i = 0; i < c.dumps.size(); ++i) {
      auto dump = std::dynamic_pointer_cast<H225ASNMessage>(app.state.h225msgList->At(i));
      ASSERT_TRUE(dump);
      // The "+" is only a mark of this table. It is cut off before the type is compared, and says
      // whether the body text must be present.
      const bool hasBody = c.dumps[i][0] == '+';
      EXPECT_EQ(dump->GetMessageType(), c.dumps[i].substr(hasBody ? 1 : 0)) << i;
      EXPECT_EQ(dump->GetMsgText().find("h323-uu-pdu") != std::string::npos, hasBody) << i;
    }
    ASSERT_EQ(app.state.msgList->GetNumMessages(), static_cast<int64_t>(c.messageLines.size()));
    for (size_t i = 0; i < c.messageLines.size(); ++i)
      EXPECT_EQ(app.state.msgList->At(i)->GetLineNumber(), c.messageLines[i]);
    // One more than the number of line ends, because the empty piece after the last one counts as
    // a line.
    EXPECT_EQ(app.state.linesProcessed, std::count(c.text.begin(), c.text.end(), '\n') + 1);
  }

  ReaderRig app;
  Load(app, many);
  ASSERT_EQ(app.state.h225msgList->GetNumMessages(), 300);
  for (size_t i = 0; i < 300; ++i) {
    EXPECT_EQ(app.state.h225msgList->At(i)->GetLineNumber(), static_cast<int64_t>(2 * i + 1));
    EXPECT_EQ(app.state.h225msgList->At(i)->GetMsgText(), "");
  }
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 300);
  for (size_t i = 0; i < 300; ++i)
    EXPECT_EQ(app.state.msgList->At(i)->GetLineNumber(), static_cast<int64_t>(2 * i + 2));
  // 600 lines of text and the empty last one.
  EXPECT_EQ(app.state.linesProcessed, 601);
}

TEST(SdiReader, DumpHeaderStopsAtTheNextHeaderAndLeavesItItsBrace) {
  // The first header's "{" would only come after the second header: the
  // second header takes it, the first gathers nothing.
  const std::string text = "03/14/2011 10:21:34.000 CCM|value H323-A ::= \n"
                           "03/14/2011 10:21:34.001 CCM|value H323-UserInformation ::= \n"
                           "03/14/2011 10:21:34.002 CCM|{\n"
                           "  h323-uu-pdu \n"
                           "}\n"
                           "|<CLID::StandAloneCluster>\n";
  ReaderRig app;
  Load(app, text);
  ASSERT_EQ(app.state.h225msgList->GetNumMessages(), 2);
  auto first = std::dynamic_pointer_cast<H225ASNMessage>(app.state.h225msgList->At(0));
  auto second = std::dynamic_pointer_cast<H225ASNMessage>(app.state.h225msgList->At(1));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetMessageType(), "H323-A");
  EXPECT_EQ(first->GetMsgText(), "");
  EXPECT_EQ(second->GetMessageType(), "H323-UserInformation");
  // The number is that of the "value" line, whereas the time checked below, 34.002, is that of the
  // line with the "{".
  EXPECT_EQ(second->GetLineNumber(), 2);
  EXPECT_NE(second->GetMsgText().find("h323-uu-pdu"), std::string::npos);
  EXPECT_EQ(second->GetTimestamp(), "03/14/2011 10:21:34.002");
}

TEST(SdiReader, LateContinuationIsDeferredWhole) {
  // The dump's entry ends while braces are open; the next entry comes 10 ms
  // later: it is no continuation and is handled as its own line, with its
  // time stamp and line number.
  const std::string text =
      "03/14/2011 10:21:34.000 CCM|value H323-UserInformation ::= \n"
      "03/14/2011 10:21:34.000 CCM|{\n"
      "  h323-uu-pdu |<CLID::StandAloneCluster>\n"
      "03/14/2011 10:21:34.010 CCM|StationD:    (0000123) StartTone tone=33 {\n";
  ReaderRig app;
  Load(app, text);
  ASSERT_EQ(app.state.h225msgList->GetNumMessages(), 1);
  // The late line has an open brace itself, so counting braces alone would draw it into the dump.
  // The gap of 10 ms is what keeps it out.
  EXPECT_EQ(app.state.h225msgList->At(0)->GetMsgText().find("StartTone"), std::string::npos);
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 1);
  EXPECT_EQ(app.state.msgList->At(0)->GetLineNumber(), 4);
  EXPECT_EQ(app.state.msgList->At(0)->GetTimestamp(), "03/14/2011 10:21:34.010");
  EXPECT_EQ(app.state.linesProcessed, 5);
}

TEST(SdiReader, DumpWithinThreeMsContinuesOnTheSameTextLine) {
  const std::string text = "03/14/2011 10:21:34.000 CCM|value H323-UserInformation ::= \n"
                           "03/14/2011 10:21:34.000 CCM|{\n"
                           "  h323-uu-pdu |<CLID::StandAloneCluster>\n"
                           "03/14/2011 10:21:34.002 CCM|  h323-message-body setup : \n"
                           "}\n"
                           "|<CLID::StandAloneCluster>\n";
  ReaderRig app;
  Load(app, text);
  ASSERT_EQ(app.state.h225msgList->GetNumMessages(), 1);
  const std::string_view dump = app.state.h225msgList->At(0)->GetMsgText();
  // The tag is cut from the first entry and the stamp from the second, and the rest is joined
  // without a line end: one space left before the "|" and two from the indent make the three seen
  // here.
  EXPECT_NE(dump.find("h323-uu-pdu   h323-message-body setup"), std::string::npos);
  // The second entry became part of the dump and must not also be read as a message.
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 0);
}

// A SETUP whose direction and gateway lines end one rolled file and whose
// frame starts the next: the call state carries on only between files of
// one node (the header's node field, else the first "<NID::" tag).
TEST(SdiReader, Q931StateCarriesOnIntoTheNextFileOfTheSameNodeOnly) {
  struct Case {
    const char* name;
    const char* firstNode;  // tags of the first file's lines
    const char* secondNode; // tags of the second file's line
    bool carried;
  } cases[] = {
      {"same node by tag", "<NID::CUCM-A>", "<NID::CUCM-A>", true},
      {"same node, other letter case", "<NID::cucm-a>", "<NID::CUCM-A>", true},
      {"other node", "<NID::CUCM-A>", "<NID::CUCM-B>", false},
      {"no node in the second file", "<NID::CUCM-A>", "<CLID::x>", false},
      {"no node in either file", "<CLID::x>", "<CLID::x>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig app;
    // The first file holds only the direction line and the gateway line, so it adds no message.
    // The address is stored with its bytes reversed: 0A01A8C0 reads from the back as C0 A8 01 0A,
    // or 192.168.1.10.
    Load(app, std::string("03/14/2011 10:21:34.000 CCM|In  Message -- H225SetupMsg|") +
                  c.firstNode +
                  "\n03/14/2011 10:21:34.000 CCM|MMan_Id= 1. (IpAddr=0A01A8C0 "
                  "IpPort=2427)|" +
                  c.firstNode + "\n");
    Load(app, std::string("03/14/2011 10:21:34.001 CCM|IsdnMsgData1= 08 02 00 05 05|") +
                  c.secondNode + "\n");
    ASSERT_EQ(app.state.msgList->GetNumMessages(), 1);
    auto q931 = MessageAt<Q931Message>(app, 0);
    // Without carried state the message falls back to "Out" and 0.0.0.0. Two files that both lack
    // a node id do not count as the same node.
    EXPECT_EQ(q931->GetDirectionText(), c.carried ? "In" : "Out");
    EXPECT_EQ(q931->GetProtocol() == "H225", c.carried);
    EXPECT_EQ(q931->GetIPAddress(), c.carried ? "192.168.1.10" : "0.0.0.0");
  }
}

// Kind-2 files name their node in the header.
TEST(SdiReader, Q931StateCarriesOnBetweenHeaderedFilesOfOneNode) {
  // The node is the third field between commas, CUCM-A. Both loads start with this same header,
  // and the entries after it have a time but no date.
  const std::string header = "03/14/2011 10:21:33.000 CCM| HDR|03/14/2011 CCM,x,CUCM-A,y,z|\n";
  ReaderRig app;
  Load(app, header + "10:21:34.000 |In  Message -- H225SetupMsg\n");
  Load(app, header + "10:21:34.001 |IsdnMsgData1= 08 02 00 05 05|<CLID::x>\n");
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 1);
  // "In" can only come from the first file, as a frame with no state before it gets "Out".
  EXPECT_EQ(MessageAt<Q931Message>(app, 0)->GetDirectionText(), "In");
}

TEST(SdiReader, NodeIdFromTheFirstTagOnly) {
  ReaderRig app;
  Load(app, "03/14/2011 10:21:33.101 CCM|StationInit: (0000001) OffHook.|<IP::10.1.2.3>\n"
            "03/14/2011 10:21:33.102 CCM|noise|<CLID::x><NID::FIRST>\n"
            "03/14/2011 10:21:33.103 CCM|StationInit: (0000001) OnHook.|<NID::SECOND>\n");
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
  // The message came before any tag and is not given the node afterwards.
  EXPECT_EQ(app.state.msgList->At(0)->GetNodeId(), "");
  // The first tag stands on a line that yields no message, yet it sets the node. The message's own
  // "<NID::SECOND>" does not replace it.
  EXPECT_EQ(app.state.msgList->At(1)->GetNodeId(), "FIRST");
}

TEST(SdiReader, MalformedLinesAreSkippedAndTheReadGoesOn) {
  const std::string bad[] = {
      "",
      "|",
      " HDR|",
      " HDR|a,b,c,d,e",
      "<NID::",
      "<NID::abc",
      "MMan_Id",
      "IsdnMsgData",
      "IsdnMsgData=",
      "IsdnMsgData= 0",
      "In  Message -- ",
      "MGCPBhHandler - Sending ",
      "StationInit:",
      "StationD: ",
      "InboundStim - KeepAliveMessage",
      "MGCPHandler send msg",
      "ing SIP message",
      "(H245Client session) ",
      "H245Interface waitTransportAddress ip = ",
      "H245Interface(waitTransportAddress) ip = (",
      "H245Interface fastStart_H245TransportAddress",
      "H245ASN - TtPid",
      "H245ASN - TtPid=(",
      "value H323 ::=",
      "value H323-X ::= {",
      "EnvProcessCdr::outputCdrData",
      "EnvProcessCdr::outputCdrData CDR data ",
      "}|<CLID::",
      "^*^",
      "a,100,^|",
  };
  // Each bad line alone, and all of them in a row, then a good line.
  std::string all;
  // A new rig per line, so that what one bad line leaves behind cannot hide or cause trouble in
  // the next.
  for (const std::string& line : bad) {
    ReaderRig app;
    Load(app,
         line + "\n03/14/2011 10:21:33.101 CCM|StationInit: (0000001) OffHook.|<IP::1.2.3.4>\n");
    EXPECT_GE(app.state.linesProcessed, 2) << line;
    all += line + "\n";
  }
  // Random mixes of marker pieces, under the sanitizers.
  std::mt19937 rng(7);
  // Each line is a random piece from the start of one entry followed by a whole other one. The + 1
  // lets the full entry be chosen and avoids a division by zero for the empty string. The seed is
  // fixed, so the mix is the same on every run.
  for (int i = 0; i < 2000; ++i) {
    const std::string& a = bad[rng() % std::size(bad)];
    const std::string& b = bad[rng() % std::size(bad)];
    all += a.substr(0, rng() % (a.size() + 1)) + b + "\n";
  }
  all += "03/14/2011 10:21:33.101 CCM|StationInit: (0000001) OffHook.|<IP::1.2.3.4>\n";
  ReaderRig app;
  Load(app, all);
  // The count is exact even here, where many lines open a message that never ends properly: no
  // line may be dropped or counted twice on its way through the queue.
  EXPECT_EQ(app.state.linesProcessed,
            static_cast<int64_t>(std::count(all.begin(), all.end(), '\n')) + 1);
  const auto& log = app.debugLog.Rows();
  ASSERT_FALSE(log.empty());
  // The closing log row shows that the reader came to its normal end.
  EXPECT_NE(log.back().find(" Done Parsing"), std::string::npos);
}

// A SIP message without its trailer line, or an MGCP message without the
// "|" line after it, ends at the line that opens the next trace entry; that
// line is dispatched with its own number and nothing after it is lost.
TEST(SdiReader, SipAndMgcpWithoutTheirEndEndAtTheNextEntryLine) {
  // Seven lines with no trailer. The Subject line has a date and a time in it but not at its
  // start, so it must not be taken for the next entry.
  const std::string sip1 =
      "03/14/2011 10:21:33.130 CCM|SIPTcp - wait_SdlReadRsp: Incoming SIP TCP message from "
      "10.4.4.4 on port 5060 index 7 with 400 bytes:\n"
      "[12,NET]\n"
      "INVITE sip:2000@10.1.1.10:5060 SIP/2.0\n"
      "Call-ID: abc@10.4.4.4\n"
      "CSeq: 101 INVITE\n"
      "Subject: 03/14/2011 10:21:33.500 10:21:33.500\n" // a time later in the line
      "Content-Length: 0\n";
  // Four lines and no "|" line after them; the X line again hides a stamp behind other text.
  const std::string mgcp1 = "03/14/2011 10:21:33.135 CCM|MGCPHandler send msg to: 10.3.3.3\n"
                            "NTFY 1000 *@gw.example.com MGCP 0.1\n"
                            "X: 03/14/2011 10:21:33.500\n"
                            "O: \n";
  const std::string sccp1 =
      "03/14/2011 10:21:33.140 CCM|StationInit: (0000123) OffHook.|<IP::10.1.2.3>\n";
  // With this header in front the file's entries open with a time alone, so the end of a message
  // has to be found by the shorter pattern.
  const std::string header = "00000001 HDR|03/14/2011CCM,1,CM-HDR,10.1.1.10,Detailed|\n";
  const std::string sip2 = "10:21:33.130 CCM|SIPUdp - wait_SdlSPISignal: Outgoing SIP UDP "
                           "message to 10.4.4.5:[5060]:\n"
                           "[13,NET]\n"
                           "SIP/2.0 200 OK\n"
                           "Call-ID: def@10.4.4.5\n"
                           "CSeq: 101 INVITE\n"
                           "Subject: at 10:21:33.500\n"
                           "Content-Length: 0\n";
  const std::string mgcp2 = "10:21:33.135 CCM|MGCPHandler received msg from: 10.3.3.3\n"
                            "200 1000 OK\n";
  const std::string sccp2 = "10:21:33.140 CCM|StationInit: (0000123) OffHook.|<IP::10.1.2.3>\n";

  struct Want {
    int64_t type;
    int64_t line;
    const char* time;
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<Want> want;
  } cases[] = {
      {"kind 1, SIP",
       sip1 + sccp1,
       {{kMsgTypeSIP, 1, "03/14/2011 10:21:33.130"}, {kMsgTypeSCCP, 8, "03/14/2011 10:21:33.140"}}},
      {"kind 1, MGCP",
       mgcp1 + sccp1,
       {{kMsgTypeMGCP, 1, "03/14/2011 10:21:33.135"},
        {kMsgTypeSCCP, 5, "03/14/2011 10:21:33.140"}}},
      // The MGCP marker comes back from the queue and reads on from there.
      {"kind 1, SIP then MGCP",
       sip1 + mgcp1 + sccp1,
       {{kMsgTypeSIP, 1, "03/14/2011 10:21:33.130"},
        {kMsgTypeMGCP, 8, "03/14/2011 10:21:33.135"},
        {kMsgTypeSCCP, 12, "03/14/2011 10:21:33.140"}}},
      {"kind 2, SIP",
       header + sip2 + sccp2,
       {{kMsgTypeSIP, 2, "03/14/2011 10:21:33.130"}, {kMsgTypeSCCP, 9, "03/14/2011 10:21:33.140"}}},
      {"kind 2, MGCP",
       header + mgcp2 + sccp2,
       {{kMsgTypeMGCP, 2, "03/14/2011 10:21:33.135"},
        {kMsgTypeSCCP, 4, "03/14/2011 10:21:33.140"}}},
      {"kind 2, SIP then MGCP",
       header + sip2 + mgcp2 + sccp2,
       {{kMsgTypeSIP, 2, "03/14/2011 10:21:33.130"},
        {kMsgTypeMGCP, 9, "03/14/2011 10:21:33.135"},
        {kMsgTypeSCCP, 11, "03/14/2011 10:21:33.140"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderRig app;
    Load(app, c.text);
    const std::vector<Row> rows = Rows(app);
    // Stops the case on a wrong count, since the loop below reads want with the same index.
    ASSERT_EQ(rows.size(), c.want.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rows[i].type, c.want[i].type);
      EXPECT_EQ(rows[i].line, c.want[i].line);
      EXPECT_EQ(rows[i].time, c.want[i].time);
      const std::string_view text = app.state.msgList->At(i)->GetMsgText();
      if (rows[i].type == kMsgTypeSIP) {
        EXPECT_TRUE(rows[i].name == "INVITE" || rows[i].name == "200 OK") << rows[i].name;
        // The body line with a time in it is kept; the next entry is not taken.
        EXPECT_NE(text.find("Subject: "), std::string::npos);
        EXPECT_NE(text.find("Content-Length: 0"), std::string::npos);
        EXPECT_EQ(text.find("MGCPHandler"), std::string::npos);
      }
      // The SCCP message is left out because it contains "StationInit" itself; in the others that
      // word would mean they had swallowed the next entry.
      if (rows[i].type != kMsgTypeSCCP) {
        EXPECT_EQ(text.find("StationInit"), std::string::npos);
      }
    }
    EXPECT_EQ(app.state.linesProcessed, std::count(c.text.begin(), c.text.end(), '\n') + 1);
  }

  // The MGCP message keeps its parameter lines, the one with a date included.
  ReaderRig app;
  Load(app, mgcp1 + sccp1);
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
  EXPECT_NE(app.state.msgList->At(0)->GetMsgText().find("X: 03/14/2011 10:21:33.500"),
            std::string::npos);
  EXPECT_NE(app.state.msgList->At(0)->GetMsgText().find("O: "), std::string::npos);
}

// SDI lines carry no offset: every message the reader builds takes the
// preferences' default one at load, as SDL messages of files without their
// own offset do, and keeps following it.
TEST(SdiReader, MessagesTakeTheDefaultOffsetAtLoadLikeSdlMessages) {
  ReaderRig app;
  // Has to be set before Load, because the messages take the offset while they are being built.
  app.defaultUtcOffsetSeconds = -5 * 3600; // the preferences\' -05:00
  Load(app, ReadFixture("kind1_all.txt"));
  std::vector<MessagePtr> all;
  // The dumps are still in their own list, as MatchH225Messages has not run, so both lists are
  // needed to see all kinds.
  for (const auto& list : {app.state.msgList, app.state.h225msgList})
    for (int64_t i = 0; i < list->GetNumMessages(); ++i)
      all.push_back(list->At(static_cast<size_t>(i)));
  std::vector<int64_t> types;
  for (const MessagePtr& m : all) {
    SCOPED_TRACE(m->GetMsgType());
    // Local time is five hours behind GMT, so the GMT value is larger by 5 * 3600 * 1000 =
    // 18,000,000 ms.
    EXPECT_EQ(m->GetEpochTimestampGMT() - m->GetEpochTimestamp(), 5 * 3600 * 1000);
    EXPECT_TRUE(m->usingGlobalGmtOffset);
    types.push_back(m->GetMsgType());
  }
  // Makes sure that each kind was really among the messages checked; the loop above would also
  // pass with a kind absent or with no messages at all.
  for (int64_t type : {kMsgTypeQ931, kMsgTypeSCCP, kMsgTypeMGCPBackhaul, kMsgTypeMGCP, kMsgTypeSIP,
                       kMsgTypeH245, kMsgTypeH225ASN})
    EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
}
