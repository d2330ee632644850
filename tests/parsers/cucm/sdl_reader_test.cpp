#include "parsers/cucm/sdl_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "input/array_iterator.h"
#include "input/line_store.h"
#include "parsers/cucm/sdl_line_list.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;

namespace {

std::string Data(const char* name) {
  return std::string(SORVANE_TEST_DATA) + "/sdl/" + name;
}

struct Row {
  int64_t type;
  std::string name;
  int64_t line;
  std::string dir;
  std::string ip;
  std::string stamp;
};

std::vector<Row> Rows(App& app) {
  std::vector<Row> rows;
  for (size_t i = 0; i < static_cast<size_t>(app.state.msgList->GetNumMessages()); ++i) {
    const Message& m = *app.state.msgList->At(i);
    rows.push_back({m.getMsgType(), m.GetMsgName(), m.GetLineNumber(), m.GetDirectionText(),
                    m.GetIPAddress(), m.GetTimestamp()});
  }
  return rows;
}

void PrepareLoad(App& app) {
  app.state.msgList = app.NewMessageList();
  app.state.h225msgList = app.NewMessageList();
  app.state.messageTypesFound = std::make_shared<containsMessageType>();
  app.state.pendingMGCPTransactions = std::make_shared<PendingTransactionList>();
  app.state.parseCallList = std::make_shared<CallList>();
}

} // namespace

TEST(SdlReader, WholeTraceThroughTheLoad) {
  App app;
  app.deviceAliasList.SetDescriptionForIp("10.9.9.9", "typed by the user");
  app.ParseFiles({Data("sdl_all.txt")}, true);

  // Numbered lines are walked in line-number order; a dump and a continued
  // SIP message each give one message; groups without a marker give none.
  const std::vector<Row> want = {
      {kMsgTypeSCCP, "StartTone", 16, "Out", "", "05/02/2019 08:00:01.000"},
      {kMsgTypeSIP, "INVITE", 4, "In", "10.4.4.4", "05/02/2019 08:00:01.100"},
      {kMsgTypeSCCP, "OffHook", 17, "In", "", "05/02/2019 08:00:01.200"},
      {kMsgTypeMGCP, "AuditEndpoint (AUEP)", 18, "", "10.3.3.3", "05/02/2019 08:00:01.300"},
      {kMsgTypeMGCP, "200", 21, "", "10.3.3.3", "05/02/2019 08:00:01.400"},
      {kMsgTypeMGCPBackhaul, "Unknown L2L Msg", 23, "", "10.1.2.3", "05/02/2019 08:00:01.500"},
      {kMsgTypeH245, "terminalCapabilitySet", 26, "Out", "notfound", "05/02/2019 08:00:01.700"},
      {kMsgTypeSCCP, "StopTone", 33, "Out", "", "05/02/2019 08:00:01.702"},
      {kMsgTypeQ931, "SETUP", 34, "In", "192.168.1.10", "05/02/2019 08:00:02.001"},
  };
  const auto rows = Rows(app);
  ASSERT_EQ(rows.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(rows[i].type, want[i].type) << i;
    EXPECT_EQ(rows[i].name, want[i].name) << i;
    EXPECT_EQ(rows[i].line, want[i].line) << i;
    EXPECT_EQ(rows[i].dir, want[i].dir) << i;
    EXPECT_EQ(rows[i].ip, want[i].ip) << i;
    EXPECT_EQ(rows[i].stamp, want[i].stamp) << i;
  }
  for (size_t i = 0; i < want.size(); ++i) {
    const Message& m = *app.state.msgList->At(i);
    EXPECT_EQ(m.GetNodeId(), "10.1.1.1") << i; // "::ffff:" dropped
    // The header's UTC offset of -05:00 places GMT five hours later.
    EXPECT_EQ(m.GetEpochTimestampGMT() - m.GetEpochTimestamp(), 5 * 3600 * 1000) << i;
    EXPECT_FALSE(m.usingGlobalGmtOffset) << i;
    EXPECT_EQ(m.GetFileName(), "sdl_all.txt");
  }
  // Correlation tags come from each group's ".000" line.
  EXPECT_EQ(app.state.msgList->At(0)->GetCorrelationTag(), "1,100,14,2.1");
  EXPECT_EQ(app.state.msgList->At(1)->GetCorrelationTag(), "1,100,14,1.1");
  EXPECT_EQ(app.state.msgList->At(2)->GetCorrelationTag(), "");

  // The continuation line's headers are part of the SIP message.
  auto* sip = dynamic_cast<SIPMessage*>(app.state.msgList->At(1).get());
  ASSERT_NE(sip, nullptr);
  EXPECT_EQ(sip->GetCallId(), "abc@10.4.4.4");

  // The H.225 dump is attached to its Q.931 message, not left for the pairing.
  auto q931 = std::dynamic_pointer_cast<Q931Message>(app.state.msgList->At(8));
  ASSERT_NE(q931, nullptr);
  EXPECT_NE(q931->GetUuieData().find("h245Address ipAddress"), std::string::npos);
  EXPECT_EQ(app.state.h225msgList->GetNumMessages(), 0);
  EXPECT_EQ(app.state.h245TransportToH225MessageMap.GetH225MessageGivenIpPort("192.168.1.10", "1720"),
            q931);
  EXPECT_EQ(
      app.state.h225ConfIdToCallRefMap.GetCallRefGivenH225ConfId("0102030405060708090A0B0C0D0E0F10"),
      q931->GetCallRefValueNoMSB());
  const auto* transport = app.state.h245pidToTransportMap.GetH245TransportGivenPid("77");
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(transport->ipAddr, "10.9.9.9");
  EXPECT_EQ(transport->port, "2000");

  // Host name and SIP SPI device learnt; a typed description is kept.
  EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.1.1.1"), "cm1");
  EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.4.4.4"), "SIPTrunk1");
  EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.9.9.9"), "typed by the user");

  EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
  EXPECT_EQ(app.state.linesProcessed, 54); // every line after the header, and the empty last one
  EXPECT_TRUE(app.state.messageTypesFound->containsSIPMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsSkinnyMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsMGCPMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsMGCPBHMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsH245Message);
  EXPECT_TRUE(app.state.messageTypesFound->containsQ931Message);
}

TEST(SdlReader, EveryFrameLineOfAGroupGetsTheGroupsDumpsOnce) {
  App app;
  PrepareLoad(app);
  auto read = LineStore::ReadFile(Data("frame_groups.txt"));
  arrayIterator it(read.store);
  ParseSdlTraceFile(app.ReaderContext(), it, std::make_shared<SourceFile>(SourceFile{"frame_groups.txt", "/f"}),
                    messagesToRead::All());

  // Group 1: three frame lines, one before the direction line; group 2: a
  // frame line alone, which keeps what group 1 set; group 3: outbound, its
  // dumps in reverse order.
  struct Want {
    int64_t callRef;
    const char* dir;
    int64_t line;
    std::vector<const char*> dumps;
  } want[] = {
      {1, "In", 3, {"dump-one", "dump-two"}},      {2, "In", 3, {"dump-one", "dump-two"}},
      {3, "In", 3, {"dump-one", "dump-two"}},      {4, "In", 3, {}},
      {5, "Out", 16, {"dump-four", "dump-three"}}, {6, "Out", 16, {"dump-four", "dump-three"}},
  };
  ASSERT_EQ(app.state.msgList->GetNumMessages(), static_cast<int64_t>(std::size(want)));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    auto q931 = std::dynamic_pointer_cast<Q931Message>(app.state.msgList->At(i));
    ASSERT_NE(q931, nullptr);
    EXPECT_EQ(q931->GetCallRefValueNoMSB(), want[i].callRef); // its own frame
    EXPECT_EQ(q931->GetDirectionText(), want[i].dir);
    EXPECT_EQ(q931->GetProtocol(), "H225");
    EXPECT_EQ(q931->GetLineNumber(), want[i].line);
    if (i < 4) {
      EXPECT_EQ(q931->GetIPAddress(), "192.168.1.10");
    }
    const std::string& uuie = q931->GetUuieData();
    size_t last = 0;
    for (const char* dump : want[i].dumps) {
      const size_t at = uuie.find(dump);
      ASSERT_NE(at, std::string::npos) << dump;
      EXPECT_EQ(uuie.find(dump, at + 1), std::string::npos) << dump; // once
      EXPECT_GE(at, last) << dump;                                   // in order
      last = at;
    }
    // Nothing but the dumps: one brace each.
    EXPECT_EQ(std::count(uuie.begin(), uuie.end(), '{'),
              static_cast<std::ptrdiff_t>(want[i].dumps.size()));
  }
  EXPECT_EQ(app.state.h225msgList->GetNumMessages(), 0);
  // The gateway line without "IpAddr=" is a bad cut: counted once for its group.
  const auto& log = app.debugLog.Rows();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find(" Skipped 1 malformed lines in frame_groups.txt"), std::string::npos);
}

TEST(SdlReader, EveryBackhaulLineOfAGroupGetsTheGroupsAddress) {
  // The address comes from anywhere in the group, and from no other group.
  const std::string text =
      "00000001.000 |08:00:01.000 |AppInfo  |MGCPBhHandler - Sending BhHdr: 0000 0000 0005\n"
      "00000001.001 |08:00:01.000 |AppInfo  |MMan_Id= 1. (iep= 0 IpAddr=0302010a IpPort=2427)\n"
      "00000001.002 |08:00:01.001 |AppInfo  |MGCPBhHandler - Receiving BhHdr: 0000 0000 0005\n"
      "00000001.003 |08:00:01.002 |AppInfo  |MGCPBhHandler - Sending BhHdr: 0000 0000 0005\n"
      "00000002.000 |08:00:02.000 |AppInfo  |MGCPBhHandler 10.7.7.7 - TCP msg available from "
      "Device\n"
      "00000002.001 |08:00:02.000 |AppInfo  |MGCPBhHandler - Sending BhHdr: 0000 0000 0005\n"
      "00000002.002 |08:00:02.001 |AppInfo  |MMan_Id= 1. (iep= 0 IpAddr=0302010a IpPort=2427)\n"
      "00000003.000 |08:00:03.000 |AppInfo  |MGCPBhHandler - Sending BhHdr: 0000 0000 0005\n";
  App app;
  PrepareLoad(app);
  arrayIterator it = arrayIterator::FromText(text);
  ParseSdlTraceFile(app.ReaderContext(), it, std::make_shared<SourceFile>(SourceFile{"b", "/b"}),
                    messagesToRead::All());
  const struct {
    int64_t line;
    const char* ip;
  } want[] = {{1, "10.1.2.3"}, {3, "10.1.2.3"}, {4, "10.1.2.3"}, {6, "10.7.7.7"}, {8, ""}};
  ASSERT_EQ(app.state.msgList->GetNumMessages(), static_cast<int64_t>(std::size(want)));
  for (size_t i = 0; i < std::size(want); ++i) {
    const Message& m = *app.state.msgList->At(i);
    EXPECT_EQ(m.getMsgType(), kMsgTypeMGCPBackhaul) << i;
    EXPECT_EQ(m.GetLineNumber(), want[i].line) << i;
    EXPECT_EQ(m.GetIPAddress(), want[i].ip) << i;
  }
}

TEST(SdlReader, RandomAndCutLinesNeverStopTheRead) {
  // Pieces of SDL lines and the markers the branches look for, cut at random
  // and joined at random, under the sanitizers.
  const std::string pieces[] = {
      "",
      "|",
      "00000001.000 |",
      "00000002.001 |08:00:01.000 |AppInfo  |",
      "00000002.002 |08:00:01.000 |SdlSig   |SIPSPISignal |a|b|c|1,100,14,1.1^10.4.4.4^Dev |x",
      "00000003",
      "0000000",
      "IsdnMsgData1= 08 02 00 05 05",
      "|IsdnMsgData",
      "In  Message -- H225SetupMsg",
      "Out Message -- ",
      "MMan_Id= 1. (IpAddr=0A01A8C0 IpPort=2427)",
      "MMan_Id",
      "IpAddr=",
      "value H323-UserInformation ::= ",
      "value H323 ::=",
      "{",
      "}",
      "H245ASN - TtPid=(1) -value x ::= ",
      "MGCPBhHandler - Sending ",
      "MGCPBhHandler 10.1.2.3 - TCP msg available from Device",
      "(H245Client session) ",
      "H245Interface-(7)::waitTransportAddress - ip = (10.9.9.9), port = ",
      "Incoming SIP TCP message from 10.4.4.4",
      "ing SIP UDP message",
      " ...contd ...",
      "INVITE sip:2000@10.1.1.10 SIP/2.0",
      "EnvProcessCdr::outputCdrData: CDR data (1)-1,1,",
      "StationD:    (0000123) StartTone",
      "StationInit: (0000124) OffHook.",
      "InboundStim - KeepAliveMessage",
      "MGCPHandler send msg SUCCESSFULLY to: ",
      "MGCPHandler received msg from: 10.3.3.3",
      "|AppInfo  |",
      "^*^",
      "FileHead |Date: ",
  };
  std::mt19937 rng(11);
  std::string text = "00000000.000 |08:00:00.000 |FileHead |Date: 2019/05/02,HostIPAddress: "
                     "10.1.1.1,HostName: cm1,UTC: +00:00,AppVersion: x,Node: 1,Process: y|\n";
  char number[64];
  for (int i = 0; i < 3000; ++i) {
    const std::string& a = pieces[rng() % std::size(pieces)];
    const std::string& b = pieces[rng() % std::size(pieces)];
    const std::string& c = pieces[rng() % std::size(pieces)];
    std::string line;
    if (rng() % 3 != 0) {
      // A numbered line: few numbers, so that groups form.
      std::snprintf(number, sizeof number, "%08u.%03u |08:00:%02u.000 |AppInfo  |",
                    static_cast<unsigned>(rng() % 200), static_cast<unsigned>(rng() % 4),
                    static_cast<unsigned>(rng() % 60));
      line = number;
      line.resize(rng() % 4 == 0 ? rng() % (line.size() + 1) : line.size());
    }
    line += a.substr(0, rng() % (a.size() + 1)) + b + c.substr(0, rng() % (c.size() + 1));
    text += line + "\n";
  }
  text += "99999999.000 |09:00:00.000 |AppInfo  |StationInit: (0000001) OffHook.\n";
  const int64_t lines = std::count(text.begin(), text.end(), '\n');

  App app;
  PrepareLoad(app);
  arrayIterator it = arrayIterator::FromText(text);
  ParseSdlTraceFile(app.ReaderContext(), it, std::make_shared<SourceFile>(SourceFile{"r", "/r"}),
                    messagesToRead::All());
  EXPECT_EQ(app.state.linesProcessed, lines); // every line after the header, and the empty last one
  ASSERT_GT(app.state.msgList->GetNumMessages(), 0);
  const Message& last = *app.state.msgList->At(static_cast<size_t>(app.state.msgList->GetNumMessages() - 1));
  EXPECT_EQ(last.getMsgType(), kMsgTypeSCCP);
  EXPECT_EQ(last.GetLineNumber(), lines);
}

TEST(SdlReader, SwitchesDropTheirProtocols) {
  App app;
  PrepareLoad(app);
  auto read = LineStore::ReadFile(Data("sdl_all.txt"));
  arrayIterator it(read.store);
  messagesToRead only = {};
  only.sccp = true;
  ParseSdlTraceFile(app.ReaderContext(), it, std::make_shared<SourceFile>(SourceFile{"f", "/f"}), only);
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 3);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(app.state.msgList->At(i)->getMsgType(), kMsgTypeSCCP);
  // Call records are read whatever the switches say.
  EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
}

TEST(SdlReader, FileWithoutHeaderKeepsItsFirstLine) {
  App app;
  PrepareLoad(app);
  app.prefs.SetString("GMTHourOffset", "+01");
  app.prefs.SetString("GMTMinuteOffset", "30");
  auto read = LineStore::ReadFile(Data("no_header.txt"));
  arrayIterator it(read.store);
  ParseSdlTraceFile(app.ReaderContext(), it, std::make_shared<SourceFile>(), messagesToRead::All());
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
  EXPECT_EQ(app.state.msgList->At(0)->GetLineNumber(), 1);
  EXPECT_EQ(app.state.linesProcessed, 3); // the two lines and the empty one after the last line end
  // No header: the preferences' offset, re-applied when they change.
  const Message& m = *app.state.msgList->At(0);
  EXPECT_EQ(m.GetEpochTimestamp() - m.GetEpochTimestampGMT(), 5400 * 1000);
  EXPECT_TRUE(m.usingGlobalGmtOffset);
  EXPECT_EQ(m.GetNodeId(), "");
}

TEST(SdlReader, SipSpiSignalsLearnDeviceNames) {
  struct Case {
    const char* signalLine;
    const char* ip;
    const char* want;
  } cases[] = {
      {"00000001.000 |t|SdlSig |  SIPSPISignal  |a|b|c|1^10.5.5.5^Dev1 |x", "10.5.5.5", "Dev1"},
      {"00000001.000 |t|SdlSig |OtherSignal|a|b|c|1^10.5.5.5^Dev1 |x", "10.5.5.5", ""},
      {"00000001.000 |t|SdlSig |SIPSPISignal|a|b|1^10.5.5.5^Dev1", "10.5.5.5", ""}, // 7 fields
      {"00000001.000 |t|SdlSig |SIPSPISignal|a|b|c|1^10.5.5.5^* |x", "10.5.5.5", ""},
      {"00000001.000 |t|SdlSig |SIPSPISignal|a|b|c|1^*^Dev1 |x", "", ""}, // no empty address
  };
  for (const auto& c : cases) {
    App app;
    SdlLineList list;
    list.AddTraceLine(SdlTraceLine(c.signalLine, 1));
    SdlTraceLine* line = list.GetNextTraceLine();
    ProcessSdlSignal(app.ReaderContext(), *line, list);
    EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp(c.ip), c.want) << c.signalLine;
    EXPECT_EQ(app.deviceAliasList.Count(), std::string(c.want).empty() ? 0u : 1u);
  }
  SdlTraceLine three("00000001.000 |t|SdlSig", 1);
  SdlLineList list;
  App app;
  ProcessSdlSignal(app.ReaderContext(), three, list); // three fields: nothing, no crash
  EXPECT_EQ(app.deviceAliasList.Count(), 0u);
}

TEST(SdlReader, SdlLineTest) {
  EXPECT_TRUE(IsSdlLine("00000001.000 |x"));
  EXPECT_FALSE(IsSdlLine("0000001.000 |x"));
  EXPECT_FALSE(IsSdlLine(" 00000001.000 |x"));
  EXPECT_FALSE(IsSdlLine("00000001.000|x"));
  EXPECT_FALSE(IsSdlLine("00000001.00 |x"));
  EXPECT_FALSE(IsSdlLine(""));
}

// A call whose direction and gateway lines stand in one rolled file and
// whose next frame starts the next file: the call state carries on only
// between files whose headers name the same host address.
TEST(SdlReader, Q931StateCarriesOnIntoTheNextFileOfTheSameNodeOnly) {
  auto header = [](const char* host) {
    return std::string("00000000.000 |08:00:00.000 |FileHead |Date: 2019/05/02,HostIPAddress: ") +
           host + ",HostName: cm1,UTC: +00:00,AppVersion: x,Node: 1,Process: y|\n";
  };
  const std::string first =
      "00000019.000 |08:00:02.000 |AppInfo  |In  Message -- H225SetupMsg -- Protocol= "
      "H225Protocol\n"
      "00000019.001 |08:00:02.000 |AppInfo  |MMan_Id= 1. (iep= 0 IpAddr=0A01A8C0 IpPort=2427)\n"
      "00000019.002 |08:00:02.001 |AppInfo  |IsdnMsgData1= 08 02 00 05 05 04 03 80 90 A5\n";
  const std::string second =
      "00000001.000 |08:00:03.000 |AppInfo  |IsdnMsgData1= 08 02 00 05 05 04 03 80 90 A5\n";
  struct Case {
    const char* name;
    std::string firstFile, secondFile;
    bool carried;
  } cases[] = {
      {"same node", header("::ffff:10.1.1.1") + first, header("10.1.1.1") + second, true},
      {"other node", header("10.1.1.1") + first, header("10.1.1.2") + second, false},
      {"second file without header", header("10.1.1.1") + first, second, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    PrepareLoad(app);
    for (const std::string* text : {&c.firstFile, &c.secondFile}) {
      arrayIterator it = arrayIterator::FromText(*text);
      ParseSdlTraceFile(app.ReaderContext(), it,
                        std::make_shared<SourceFile>(SourceFile{"f", "/f"}), messagesToRead::All());
    }
    ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
    const Message& q931 = *app.state.msgList->At(1);
    EXPECT_EQ(q931.GetDirectionText(), c.carried ? "In" : "Out");
    EXPECT_EQ(q931.GetIPAddress(), c.carried ? "192.168.1.10" : "0.0.0.0");
  }
}
