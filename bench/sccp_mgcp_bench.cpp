// What one SCCP or MGCP trace line costs to turn into a message.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/pending_transaction_list.h"
#include "protocols/sccp_mgcp/skinny_message.h"

using namespace sorvane;

namespace {

// Times turning single trace lines into messages for two protocols. The SCCP part builds one
// message per iteration from a fixed line, with one registration for each of three line shapes.
// The MGCP part builds a command and its response and hands both to a pending list, which is
// shared by all iterations of a run.
constexpr std::string_view kStationD =
    "12/17/2026 10:21:33.123 CCM|StationD:    (0002345) CallState callState=12 lineInstance=1 "
    "callReference=33554433 privacy=0 precedenceLevel=4 domain=0 "
    "|<CLID::StandAloneCluster><NID::10.10.10.1><CT::1,100,45,1.2><IP::10.10.20.31>"
    "<DEV::SEP001122334455>";

constexpr std::string_view kStationInit =
    "12/17/2026 10:21:33.125 CCM|StationInit: (0002345) InboundStim - OffHookMessageID "
    "tcpHandle=0x4f0a20c|<CLID::StandAloneCluster><NID::10.10.10.1><CT::1,100,45,1.2>"
    "<IP::10.10.20.31><DEV::SEP001122334455>";

constexpr std::string_view kKeepalive =
    "12/17/2026 10:21:33.127 CCM|StationInit: InboundStim - KeepAliveMessage - Send "
    "KeepAlive to Device Controller. DeviceName=SEP001122334455, TCPHandle=0x4f0a20c, "
    "Socket=0x1a2b, IPAddr=10.10.20.31, Port=51234, Device Controller=[1,45,2345]|"
    "<CLID::StandAloneCluster><NID::10.10.10.1>";

void BM_SkinnyMessage(benchmark::State& state, std::string_view line) {
  for (auto _ : state) {
    SkinnyMessage m(line, TraceTimeContext::Sdi(), "", "");
    benchmark::DoNotOptimize(m.OkToAdd());
  }
  // The product is the text read over the whole run, so the report also gives bytes per second and
  // lines of different length can be compared.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK_CAPTURE(BM_SkinnyMessage, StationD, kStationD);
BENCHMARK_CAPTURE(BM_SkinnyMessage, StationInit, kStationInit);
BENCHMARK_CAPTURE(BM_SkinnyMessage, Keepalive, kKeepalive);

void BM_MgcpPairing(benchmark::State& state) {
  const std::string ntfy = "12/17/2026 10:21:33.123 CCM|MGCPHandler send MGCP msg to: 10.1.1.1\n"
                           "NTFY 1000 *@gw.example.com MGCP 0.1\nX: 0\nO: \n";
  const std::string ack = "12/17/2026 10:21:33.133 CCM|MGCPHandler received msg from: 10.1.1.1\n"
                          "200 1000 OK\n";
  // One list serves the whole run, and every pair reuses transaction 1000, so what the list keeps
  // after a pair is there when the next one comes.
  PendingTransactionList list;
  for (auto _ : state) {
    auto command = std::make_shared<MGCPMessage>(ntfy, TraceTimeContext::Sdi());
    // The command goes in first so that it is pending when the response with the same id, 1000,
    // arrives.
    list.PairMessage(command);
    auto response = std::make_shared<MGCPMessage>(ack, TraceTimeContext::Sdi());
    list.PairMessage(response);
    benchmark::DoNotOptimize(response->IsKeepalive());
  }
}
BENCHMARK(BM_MgcpPairing);

} // namespace
