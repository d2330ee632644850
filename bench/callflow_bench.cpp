// Building a ladder diagram from 10,000 shown messages of SIP calls read from
// a Unified CM SDI trace (decodes, labels, columns and rows).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/app.h"
#include "views/callflow/diagram_builder.h"

using namespace sorvane;

namespace {

// One SIP message of call `call` between the node and one of eight peers.
std::string Entry(int n, int call, bool inbound, const std::string& startLine, const char* cseq,
                  bool sdp) {
  const std::string peer = "10.4.4." + std::to_string(call % 8 + 1);
  char time[32];
  // The message number doubles as milliseconds after 10:00:00.000, so the trace is in time order;
  // message 1234 is stamped 10:00:01.234.
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", 10 + n / 3600000 % 10, n / 60000 % 60,
                n / 1000 % 60, n % 1000);
  std::string text = "03/14/2011 ";
  text.append(time).append(" CCM|SIPTcp - ");
  if (inbound)
    text.append("wait_SdlReadRsp: Incoming SIP TCP message from ")
        .append(peer)
        .append(" on port 5060 index 7 with 400 bytes:\n");
  else
    text.append("wait_SdlSPISignal: Outgoing SIP TCP message to ")
        .append(peer)
        .append(" on port 5060 index 7\n");
  text.append("[").append(std::to_string(n)).append(",NET]\n").append(startLine).append("\n");
  text.append("Via: SIP/2.0/TCP ").append(peer).append(":5060;branch=z9hG4bK");
  text.append(std::to_string(n)).append("\n");
  text.append("From: <sip:1000@").append(peer).append(">;tag=f");
  text.append(std::to_string(call)).append("\n");
  text.append("To: <sip:2000@10.1.1.10>;tag=t").append(std::to_string(call)).append("\n");
  // Call-ID and both tags are built from the call number, which ties the seven messages of a call
  // together and keeps calls apart.
  text.append("Call-ID: c").append(std::to_string(call)).append("@").append(peer).append("\n");
  text.append("CSeq: ").append(cseq).append("\n");
  if (sdp)
    text.append("Content-Type: application/sdp\nContent-Length: 60\n\nv=0\nc=IN IP4 ")
        .append(peer)
        .append("\nm=audio 16384 RTP/AVP 0\na=sendrecv\n");
  else
    text.append("Content-Length: 0\n");
  return text.append("|<CLID::StandAloneCluster><NID::CM-A><LVL::Detailed>\n");
}

// Writes, parses and deletes the trace on the first call only. The list belongs to the static app,
// so the returned reference stays valid for later calls.
const MessageList& Shown() {
  static App app;
  static const bool loaded = [] {
    std::string trace;
    int n = 0;
    // The limit is tested only between calls, so the last call is always complete: 1,429 calls of
    // seven messages make 10,003 messages.
    for (int call = 0; n < 10000; ++call) {
      trace += Entry(n++, call, true, "INVITE sip:2000@10.1.1.10:5060 SIP/2.0", "101 INVITE", true);
      trace += Entry(n++, call, false, "SIP/2.0 100 Trying", "101 INVITE", false);
      trace += Entry(n++, call, false, "SIP/2.0 180 Ringing", "101 INVITE", false);
      trace += Entry(n++, call, false, "SIP/2.0 200 OK", "101 INVITE", true);
      trace += Entry(n++, call, true, "ACK sip:2000@10.1.1.10:5060 SIP/2.0", "101 ACK", false);
      trace += Entry(n++, call, true, "BYE sip:2000@10.1.1.10:5060 SIP/2.0", "102 BYE", false);
      trace += Entry(n++, call, false, "SIP/2.0 200 OK", "102 BYE", false);
    }
    // The random number in the name keeps two runs at the same time from writing to one file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("sorvane-callflow-bench-" + std::to_string(std::random_device{}()) + ".txt");
    // The stream is a temporary that closes at the end of this statement, so the whole trace is
    // flushed before the parse opens the file.
    std::ofstream(file, std::ios::binary) << trace;
    app.parallelLoads = false;
    app.ParseFiles({file}, true);
    std::filesystem::remove(file);
    return true;
  }();
  (void)loaded;
  return *app.state.msgList;
}

} // namespace

static void BM_BuildDiagram10000(benchmark::State& state) {
  // Fetched before the loop, so loading the trace is not part of the measured time.
  const MessageList& shown = Shown();
  for (auto _ : state) {
    auto msc = DiagramBuilder::Build(shown, true);
    benchmark::DoNotOptimize(msc->RowCount());
  }
  // Taken from the parsed list, not from the number of entries written, so a change in what the
  // reader accepts shows up here.
  state.counters["messages"] = static_cast<double>(shown.GetNumMessages());
}
BENCHMARK(BM_BuildDiagram10000)->Unit(benchmark::kMillisecond);
