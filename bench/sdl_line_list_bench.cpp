// The SDL line list: numbered lines and their unnumbered lines taken from a
// trace's buffer (a tenth of them out of order), then walked in line-number
// order with the group's correlation looked up for every line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "input/line_store.h"
#include "parsers/cucm/sdl_line_list.h"

using namespace sorvane;

namespace {

// Measures the SDL line list in two stages: filling it from a trace and reading the first line
// back, and walking a list that is already filled. The trace is generated in groups of six text
// lines, three numbered and three that belong to the numbered line before them. The text is split
// into a LineStore before timing starts, so that work is in neither figure.
std::string MakeTrace(size_t groups) {
  std::string text;
  char number[32];
  for (size_t g = 1; g <= groups; ++g) {
    // Every tenth group arrives late.
    const size_t n = g % 10 == 0 ? g - 5 : g;
    std::snprintf(number, sizeof number, "%08zu", n);
    text.append(number).append(".000 |08:00:00.002 |SdlSig   |SIPSPISignal |wait "
                               "|SIPHandler(1,100,72,1) |SIPTcp(1,100,64,1) "
                               "|1,100,14,1.1^10.20.0.2^SIPTrunk1 |*TraceFlagOverrode\n");
    text.append(number).append(".001 |08:00:00.002 |AppInfo  |SIPTcp - wait_SdlReadRsp: "
                               "Incoming SIP TCP message from 10.20.0.2\n"
                               "INVITE sip:2000@10.10.1.10:5060 SIP/2.0\n"
                               "Via: SIP/2.0/TCP 10.20.0.2:5060;branch=z9hG4bK1\n\n");
    text.append(number).append(".002 |08:00:00.003 |AppInfo  |Digit Analysis: star_DaReq\n");
  }
  return text;
}

bool Numbered(std::string_view l) {
  // The length test comes first because index 13 is read; "00000001.000 |" has its dot at 8, its
  // space at 12 and its bar at 13.
  return l.size() > 13 && l[8] == '.' && l[12] == ' ' && l[13] == '|';
}

void Fill(SdlLineList& list, const LineStore& store) {
  list.SetBuffer(store.Text());
  list.Reserve(store.LineCount());
  for (size_t i = 0; i < store.LineCount(); ++i) {
    const std::string_view l = store.Line(i);
    if (Numbered(l))
      list.AddTraceLine(l, static_cast<int64_t>(i + 1));
    else
      list.AppendToLastLine(l);
  }
}

void Build(benchmark::State& state) {
  const auto store = LineStore::FromText(MakeTrace(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    SdlLineList list;
    Fill(list, *store);
    // Reading one line puts any ordering left until the first read into the time.
    benchmark::DoNotOptimize(list.GetNextTraceLine());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * store->Text().size()));
}

void Walk(benchmark::State& state) {
  const auto store = LineStore::FromText(MakeTrace(static_cast<size_t>(state.range(0))));
  SdlLineList list;
  Fill(list, *store);
  for (auto _ : state) {
    // The walk moves the list's position, so each pass must start it over.
    list.ResetSearchPosition();
    size_t bytes = 0;
    CorrelationData c;
    while (auto l = list.GetNextTraceLine()) {
      bytes += l->Lines().size();
      // The lookup is given no line, so it depends on the list's current position and has to come
      // before the next line is taken.
      if (l->HasFields(3))
        list.GetCorrelationData(c);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * store->Text().size()));
}

} // namespace

BENCHMARK(Build)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Walk)->Arg(200'000)->Unit(benchmark::kMillisecond);
