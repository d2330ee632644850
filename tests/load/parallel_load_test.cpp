// A load of several files read on worker threads gives what reading them one
// after another gives: the same messages, exports, pick lists, learnt
// descriptions, debug-log rows and stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/app.h"
#include "intake_test_util.h"
#include "load/load_driver.h"
#include "load/load_host.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "views/main/message_list_export.h"
#include "views/main/message_row_cells.h"

namespace sorvane {
namespace {

using sorvane::testing::TempDir;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Rolled SDI files of node CM-R: a call's direction and gateway lines end
// the first, its frame starts the second; an MGCP command and a SIP INVITE
// in the first, their response and the dialog's 200 OK in the second.
const std::string kRolledSdi1 =
    "03/14/2011 10:21:33.120 CCM|MGCPHandler send msg to: 10.3.3.3\n"
    "CRCX 2001 aaln/1@gw.example.com MGCP 0.1\n"
    "C: A3C47F21\n"
    "|<CLID::StandAloneCluster><NID::CM-R>\n"
    "03/14/2011 10:21:33.130 CCM|SIPTcp - wait_SdlReadRsp: Incoming SIP TCP message from "
    "10.4.4.4 on port 5060 index 7 with 400 bytes:\n"
    "[12,NET]\n"
    "INVITE sip:2000@10.1.1.10:5060 SIP/2.0\n"
    "Via: SIP/2.0/TCP 10.4.4.4:5060;branch=z9hG4bK1\n"
    "From: <sip:1000@10.4.4.4>;tag=111\n"
    "To: <sip:2000@10.1.1.10>\n"
    "Call-ID: rolled@10.4.4.4\n"
    "CSeq: 101 INVITE\n"
    "Cisco-Guid: 1234567890-1234567890-1234567890-1234567890\n"
    "Session-ID: 0123456789abcdef0123456789abcdef;remote=00000000000000000000000000000000\n"
    "Content-Length: 0\n"
    "|<CLID::StandAloneCluster><NID::CM-R><LVL::Detailed>\n"
    "03/14/2011 10:21:34.000 CCM|In  Message -- H225SetupMsg -- Protocol= H225Protocol|"
    "<CLID::StandAloneCluster><NID::CM-R>\n"
    "03/14/2011 10:21:34.000 CCM|MMan_Id= 1. (IpAddr=0A01A8C0 IpPort=2427)|"
    "<CLID::StandAloneCluster><NID::CM-R>\n";
const std::string kRolledSdi2 =
    "03/14/2011 10:21:34.001 CCM|IsdnMsgData1= 08 02 00 05 05|<CLID::StandAloneCluster>"
    "<NID::CM-R>\n"
    "03/14/2011 10:21:34.125 CCM|MGCPHandler received msg from: 10.3.3.3\n"
    "200 2001 OK\n"
    "|<CLID::StandAloneCluster><NID::CM-R>\n"
    "03/14/2011 10:21:34.126 CCM|MGCPHandler received msg from: 10.3.3.3\n"
    "200 7777 OK\n"
    "|<CLID::StandAloneCluster><NID::CM-R>\n"
    "03/14/2011 10:21:34.130 CCM|SIPTcp - wait_SdlReadRsp: Outgoing SIP TCP message to "
    "10.4.4.4 on port 5060 index 7 with 400 bytes:\n"
    "[13,NET]\n"
    "SIP/2.0 200 OK\n"
    "Via: SIP/2.0/TCP 10.4.4.4:5060;branch=z9hG4bK1\n"
    "From: <sip:1000@10.4.4.4>;tag=111\n"
    "To: <sip:2000@10.1.1.10>;tag=222\n"
    "Call-ID: rolled@10.4.4.4\n"
    "CSeq: 101 INVITE\n"
    "Cisco-Guid: 1234567890-1234567890-1234567890-1234567890\n"
    "Session-ID: fedcba9876543210fedcba9876543210;remote=0123456789abcdef0123456789abcdef\n"
    "Content-Length: 0\n"
    "|<CLID::StandAloneCluster><NID::CM-R><LVL::Detailed>\n";

std::string SdlHeader(const char* host, const char* name) {
  return std::string("00000000.000 |08:00:00.000 |FileHead |Date: 2019/05/02,HostIPAddress: ") +
         host + ",HostName: " + name + ",UTC: +00:00,AppVersion: x,Node: 1,Process: y|\n";
}
// Rolled SDL files of one host, a call straddling them.
const std::string kRolledSdl1 =
    SdlHeader("::ffff:10.1.1.1", "cm1") +
    "00000019.000 |08:00:02.000 |AppInfo  |In  Message -- H225SetupMsg -- Protocol= "
    "H225Protocol\n"
    "00000019.001 |08:00:02.000 |AppInfo  |MMan_Id= 1. (iep= 0 IpAddr=0A01A8C0 IpPort=2427)\n"
    "00000019.002 |08:00:02.001 |AppInfo  |IsdnMsgData1= 08 02 00 05 05 04 03 80 90 A5\n";
const std::string kRolledSdl2 =
    SdlHeader("10.1.1.1", "cm1-renamed") +
    "00000001.000 |08:00:03.000 |AppInfo  |IsdnMsgData1= 08 02 00 05 05 04 03 80 90 A5\n";

class RecordingHost : public LoadHost {
public:
  ProgressSink& Progress() override { return progress_; }
  LoadTarget* Target() override { return nullptr; }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void YieldEvents() override {}
  std::vector<std::string> messages;

private:
  class : public ProgressSink {
  public:
    void SetTextLine1(std::string_view) override {}
    void SetTextLine2(std::string_view) override {}
    void SetProgressMaximum(int64_t) override {}
    void SetProgressValue(int64_t) override {}
    void SetTimeRemainingText(std::string_view) override {}
    void Show() override {}
    void Refresh() override {}
    void Close() override {}
  } progress_;
};

class Rows : public MessageListExport::RowSource {
public:
  explicit Rows(const MessageList& list) : list_(list) {}
  int64_t RowCount() const override { return list_.GetNumMessages(); }
  std::string CellText(int64_t row, int column) const override {
    return MessageRowCells::CellText(*list_.At(static_cast<size_t>(row)), column);
  }

private:
  const MessageList& list_;
};

// The row without the local time that the intake rows begin with.
std::string WithoutTime(const std::string& row) {
  const bool timed = row.size() >= 19 && row[4] == '-' && row[7] == '-' && row[10] == ' ' &&
                     row[13] == ':' && row[16] == ':';
  return timed ? row.substr(19) : row;
}

// Everything a load leaves that the windows and later loads see.
struct Outcome {
  std::string summary, details, h225Details;
  std::vector<std::vector<std::string>> pickLists;
  std::vector<std::pair<std::string, std::string>> learnt;
  std::vector<std::string> logRows, shown;
  std::vector<bool> keepalives, found;
  std::vector<std::string> guidCallIds, analysisCallIds;
  int64_t lines = 0, calls = 0;
  size_t pending = 0;
  std::string q931State;
};

Outcome Load(const std::vector<std::filesystem::path>& files, bool parallel,
             const std::vector<std::filesystem::path>& before = {}) {
  App app;
  RecordingHost host;
  app.loadHost = &host;
  app.parallelLoads = parallel;
  app.deviceAliasList.SetDescriptionForIp("10.1.1.1", "typed by the user");
  if (!before.empty())
    app.ParseFiles(before, true);
  app.ParseFiles(files, before.empty());
  Outcome o;
  const ParseState& s = app.state;
  o.summary = MessageListExport::BuildSummary(Rows(*s.msgList));
  o.details = MessageListExport::BuildDetails(*s.msgList, s.msgList->GetNumMessages());
  o.h225Details = MessageListExport::BuildDetails(*s.h225msgList, s.h225msgList->GetNumMessages());
  const PickLists& p = app.pickLists;
  for (const StringList* l :
       {&p.msgDeviceIpList, &p.msgCallRefList, &p.msgFromTagList, &p.msgTcpHandleList,
        &p.msgMessageNameList, &p.msgNodeIdList, &p.msgCallIdList, &p.msgSessionIdList})
    o.pickLists.push_back(l->GetList());
  for (const auto& e : app.deviceAliasList.GetAllItems())
    o.learnt.emplace_back(e->ipAddr, e->description);
  std::sort(o.learnt.begin(), o.learnt.end());
  for (const std::string& row : app.debugLog.Rows())
    o.logRows.push_back(WithoutTime(row));
  o.shown = host.messages;
  for (int64_t i = 0; i < s.msgList->GetNumMessages(); ++i) {
    const auto* mgcp =
        dynamic_cast<const MGCPMessage*>(s.msgList->At(static_cast<size_t>(i)).get());
    o.keepalives.push_back(mgcp && mgcp->IsKeepalive());
  }
  const containsMessageType& f = *s.messageTypesFound;
  o.found = {f.containsH245Message, f.containsMGCPBHMessage, f.containsMGCPMessage,
             f.containsQ931Message, f.containsSIPMessage,    f.containsSkinnyMessage};
  const std::string guid = "1234567890-1234567890-1234567890-1234567890";
  for (const std::string& id : s.sip.sipCiscoGuidToCallId.GetCallIdGivenCiscoGuid(guid).Items())
    o.guidCallIds.push_back(id);
  for (const std::string& id :
       s.sip.sipAnalysisIdToCallId.GetCallIdGivenAnalysisId("499602D2499602D2499602D2499602D2")
           .Items())
    o.analysisCallIds.push_back(id);
  o.lines = s.linesProcessed;
  o.calls = s.parseCallList->GetNumCalls();
  o.pending = s.pendingMGCPTransactions->Count();
  o.q931State = std::string(s.currentDirection.Peek() ? "in," : "out,") + s.currentGwIP.Peek() +
                "," + s.currentProtocol.Peek() + "," + s.currentIsdnData + "," + s.q931StateNode;
  return o;
}

void ExpectSame(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.summary, b.summary);
  EXPECT_EQ(a.details, b.details);
  EXPECT_EQ(a.h225Details, b.h225Details);
  EXPECT_EQ(a.pickLists, b.pickLists);
  EXPECT_EQ(a.learnt, b.learnt);
  EXPECT_EQ(a.logRows, b.logRows);
  EXPECT_EQ(a.shown, b.shown);
  EXPECT_EQ(a.keepalives, b.keepalives);
  EXPECT_EQ(a.found, b.found);
  EXPECT_EQ(a.guidCallIds, b.guidCallIds);
  EXPECT_EQ(a.analysisCallIds, b.analysisCallIds);
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.calls, b.calls);
  EXPECT_EQ(a.pending, b.pending);
  EXPECT_EQ(a.q931State, b.q931State);
}

class ParallelLoadTest : public ::testing::Test {
protected:
  std::vector<std::filesystem::path> Files() {
    return {dir.Write("kind1.txt", Fixture("sdi/kind1_all.txt")),
            dir.Write("rolled1.txt", kRolledSdi1),
            dir.Write("rolled2.txt", kRolledSdi2),
            dir.Write("missing-parts.txt", ""),
            dir.Write("kind2.txt", Fixture("sdi/kind2_header.txt")),
            dir.Write("sdl.txt", Fixture("sdl/sdl_all.txt")),
            dir.Write("sdl-rolled1.txt", kRolledSdl1),
            dir.Write("sdl-rolled2.txt", kRolledSdl2),
            dir.path() / "not-there.txt",
            dir.Write("frames.txt", Fixture("sdl/frame_groups.txt")),
            dir.Write("no-header.txt", Fixture("sdl/no_header.txt"))};
  }
  TempDir dir;
};

TEST_F(ParallelLoadTest, SameResultAsReadingTheFilesInOrder) {
  const auto files = Files();
  const Outcome inOrder = Load(files, false);
  const Outcome parallel = Load(files, true);
  ExpectSame(inOrder, parallel);

  // The straddling calls carried on, the MGCP response of the second file
  // found its command in the first, the SIP dialog's ids met in the stores.
  EXPECT_NE(parallel.summary.find("rolled"), std::string::npos);
  EXPECT_EQ(parallel.guidCallIds, std::vector<std::string>{"rolled@10.4.4.4"});
  EXPECT_EQ(parallel.analysisCallIds, std::vector<std::string>{"rolled@10.4.4.4"});
  EXPECT_NE(std::find(parallel.logRows.begin(), parallel.logRows.end(),
                      "KeyNotFoundException in FindTransaction for 10.3.3.3, 7777"),
            parallel.logRows.end());
  EXPECT_EQ(std::count(parallel.logRows.begin(), parallel.logRows.end(),
                       "KeyNotFoundException in FindTransaction for 10.3.3.3, 2001"),
            0);
  EXPECT_NE(std::find(parallel.learnt.begin(), parallel.learnt.end(),
                      std::pair<std::string, std::string>{"10.1.1.1", "typed by the user"}),
            parallel.learnt.end());
  ASSERT_EQ(parallel.shown.size(), 1u);
  EXPECT_NE(parallel.shown[0].find("not-there.txt"), std::string::npos);
}

// An appending load goes on from the state the shown load left: its Q.931
// call state, its MGCP commands and SIP stores.
TEST_F(ParallelLoadTest, AppendingLoadGoesOnFromTheShownLoad) {
  const auto files = Files();
  const std::vector<std::filesystem::path> first{files[1], files[6]};
  const std::vector<std::filesystem::path> rest{files[2], files[7], files[0], files[5]};
  ExpectSame(Load(rest, false, first), Load(rest, true, first));
}

void ThrowingReader(const ParseContext& ctx, arrayIterator& lines, const SourceFileRef& file,
                    const messagesToRead&) {
  ctx.LogDebug("partly read " + file->name);
  ++ctx.state.linesProcessed;
  auto m = std::make_shared<Message>(std::string(lines.ReadLine()));
  m->SetSource(file);
  ctx.state.msgList->AddMessage(m);
  if (file->name.find("bad") != std::string::npos)
    throw std::runtime_error("bad bytes");
}

// One load of `load` with `reader` standing in for kind 1: what the host was
// told, the log rows without their times, the message and line counts.
auto LoadWithReader(const std::vector<std::filesystem::path>& load, TraceReader reader,
                    bool parallel) {
  App app;
  ScopedTraceReader stand{app.traceReaders, 1, reader, true};
  RecordingHost host;
  app.loadHost = &host;
  app.parallelLoads = parallel;
  app.ParseFiles(load, true);
  std::vector<std::string> rows;
  for (const std::string& row : app.debugLog.Rows())
    rows.push_back(WithoutTime(row));
  return std::make_tuple(host.messages, rows, app.state.msgList->GetNumMessages(),
                         app.state.linesProcessed);
}

TEST_F(ParallelLoadTest, ReaderThatThrowsOnAWorkerIsReportedInTurn) {
  const auto files = Files();
  const std::vector<std::filesystem::path> load{files[0], dir.Write("bad.txt", kRolledSdi1),
                                                files[5], dir.Write("bad2.txt", kRolledSdi2)};
  auto run = [&](bool parallel) { return LoadWithReader(load, &ThrowingReader, parallel); };
  const auto inOrder = run(false);
  EXPECT_EQ(run(true), inOrder);
  EXPECT_EQ(std::get<0>(inOrder),
            (std::vector<std::string>{"Error reading bad.txt Error: bad bytes",
                                      "Error reading bad2.txt Error: bad bytes"}));
}

// A reader that fails past its own guard only off the thread that started
// the load: the worker's failure is logged with its reason and the file is
// read again in order.
std::thread::id gLoadThread;
void ReaderFailingOnWorkers(const ParseContext& ctx, arrayIterator& lines,
                            const SourceFileRef& file, const messagesToRead& read) {
  if (std::this_thread::get_id() != gLoadThread && file->name.find("bad") != std::string::npos)
    throw 7;
  ThrowingReader(ctx, lines, file, read);
}

TEST_F(ParallelLoadTest, WorkerFailureIsLoggedAndTheFileReadInOrder) {
  const auto files = Files();
  const std::vector<std::filesystem::path> load{files[0], dir.Write("bad.txt", kRolledSdi1),
                                                files[5]};
  gLoadThread = std::this_thread::get_id();
  auto run = [&](bool parallel) { return LoadWithReader(load, &ReaderFailingOnWorkers, parallel); };
  const auto inOrder = run(false);
  auto parallel = run(true);
  std::vector<std::string>& rows = std::get<1>(parallel);
  const auto failure =
      std::find(rows.begin(), rows.end(),
                " Reading bad.txt on a worker failed: unknown exception; read in order");
  ASSERT_NE(failure, rows.end());
  // Logged at the file's turn, before the rows of reading it again.
  EXPECT_LT(failure, std::find(rows.begin(), rows.end(), "partly read bad.txt"));
  rows.erase(failure);
  EXPECT_EQ(parallel, inOrder);
}

// A rolled file that ends inside a Q.931 group (its direction and gateway
// lines read, its frame line in the next file of the node): the group's
// lines carry into that file, whether the files are read in order or on
// workers.
TEST_F(ParallelLoadTest, Q931GroupOpenAtAFilesEndCarriesIntoTheNextFileByDecision) {
  const std::vector<std::filesystem::path> files{
      dir.Write("cm1-a.txt", Fixture("sdl/cut/rolled_split_group_1.txt")),
      dir.Write("cm1-b.txt", Fixture("sdl/cut/rolled_split_group_2.txt"))};
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "in order");
    App app;
    RecordingHost host;
    app.loadHost = &host;
    app.parallelLoads = parallel;
    app.ParseFiles(files, true);
    std::vector<std::string> rows;
    const MessageList& list = *app.state.msgList;
    for (size_t i = 0; i < static_cast<size_t>(list.GetNumMessages()); ++i) {
      const auto* q = dynamic_cast<const Q931Message*>(list.At(i).get());
      if (q)
        rows.push_back(q->GetFileName() + " " + q->GetDirectionText() + " " + q->GetProtocol() +
                       " " + q->GetIPAddress());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"cm1-a.txt Out Q931 192.168.1.11",
                                              "cm1-b.txt In H225 192.168.1.10",
                                              "cm1-b.txt In H225 192.168.1.10"}));
  }
  ExpectSame(Load(files, false), Load(files, true));
}

} // namespace
} // namespace sorvane
