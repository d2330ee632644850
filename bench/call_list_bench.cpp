// The call list at 100,000 calls: taking a list over (copy and pass), the
// sort, a search; and the import of a 100 MB CDR file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/full_cdr_line.h"
#include "views/calls/call_list_controller.h"
#include "views/calls/cdr_import.h"

using namespace sorvane;

namespace {

// Parses a fixed set of generated CDR lines once, then times what the call list does with the
// records: being handed to the controller, sorted and searched. These benchmarks all draw on the
// same cached records, so parsing stays outside their timed loops. The import benchmark stands
// apart: it writes its own CDR file and times reading that file plus the sort that follows.
constexpr uint64_t kCalls = 100'000;

// Calls in a shuffled time order, as several files of a load give them.
const std::vector<CdrPtr>& Records() {
  static const std::vector<CdrPtr> records = [] {
    std::vector<CdrPtr> out;
    out.reserve(kCalls);
    // The fixed seed gives every run the same order. Only 86,400 different times can be drawn for
    // 100,000 calls, so some calls must share one.
    std::mt19937_64 rng(7);
    std::string line;
    for (uint64_t i = 0; i < kCalls; ++i) {
      // The generator appends, so without this each line would begin with the text of all earlier
      // ones.
      line.clear();
      tracegen::AppendFullCdr(line, i, 1797523200 + rng() % 86400);
      auto r = std::make_shared<CdrDataStruct>();
      r->ProcessRawCdrData(line);
      out.push_back(std::move(r));
    }
    return out;
  }();
  return records;
}

std::shared_ptr<CallList> List() {
  auto list = std::make_shared<CallList>();
  for (const CdrPtr& r : Records())
    list->AddCall(r);
  return list;
}

void BM_CallListFill(benchmark::State& state) {
  const auto list = List();
  for (auto _ : state) {
    CallListController c;
    c.SetNewCallList(list);
    benchmark::DoNotOptimize(c.RowCount());
  }
}
BENCHMARK(BM_CallListFill)->Unit(benchmark::kMillisecond);

void BM_CallListSort(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Sorting leaves a list in order, so each pass needs a fresh unsorted one, made while the
    // clock is stopped.
    const auto list = List();
    state.ResumeTiming();
    list->SortByTimestamp();
    benchmark::DoNotOptimize(list->GetNumCalls());
  }
}
BENCHMARK(BM_CallListSort)->Unit(benchmark::kMillisecond);

void BM_CallListSearch(benchmark::State& state) {
  CallListController c;
  c.SetNewCallList(List());
  c.SetCauseView(1);
  int i = 0;
  for (auto _ : state) {
    // The text changes from pass to pass, starting with 55, so no pass repeats the search just
    // made.
    c.ApplyCallingNumberSearch(++i % 2 ? "55" : "");
    benchmark::DoNotOptimize(c.RowCount());
  }
}
BENCHMARK(BM_CallListSearch)->Unit(benchmark::kMillisecond);

void BM_CdrImport100MB(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "call_list_bench_100mb.csv";
  std::string text;
  text.reserve(101 << 20);
  tracegen::AppendCdrHeader(text);
  // Four calls share each second: calls 0 to 3 get the base time and call 4 one second more. The
  // 101 MiB reserve leaves room for the line that crosses the 100 MiB limit.
  for (uint64_t i = 0; text.size() < (100u << 20); ++i) {
    tracegen::AppendFullCdr(text, i, 1797523200 + i / 4);
    text.push_back('\n');
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  const bool machineZone = state.range(0) != 0;
  for (auto _ : state) {
    CallList calls;
    const CdrImportResult r =
        ImportRawCdrFiles({path}, calls, machineZone ? std::nullopt : std::optional<int64_t>(3600));
    calls.SortByTimestamp();
    state.counters["calls"] = static_cast<double>(r.callsAdded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  std::filesystem::remove(path);
}
BENCHMARK(BM_CdrImport100MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
