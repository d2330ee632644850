// A load of several files read on worker threads gives what reading them one
// after another gives: the same messages, exports, pick lists, learnt
// descriptions, debug-log rows and stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "../../bench/tools/tracegen_pcap.h"
#include "app/app.h"
#include "core/file_io.h"
#include "core/parallel_work.h"
#include "core/source_file.h"
#include "export_rows.h"
#include "intake_test_util.h"
#include "load/load_driver.h"
#include "load/load_host.h"
#include "load/marker_chain.h"
#include "parsers/cucm/q931_call_state.h"
#include "parsers/cucm/sdi_reader.h"
#include "parsers/ios/ios_trace_reader.h"
#include "parsers/servers/broadworks_log_reader.h"
#include "parsers/servers/vcs_log_reader.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sip/sip_maps.h"
#include "views/main/message_list_export.h"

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
  NullProgress progress_;
};

// The SIP stores as rows: each identifier with its Call-IDs, the two
// identifier maps by key, the session links in the order stored.
std::vector<std::string> StoreRows(const SipStores& sip) {
  std::vector<std::string> rows;
  const auto row = [](std::string_view map, std::string_view key, const UniqueTextList& ids) {
    std::string r = std::string(map) + " " + std::string(key) + ":";
    for (const std::string& id : ids)
      r.append(" ").append(id);
    return r;
  };
  for (const auto& [key, ids] : sip.sipCiscoGuidToCallId.theMap)
    rows.push_back(row("guid", key, ids));
  for (const auto& [key, ids] : sip.sipAnalysisIdToCallId.theMap)
    rows.push_back(row("analysis", key, ids));
  std::sort(rows.begin(), rows.end());
  const SipSessionMapData& s = sip.sipSessionData;
  for (const auto& n : s.sessionIdToSessionIdMap.Nodes())
    rows.push_back(row("session-session", n.uuid, n.relatedSessionIds));
  for (const auto& n : s.sessionIdToCallIdMap.Nodes())
    rows.push_back(row("session-call", n.uuid, n.relatedCallIds));
  for (const auto& n : s.callIdToSessionIdMap.Nodes())
    rows.push_back(row("call-session", n.callId, n.relatedSessionIds));
  for (const auto& n : s.callIdToCallIdMap.Nodes())
    rows.push_back(row("call-call", n.callId, n.relatedCallIds));
  return rows;
}

// Everything a load leaves that the windows and later loads see.
struct Outcome {
  std::string summary, details, h225Details;
  std::vector<std::vector<std::string>> pickLists;
  std::vector<std::pair<std::string, std::string>> learnt;
  std::vector<std::string> logRows, shown;
  std::vector<bool> keepalives, found;
  std::vector<std::string> guidCallIds, analysisCallIds;
  std::vector<std::string> stores;
  std::vector<std::string> callRecords;
  int64_t lines = 0, calls = 0;
  size_t pending = 0;
  std::string q931State;
};

Outcome Load(const std::vector<std::filesystem::path>& files, bool parallel,
             const std::vector<std::filesystem::path>& before = {}, bool holdBack = true,
             uint64_t pieceBytes = 0, int64_t mergeApartFrom = 0,
             const std::pair<int64_t, TraceReader>* standIn = nullptr, uint64_t batchBytes = 0) {
  App app;
  std::optional<ScopedTraceReader> stand;
  if (standIn)
    stand.emplace(app.traceReaders, standIn->first, standIn->second, true);
  RecordingHost host;
  app.loadHost = &host;
  app.parallelLoads = parallel;
  app.deviceAliasList.SetDescriptionForIp("10.1.1.1", "typed by the user");
  if (!before.empty())
    app.ParseFiles(before, true);
  LoadPlan plan;
  plan.files = files;
  plan.clearFirst = before.empty();
  plan.parallel = parallel;
  plan.deferClientLogs = holdBack;
  plan.pieceBytes = pieceBytes;
  plan.mergeApartFrom = mergeApartFrom;
  plan.batchBytes = batchBytes;
  RunLoad(app.LoadContextNow(), plan);
  Outcome o;
  const ParseState& s = app.state;
  o.summary = MessageListExport::BuildSummary(testing::MessageRows(*s.msgList));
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
    o.logRows.push_back(testing::WithoutLocalTime(row));
  o.shown = host.messages;
  for (int64_t i = 0; i < s.msgList->GetNumMessages(); ++i) {
    const auto* mgcp =
        dynamic_cast<const MGCPMessage*>(s.msgList->At(static_cast<size_t>(i)).get());
    o.keepalives.push_back(mgcp && mgcp->IsKeepalive());
  }
  const ContainsMessageType& f = *s.messageTypesFound;
  o.found = {f.containsH245Message, f.containsMGCPBHMessage, f.containsMGCPMessage,
             f.containsQ931Message, f.containsSIPMessage,    f.containsSkinnyMessage};
  const std::string guid = "1234567890-1234567890-1234567890-1234567890";
  for (const std::string& id : s.sip.sipCiscoGuidToCallId.GetCallIdGivenCiscoGuid(guid).Items())
    o.guidCallIds.push_back(id);
  for (const std::string& id :
       s.sip.sipAnalysisIdToCallId.GetCallIdGivenAnalysisId("499602D2499602D2499602D2499602D2")
           .Items())
    o.analysisCallIds.push_back(id);
  o.stores = StoreRows(s.sip);
  for (int64_t i = 0; i < s.parseCallList->GetNumCalls(); ++i) {
    const CdrDataStruct& c = *s.parseCallList->At(static_cast<size_t>(i));
    std::string row;
    for (std::string_view field :
         {c.callingPartyNumber(), c.originalCalledPartyNumber(), c.finalCalledPartyNumber(),
          c.dateTimeOrigination(), c.IncomingProtocolID(), c.IncomingProtocolCallRef(),
          c.OutgoingProtocolID(), c.OutgoingProtocolCallRef()})
      row.append(field).append("|");
    o.callRecords.push_back(row);
  }
  o.lines = s.linesProcessed;
  o.calls = s.parseCallList->GetNumCalls();
  o.pending = s.pendingMGCPTransactions->Count();
  if (const Q931CallState* q = s.carried.Find<Q931CallState>())
    o.q931State = std::string(q->currentDirection.Peek() ? "in," : "out,") + q->currentGwIP.Peek() +
                  "," + q->currentProtocol.Peek() + "," + q->currentIsdnData + "," +
                  q->q931StateNode;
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
  EXPECT_EQ(a.stores, b.stores);
  EXPECT_EQ(a.callRecords, b.callRecords);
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
            dir.Path() / "not-there.txt",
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
  const Outcome inOrder = Load(rest, false, first);
  ExpectSame(inOrder, Load(rest, true, first));
  // Merged on several threads into stores the shown load has filled.
  ExpectSame(inOrder, Load(rest, true, first, true, 0, 1));
}

// One SIP request of a capture, with the Cisco-Guid the Jabber fixture's
// first call has.
std::string CaptureInvite(const std::string& callId, const std::string& to) {
  return "INVITE sip:" + to + "@10.0.0.2 SIP/2.0\r\nCall-ID: " + callId +
         "\r\nFrom: <sip:1000@10.0.0.1>;tag=1\r\nTo: <sip:" + to +
         "@10.0.0.2>\r\nCisco-Guid: 0123456789-0123456789-0123456789-0123456789\r\n"
         "CSeq: 1 INVITE\r\n\r\n";
}

// A capture payload with that Cisco-Guid and a Session-ID but a start line
// without a name: the reader builds a message and drops it.
const std::string kNamelessPayload =
    "SIP/2.0\r\nCall-ID: nameless-1\r\n"
    "Cisco-Guid: 0123456789-0123456789-0123456789-0123456789\r\n"
    "Session-ID: 0123456789abcdef0123456789abcdef;remote=fedcba9876543210fedcba9876543210\r\n";

// An IOS binary event trace of one message per record.
std::string EventTrace(const std::vector<std::string>& messages) {
  std::string bytes = {0, 0, 0, char(184), 0, 0, 2, 16, 0, 0, 0, 0};
  for (const std::string& sip : messages) {
    std::string record(528, '\0');
    record.replace(18, sip.size(), sip);
    record[523] = 1; // the message's last fragment
    bytes += record;
  }
  return bytes;
}

// A file of every kind with a reader, the held-back kinds twice, a
// calling-environment file before the logs it unmasks, files whose reader
// reports a failure, a file of no kind: read on workers or one after another,
// the same exports, call records, stores and log rows. The captures and the
// client logs share a Cisco GUID, so its call record is made by one file and
// completed by later ones.
class MixedKindsLoadTest : public ParallelLoadTest {
protected:
  std::vector<std::filesystem::path> MixedFiles() {
    tracegen_pcap::PcapBuilder little(true), big(false);
    little.Record(1'700'000'000, 0,
                  tracegen_pcap::EthernetFrame({}, CaptureInvite("le-1", "2000")));
    big.Record(1'700'000'001, 0, tracegen_pcap::EthernetFrame({}, CaptureInvite("be-1", "3000")));
    big.Record(1'700'000'002, 0, tracegen_pcap::EthernetFrame({}, CaptureInvite("be-2", "4000")));
    big.Record(1'700'000'003, 0, tracegen_pcap::EthernetFrame({}, kNamelessPayload));
    return {
        dir.Write("c1.dat", R"({"user":"alice","contact":"alice-contact"})"),
        dir.Write("webex.log", Fixture("webex/webex_app.log")),
        dir.Write("kind1.txt", Fixture("sdi/kind1_all.txt")),
        dir.Write("le.pcap", little.bytes),
        dir.Write("jabber.log", Fixture("clients/jabber_csf.log")),
        dir.Write("vcs.log", Fixture("servers/vcs.log")),
        dir.Write("ev.bin", EventTrace({"OPTIONS sip:a@b SIP/2.0\r\nCall-ID: bin-1\r\n"
                                        "Cisco-Guid: 1-2-3-4\r\nCSeq: 1 OPTIONS\r\n",
                                        "OPTIONS sip:c@d SIP/2.0\r\nCall-ID: bin-2\r\n"
                                        "Cisco-Guid: 1-2-3-4\r\nCSeq: 2 OPTIONS\r\n"})),
        dir.Write("tahoe.log", Fixture("webex/tahoe.log")),
        dir.Write("cusp-trace.log", Fixture("servers/cusp_trace.log")),
        dir.Write("be.pcap", big.bytes),
        dir.Write("tps.xml", Fixture("servers/tps.xml")),
        dir.Write("tps-damaged.xml", Fixture("servers/tps_damaged.xml")),
        dir.Write("tropo.log", Fixture("servers/tropo.log")),
        dir.Write("synergy.log", Fixture("phones/synergy_lite.log")),
        dir.Write("camelot.log", Fixture("ios/camelot_upper_marker.log")),
        dir.Write("cusp.log", Fixture("servers/cusp_log.log")),
        dir.Write("cp.log", Fixture("webex/cloud_proxy.log")),
        dir.Write("mpp.log", Fixture("phones/mpp_phone.log")),
        dir.Write("broadworks.log", Fixture("servers/broadworks.log")),
        dir.Write("gateway.log", Fixture("ios/ios12_ccsip_no_blank.log")),
        dir.Write("sdl.txt", Fixture("sdl/sip_calls.txt")),
        dir.Write("kind2.txt", Fixture("sdi/kind2_header.txt")),
        dir.Write("c2.dat", Fixture("webex/callenv_broken.dat")),
        dir.Write("jabber2.log", Fixture("clients/jabber_csf.log")),
        dir.Write("webex2.log", Fixture("webex/webex_app.log")),
        dir.Write("notes.txt", "nothing a reader knows\n"),
    };
  }
};

TEST_F(MixedKindsLoadTest, EveryKindReadOnWorkersGivesTheResultOfReadingInOrder) {
  const auto files = MixedFiles();
  const Outcome inOrder = Load(files, false);
  const Outcome parallel = Load(files, true);
  ExpectSame(inOrder, parallel);
  {
    // Every file's stores merged on several threads at once, as large files' are.
    SCOPED_TRACE("stores merged apart");
    ExpectSame(inOrder, Load(files, true, {}, true, 0, 1));
  }

  // Every kind was read: one Pre-parse row per kind, the held-back files'
  // twice.
  for (const char* row :
       {" Pre-parse: File is CUCM pre-8.x SDI trace", " Pre-parse: File is CUCM 8.x SDI trace",
        " Pre-parse: File is CUCM 9.x or later SDL trace", " Pre-parse: File is IOS Text Log",
        " Pre-parse: File is VCS / Expressway Diag Log",
        " Pre-parse: File is WebEx Tahoe Server Log", " Pre-parse: File is CUSP SIP Log",
        " Pre-parse: File is CSF SIP Log", " Pre-parse: File is TPS Protocol XML Log",
        " Pre-parse: File is Tropo Log", " Pre-parse: File is Synergy Lite SIP Log",
        " Pre-parse: File is Camelot Log", " Pre-parse: File is CUSP Log",
        " Pre-parse: File is Webex Cloud Proxy", " Pre-parse: File is MPP Phone SIP Log",
        " Pre-parse: File Webex App - Webex Calling", " Pre-parse: File is Calling Environment",
        " Pre-parse: File is Broadworks / WxCAS"})
    EXPECT_GE(std::count(parallel.logRows.begin(), parallel.logRows.end(), row), 1) << row;
  for (const char* callId : {"Call-ID: le-1", "Call-ID: be-2", "Call-ID: bin-2"})
    EXPECT_NE(parallel.details.find(callId), std::string::npos) << callId;
  // The client logs were unmasked with the environment read before them.
  EXPECT_NE(parallel.details.find("sip:alice-contact@"), std::string::npos);
  // The shared GUID's record: made by the first capture (its time, calling
  // and called numbers), completed by the last client log's last message.
  EXPECT_NE(std::find(parallel.callRecords.begin(), parallel.callRecords.end(),
                      "1000|2000|2001|3782844800|1|075BCD15075BCD15075BCD15075BCD15|1|"
                      "075BCD15075BCD15075BCD15075BCD15|"),
            parallel.callRecords.end());
  // The damaged TPS log and the broken environment file were told of.
  EXPECT_EQ(parallel.shown.size(), 2u);
  // The capture's nameless message was dropped and registered nothing.
  EXPECT_EQ(parallel.details.find("nameless-1"), std::string::npos);
  for (const std::string& row : parallel.stores)
    EXPECT_EQ(row.find("nameless-1"), std::string::npos) << row;
  for (const std::string& row : parallel.stores)
    EXPECT_EQ(row.find("fedcba9876543210fedcba9876543210"), std::string::npos) << row;
}

// A client log loaded alone is read on a worker in the first pass and that
// reading taken in the second, with the same result and log as in order.
TEST_F(ParallelLoadTest, ClientLogAloneGivesTheResultOfReadingInOrder) {
  for (const char* fixture : {"clients/jabber_csf.log", "webex/webex_app.log"}) {
    SCOPED_TRACE(fixture);
    const std::vector<std::filesystem::path> files = {dir.Write("client.log", Fixture(fixture))};
    const Outcome inOrder = Load(files, false);
    const Outcome parallel = Load(files, true);
    ExpectSame(inOrder, parallel);
    EXPECT_FALSE(parallel.summary.empty());
  }
}

// With the client logs read at their turn, a log read on a worker before
// the environment file ahead of it was merged is read again in order.
TEST_F(MixedKindsLoadTest, ClientLogsAfterAnEnvironmentFileReadWithItsValues) {
  const auto files = MixedFiles();
  const Outcome inOrder = Load(files, false, {}, false);
  const Outcome parallel = Load(files, true, {}, false);
  ExpectSame(inOrder, parallel);
  EXPECT_NE(parallel.details.find("sip:alice-contact@"), std::string::npos);
}

// An appending load's per-GUID call records carry on from the shown load's,
// the last file with one message of a known GUID.
TEST_F(MixedKindsLoadTest, AppendingLoadCompletesTheShownLoadsCallRecords) {
  const auto files = MixedFiles();
  const std::vector<std::filesystem::path> first{files[3], files[6]};
  const std::vector<std::filesystem::path> rest{files[9], files[7], files[6], files[3]};
  const Outcome inOrder = Load(rest, false, first);
  ExpectSame(inOrder, Load(rest, true, first));
  // Merged on several threads into stores the shown load has filled.
  ExpectSame(inOrder, Load(rest, true, first, true, 0, 1));
}

// One small SDI file: MGCP commands and SIP requests at times drawn from a
// few, so that messages of many files tie; the Session-ID and Cisco-Guid
// headers link calls across files.
std::string SmallSdi(std::mt19937& random, int file) {
  std::string text;
  const int messages = static_cast<int>(random() % 4);
  for (int m = 0; m < messages; ++m) {
    const std::string time =
        "03/14/2011 10:21:3" + std::to_string(random() % 3) + ".12" + std::to_string(random() % 2);
    const std::string node = "<CLID::StandAloneCluster><NID::CM-" + std::to_string(file % 5) + ">";
    if (random() % 2) {
      text += time + " CCM|MGCPHandler send msg to: 10.3.3.3\nCRCX " +
              std::to_string(1000 + file * 4 + m) + " aaln/1@gw.example.com MGCP 0.1\n|" + node +
              "\n";
      continue;
    }
    // Appended, not "c" + s: GCC 12 -Wrestrict false positive at -O2.
    const std::string call =
        std::string("c").append(std::to_string(random() % 40)).append("@10.4.4.4");
    text += time +
            " CCM|SIPTcp - wait_SdlReadRsp: Incoming SIP TCP message from 10.4.4.4 on port 5060 "
            "index 7 with 400 bytes:\n[12,NET]\nINVITE sip:2000@10.1.1.10:5060 SIP/2.0\n"
            "Via: SIP/2.0/TCP 10.4.4.4:5060;branch=z9hG4bK1\nFrom: <sip:1000@10.4.4.4>;tag=111\n"
            "To: <sip:2000@10.1.1.10>\nCall-ID: " +
            call + "\nCSeq: 101 INVITE\nCisco-Guid: 1234567890-1234567890-1234567890-123456789" +
            std::to_string(random() % 2) + "\nSession-ID: " + std::string(31, 'a') +
            std::to_string(random() % 9) + ";remote=" + std::string(31, 'b') +
            std::to_string(random() % 9) + "\nContent-Length: 0\n|" + node + "<LVL::Detailed>\n";
  }
  return text;
}

// Many small files, more than one worker task takes, with the mixed kinds'
// files among them: the same result as reading them one after another,
// messages of equal times in file order.
TEST_F(MixedKindsLoadTest, ManySmallFilesGiveTheResultOfReadingInOrder) {
  std::mt19937 random(3);
  const auto mixed = MixedFiles();
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < 400; ++i) {
    if (i % 15 == 0 && static_cast<size_t>(i / 15) < mixed.size())
      files.push_back(mixed[static_cast<size_t>(i / 15)]);
    files.push_back(dir.Write("small" + std::to_string(i) + ".txt", SmallSdi(random, i)));
  }
  const Outcome inOrder = Load(files, false);
  const Outcome parallel = Load(files, true);
  ExpectSame(inOrder, parallel);
  {
    SCOPED_TRACE("stores merged apart");
    ExpectSame(inOrder, Load(files, true, {}, true, 0, 1));
  }
  // Most small files gave messages.
  EXPECT_GT(std::count(parallel.summary.begin(), parallel.summary.end(), '\n'), 300);
}

void ThrowingReader(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                    const MessagesToRead&) {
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
    rows.push_back(testing::WithoutLocalTime(row));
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
void ReaderFailingOnWorkers(const ParseContext& ctx, ArrayIterator& lines,
                            const SourceFileRef& file, const MessagesToRead& read) {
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
TEST_F(ParallelLoadTest, Q931GroupOpenAtAFilesEndCarriesIntoTheNextFile) {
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

// One SDI line of `node` at a time of the minute, counted in `tick`.
std::string SdiLine(int& tick, const std::string& node, const std::string& text) {
  const int t = tick++;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "03/14/2011 10:%02d:%02d.%03d", t / 60000 % 60, t / 1000 % 60,
                t % 1000);
  return std::string(stamp) + " CCM|" + text + "|<CLID::StandAloneCluster><NID::" + node + ">\n";
}

// A Q.931 group's opening lines: its direction and protocol, its gateway.
std::string Q931Opening(int& tick, const std::string& node, int call) {
  const bool in = call % 3 != 0;
  const std::string heading = std::string(in ? "In  Message -- " : "Out Message -- ") +
                              (call % 2 ? "H225SetupMsg -- Protocol= H225Protocol"
                                        : "PriSetupMsg -- Protocol= PriNi2Protocol");
  return SdiLine(tick, node, heading) +
         SdiLine(tick, node,
                 "MMan_Id= 1. (iep= 0 dsl= 0 sapi= 0 ces= 0 IpAddr=0A01A8C" +
                     std::to_string(call % 7) + " IpPort=2427)");
}

std::string Q931Frame(int& tick, const std::string& node, int call) {
  return SdiLine(tick, node,
                 "IsdnMsgData1= 08 02 00 " + std::to_string(10 + call % 90) + " 05 04 03 80 90 A5");
}

// Some other lines of the node between the groups: an MGCP command, a
// line no reader keeps.
std::string OtherLines(int& tick, const std::string& node, int call) {
  if (call % 4 == 0)
    return SdiLine(tick, node, "AppInfo  |Cdcc::CcSetupReq - CI=" + std::to_string(call));
  const int t = tick++;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "03/14/2011 10:%02d:%02d.%03d", t / 60000 % 60, t / 1000 % 60,
                t % 1000);
  return std::string(stamp) + " CCM|MGCPHandler send msg to: 10.3.3.3\nCRCX " +
         std::to_string(3000 + call) +
         " aaln/1@gw.example.com MGCP 0.1\n|<CLID::StandAloneCluster><NID::" + node + ">\n";
}

// Many small rolled files of one Unified CM node, cut at random line ends,
// so that Q.931 groups open at a file's end go on in the next; now and then
// a file of another node, which starts its Q.931 state afresh. Read on
// workers (tasks of several files) they give what reading them one after
// another gives, appended to a shown load of the node too.
TEST_F(ParallelLoadTest, SmallFilesOfOneNodeCarryingQ931StateReadAlikeOnWorkers) {
  std::mt19937 random(17);
  int tick = 0;
  std::vector<std::string> lines;
  for (int call = 0; call < 400; ++call) {
    const std::string node = call % 61 == 30 ? "CM-P" : "CM-Q";
    std::string group = OtherLines(tick, node, call) + Q931Opening(tick, node, call);
    // A frame that now and then comes a little later, after other lines.
    if (random() % 4 == 0)
      group += OtherLines(tick, node, call + 1);
    group += Q931Frame(tick, node, call);
    std::istringstream split(group);
    // MGCP commands span lines: cut only before a stamped line.
    std::string line, entry;
    while (std::getline(split, line)) {
      if (!entry.empty() && line.size() > 2 && line[2] == '/') {
        lines.push_back(entry);
        entry.clear();
      }
      entry += line + "\n";
    }
    lines.push_back(entry);
  }
  std::vector<std::filesystem::path> files;
  for (size_t at = 0; at < lines.size();) {
    std::string text;
    for (size_t take = 1 + random() % 12; take > 0 && at < lines.size(); --take)
      text += lines[at++];
    files.push_back(dir.Write("cm-q-" + std::to_string(files.size()) + ".txt", text));
  }
  ASSERT_GT(files.size(), 150u);
  const Outcome inOrder = Load(files, false);
  ExpectSame(inOrder, Load(files, true));
  EXPECT_GT(std::count(inOrder.summary.begin(), inOrder.summary.end(), '\n'), 600);

  const std::vector<std::filesystem::path> shown(files.begin(), files.begin() + 7);
  const std::vector<std::filesystem::path> rest(files.begin() + 7, files.end());
  ExpectSame(Load(rest, false, shown), Load(rest, true, shown));
}

// Which files the SDI reader read on the thread that started the load.
std::thread::id gStartingThread;
std::vector<std::string> gReadByStartingThread;
void SdiReaderTellingItsThread(const ParseContext& ctx, ArrayIterator& lines,
                               const SourceFileRef& file, const MessagesToRead& read) {
  if (std::this_thread::get_id() == gStartingThread)
    gReadByStartingThread.push_back(file->name);
  ParseSdiTraceFile(ctx, lines, file, read);
}

// Pairs of rolled files of one node, a Q.931 group open across each pair.
// On workers, a task's files go on from one another: when the tasks begin
// at a pair, no file is read a second time in order; when they begin inside
// one (a lone file first), a task's first file used what the task before
// left, and the task's files are read again in order. Either way the result
// is that of reading the files one after another. (The tasks take an even
// number of small files.)
TEST_F(ParallelLoadTest, RolledFilesInOneWorkerTaskGoOnFromOneAnother) {
  for (const bool lone : {false, true}) {
    SCOPED_TRACE(lone ? "tasks begin inside a pair" : "tasks begin at a pair");
    int tick = 0;
    std::vector<std::filesystem::path> files;
    if (lone)
      files.push_back(dir.Write("lone.txt", OtherLines(tick, "CM-Q", 1)));
    for (int pair = 0; pair < 100; ++pair) {
      const int call = pair * 2;
      const std::string first = OtherLines(tick, "CM-Q", call) + Q931Opening(tick, "CM-Q", call) +
                                Q931Frame(tick, "CM-Q", call) + Q931Opening(tick, "CM-Q", call + 1);
      const std::string second =
          Q931Frame(tick, "CM-Q", call + 1) + OtherLines(tick, "CM-Q", call + 1);
      files.push_back(dir.Write("pair" + std::to_string(pair) + "-a.txt", first));
      files.push_back(dir.Write("pair" + std::to_string(pair) + "-b.txt", second));
    }
    gStartingThread = std::this_thread::get_id();
    auto run = [&](bool parallel) {
      App app;
      ScopedTraceReader sdi{app.traceReaders, kTraceSdi8, &SdiReaderTellingItsThread, true};
      ScopedTraceReader pre8{app.traceReaders, kTraceSdiPre8, &SdiReaderTellingItsThread, true};
      RecordingHost host;
      app.loadHost = &host;
      app.parallelLoads = parallel;
      gReadByStartingThread.clear();
      app.ParseFiles(files, true);
      const MessageList& list = *app.state.msgList;
      std::vector<std::string> q931;
      for (size_t i = 0; i < static_cast<size_t>(list.GetNumMessages()); ++i) {
        if (const auto* q = dynamic_cast<const Q931Message*>(list.At(i).get()))
          q931.push_back(q->GetFileName() + " " + q->GetDirectionText() + " " + q->GetProtocol() +
                         " " + q->GetIPAddress());
      }
      return q931;
    };
    const std::vector<std::string> inOrder = run(false);
    ASSERT_EQ(gReadByStartingThread.size(), files.size());
    EXPECT_EQ(inOrder.size(), 200u);
    EXPECT_EQ(run(true), inOrder);
    EXPECT_EQ(gReadByStartingThread.empty(), !lone);
  }
}

// A capture of another link type among rolled files of one node: the
// failure it reports comes at its turn, between the rows and counts of the
// files around it, on workers as in order.
TEST_F(ParallelLoadTest, FailureOfAFileInsideAWorkerTaskIsToldAtItsTurn) {
  std::string cooked("\xd4\xc3\xb2\xa1\x02\x00\x04\x00", 8);
  cooked += std::string(8, '\0');
  cooked += std::string("\xff\xff\x00\x00\x71\x00\x00\x00", 8);
  const std::vector<std::filesystem::path> files{
      dir.Write("rolled1.txt", kRolledSdi1), dir.Write("cooked.pcap", cooked),
      dir.Write("rolled2.txt", kRolledSdi2), dir.Write("cooked2.pcap", cooked)};
  const Outcome inOrder = Load(files, false);
  ExpectSame(inOrder, Load(files, true));
  ASSERT_EQ(inOrder.shown.size(), 2u);
  EXPECT_NE(inOrder.shown[0].find("link type 113"), std::string::npos);
}

} // namespace
} // namespace sorvane

namespace sorvane {
namespace {

// A large file of a kind whose entries carry nothing to the next is read in
// pieces on several workers; the pieces give what reading the file whole
// gives, wherever the cuts fall: at every entry start (piece of one byte),
// between a few entries, inside a message (the cut moves on to the next
// entry start), one byte before the end, and at an entry-like line that a
// message takes as its own (the file is read on from there in order).
TEST(SplitLoadTest, FileReadInPiecesGivesTheResultOfReadingItWhole) {
  // The SDI trace is of a kind that is not cut: alone, it is read as
  // without workers.
  const char* const kFixtures[] = {"servers/vcs.log", "servers/vcs_seams.log", "sdi/kind1_all.txt"};
  for (const char* fixture : kFixtures) {
    TempDir dir;
    const std::string text = Fixture(fixture);
    ASSERT_FALSE(text.empty()) << fixture;
    const std::vector<std::filesystem::path> one = {dir.Write("big.log", text)};
    const std::vector<std::filesystem::path> mixed = {
        dir.Write("kind1.txt", Fixture("sdi/kind1_all.txt")), one[0],
        dir.Write("tropo.log", Fixture("servers/tropo.log")),
        dir.Write("jabber.log", Fixture("clients/jabber_csf.log"))};
    const Outcome whole = Load(one, false);
    const Outcome wholeMixed = Load(mixed, false);
    ASSERT_FALSE(whole.summary.empty()) << fixture;
    for (const uint64_t pieceBytes :
         {uint64_t{1}, uint64_t{64}, uint64_t{333}, uint64_t{700}, uint64_t{text.size() - 1}}) {
      SCOPED_TRACE(std::string(fixture) + " pieces of " + std::to_string(pieceBytes));
      ExpectSame(whole, Load(one, true, {}, true, pieceBytes));
      ExpectSame(wholeMixed, Load(mixed, true, {}, true, pieceBytes));
    }
  }
}

// The BroadWorks reader, counting the lines it is given: a file read in
// pieces with no piece read again is given each line once.
std::atomic<int64_t> broadworksLinesGiven{0};
void BroadworksCountingLines(const ParseContext& ctx, ArrayIterator& lines,
                             const SourceFileRef& file, const MessagesToRead& switches) {
  broadworksLinesGiven += lines.size + 1 - lines.counter;
  ParseBroadworkLog(ctx, lines, file, switches);
}

// A BroadWorks log read in pieces: what one entry leaves to the next (the
// time an entry line without a stamp takes, the unknown zone's one row, the
// host name and last node that the file's end joins) goes from piece to
// piece, and the load gives what reading the file whole gives wherever the
// cuts fall: host line at the top, in the middle or none, entries with and
// without stamps or zones at a cut, unknown zones in later pieces, a last
// piece with no message. A log whose entries all have their stamps reads no
// piece again, though only its first piece has the host line.
TEST(SplitLoadTest, BroadworksLogReadInPiecesGivesTheResultOfReadingItWhole) {
  const std::string middle = Fixture("servers/broadworks_cut_entries.log");
  const std::string hostLine = "Rolled over  Hostname: wxcas-mid.example.com \n";
  const size_t host = middle.find(hostLine);
  ASSERT_NE(host, std::string::npos);
  const std::string none = middle.substr(0, host) + middle.substr(host + hostLine.size());
  std::string quietEnd;
  for (int i = 10; i < 70; ++i)
    quietEnd += "2023.05.04 12:00:09:0" + std::to_string(i) +
                " UTC | Info       | CallP | Idle\n\tCorrelationId=z" + std::to_string(i) + "\n";
  const struct {
    const char* name;
    std::string text;
    bool readOnce; // no piece is read again
  } cases[] = {
      {"host at the top", Fixture("servers/broadworks.log"), false},
      {"server zone", Fixture("servers/broadworks_as.log"), true},
      {"host in the middle", middle, false},
      {"no host", none, false},
      {"no message at the end", "Hostname: top.example.com\n" + middle + quietEnd, false},
      {"stamped, no message at the end", Fixture("servers/broadworks_as.log") + quietEnd, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::vector<std::filesystem::path> one = {dir.Write("bw.log", c.text)};
    const std::vector<std::filesystem::path> two = {
        dir.Write("before.log", Fixture("servers/broadworks.log")), one[0]};
    const std::pair<int64_t, TraceReader> counting{kTraceBroadworks, BroadworksCountingLines};
    const Outcome whole = Load(one, false, {}, true, 0, 0, &counting);
    const Outcome afterAnother = Load(one, false, {two[0]});
    const Outcome wholeTwo = Load(two, false);
    ASSERT_FALSE(whole.summary.empty()) << c.name;
    const size_t size = c.text.size();
    for (const uint64_t pieceBytes :
         {uint64_t{1}, uint64_t{64}, uint64_t{333}, uint64_t{700}, size / 3, size / 2, size - 1}) {
      SCOPED_TRACE(std::string(c.name) + " pieces of " + std::to_string(pieceBytes));
      broadworksLinesGiven = 0;
      ExpectSame(whole, Load(one, true, {}, true, pieceBytes, 0, &counting));
      if (c.readOnce) {
        EXPECT_EQ(broadworksLinesGiven.load(), whole.lines);
      }
      // After another log, whose state the load holds.
      ExpectSame(afterAnother, Load(one, true, {two[0]}, true, pieceBytes));
      ExpectSame(wholeTwo, Load(two, true, {}, true, pieceBytes));
    }
  }
}

// The IOS reader, counting the lines it is given.
std::atomic<int64_t> iosLinesGiven{0};
void IosCountingLines(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                      const MessagesToRead& switches) {
  iosLinesGiven += lines.size + 1 - lines.counter;
  ParseIosTraceFile(ctx, lines, file, switches);
}

// The pieces of a gateway debug log: a SIP block sent from `gateway` (no
// addresses when empty), a Q.931 block, a cover buffer (without
// its closing line when `closed` is false) and a debug line between them.
std::string IosSip(int n, std::string_view gateway) {
  const std::string id = std::to_string(n);
  std::string block = "*Mar  1 10:00:" + std::to_string(10 + n % 50) + ".000: //" + id +
                      "/0123456789AB/SIP/Msg/ccsipDisplayMsg:\n";
  // Nor a Via, which would give the node.
  block += gateway.empty() ? "Sent: \nINVITE sip:2000@10.1.1.1:5060 SIP/2.0\n"
                           : "Sent: SIP UDP message from " + std::string(gateway) +
                                 ":5060 to 10.1.1.1:5060\nINVITE sip:2000@10.1.1.1:5060 "
                                 "SIP/2.0\nVia: SIP/2.0/UDP 10.1.1.1:5060\n";
  return block + "From: <sip:1000@10.1.1.1>;tag=f" + id +
         "\nTo: <sip:2000@10.1.1.1>\nCall-ID: call" + id +
         "@10.1.1.1\nCSeq: 101 INVITE\nContent-Length: 0\n\n";
}
std::string IosQ931(int n) {
  return "*Mar  1 10:00:" + std::to_string(10 + n % 50) +
         ".500: ISDN Se0/0/0:23 Q931: TX -> SETUP pd = 8  callref = 0x00" + std::to_string(n) +
         "\n        Called Party Number i = 0x80, '2000'\n";
}
std::string IosCover(int n, bool closed) {
  return "------------------ Cover Buffer ---------------\nCallID = " + std::to_string(n) + "\n" +
         (closed ? "-----------------------------------------------\n" : "");
}
const std::string kIosDebugLine =
    "*Mar  1 10:00:09.000: //-1/xxxxxxxxxxxx/CCAPI/cc_api_display_ie_subfields: ev 5\n";

// An IOS debug log read in pieces: the gateway one SIP block leaves to the
// Q.931 blocks after it goes from piece to piece, and the Q.931 blocks read
// before any gateway, which the file's end adds with its last gateway, are
// added as reading the file whole adds them, wherever the cuts fall: SIP
// blocks with and without addresses (the last piece's too), Q.931 blocks before any SIP block or
// between the blocks of two gateways, cover buffers with and without their
// closing line (one whose closing line holds a stamped SIP marker), SIP
// markers without a stamp, a log of Q.931 blocks only. A usual log (every SIP
// block with its addresses, no Q.931 block before the first) reads no piece
// again; one with Q.931 blocks before its first gateway reads its last piece
// again, not the file.
TEST(SplitLoadTest, IosLogReadInPiecesGivesTheResultOfReadingItWhole) {
  std::string usual, noAddresses, lastWithout, heldFirst, twoGateways, covers, unstamped, q931Only,
      q931Tail;
  for (int i = 0; i < 24; ++i) {
    usual += IosSip(i, "10.2.2.2") + kIosDebugLine + IosQ931(i) + IosCover(i, true);
    noAddresses += IosSip(i, i % 3 == 0 ? "10.2.2.2" : "") + IosQ931(i);
    lastWithout += IosSip(i, i < 23 ? "10.2.2.2" : "") + IosQ931(i);
    heldFirst += (i < 8 ? IosQ931(i) : IosSip(i, "10.2.2.2") + IosQ931(i));
    twoGateways += IosQ931(i) + IosSip(i, i < 12 ? "10.2.2.2" : "10.3.3.3") + IosQ931(i + 50);
    covers += IosCover(i, i % 2 == 0) + IosSip(i, "10.2.2.2") + IosQ931(i);
    if (i % 5 == 1)
      covers += IosCover(i, true).substr(0, 48) +
                "-----------------------------------------------" + IosSip(i + 50, "10.4.4.4");
    std::string sip = IosSip(i, "10.2.2.2");
    if (i % 2 == 1)
      sip.erase(0, sip.find("//")); // its marker line without the stamp
    unstamped += sip + IosQ931(i);
    q931Only += IosQ931(i) + kIosDebugLine;
    q931Tail += i < 6 ? IosSip(i, "10.2.2.2") : IosQ931(i);
  }
  enum ReadAgain { kNone, kLastPiece, kAny };
  const struct {
    const char* name;
    std::string text;
    ReadAgain again; // what is read again at most
  } cases[] = {
      {"usual", usual, kNone},
      {"blocks without addresses", noAddresses, kAny},
      {"last block without addresses", lastWithout, kAny},
      {"Q.931 before any gateway", heldFirst, kLastPiece},
      {"two gateways", twoGateways, kLastPiece},
      {"cover buffers", covers, kAny},
      {"unstamped markers", unstamped, kAny},
      {"Q.931 only", q931Only, kAny},
      {"Q.931 after the last SIP block", q931Tail, kAny},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::vector<std::filesystem::path> one = {dir.Write("gw.log", c.text)};
    const std::vector<std::filesystem::path> two = {dir.Write("before.log", usual), one[0]};
    const std::vector<std::filesystem::path> beside = {
        one[0], dir.Write("vcs.log", Fixture("servers/vcs.log"))};
    const std::pair<int64_t, TraceReader> counting{kTraceIosText, IosCountingLines};
    const Outcome whole = Load(one, false, {}, true, 0, 0, &counting);
    const Outcome afterAnother = Load(one, false, {two[0]});
    const Outcome wholeTwo = Load(two, false);
    const Outcome wholeBeside = Load(beside, false);
    ASSERT_FALSE(whole.summary.empty()) << c.name;
    const size_t size = c.text.size();
    for (const uint64_t pieceBytes :
         {uint64_t{1}, uint64_t{64}, uint64_t{333}, uint64_t{700}, size / 3, size - 1}) {
      SCOPED_TRACE(std::string(c.name) + " pieces of " + std::to_string(pieceBytes));
      iosLinesGiven = 0;
      ExpectSame(whole, Load(one, true, {}, true, pieceBytes, 0, &counting));
      if (c.again == kNone) {
        EXPECT_EQ(iosLinesGiven.load(), whole.lines);
      }
      if (c.again == kLastPiece) {
        // Each piece once, and the last piece again: less than the file twice.
        EXPECT_LT(iosLinesGiven.load(), 2 * whole.lines);
      }
      ExpectSame(afterAnother, Load(one, true, {two[0]}, true, pieceBytes));
      ExpectSame(wholeTwo, Load(two, true, {}, true, pieceBytes));
      ExpectSame(wholeBeside, Load(beside, true, {}, true, pieceBytes));
    }
  }
}

// The BroadWorks reader, noting each file it is given from inside.
std::mutex cutFilesMutex;
std::set<std::string> cutFiles;
void BroadworksNotingCuts(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                          const MessagesToRead& switches) {
  if (lines.counter > 0) {
    const std::lock_guard lock(cutFilesMutex);
    cutFiles.insert(file->name);
  }
  ParseBroadworkLog(ctx, lines, file, switches);
}

// Among more files than workers, the workers take whole files while any is
// left; only the last files, one per worker, are cut, in pieces that the
// workers done first take. The load gives what reading the files one after
// another gives.
TEST(SplitLoadTest, AmongMoreFilesThanWorkersOnlyTheLastAreCut) {
  const size_t workers = WorkerCap();
  const size_t n = workers + 3;
  const char* const kFixtures[] = {"servers/broadworks_as.log", "servers/vcs.log",
                                   "sdi/kind1_all.txt"};
  TempDir dir;
  std::vector<std::filesystem::path> files;
  std::set<std::string> lastLogs;
  for (size_t i = 0; i < n; ++i) {
    const std::string name = "f" + std::to_string(i) + (i % 3 == 2 ? ".txt" : ".log");
    files.push_back(dir.Write(name, Fixture(kFixtures[i % 3])));
    if (i % 3 == 0 && i + workers >= n)
      lastLogs.insert(name);
  }
  const std::pair<int64_t, TraceReader> noting{kTraceBroadworks, BroadworksNotingCuts};
  const Outcome inOrder = Load(files, false, {}, true, 0, 0, &noting);
  ASSERT_FALSE(inOrder.summary.empty());
  cutFiles.clear();
  ExpectSame(inOrder, Load(files, true, {}, true, 333, 0, &noting, 1));
  EXPECT_EQ(cutFiles, lastLogs);
}

// A capture in either byte order, its pieces found by their record headers:
// clean; with frames skipped and damaged times in several pieces (counted
// over all of them in one row at the end); with its last record cut short;
// with a record too long to be a frame (reading stops there, as it does
// whole).
TEST(SplitLoadTest, CaptureReadInPiecesGivesTheResultOfReadingItWhole) {
  struct Case {
    const char* name;
    bool littleEndian;
    bool skipped;  // later IP fragments holding SIP/2.0, far apart
    bool damaged;  // microsecond fields of a second, far apart
    bool cutShort; // the last record's bytes end early
    bool tooLong;  // a record of a length no frame has
  };
  const Case cases[] = {
      {"clean", true, false, false, false, false},
      {"big-endian", false, false, false, false, false},
      {"skipped", true, true, false, false, false},
      {"damaged", false, false, true, false, false},
      {"cut-short", true, false, false, true, false},
      {"too-long", true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracegen_pcap::PcapBuilder capture(c.littleEndian);
    tracegen_pcap::FrameFields tcp;
    tcp.tcp = true;
    for (uint32_t i = 0; i < 40; ++i) {
      const std::string id = "piece-" + std::to_string(i);
      const uint32_t micros = c.damaged && (i == 8 || i == 20) ? 1'000'000 : i * 1000;
      capture.Record(1'700'000'000 + i, micros,
                     tracegen_pcap::EthernetFrame(i % 3 == 0 ? tcp : tracegen_pcap::FrameFields{},
                                                  CaptureInvite(id, std::to_string(2000 + i))));
      if (i % 7 == 3)
        capture.Record(1'700'000'000 + i, 1, tracegen_pcap::ArpFrame());
      if (c.skipped && (i == 6 || i == 21 || i == 33)) {
        tracegen_pcap::FrameFields later;
        later.fragmentOffset = 100;
        later.noTransport = true;
        capture.Record(1'700'000'000 + i, 2, tracegen_pcap::EthernetFrame(later, "x SIP/2.0 y"));
      }
      if (c.tooLong && i == 30) {
        std::string header(16, '\0');
        header[c.littleEndian ? 11 : 8] = 0x7f; // a length of about two gigabytes
        capture.bytes += header;
      }
    }
    if (c.cutShort)
      capture.bytes.resize(capture.bytes.size() - 5);
    TempDir dir;
    const std::vector<std::filesystem::path> one = {dir.Write("big.pcap", capture.bytes)};
    const std::vector<std::filesystem::path> mixed = {
        dir.Write("vcs.log", Fixture("servers/vcs.log")), one[0]};
    const Outcome whole = Load(one, false);
    const Outcome wholeMixed = Load(mixed, false);
    ASSERT_FALSE(whole.summary.empty());
    const uint64_t size = capture.bytes.size();
    for (const uint64_t pieceBytes :
         {uint64_t{1}, uint64_t{200}, uint64_t{1000}, size / 3, size - 1}) {
      SCOPED_TRACE("pieces of " + std::to_string(pieceBytes));
      ExpectSame(whole, Load(one, true, {}, true, pieceBytes));
      ExpectSame(wholeMixed, Load(mixed, true, {}, true, pieceBytes));
    }
  }
}

// The VCS reader, but a reading that begins inside the file fails once.
std::atomic<bool> pieceFailed{false};
void VcsPieceFailingOnce(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                         const MessagesToRead& switches) {
  if (lines.counter > 0 && !pieceFailed.exchange(true))
    throw std::runtime_error("piece failed");
  ParseVcsTraceFile(ctx, lines, file, switches);
}

// Pieces give their text back as they read. One that fails on its worker has
// the file read on from its first line in order: the file is taken anew for
// that, and the load gives what reading it whole gives.
TEST(SplitLoadTest, PieceFailingOnItsWorkerIsReadOnFromTheFileTakenAnew) {
  TempDir dir;
  const std::vector<std::filesystem::path> one = {
      dir.Write("big.log", Fixture("servers/vcs.log") + Fixture("servers/vcs_seams.log"))};
  const std::pair<int64_t, TraceReader> standIn{kTraceVcs, VcsPieceFailingOnce};
  const Outcome whole = Load(one, false, {}, true, 0, 0, &standIn);
  ASSERT_FALSE(whole.summary.empty());
  for (const uint64_t pieceBytes : {uint64_t{64}, uint64_t{700}}) {
    SCOPED_TRACE("pieces of " + std::to_string(pieceBytes));
    pieceFailed = false;
    ExpectSame(whole, Load(one, true, {}, true, pieceBytes, 0, &standIn));
    EXPECT_TRUE(pieceFailed.load());
  }
}

// The messages of files read in pieces on workers each point at their
// file's one record; loading the same files again adds no record.
TEST(SplitLoadTest, MessagesShareTheirFilesOneRecordAndLoadingAgainAddsNone) {
  TempDir dir;
  const std::vector<std::filesystem::path> files = {
      dir.Write("vcs.log", Fixture("servers/vcs.log")),
      dir.Write("kind1.txt", Fixture("sdi/kind1_all.txt"))};
  size_t records = 0;
  for (int load = 0; load < 3; ++load) {
    App app;
    RecordingHost host;
    app.loadHost = &host;
    LoadPlan plan;
    plan.files = files;
    plan.parallel = true;
    plan.pieceBytes = 333;
    RunLoad(app.LoadContextNow(), plan);
    if (load == 0)
      records = InternedSourceFileCount();
    EXPECT_EQ(InternedSourceFileCount(), records);
    const MessageList& list = *app.state.msgList;
    ASSERT_GT(list.GetNumMessages(), 0);
    size_t perFile[2] = {0, 0};
    for (size_t i = 0; i < static_cast<size_t>(list.GetNumMessages()); ++i) {
      const SourceFile* file = list.At(i)->GetSource();
      ASSERT_NE(file, nullptr);
      const size_t k = file->name == "vcs.log" ? 0 : 1;
      ASSERT_EQ(file, &InternSourceFile(PathToUtf8(files[k].filename()), PathToUtf8(files[k])))
          << file->name << " " << file->path;
      ++perFile[k];
    }
    EXPECT_GT(perFile[0], 0u);
    EXPECT_GT(perFile[1], 0u);
  }
}

} // namespace
} // namespace sorvane
