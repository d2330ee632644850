// SDL traces read through the whole load, as the user loads files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/file_time_test_util.h"
#include "core/line_end.h"
#include "input/array_iterator.h"
#include "input/line_store.h"
#include "parsers/cucm/sdl_line_list.h"
#include "parsers/cucm/sdl_reader.h"
#include "protocols/q931/h225_asn_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;

namespace {

std::string Data(const char* name) {
  return std::string(SORVANE_TEST_DATA) + "/sdl/" + name;
}

// One message as the whole-trace test compares it. The members are copies, checked one by one so
// that a failure shows which field of which message differs.
struct Row {
  int64_t type;
  std::string name;
  int64_t line;
  std::string dir;
  std::string ip;
  std::string stamp;
};

// Gives the messages in list order, which is the order the expected rows are written in. A load
// must have made the message list before this is called.
std::vector<Row> Rows(App& app) {
  std::vector<Row> rows;
  for (size_t i = 0; i < static_cast<size_t>(app.state.msgList->GetNumMessages()); ++i) {
    const Message& m = *app.state.msgList->At(i);
    rows.push_back({m.GetMsgType(), m.GetMsgName(), m.GetLineNumber(), m.GetDirectionText(),
                    m.GetIPAddress(), m.GetTimestamp()});
  }
  return rows;
}

// Gives what follows the first blank: "05/02/2019 08:00:01.100" becomes "08:00:01.100", and a
// stamp without a blank gives an empty string. The header test compares only this part, so the
// date given to a trace without its header plays no role.
std::string TimeOfDay(const Message& m) {
  const std::string stamp = m.GetTimestamp();
  const size_t blank = stamp.find(' ');
  return blank == std::string::npos ? std::string() : stamp.substr(blank + 1);
}

} // namespace

TEST(SdlReader, WholeTraceThroughTheLoad) {
  App app;
  // Must be set before the load. The same address comes up in the trace as an H.245 transport, and
  // a check further down sees that the typed text is still there.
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
    // The offset of 18,000,000 milliseconds comes from the trace's own header, so the message must
    // not be marked as using the global one.
    EXPECT_FALSE(m.usingGlobalGmtOffset) << i;
    EXPECT_EQ(m.GetFileName(), "sdl_all.txt");
  }
  // Correlation tags come from each group's ".000" line.
  EXPECT_EQ(app.state.msgList->At(0)->GetCorrelationTag(), "1,100,14,2.1");
  EXPECT_EQ(app.state.msgList->At(1)->GetCorrelationTag(), "1,100,14,1.1");
  // The OffHook message has no tag, which shows that the tag of the message before it is not
  // carried over.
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
  // The map is asked by the address and port from the H.225 dump and must give the very message
  // that stands in the list, as pointers are compared here.
  EXPECT_EQ(
      app.state.h245TransportToH225MessageMap.GetH225MessageGivenIpPort("192.168.1.10", "1720"),
      q931);
  // The key is the conference ID as text: 16 bytes written as 32 upper-case hex digits without
  // separators. It leads to the call reference of the same SETUP.
  EXPECT_EQ(app.state.h225ConfIdToCallRefMap.GetCallRefGivenH225ConfId(
                "0102030405060708090A0B0C0D0E0F10"),
            q931->GetCallRefValueNoMSB());
  const auto* transport = app.state.h245pidToTransportMap.GetH245TransportGivenPid("77");
  // The lookup gives a pointer, so it is checked before its members are read; a pid that was not
  // learnt then fails the test without a crash.
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(transport->ipAddr, "10.9.9.9");
  EXPECT_EQ(transport->port, "2000");

  // Host name and SIP SPI device learnt; a typed description is kept.
  EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.1.1.1"), "cm1");
  EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.4.4.4"), "SIPTrunk1");
  EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.9.9.9"), "typed by the user");

  // The nine messages of several protocols together give a single call.
  EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
  EXPECT_EQ(app.state.linesProcessed, 54); // every line after the header, and the empty last one
  // Each flag checked here has at least one row of its type in the expected list above.
  EXPECT_TRUE(app.state.messageTypesFound->containsSIPMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsSkinnyMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsMGCPMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsMGCPBHMessage);
  EXPECT_TRUE(app.state.messageTypesFound->containsH245Message);
  EXPECT_TRUE(app.state.messageTypesFound->containsQ931Message);
}

// A headed trace and the same trace without its FileHead line, loaded as the
// user loads files: both are read as SDL and give the same messages.
TEST(SdlReader, TraceWithoutItsHeaderGivesTheSameMessages) {
  const std::filesystem::path headed = Data("sip_calls.txt");
  const std::filesystem::path bare =
      std::filesystem::path(::testing::TempDir()) / "sip_calls_without_header.txt";
  {
    // The block closes both streams at its end, so the copy is complete on disk before it is
    // loaded. Binary mode keeps the line ends as they are in the trace.
    std::ifstream in(headed, std::ios::binary);
    std::string first;
    std::getline(in, first);
    // If the first line were not the header, the copy would lose a line of real trace and the
    // comparison would mean nothing.
    ASSERT_NE(first.find("FileHead"), std::string::npos);
    std::ofstream out(bare, std::ios::binary);
    // The first line has already been read from the stream, so this copies everything from the
    // second line on, unchanged.
    out << in.rdbuf();
  }
  // Hides the outer Row inside this test. It has no line number, because the copy is one line
  // shorter at its top and the numbers could not agree.
  struct Row {
    int64_t type;
    std::string name, ip, direction, fromTag, toTag, callId, cseq, time;
    bool operator==(const Row&) const = default;
  };
  // Each call uses an App of its own, so nothing learnt from the headed trace can help the load of
  // the bare one. The rows own their strings and stay valid after that App is gone.
  auto load = [](const std::filesystem::path& file, int64_t& sipCount) {
    App app;
    app.ParseFiles({file}, true);
    std::vector<Row> rows;
    sipCount = 0;
    for (size_t i = 0; i < static_cast<size_t>(app.state.msgList->GetNumMessages()); ++i) {
      const Message& m = *app.state.msgList->At(i);
      // The four empty strings are the two tags, the Call-ID and the CSeq. They are filled for SIP
      // messages below and stay empty for other types, so those rows still compare equal.
      Row r{m.GetMsgType(), m.GetMsgName(), m.GetIPAddress(), m.GetDirectionText(), "", "", "", "",
            TimeOfDay(m)};
      if (const auto* sip = dynamic_cast<const SIPMessage*>(&m)) {
        ++sipCount;
        r.fromTag = sip->GetDeviceTag();
        r.toTag = sip->GetToTag();
        r.callId = sip->GetCallId();
        r.cseq = sip->GetCSeqNumAndMethod();
      }
      rows.push_back(std::move(r));
    }
    return rows;
  };
  int64_t headedSip = 0, bareSip = 0;
  const std::vector<Row> withHeader = load(headed, headedSip);
  const std::vector<Row> without = load(bare, bareSip);
  // Both loads are done, so the copy can go now; further down, a failed ASSERT would leave the
  // test before it was removed.
  std::filesystem::remove(bare);

  EXPECT_EQ(headedSip, 4);
  EXPECT_EQ(bareSip, 4);
  // The loops below index both lists by position, so the sizes must be right before they run.
  ASSERT_EQ(withHeader.size(), 9u);
  ASSERT_EQ(without.size(), withHeader.size());
  for (size_t i = 0; i < withHeader.size(); ++i) {
    const Row& a = withHeader[i];
    const Row& b = without[i];
    EXPECT_TRUE(a == b) << i << ": " << a.name << " " << a.time << " / " << b.name << " " << b.time;
  }
  // What the trace holds, message by message.
  const struct {
    // The To tag is empty in the INVITE and the 100 Trying and is "to-38" from the 200 OK on. The
    // ACK keeps the number 101 of its INVITE but names its own method.
    int64_t type;
    const char* name;
    const char* cseq;
    const char* toTag;
    const char* time;
  } want[] = {
      {kMsgTypeSIP, "INVITE", "101 INVITE", "", "08:00:01.100"},
      {kMsgTypeSIP, "100 Trying", "101 INVITE", "", "08:00:01.150"},
      {kMsgTypeSCCP, "OffHook", "", "", "08:00:01.200"},
      {kMsgTypeSCCP, "StartTone", "", "", "08:00:01.250"},
      {kMsgTypeMGCP, "Notify (NTFY)", "", "", "08:00:01.300"},
      {kMsgTypeMGCP, "200", "", "", "08:00:01.320"},
      {kMsgTypeQ931, "SETUP", "", "", "08:00:01.401"},
      {kMsgTypeSIP, "200 OK", "101 INVITE", "to-38", "08:00:01.500"},
      {kMsgTypeSIP, "ACK", "101 ACK", "to-38", "08:00:01.600"},
  };
  // Only the headed rows are checked against the list, as the loop above has already compared the
  // bare ones with them.
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(withHeader[i].type, want[i].type);
    EXPECT_EQ(withHeader[i].name, want[i].name);
    EXPECT_EQ(withHeader[i].cseq, want[i].cseq);
    EXPECT_EQ(withHeader[i].toTag, want[i].toTag);
    EXPECT_EQ(withHeader[i].time, want[i].time);
    // The From tag is the same in requests and answers, because a SIP answer repeats the From
    // header of its request.
    if (want[i].type == kMsgTypeSIP) {
      EXPECT_EQ(withHeader[i].callId, "call-a@10.4.4.4");
      EXPECT_EQ(withHeader[i].fromTag, "from-31");
      EXPECT_EQ(withHeader[i].ip, "10.4.4.4");
    }
  }
}
