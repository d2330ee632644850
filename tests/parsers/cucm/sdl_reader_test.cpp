#include "parsers/cucm/sdl_reader.h"

#include <gtest/gtest.h>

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
