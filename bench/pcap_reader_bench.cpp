// The capture reader over a generated capture of SIP calls in memory: the
// whole read, and the same frames with no "SIP/2.0" in them (the cost of the
// record walk and the search alone). A hostile shape: one TCP record of
// start lines with no blank line, whose time grew with the square of its size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/app.h"
#include "parsers/pcap/pcap_reader.h"
#include "tools/tracegen_pcap.h"

using namespace sorvane;

namespace {

const std::string& Capture() {
  static const std::string bytes = [] {
    std::FILE* f = std::tmpfile();
    tracegen_pcap::CallCaptureWriter writer(f, true, 5);
    while (writer.Written() < (20u << 20))
      writer.Call();
    writer.Flush();
    std::string b(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    b.resize(std::fread(b.data(), 1, b.size(), f));
    std::fclose(f);
    return b;
  }();
  return bytes;
}

void Run(benchmark::State& state, const std::string& bytes) {
  const auto file = std::make_shared<const SourceFile>(SourceFile{"c.pcap", "/t/c.pcap"});
  for (auto _ : state) {
    App app;
    app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
    ParsePcap(app.ReaderContext(),
              {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, true, file);
    benchmark::DoNotOptimize(app.state.msgList->GetNumMessages());
    state.PauseTiming(); // the load's lists are dropped outside the figure
    app.state = ParseState{};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_PcapCalls(benchmark::State& state) {
  Run(state, Capture());
}
BENCHMARK(BM_PcapCalls)->Unit(benchmark::kMillisecond);

void BM_PcapWithoutSip(benchmark::State& state) {
  std::string bytes = Capture();
  for (size_t at = 0; (at = bytes.find("SIP/2.0", at)) != std::string::npos;)
    bytes[at + 3] = '-';
  Run(state, bytes);
}
BENCHMARK(BM_PcapWithoutSip)->Unit(benchmark::kMillisecond);

// One TCP segment (as segmentation offload captures show it) of the given
// kilobytes, all start lines and no blank line.
void BM_PcapRepeatedStartLines(benchmark::State& state) {
  const std::string line = "INVITE sip:2000@10.0.0.2 SIP/2.0\r\n";
  std::string payload;
  while (payload.size() + line.size() <= static_cast<size_t>(state.range(0)) << 10)
    payload += line;
  tracegen_pcap::FrameFields tcp;
  tcp.tcp = true;
  tcp.zeroTotalLength = true;
  tracegen_pcap::PcapBuilder capture(true);
  capture.Record(1'700'000'000, 0, tracegen_pcap::EthernetFrame(tcp, payload));
  Run(state, capture.bytes);
}
BENCHMARK(BM_PcapRepeatedStartLines)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
