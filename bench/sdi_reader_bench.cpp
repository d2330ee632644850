// The SDI reader's line loop over ordinary trace lines (no marker), and over
// a trace with one SCCP and one MGCP message in every eight lines.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "input/array_iterator.h"
#include "parsers/cucm/sdi_reader.h"

using namespace sorvane;

namespace {

// Measures the SDI reader's line loop on a generated trace held in memory, once with noise lines
// alone and once with messages mixed in. Each benchmark builds its text before the timed loop,
// then every iteration rewinds the lines and parses them into a new App, so no message list
// carries over between iterations.
constexpr std::string_view kNoise[] = {
    "12/17/2026 08:00:00.123 CCM|AppInfo  |Digit Analysis: star_DaReq: "
    "daReq.partitionSearchSpace(ea96-PT_Internal:), matchMode(Normal)|<CLID::StandAloneCluster>"
    "<NID::10.10.1.10><LVL::Detailed><MASK::0002>",
    "12/17/2026 08:00:00.124 CCM|SdlSig    |CcSetupReq   |restart0   |Cdcc(1,100,219,5)   "
    "|Cc(1,100,224,1)   |1,100,14,1.3^*^*   |[R:N-H:0,N:2,L:0,V:0,Z:0,D:0] CI=27183456",
    "12/17/2026 08:00:00.125 CCM|AppInfo  |StationD:    (0000047) DEBUG- "
    "star_StationOutputDisplayPromptStatus|<CLID::StandAloneCluster><NID::10.10.1.10>",
    "12/17/2026 08:00:00.126 CCM|AppInfo  |MediaManager(1) - wait_AuConnectInfo - received "
    "response, forwarding|<CLID::StandAloneCluster><NID::10.10.1.10><LVL::Detailed>",
};

std::string MakeTrace(size_t lines, bool withMessages) {
  std::string text;
  for (size_t i = 0; i < lines; ++i) {
    if (withMessages && i % 8 == 0) {
      text.append("12/17/2026 08:00:00.130 CCM|StationInit: (0000123) OffHook.|<CLID::x>"
                  "<IP::10.1.2.3><DEV::SEP001122334455>\n");
    } else if (withMessages && i % 8 == 4) {
      text.append("12/17/2026 08:00:00.131 CCM|MGCPHandler send msg to: 10.3.3.3\n"
                  "RQNT 1000 S0/DS1-0/1@gw.example.com MGCP 0.1\nX: 1\n|<CLID::x>\n");
      // The MGCP text above is four lines, so with the loop's own step i moves from 4 to 8 and the
      // count of lines stays right. A count that ends inside this block would run over by up to
      // three lines; 200,000 is a multiple of 8.
      i += 3;
    } else {
      // With messages on, only i % 8 of 1, 2 and 3 come here, so the first noise line is used in
      // the plain trace only.
      text.append(kNoise[i % std::size(kNoise)]).push_back('\n');
    }
  }
  return text;
}

void Run(benchmark::State& state, bool withMessages) {
  const std::string text = MakeTrace(200'000, withMessages);
  const auto file = std::make_shared<const SourceFile>(SourceFile{"ccm.txt", "/t/ccm.txt"});
  ArrayIterator lines = ArrayIterator::FromText(text);
  for (auto _ : state) {
    App app;
    // Parsing uses up the lines; without this the second iteration would start at the end.
    lines.Reset();
    ParseSdiTraceFile(app.ReaderContext(), lines, file, MessagesToRead::All());
    benchmark::DoNotOptimize(app.state.msgList->GetNumMessages());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_SdiReaderNoiseOnly(benchmark::State& state) {
  Run(state, false);
}
void BM_SdiReaderWithMessages(benchmark::State& state) {
  Run(state, true);
}

} // namespace

BENCHMARK(BM_SdiReaderNoiseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdiReaderWithMessages)->Unit(benchmark::kMillisecond);
