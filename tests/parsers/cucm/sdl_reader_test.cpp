/*
 * Feeds SDL trace text, from data files or from strings built in place, through the SDL reader and
 * checks the messages, call records, device names and log rows that come out. A typical test makes
 * a ReaderRig, gives its state empty lists, wraps the text in an ArrayIterator, runs
 * ParseSdlTraceFile and then looks into the rig. The lists have to be there before the parse, and
 * the rig's state outlives a parse, which some tests use to read two files in a row. Some tests
 * read the same material in two ways and compare the results instead of naming fixed values.
 */
#include "parsers/cucm/sdl_reader.h"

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

#include "core/file_time_test_util.h"
#include "core/line_end.h"
#include "core/page_buffer.h"
#include "input/array_iterator.h"
#include "input/line_store.h"
#include "parsers/cucm/sdl_line_list.h"
#include "parsers/reader_rig.h"
#include "protocols/q931/h225_asn_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;

namespace {

// SORVANE_TEST_DATA has to be defined by the build as the root of the test data; the names passed
// in are relative to its "sdl" directory and may hold a subdirectory, as
// "cut/sccp_wrapped_token.txt" does.
std::string Data(const char* name) {
  return std::string(SORVANE_TEST_DATA) + "/sdl/" + name;
}

// Gives the state new, empty containers, so it has to run before ParseSdlTraceFile and only once
// per load: a second call between two files would drop the messages and the pending MGCP
// transactions of the first. Tests look into these same containers after the parse.
void PrepareLoad(ReaderRig& app) {
  app.state.msgList = app.NewMessageList();
  app.state.h225msgList = app.NewMessageList();
  app.state.messageTypesFound = std::make_shared<ContainsMessageType>();
  app.state.pendingMGCPTransactions = std::make_shared<PendingTransactionList>();
  app.state.parseCallList = std::make_shared<CallList>();
}

// Reads an SDL text as the file "t" at `path` with every switch on.
void ParseText(ReaderRig& app, const std::string& text, const std::string& path = "/t") {
  // The iterator is local, so what a test checks afterwards has to come from the rig and not from
  // the reading position. Tests that need other switches, another file name or released text call
  // the reader themselves.
  ArrayIterator it = ArrayIterator::FromText(text);
  ParseSdlTraceFile(app.ReaderContext(), it, std::make_shared<SourceFile>(SourceFile{"t", path}),
                    MessagesToRead::All());
}

// A carriage return that does not begin the platform's line end.
bool HasBareCr(std::string_view text) {
  // Where the platform's line end is "\r\n", a return counts as bare if the text ends right after
  // it or another character than '\n' follows; elsewhere any return is bare. So "a\r\nb" passes on
  // the first kind of platform and fails on the second. A lone '\n' is not reported on either.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r' && (kLineEnd != "\r\n" || i + 1 >= text.size() || text[i + 1] != '\n'))
      return true;
  return false;
}

} // namespace

// Each frame line has to become a message of its own, while direction, line number, address and
// dumps belong to the group and are shared by its frames. The text comes from a data file whose
// groups differ in where the direction line and the dumps stand.
TEST(SdlReader, EveryFrameLineOfAGroupGetsTheGroupsDumpsOnce) {
  ReaderRig app;
  PrepareLoad(app);
  auto read = LineStore::ReadFile(Data("frame_groups.txt"));
  ArrayIterator it(read.store);
  ParseSdlTraceFile(app.ReaderContext(), it,
                    std::make_shared<SourceFile>(SourceFile{"frame_groups.txt", "/f"}),
                    MessagesToRead::All());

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
  // A fatal check, because the loop below indexes the list by the size of the table.
  ASSERT_EQ(app.state.msgList->GetNumMessages(), static_cast<int64_t>(std::size(want)));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    auto q931 = std::dynamic_pointer_cast<Q931Message>(app.state.msgList->At(i));
    ASSERT_NE(q931, nullptr);
    EXPECT_EQ(q931->GetCallRefValueNoMSB(), want[i].callRef); // its own frame
    EXPECT_EQ(q931->GetDirectionText(), want[i].dir);
    EXPECT_EQ(q931->GetProtocol(), "H225");
    EXPECT_EQ(q931->GetLineNumber(), want[i].line);
    // Only the first two groups, messages 0 to 3, are held to an address; the third group is the
    // one left out here.
    if (i < 4) {
      EXPECT_EQ(q931->GetIPAddress(), "192.168.1.10");
    }
    const std::string& uuie = q931->GetUuieData();
    // Position of the dump found before. Because it only moves forward, the names must appear in
    // the order of the table: for the last two messages "dump-four" has to stand before
    // "dump-three".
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
  // The dumps end up inside the Q.931 messages; none is left over as an entry in the H.225 list.
  EXPECT_EQ(app.state.h225msgList->GetNumMessages(), 0);
  // The gateway line without "IpAddr=" is a bad cut: counted once for its group.
  const auto& log = app.debugLog.Rows();
  // Must stop the test when the log is empty, since back() on an empty container is undefined. The
  // row looked at is the last one written.
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find(" Skipped 1 malformed lines in frame_groups.txt"), std::string::npos);
}

// Three groups, told apart by the number before the dot. The gateway address in an "IpAddr=" field
// is hex with its bytes in reverse order: 0302010a is read from the end as 0a.01.02.03, which is
// 10.1.2.3.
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
  ReaderRig app;
  PrepareLoad(app);
  ArrayIterator it = ArrayIterator::FromText(text);
  ParseSdlTraceFile(app.ReaderContext(), it, std::make_shared<SourceFile>(SourceFile{"b", "/b"}),
                    MessagesToRead::All());
  const struct {
    int64_t line;
    const char* ip;
  } want[] = {{1, "10.1.2.3"}, {3, "10.1.2.3"}, {4, "10.1.2.3"}, {6, "10.7.7.7"}, {8, ""}};
  ASSERT_EQ(app.state.msgList->GetNumMessages(), static_cast<int64_t>(std::size(want)));
  for (size_t i = 0; i < std::size(want); ++i) {
    const Message& m = *app.state.msgList->At(i);
    EXPECT_EQ(m.GetMsgType(), kMsgTypeMGCPBackhaul) << i;
    EXPECT_EQ(m.GetLineNumber(), want[i].line) << i;
    EXPECT_EQ(m.GetIPAddress(), want[i].ip) << i;
  }
}

// Gateways that take turns from group to group: each backhaul and Q.931
// message takes its own group's address.
TEST(SdlReader, AlternatingGatewaysKeepTheirOwnAddresses) {
  // The two tables run in parallel, the same gateway in hex and as it must come out: 0A01A8C0 read
  // backwards by bytes is c0.a8.01.0a, or 192.168.1.10. Gateways come back after others were seen,
  // and the digits occur in both cases, so an address kept from an earlier group or looked up
  // wrongly would show.
  const char* const hex[] = {"0302010a", "0A01A8C0", "0302010a", "0b0b0b0b", "0A01A8C0"};
  const char* const dotted[] = {"10.1.2.3", "192.168.1.10", "10.1.2.3", "11.11.11.11",
                                "192.168.1.10"};
  std::string text;
  // Each pass writes two groups, numbered 2i+1 for the backhaul line and 2i+2 for the Q.931 call,
  // both followed by the gateway line of the same address. For i = 1 these are groups 3 and 4,
  // both with 0A01A8C0.
  for (size_t i = 0; i < std::size(hex); ++i) {
    char group[1024];
    std::snprintf(
        group, sizeof group,
        "%08zu.000 |08:00:01.000 |AppInfo  |MGCPBhHandler - Sending BhHdr: 0000 0005\n"
        "%08zu.001 |08:00:01.000 |AppInfo  |MMan_Id= 1. (iep= 0 IpAddr=%s IpPort=2427)\n"
        "%08zu.000 |08:00:01.001 |AppInfo  |Out Message -- H225SetupMsg -- Protocol= "
        "H225Protocol\n"
        "%08zu.001 |08:00:01.001 |AppInfo  |MMan_Id= 1. (iep= 0 IpAddr=%s IpPort=2427)\n"
        "%08zu.002 |08:00:01.002 |AppInfo  |IsdnMsgData1= 08 02 00 05 05 04 03 80 90 A5\n",
        2 * i + 1, 2 * i + 1, hex[i], 2 * i + 2, 2 * i + 2, hex[i], 2 * i + 2);
    text += group;
  }
  ReaderRig app;
  PrepareLoad(app);
  ParseText(app, text);
  ASSERT_EQ(app.state.msgList->GetNumMessages(), static_cast<int64_t>(2 * std::size(hex)));
  // Messages come in pairs, so an even index is a backhaul message, an odd one a Q.931 message,
  // and i / 2 is the pass that wrote it: messages 2 and 3 both belong to dotted[1].
  for (size_t i = 0; i < 2 * std::size(hex); ++i) {
    const Message& m = *app.state.msgList->At(i);
    EXPECT_EQ(m.GetMsgType(), i % 2 == 0 ? kMsgTypeMGCPBackhaul : kMsgTypeQ931) << i;
    EXPECT_EQ(m.GetIPAddress(), dotted[i / 2]) << i;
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
  // The seed is fixed, so a failing run can be repeated with the same build. None of the pieces
  // holds a line break, which keeps the line count below exact.
  std::mt19937 rng(11);
  std::string text = "00000000.000 |08:00:00.000 |FileHead |Date: 2019/05/02,HostIPAddress: "
                     "10.1.1.1,HostName: cm1,UTC: +00:00,AppVersion: x,Node: 1,Process: y|\n";
  char number[64];
  // Every pass adds exactly one physical line. Two thirds of them on average start with a line
  // number, the others begin straight with a piece, as wrapped text does.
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
      // One numbered line in four keeps only a random part of its prefix, from nothing up to the
      // whole of it, so that a cut may fall inside the number, the time or the kind field.
      line.resize(rng() % 4 == 0 ? rng() % (line.size() + 1) : line.size());
    }
    // The outer pieces are cut to a random beginning and the middle one stays whole, so that
    // complete markers turn up next to broken ones.
    line += a.substr(0, rng() % (a.size() + 1)) + b + c.substr(0, rng() % (c.size() + 1));
    text += line + "\n";
  }
  // A well-formed line in a group far above the random numbers. It serves as proof that the read
  // got to the end: its message must be the last in the list, with the last line's number.
  text += "99999999.000 |09:00:00.000 |AppInfo  |StationInit: (0000001) OffHook.\n";
  // 3002 here: the header, 3000 random lines and the closing one. The reader's count comes to the
  // same number, since it leaves out the header and adds the empty line after the last break.
  const int64_t lines = std::count(text.begin(), text.end(), '\n');

  ReaderRig app;
  PrepareLoad(app);
  ArrayIterator it = ArrayIterator::FromText(text);
  it.AllowRelease(); // passed text goes back as in a load
  ParseSdlTraceFile(app.ReaderContext(), it, std::make_shared<SourceFile>(SourceFile{"r", "/r"}),
                    MessagesToRead::All());
  EXPECT_EQ(app.state.linesProcessed, lines); // every line after the header, and the empty last one
  // Needed before the index below, which would wrap around to a huge value for an empty list.
  ASSERT_GT(app.state.msgList->GetNumMessages(), 0);
  const Message& last =
      *app.state.msgList->At(static_cast<size_t>(app.state.msgList->GetNumMessages() - 1));
  EXPECT_EQ(last.GetMsgType(), kMsgTypeSCCP);
  EXPECT_EQ(last.GetLineNumber(), lines);
}

TEST(SdlReader, SwitchesDropTheirProtocols) {
  ReaderRig app;
  PrepareLoad(app);
  auto read = LineStore::ReadFile(Data("sdl_all.txt"));
  ArrayIterator it(read.store);
  // Only SCCP is switched on by hand. The exact count of three then leaves no room for a message
  // of another protocol from the same data file.
  MessagesToRead only = {};
  only.sccp = true;
  ParseSdlTraceFile(app.ReaderContext(), it, std::make_shared<SourceFile>(SourceFile{"f", "/f"}),
                    only);
  EXPECT_EQ(app.state.msgList->GetNumMessages(), 3);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(app.state.msgList->At(i)->GetMsgType(), kMsgTypeSCCP);
  // Call records are read whatever the switches say.
  EXPECT_EQ(app.state.parseCallList->GetNumCalls(), 1);
}

TEST(SdlReader, FileWithoutHeaderKeepsItsFirstLine) {
  ReaderRig app;
  PrepareLoad(app);
  // An offset of 90 minutes, 5400 seconds, that differs from UTC, so the check on the two
  // timestamps below can tell whether it was applied.
  app.defaultUtcOffsetSeconds = 90 * 60; // the preferences\' +01:30
  auto read = LineStore::ReadFile(Data("no_header.txt"));
  ArrayIterator it(read.store);
  ParseSdlTraceFile(app.ReaderContext(), it, std::make_shared<SourceFile>(), MessagesToRead::All());
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
  EXPECT_EQ(app.state.msgList->At(0)->GetLineNumber(), 1);
  EXPECT_EQ(app.state.linesProcessed, 3); // the two lines and the empty one after the last line end
  // No header: the preferences' offset, re-applied when they change.
  const Message& m = *app.state.msgList->At(0);
  // Local time minus GMT in milliseconds: +01:30 puts local time ahead by 5400 * 1000 = 5400000.
  // The sign matters as much as the size.
  EXPECT_EQ(m.GetEpochTimestamp() - m.GetEpochTimestampGMT(), 5400 * 1000);
  EXPECT_TRUE(m.usingGlobalGmtOffset);
  // With no header to name a node, the message carries an empty node id.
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
    ReaderRig app;
    SdlLineList list;
    list.AddTraceLine(c.signalLine, 1);
    SdlLineList::LineRef line = list.GetNextTraceLine();
    ProcessSdlSignal(app.ReaderContext(), *line, list);
    EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp(c.ip), c.want) << c.signalLine;
    // The count catches what the lookup cannot: a name stored under some other address, such as
    // "*" or an empty one, would leave the lookup empty but make the count 1.
    EXPECT_EQ(app.deviceAliasList.Count(), std::string(c.want).empty() ? 0u : 1u);
  }
  // Built directly, not through a list, and too short to have a name field or an address field.
  SdlTraceLine three("00000001.000 |t|SdlSig", 1);
  SdlLineList list;
  ReaderRig app;
  ProcessSdlSignal(app.ReaderContext(), three, list); // three fields: nothing, no crash
  EXPECT_EQ(app.deviceAliasList.Count(), 0u);
}

// The kind field decides, once its blanks are trimmed and without regard to
// case, whether a line is an AppInfo line (read for its message) or a
// signal line (whose SIPSPISignal teaches a device name).
TEST(SdlReader, KindFieldIsTrimmedAndTakenWithoutCase) {
  // The misses are chosen to lie close to a hit. Trimming covers tab, vertical tab and form feed
  // as well as the blank, but not the bytes 0x01, 0x80 or 0xA0. One letter more, one less or a
  // word after the name makes another kind. In "AppInfo  |" the kind still ends at the first bar,
  // and an empty field follows it.
  struct Case {
    const char* kind;
    bool appInfo;
    bool signal;
  } cases[] = {
      {"AppInfo  ", true, false},     {"APPINFO  ", true, false},  {"appInfo  ", true, false},
      {"AppInfo", true, false},       {" AppInfo ", true, false},  {"AppInfo\t ", true, false},
      {"AppInfo \t", true, false},    {"AppInfo   ", true, false}, {"\vAppInfo\f", true, false},
      {"AppInfo x ", false, false},   {"AppInf0  ", false, false}, {"AppInfo\x80 ", false, false},
      {"AppInfo\x01 ", false, false}, {"!ppInfo  ", false, false}, {"AppInfoo ", false, false},
      {"AppInf   ", false, false},    {"SdlSig   ", false, true},  {"SDLSIG   ", false, true},
      {"sdlsig", false, true},        {"  SdlSig ", false, true},  {"SdlSig \t ", false, true},
      {"SdlSig  x", false, false},    {"SdlSi    ", false, false}, {"SdlSig\xa0  ", false, false},
      {"AppInfo  |", true, false},    {"", false, false},
  };
  for (const auto& c : cases) {
    const std::string kind = c.kind;
    // The same kind is put on both lines, and each line can answer only one question: the first
    // teaches Dev1 if it counts as a signal line, the second opens a station message if it counts
    // as an AppInfo line. An AppInfo kind thus gives one message and no device name, a signal kind
    // the reverse.
    const std::string text = "00000001.000 |08:00:00.000 |" + kind +
                             "|SIPSPISignal |wait |SIPHandler(1,100,72,1) |SIPTcp(1,100,64,1) "
                             "|1,100,14,1.1^10.5.5.5^Dev1 |x\n"
                             "00000002.000 |08:00:00.001 |" +
                             kind + "|StationInit: (0000124) OnHook.\n";
    ReaderRig app;
    PrepareLoad(app);
    ParseText(app, text);
    EXPECT_EQ(app.state.msgList->GetNumMessages(), c.appInfo ? 1 : 0) << kind;
    EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.5.5.5"), c.signal ? "Dev1" : "") << kind;
  }
}

// The walk learns from a signal line whose name field, its blanks trimmed,
// is SIPSPISignal in any case; other names teach nothing.
TEST(SdlReader, WalkLearnsFromSipSpiSignalNamesOnly) {
  // The whole trimmed name has to match, so a letter before it, a letter after it or a missing
  // last letter teaches nothing. "S" and the empty name are shorter than what they are compared
  // with. The byte 0xD3 is 'S' with its top bit set, which a comparison on seven bits would take
  // for the letter.
  const struct {
    const char* name;
    bool learns;
  } cases[] = {
      {"SIPSPISignal ", true},
      {"  sipspisignal", true},
      {"\tSIPSPISignal\t", true},
      {"\vSipSpiSignal", true},
      {"SIPSPISignal", true},
      {"SIPSPISignalX ", false},
      {"XSIPSPISignal", false},
      {"sipspisigna", false},
      {"S", false},
      {"", false},
      {"\xd3IPSPISignal", false},
      {"DaReq ", false},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("00000001.000 |08:00:00.000 |SdlSig   |") + c.name +
                             "|wait |SIPHandler(1,100,72,1) |SIPTcp(1,100,64,1) "
                             "|1,100,14,1.1^10.5.5.5^Dev1 |x\n";
    ReaderRig app;
    PrepareLoad(app);
    ParseText(app, text);
    EXPECT_EQ(app.deviceAliasList.GetDescriptionForIp("10.5.5.5"), c.learns ? "Dev1" : "")
        << c.name;
  }
}

// The accepted form is eight digits, a dot, three digits, one blank and a bar, from the very first
// byte. Each rejected line breaks one of these: seven digits, a leading blank, no blank before the
// bar, two digits after the dot, and an empty line.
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
  // Builds a header line in which only the host address varies, so the cases below differ in
  // nothing else that could tell two nodes apart.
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
  // The first pair writes one host in two ways, as an IPv4-mapped IPv6 address and as plain IPv4,
  // and has to count as the same node. A second file without a header names no host, so nothing is
  // carried into it.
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
    ReaderRig app;
    PrepareLoad(app);
    // Both files go through one rig prepared once, which is what allows state to pass between
    // them. They also share the same file name and path, so the headers alone decide the outcome.
    for (const std::string* text : {&c.firstFile, &c.secondFile}) {
      ArrayIterator it = ArrayIterator::FromText(*text);
      ParseSdlTraceFile(app.ReaderContext(), it,
                        std::make_shared<SourceFile>(SourceFile{"f", "/f"}), MessagesToRead::All());
    }
    ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
    // The second message is the one from the second file. When nothing is carried it shows the
    // values a call starts with, "Out" and 0.0.0.0.
    const Message& q931 = *app.state.msgList->At(1);
    EXPECT_EQ(q931.GetDirectionText(), c.carried ? "In" : "Out");
    EXPECT_EQ(q931.GetIPAddress(), c.carried ? "192.168.1.10" : "0.0.0.0");
  }
}

// SCCP lines wrapped in the trace: a token at the end of one physical line
// and the next are two tokens, as if a blank stood between them.
TEST(SdlReader, WrappedSccpLineEndsItsTokensAtTheLineEnd) {
  ReaderRig app;
  PrepareLoad(app);
  // Binary mode keeps the file's line ends as they are; a translated "\r\n" would change the very
  // thing under test. The empty braces in the next line stand for the end-of-stream iterator.
  std::ifstream in(Data("cut/sccp_wrapped_token.txt"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ParseText(app, text);
  std::vector<std::string> rows;
  for (size_t i = 0; i < static_cast<size_t>(app.state.msgList->GetNumMessages()); ++i) {
    // A cast to a reference throws if a message is of another type, so a stray message of another
    // protocol fails the test as well.
    const auto& m = dynamic_cast<const SkinnyMessage&>(*app.state.msgList->At(i));
    rows.push_back(m.GetMsgName() + "," + m.GetTcpHandle() + "," + m.GetCallReference());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "StartMediaTransmission,(0000125),", "CallInfo,(0000125),16777218",
                      "OffHookMessageID,(0000125),", "CallState,(0000125),16777219"}));
  // A token glued to the next physical line would carry the break into the list of call
  // references. No entry may hold either half of a line end.
  for (const std::string& ref : app.pickLists.msgCallRefList.GetList())
    EXPECT_EQ(ref.find_first_of("\r\n"), std::string::npos) << ref;
}

// A station line without correlation takes the phone of the last correlated
// line of its own connection, never that of another connection.
TEST(SdlReader, SccpLineWithoutCorrelationTakesItsConnectionsLastOne) {
  ReaderRig app;
  PrepareLoad(app);
  std::ifstream in(Data("cut/sccp_connection_correlation.txt"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ParseText(app, text);
  std::vector<std::string> rows;
  for (size_t i = 0; i < static_cast<size_t>(app.state.msgList->GetNumMessages()); ++i) {
    const Message& m = *app.state.msgList->At(i);
    rows.push_back(m.GetMsgName() + "," + m.GetIPAddress() + "," + m.GetDeviceName());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"StartTone,,", "OffHook,10.30.1.5,SEP001122334455",
                                            "OffHook,,", "StartTone,,",
                                            "OnHook,10.30.1.5,SEP001122334455"}));
}

// A SIP message written over several SDL lines takes in every " ...contd ..."
// line that follows it; the lines it took are not walked on their own, so a
// body line that looks like another trace line yields nothing.
TEST(SdlReader, SipMessageTakesInEveryContinuationLineAndConsumesThem) {
  // The message covers three SDL lines, 00000001.000 to .002, with the marker once as "contd" and
  // once as "Contd". The line .003 lacks the blank before the dots and so is no continuation. The
  // body is text that would open a station message if it were walked by itself, and the From line
  // ends in blanks that have to go.
  const std::string text =
      "00000001.000 |08:00:01.000 |AppInfo  |SIPTcp - wait_SdlReadRsp: Incoming SIP TCP message "
      "from 10.4.4.4 on port 5060 index 7 with 300 bytes:\n"
      "[1,NET]\n"
      "MESSAGE sip:2000@10.1.1.1 SIP/2.0\n"
      "Via: SIP/2.0/TCP 10.4.4.4:5060;branch=z9hG4bK1\n"
      "From: <sip:1000@10.4.4.4>;tag=f1   \n"
      "00000001.001 |08:00:01.000 |AppInfo  | ...contd ...\n"
      "To: <sip:2000@10.1.1.1>\n"
      "Call-ID: m1@10.4.4.4\n"
      "CSeq: 7 MESSAGE\n"
      "00000001.002 |08:00:01.000 |AppInfo  | ...Contd ...\n"
      "Content-Type: text/plain\n"
      "Content-Length: 30\n"
      "\n"
      "StationD: (0000007) StopTone.\n"
      "00000001.003 |08:00:01.000 |AppInfo  |...contd ...\n" // no leading blank: no continuation
      "00000002.000 |08:00:02.000 |AppInfo  |StationInit: (0000008) OffHook.\n";
  ReaderRig app;
  PrepareLoad(app);
  ParseText(app, text);
  // One SIP message and one station message. A third would mean that the body line was walked
  // again or that .003 was taken for something.
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
  auto sip = std::dynamic_pointer_cast<SIPMessage>(app.state.msgList->At(0));
  ASSERT_NE(sip, nullptr);
  EXPECT_EQ(sip->GetLineNumber(), 1);
  EXPECT_EQ(sip->GetCallId(), "m1@10.4.4.4");
  EXPECT_EQ(sip->GetCSeqNumAndMethod(), "7 MESSAGE");
  EXPECT_EQ(sip->contentType, "text/plain");
  const std::string_view t = sip->GetMsgText();
  // Searched as one unbroken string, which shows that the pieces are joined by a single line break
  // with no marker line between them, and that the blanks after "tag=f1" are gone.
  EXPECT_NE(t.find("tag=f1\nTo: <sip:2000@10.1.1.1>\nCall-ID: m1@10.4.4.4\nCSeq: 7 MESSAGE\n"
                   "Content-Type: text/plain\nContent-Length: 30\n\nStationD: (0000007) StopTone."),
            std::string::npos)
      << t;
  EXPECT_EQ(t.find("contd"), std::string::npos) << t;
  const Message& sccp = *app.state.msgList->At(1);
  EXPECT_EQ(sccp.GetMsgName(), "OffHook");
  EXPECT_EQ(sccp.GetLineNumber(), 16);
}

TEST(SdlReader, SipMessageKeepsTheBlankLineBeforeTheBody) {
  // The empty line that parts SIP headers from the body can fall inside an SDL line, at its end or
  // at the start of the continuation, where it is easily lost or doubled when the pieces are
  // joined. All three cases have to give the same text.
  const std::string head =
      "00000001.000 |08:00:01.000 |AppInfo  |SIPTcp - wait_SdlSPISignal: Outgoing SIP TCP "
      "message to 10.4.4.4 on port 5060 index 7\n"
      "[1,NET]\n"
      "SIP/2.0 200 OK\n"
      "Call-ID: b1@10.4.4.4\n"
      "CSeq: 101 INVITE\n";
  const std::string contd = "00000001.001 |08:00:01.000 |AppInfo  | ...contd ...\n";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"inside one SDL line", head + "Content-Length: 4\n\nv=0\n"},
      {"closing the first SDL line", head + "Content-Length: 4\n\n" + contd + "v=0\n"},
      {"opening the continuation", head + "Content-Length: 4\n" + contd + "\nv=0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig app;
    PrepareLoad(app);
    ParseText(app, c.text);
    ASSERT_EQ(app.state.msgList->GetNumMessages(), 1);
    const std::string_view t = app.state.msgList->At(0)->GetMsgText();
    EXPECT_NE(t.find("CSeq: 101 INVITE\nContent-Length: 4\n\nv=0"), std::string::npos) << t;
    // Three breaks in a row would mean the separator was doubled; the check before it only catches
    // a lost one.
    EXPECT_EQ(t.find("\n\n\n"), std::string::npos) << t;
    EXPECT_FALSE(HasBareCr(app.state.msgList->At(0)->Decode(true)));
  }
}

// The texts the SDL reader builds take the form the SDI reader gives the same
// messages: no line end after a one-line text, the platform's line end
// between lines.
TEST(SdlReader, MessagesTakeTheFormTheSdiReaderGives) {
  // One message each of SCCP, H.245 and Q.931 and two of MGCP. The closing signal line starts a
  // further group and opens no message, so the count stays at five.
  const std::string text =
      "00000001.000 |08:00:01.000 |AppInfo  |StationInit: (0000124) OnHook.\n"
      "00000002.000 |08:00:01.300 |AppInfo  |MGCPHandler send msg SUCCESSFULLY to: 10.3.3.3\n"
      "NTFY 1200 *@gw.example.com MGCP 0.1\n"
      "X: 0\n"
      "O: \n"
      "00000003.000 |08:00:01.320 |AppInfo  |MGCPHandler received msg from: 10.3.3.3\n"
      "200 1200 OK\n"
      "00000004.000 |08:00:01.400 |AppInfo  |H245ASN - TtPid=(1,100,73,1) -Outgoing -value "
      "MultimediaSystemControlMessage ::= request : terminalCapabilitySet : \n"
      "{\n"
      "  sequenceNumber 1\n"
      "}\n"
      "00000005.000 |08:00:02.000 |AppInfo  |In  Message -- H225SetupMsg -- Protocol= "
      "H225Protocol\n"
      "00000005.001 |08:00:02.000 |AppInfo  |MMan_Id= 1. (iep= 0 IpAddr=0A01A8C0 IpPort=2427)\n"
      "00000005.002 |08:00:02.001 |AppInfo  |IsdnMsgData1= 08 02 00 05 05 04 03 80 90 A5\n"
      "00000005.003 |08:00:02.002 |AppInfo  |H225 UUIE decode: value H323-UserInformation ::= \n"
      "00000005.004 |08:00:02.003 |AppInfo  |{\n"
      "  h323-uu-pdu \n"
      "  {\n"
      "    h323-message-body setup : \n"
      "  }\n"
      "}\n"
      "00000006.000 |08:00:03.000 |SdlSig   |StationOutputMsg\n";
  ReaderRig app;
  PrepareLoad(app);
  ParseText(app, text);
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 5);
  const auto& list = *app.state.msgList;
  EXPECT_EQ(list.At(0)->GetMsgName(), "OnHook");
  // The NTFY asks for "X: 0" with an empty "O:" and counts as a keepalive. The response has none
  // of that and is only known through its transaction number 1200, so the request has to be read
  // and remembered first.
  for (size_t i : {1, 2}) {
    auto mgcp = std::dynamic_pointer_cast<MGCPMessage>(list.At(i));
    ASSERT_NE(mgcp, nullptr);
    EXPECT_TRUE(mgcp->IsKeepalive()) << i; // the NTFY, and its response through it
  }
  EXPECT_EQ(list.At(3)->GetMsgType(), kMsgTypeH245);
  EXPECT_EQ(list.At(3)->GetMsgName(), "terminalCapabilitySet");
  auto q931 = std::dynamic_pointer_cast<Q931Message>(list.At(4));
  ASSERT_NE(q931, nullptr);
  EXPECT_EQ(q931->GetMsgName(), "SETUP");
  // The dump's opening line and its body sit on separate SDL lines. The text starts at the brace,
  // without the "value ... ::=" line before it, and nothing follows the last brace.
  EXPECT_EQ(q931->GetUuieData(), std::string("{") + std::string(kLineEnd) + "  h323-uu-pdu " +
                                     std::string(kLineEnd) + "  {" + std::string(kLineEnd) +
                                     "    h323-message-body setup : " + std::string(kLineEnd) +
                                     "  }" + std::string(kLineEnd) + "}");
  for (size_t i = 0; i < 5; ++i) {
    const std::shared_ptr<Message>& m = list.At(i);
    EXPECT_FALSE(HasBareCr(m->GetMsgText())) << i;
    EXPECT_FALSE(HasBareCr(m->Decode(true))) << i;
  }
}

TEST(SdlReader, AppInfoFieldWithOneBlankReadsLikeTwo) {
  // Writes the same trace with a given AppInfo field, so two reads differ only in the width of
  // that field. A reader that skipped a fixed number of bytes would lose the first character of
  // the text in the narrow form, and the leading blanks in the dumps would show it.
  auto trace = [](const char* appInfo) {
    const std::string a = appInfo;
    return "00000004.000 |08:00:01.400 " + a +
           "H245ASN - TtPid=(1,100,73,1) -Outgoing -value MultimediaSystemControlMessage ::= "
           "request : terminalCapabilitySet : \n"
           "{\n"
           "00000004.001 |08:00:01.401 " +
           a +
           "  sequenceNumber 1\n"
           "}\n"
           "00000005.000 |08:00:02.000 " +
           a + "In  Message -- H225SetupMsg -- Protocol= H225Protocol\n" +
           "00000005.001 |08:00:02.001 " + a + "IsdnMsgData1= 08 02 00 05 05 04 03 80 90 A5\n" +
           "00000005.002 |08:00:02.002 " + a +
           "H225 UUIE decode: value H323-UserInformation ::= \n" + "00000005.003 |08:00:02.003 " +
           a + "{\n" + "00000005.004 |08:00:02.003 " + a + "  h323-uu-pdu \n" + "}\n" +
           "00000006.000 |08:00:03.000 " + a + "StationInit: (0000124) OnHook.\n";
  };
  struct Read {
    std::vector<std::string> texts, stamps;
  };
  auto read = [](const std::string& text) {
    ReaderRig app;
    PrepareLoad(app);
    ParseText(app, text);
    Read r;
    for (size_t i = 0; i < static_cast<size_t>(app.state.msgList->GetNumMessages()); ++i) {
      const std::shared_ptr<Message>& m = app.state.msgList->At(i);
      auto q931 = std::dynamic_pointer_cast<Q931Message>(m);
      // A Q.931 message is compared by its UUIE data, where the joined dump lines end up, the
      // others by their decoded text.
      r.texts.push_back(q931 ? q931->GetUuieData() : m->Decode(false));
      r.stamps.push_back(m->GetTimestamp());
    }
    return r;
  };
  const Read two = read(trace("|AppInfo  |"));
  const Read one = read(trace("|AppInfo |"));
  // Fatal, since the checks below index the texts: 0 is the H.245 dump, 1 the Q.931 call, 2 the
  // station message. It also keeps two equal but empty reads from passing.
  ASSERT_EQ(two.texts.size(), 3u);
  EXPECT_EQ(one.texts, two.texts);
  EXPECT_EQ(one.stamps, two.stamps);
  EXPECT_EQ(two.texts[1],
            "{" + std::string(kLineEnd) + "  h323-uu-pdu " + std::string(kLineEnd) + "}");
  EXPECT_NE(two.texts[2].find(std::string(kLineEnd) + "StationInit: (0000124) OnHook."),
            std::string::npos);
}

// AppInfo lines that repeat an earlier text but for their number and time
// are read as that text is: a marker in an odd time field, a marker right
// after the kind field, and texts that take turns all read as each line alone.
TEST(SdlReader, RepeatedAppInfoTextsReadAsEachLineAlone) {
  const std::string quiet = "|AppInfo  |Digit Analysis: star_DaReq: daReq(1000)";
  const std::string other = "|AppInfo  |Digit Analysis: star_DaReq: daReq(2000)";
  const std::string third = "|AppInfo  |RouteList: nothing to see";
  const std::string isdn = "|AppInfo  |IsdnMsgData1= 08 02 00 05 05 04 03 80 90 A5";
  const struct {
    const char* time;
    const std::string* text;
  } lines[] = {
      {"08:00:00.001 ", &quiet},
      {"StationD:    (0000002) StartTone ", &quiet}, // a marker in the time field
      {"08:00:00.002 ", &quiet},
      {"StationInit: (0000124) OnHook.", &quiet},
      {"08:00:00.00a ", &quiet},
      {"08:00:00.003", &quiet}, // one byte short
      {"", &quiet},
      {"08:00:00.\xe9\x30\x34 ", &quiet},
      {"08:00:00.004 ", &isdn},
      {"08:00:00.005 ", &quiet},
      {"08:00:00.006 ", &isdn},
      {"08:00:00.007 ", &other},
      {"08:00:00.008 ", &third},
      {"08:00:00.009 ", &quiet},
      {"08:00:00.010 ", &other},
      {"EnvProcessCdr::outputCdrData", &third},
      {"08:00:00.011 ", &third},
      {"(H245Client session) ", &quiet},
      {"08:00:00.012 ", &quiet},
  };
  // Each line gets its own number before the dot and so forms a group by itself, which keeps group
  // state out of the comparison.
  auto line = [](int number, const char* time, const std::string& text) {
    char head[32];
    std::snprintf(head, sizeof head, "%08d.000 |", number);
    return head + std::string(time) + text + "\n";
  };
  // Gives one row per message and, as the last entry, the number of call records. Callers take
  // that entry off before they compare the messages. Line numbers and times are left out because
  // they differ between the two ways of reading.
  auto rows = [](const std::string& text) {
    ReaderRig app;
    PrepareLoad(app);
    ParseText(app, text);
    std::vector<std::string> out;
    for (size_t i = 0; i < static_cast<size_t>(app.state.msgList->GetNumMessages()); ++i) {
      const Message& m = *app.state.msgList->At(i);
      out.push_back(std::to_string(m.GetMsgType()) + "," + m.GetMsgName());
    }
    out.push_back(std::to_string(app.state.parseCallList->GetNumCalls()));
    return out;
  };
  std::string together;
  std::vector<std::string> alone;
  int64_t aloneCalls = 0;
  int number = 0;
  for (const auto& l : lines) {
    together += line(++number, l.time, *l.text);
    // Read in a rig of its own, with nothing seen before; this is the result the joint read has to
    // match. The call counts are added up separately, since each single read reports its own.
    std::vector<std::string> one = rows(line(1, l.time, *l.text));
    aloneCalls += std::stoll(one.back());
    one.pop_back();
    alone.insert(alone.end(), one.begin(), one.end());
  }
  std::vector<std::string> all = rows(together);
  EXPECT_EQ(all.back(), std::to_string(aloneCalls));
  all.pop_back();
  EXPECT_EQ(all, alone);
  EXPECT_GE(alone.size(), 4u); // the odd time fields and the ISDN lines opened messages
}

// An ASN.1 dump goes on while its group does and its braces stay open; a
// physical line counts once for each kind of brace it holds.
TEST(SdlReader, DumpEndsWhereItsBraceLinesClose) {
  const std::string head = "|AppInfo  |H245ASN - TtPid=(1,100,73,1) -Outgoing -value "
                           "MultimediaSystemControlMessage ::= request";
  // In the second case "{{ two" counts as one open brace, so the single "}" closes the dump after
  // two lines; counting every brace would run on. In the third, "a { b } c" opens and closes once
  // and "}}" counts once. In the fifth the first SDL line passes through zero but ends with one
  // open, "}x{" changes nothing, and the next "}" ends the dump: four lines. A head without braces
  // does not end it either, as the first case shows.
  const struct {
    std::vector<std::string> lines; // the AppInfo texts of one group
    size_t taken;                   // how many of them the dump takes
  } cases[] = {
      {{head, "|AppInfo  |{", "|AppInfo  |}", "|AppInfo  |after"}, 3},
      {{head + "\n{{ two", "|AppInfo  |  x\n}", "|AppInfo  |after"}, 2},
      {{head + "\n{", "|AppInfo  |  a { b } c", "|AppInfo  |}}", "|AppInfo  |after"}, 3},
      {{head + " { }", "|AppInfo  |after"}, 1},
      {{head + "\n{\n}\n{", "|AppInfo  |  x", "|AppInfo  |}x{", "|AppInfo  |}", "|AppInfo  |a"}, 4},
      {{head + "\n{", "|AppInfo |  one blank", "|AppInfox|  no kind\n}"}, 3},
      {{head + "\n{", "|AppInfo  |  x"}, 2}, // open at the group's end
  };
  for (const auto& c : cases) {
    std::string text;
    std::string want;
    // Builds the trace and, beside it, the text the message should have. All lines share group 4,
    // and only the first c.taken of them enter the expected text.
    for (size_t i = 0; i < c.lines.size(); ++i) {
      char number[64];
      std::snprintf(number, sizeof number, "00000004.%03zu |08:00:01.%03zu ", i, i);
      const std::string line = number + c.lines[i];
      text += line + "\n";
      if (i >= c.taken)
        continue;
      // Each line from past its AppInfo field, when it has one.
      std::string_view body = line;
      // The blank after the kind is part of the search, so "|AppInfox|" is not found and that line
      // is expected whole, with its number and time. Otherwise the text starts after the bar that
      // closes the field, however many blanks it holds.
      if (const size_t kind = body.find("|AppInfo "); kind != std::string::npos)
        body.remove_prefix(body.find('|', kind + 1) + 1);
      // Line ends go between the lines only, so the expected text has none at its end. Breaks
      // inside an SDL line become the platform's line end as well.
      if (i > 0)
        want += kLineEnd;
      for (const char ch : body)
        want += ch == '\n' ? std::string(kLineEnd) : std::string(1, ch);
    }
    text += "00000005.000 |08:00:02.000 |AppInfo  |the next group\n";
    ReaderRig app;
    PrepareLoad(app);
    ParseText(app, text);
    SCOPED_TRACE(text);
    // At least one, not exactly one: the lines after the dump are walked too, and only the first
    // message matters here.
    ASSERT_GE(app.state.msgList->GetNumMessages(), 1);
    const Message& m = *app.state.msgList->At(0);
    EXPECT_EQ(m.GetMsgType(), kMsgTypeH245);
    EXPECT_EQ(m.GetMsgText(), want);
  }
}

TEST(SdlReader, HeaderlessTextIsDatedByTheDayTheFileWasWritten) {
  // Works on a copy, so that the date of the data file itself stays untouched. The date has to be
  // set after the copy is made, because writing the copy would change it again.
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / "sdl_no_header_dated.txt";
  std::filesystem::copy_file(Data("no_header.txt"), path,
                             std::filesystem::copy_options::overwrite_existing);
  sorvane::testing::SetWrittenAtLocalNoon(path, 2021, 3, 4);
  // The time of day comes from the trace line and only the date from the file: 4 March 2021 is
  // written month first, as 03/04/2021.
  struct Case {
    const char* name;
    std::string path;
    const char* stamp;
  } cases[] = {
      {"written on 4 March 2021", path.string(), "03/04/2021 09:00:00.000"},
      // No file to ask: no date, as before; the read goes on.
      {"missing file", (path.parent_path() / "no_such_file.txt").string(), nullptr},
      {"no path", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig app;
    PrepareLoad(app);
    // The text is read from the original data file in every case. Only the path handed over in the
    // SourceFile differs, so the date can come from nowhere else, and a path that leads to no file
    // still has text to parse.
    auto read = LineStore::ReadFile(Data("no_header.txt"));
    ArrayIterator it(read.store);
    ParseSdlTraceFile(app.ReaderContext(), it,
                      std::make_shared<SourceFile>(SourceFile{"no_header.txt", c.path}),
                      MessagesToRead::All());
    ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
    const Message& m = *app.state.msgList->At(0);
    if (c.stamp) {
      EXPECT_EQ(m.GetTimestamp(), c.stamp);
    } else {
      // Without a date there is no fixed text to expect, so the check is only that the year of the
      // dated copy does not turn up.
      EXPECT_EQ(m.GetTimestamp().find("2021"), std::string::npos) << m.GetTimestamp();
    }
  }
  std::filesystem::remove(path);
}

// The walk gives back the text before the group it stands in (every passed
// byte at once under AddressSanitizer, where a later read aborts): late
// lines, a group whose ".001" line comes first, a SIP message continued in
// the next group, group scans that reach back before lines walked, and the
// last group read again at the end give what a read that keeps all gives.
TEST(SdlReader, PassedTextGoesBackAndIsNeverReadAgain) {
  // A second file with a header and a lone frame. Its message shows the call state that the first
  // file left behind, so a difference there is noticed as well.
  const std::string next = "00000000.000 |08:00:00.000 |FileHead |Date: 2019/05/02,HostIPAddress: "
                           "10.1.1.1,HostName: cm1,UTC: +00:00,AppVersion: x,Node: 1,Process: y|\n"
                           "00000001.000 |08:00:07.000 |AppInfo  |IsdnMsgData1= 08 02 00 05 05\n";
  for (const char* name :
       {"walk/late_groups.txt", "sdl_all.txt", "frame_groups.txt", "sip_calls.txt",
        "cut/rolled_split_group_1.txt", "cut/sccp_connection_correlation.txt"}) {
    SCOPED_TRACE(name);
    std::string results[2];
    size_t released = 0;
    // The same file is read twice, in a fresh rig each time: first with all text kept, then with
    // passed text given back. The bool serves as the index into the results, 0 for the kept read
    // and 1 for the released one.
    for (const bool release : {false, true}) {
      ReaderRig app;
      PrepareLoad(app);
      auto read = LineStore::ReadFile(Data(name));
      ASSERT_TRUE(read.opened);
      ArrayIterator it(read.store);
      if (release)
        it.AllowRelease();
      ParseSdlTraceFile(app.ReaderContext(), it,
                        std::make_shared<SourceFile>(SourceFile{name, "/f"}),
                        MessagesToRead::All());
      // Taken before the second file is parsed, from the store of the first one.
      if (release)
        released = read.store->ReleasedBytes();
      // What the file's last group leaves for the next file of the node.
      ArrayIterator after = ArrayIterator::FromText(next);
      ParseSdlTraceFile(app.ReaderContext(), after,
                        std::make_shared<SourceFile>(SourceFile{"next", "/n"}),
                        MessagesToRead::All());
      // Everything the two reads could differ in is written into one string: type, line, address,
      // device, direction, text, UUIE data and the number of calls. Both message lists are
      // covered, and a field left out here would not be compared.
      std::string& out = results[release];
      for (const auto& list : {app.state.msgList, app.state.h225msgList}) {
        for (int64_t i = 0; i < list->GetNumMessages(); ++i) {
          const Message& m = *list->At(i);
          out += std::to_string(m.GetMsgType()) + "|" + std::to_string(m.GetLineNumber()) + "|" +
                 m.GetIPAddress() + "|" + m.GetDeviceName() + "|" + m.GetDirectionText() + "|" +
                 std::string(m.GetMsgText()) + "\n";
          if (const auto* q931 = dynamic_cast<const Q931Message*>(&m))
            out += q931->GetUuieData() + "\n";
        }
      }
      out += std::to_string(app.state.parseCallList->GetNumCalls()) + " calls\n";
    }
    EXPECT_EQ(results[1], results[0]);
    // With a step of zero even the small files must give something back. With a larger step they
    // may be too short for that, so the amount is not checked then, only the equal results.
    if (PageBuffer::ReleaseStep() == 0) {
      EXPECT_GT(released, 0u);
    }
  }
}
