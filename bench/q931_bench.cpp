// Building Q.931 frame messages during a load and decoding them for the pane.
#include <benchmark/benchmark.h>

#include <string>

#include "protocols/q931/q931_message.h"

namespace {

// Times how one line of ISDN trace text becomes a Q.931 message: a hex dump frame that is only
// asked for its type, the same frame decoded, and an IOS debug line. Every iteration builds a new
// message, so construction is part of all three figures, and decode minus construct gives roughly
// the cost of decoding.
const std::string kSetupLine =
    "05/12/2026 13:45:10.250 |IsdnMsgData2= 08 02 00 01 05 04 03 80 90 A2 18 03 A9 83 97 "
    "1E 02 81 83 6C 0B 21 80 34 30 38 35 35 35 31 32 31 32 70 05 A1 35 35 35 31 "
    "|<CLID::StandAloneCluster><NID::10.1.1.1>";

void BM_Q931FrameConstruct(benchmark::State& state) {
  for (auto _ : state) {
    sorvane::Q931Message m(sorvane::Q931TraceFrame{
        .text = kSetupLine, .inbound = true, .protocol = "Q931", .address = "10.1.1.1"});
    // Using the result keeps the compiler from dropping the message as dead work.
    benchmark::DoNotOptimize(m.GetMessageType());
  }
}
BENCHMARK(BM_Q931FrameConstruct);

void BM_Q931FrameDecode(benchmark::State& state) {
  for (auto _ : state) {
    sorvane::Q931Message m(sorvane::Q931TraceFrame{
        .text = kSetupLine, .inbound = true, .protocol = "Q931", .address = "10.1.1.1"});
    benchmark::DoNotOptimize(m.Decode(false).size());
  }
}
BENCHMARK(BM_Q931FrameDecode);

void BM_Q931IosLine(benchmark::State& state) {
  const std::string line =
      "Mar  1 00:12:34.567: ISDN Se0/0/0:23 Q931: RX <- RELEASE_COMP pd = 8  callref = 0x8001";
  for (auto _ : state) {
    sorvane::Q931Message m(line, "unknown");
    benchmark::DoNotOptimize(m.GetCallRefValueNoMSB());
  }
}
BENCHMARK(BM_Q931IosLine);

} // namespace
