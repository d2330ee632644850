// Appending and time-sorting a million messages, and what a message costs in
// memory beyond its text.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <random>

#include "app/app.h"
#include "core/message_list.h"

using namespace sorvane;

namespace {

// Times filling and sorting message lists and measures the heap each message takes. The messages
// are minimal ones that differ only in their timestamp, read from generated lines, and share one
// source file. One benchmark appends and sorts, one sorts a list that already exists, and one
// joins eight parts that are each in time order and hands their orders to the sort.
class BenchMessage : public Message {
public:
  BenchMessage(std::string_view line, const SourceFileRef& file) {
    msgType = kMsgTypeSCCP;
    SetTimestamp(line);
    SetSource(file);
    SetIpAddress("10.10.20.31");
    SetLineNumber(12345);
  }
  std::string GetMsgName() const override { return "StationKeepAlive"; }
};

std::vector<std::string> MakeLines(size_t n) {
  // The fixed seed makes every run sort the same sequence.
  std::mt19937 rng(1);
  std::vector<std::string> lines;
  lines.reserve(n);
  char buf[96];
  for (size_t i = 0; i < n; ++i) {
    // Mostly ordered with local jitter, as several merged traces are.
    int64_t t = static_cast<int64_t>(i) * 3 + static_cast<int64_t>(rng() % 5000);
    // Lines advance by 3 ms with up to 4,999 ms of jitter, so only lines at most 1,666 places
    // apart can be out of order. A million lines span about 50 minutes, which is why the date can
    // stay fixed.
    std::snprintf(buf, sizeof buf, "12/17/2026 %02d:%02d:%02d.%03d CCM|x", int(t / 3600000 % 24),
                  int(t / 60000 % 60), int(t / 1000 % 60), int(t % 1000));
    lines.emplace_back(buf);
  }
  return lines;
}

size_t HeapInUse() {
#ifdef __GLIBC__
  struct mallinfo2 mi = mallinfo2();
  // glibc counts blocks it maps separately, as it does for large arrays, in hblkhd and not in
  // uordblks, so both are needed.
  return mi.uordblks + mi.hblkhd;
#else
  // Without glibc both readings are 0, so the bytes_per_msg counter shows 0.
  return 0;
#endif
}

void BM_AppendAndSort(benchmark::State& state, bool withPickLists) {
  const size_t n = static_cast<size_t>(state.range(0));
  const auto lines = MakeLines(n);
  auto file = std::make_shared<SourceFile>(
      SourceFile{"SDL001_100_000001.txt", "/traces/SDL001_100_000001.txt"});
  double bytesPerMessage = 0;
  for (auto _ : state) {
    App app;
    // Read after the lines, the source file and the App exist, so none of these count towards the
    // cost of a message.
    const size_t before = HeapInUse();
    MessageList list(withPickLists ? &app.pickLists : nullptr);
    for (const auto& line : lines)
      list.AddMessage(std::make_shared<BenchMessage>(line, file));
    list.SortByTimestamp(true);
    // Read after the sort, so memory the list still holds from sorting is included. Each pass
    // overwrites the value, and the counter reports the last one.
    bytesPerMessage = static_cast<double>(HeapInUse() - before) / static_cast<double>(n);
    benchmark::DoNotOptimize(list.GetMessageN(1));
    state.PauseTiming();
    // Frees the messages while the clock is stopped; otherwise the list would do it on leaving
    // scope, inside the timed part.
    list.ClearList();
    state.ResumeTiming();
  }
  state.counters["bytes_per_msg"] = bytesPerMessage;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_Sort(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const auto lines = MakeLines(n);
  auto file = std::make_shared<SourceFile>();
  MessageList list;
  for (const auto& line : lines)
    list.AddMessage(std::make_shared<BenchMessage>(line, file));
  for (auto _ : state) {
    list.SortByTimestamp(state.iterations() % 2 == 0);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

// Eight files read apart, each in time order, over the same hours or one
// after another (rolled files): the list sorted from each file's own order,
// as a parallel load ends.
void BM_SortFromFileOrders(benchmark::State& state, bool rolled) {
  constexpr size_t kFiles = 8;
  const size_t n = static_cast<size_t>(state.range(0));
  auto file = std::make_shared<SourceFile>();
  std::vector<MessageList> parts(kFiles);
  const std::vector<std::string> all = [&] {
    std::vector<std::string> lines = MakeLines(n);
    // With one date and zero-padded fields, sorting the lines as text also sorts them by time.
    std::sort(lines.begin(), lines.end());
    return lines;
  }();
  for (size_t f = 0; f < kFiles; ++f) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < n / kFiles; ++i)
      lines.push_back(all[rolled ? f * (n / kFiles) + i : i * kFiles + f]);
    for (const auto& line : lines)
      parts[f].AddMessage(std::make_shared<BenchMessage>(line, file));
  }
  for (auto _ : state) {
    state.PauseTiming();
    MessageList list;
    std::vector<TimeRun> runs;
    for (const MessageList& part : parts) {
      // The run records where its part begins, so it must be pushed before the part's messages are
      // added: the starts are 0, 64,000, 128,000 and so on. The order is asked for with the same
      // flag as the sort below.
      runs.push_back({static_cast<size_t>(list.GetNumMessages()), part.TimeOrder(true)});
      for (size_t i = 0; i < static_cast<size_t>(part.GetNumMessages()); ++i)
        list.AddMessage(part.At(i));
    }
    state.ResumeTiming();
    // The runs are moved away here, so they are built anew in each pass, off the clock.
    list.SortByTimestamp(true, std::move(runs));
    benchmark::DoNotOptimize(list.GetMessageN(1));
    state.PauseTiming();
    list.ClearList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

} // namespace

BENCHMARK_CAPTURE(BM_AppendAndSort, no_pick_lists, false)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AppendAndSort, with_pick_lists, true)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortFromFileOrders, same_hours, false)
    ->Arg(512'000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortFromFileOrders, rolled, true)
    ->Arg(512'000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
