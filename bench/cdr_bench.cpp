// Parsing of Unified CM CDRs: the lines of a generated CDR file of 1,000,000
// records (each into a new record), and the same CDRs as SDI trace lines.
// Counters: bytes of text per second and bytes a record holds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cdr/cdr_data_struct.h"
#include "core/debug_log.h"
#include "tools/full_cdr_line.h"

using namespace sorvane;

namespace {

// Generates a million CDRs as text in memory, in a file form and a trace form, and times parsing
// each line into a new record. Each form is built and split once, on first use, and then only read
// through views. The loops add up records and the bytes they own, and a shared report step turns
// these sums into rates and averages. A last benchmark measures the empty record as a baseline.
constexpr uint64_t kRecords = 1'000'000;

// The file's text and its lines (the two header lines left out).
struct Lines {
  std::string text;
  // These views point into text, so text must not change once they are taken, and a copy of this
  // struct would still refer to the original's text.
  std::vector<std::string_view> lines;
};

const Lines& CdrFile(bool trace) {
  static Lines file[2];
  Lines& f = file[trace ? 1 : 0];
  // Text that is not empty marks this form as already built.
  if (!f.text.empty())
    return f;
  // Sets aside 900 MB at once, so the text is not copied again and again as it grows.
  f.text.reserve(kRecords * 900);
  if (!trace)
    tracegen::AppendCdrHeader(f.text);
  // The views start here: after the header lines in the file form, at 0 in the trace form.
  const size_t body = f.text.size();
  for (uint64_t call = 1; call <= kRecords; ++call) {
    if (trace)
      f.text.append("12/17/2026 08:00:00.111 CCM|AppInfo  |EnvProcessCdr::outputCdrData: CDR "
                    "data (1)-");
    tracegen::AppendFullCdr(f.text, call, 1797523200 + call / 4);
    if (trace)
      f.text.append("|<CLID::StandAloneCluster><NID::10.10.1.10><LVL::Detailed><MASK::0002>");
    f.text.push_back('\n');
  }
  std::string_view rest = std::string_view(f.text).substr(body);
  f.lines.reserve(kRecords);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    f.lines.push_back(rest.substr(0, end));
    // Steps past the newline too. As the text ends in one, rest is then empty and no blank last
    // line is stored; a last line without a newline would still be taken whole.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return f;
}

// The owned bytes and records are sums over all passes, while the lines describe one pass, so only
// the latter are multiplied by the iteration count.
void Report(benchmark::State& state, const Lines& f, size_t ownedBytes, size_t records,
            size_t logRows) {
  size_t bytes = 0;
  // The added 1 counts the newline that the view leaves out.
  for (std::string_view l : f.lines)
    bytes += l.size() + 1;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.lines.size()));
  // Gives 0 rather than dividing by zero when no record was made.
  state.counters["bytes_per_record"] = records ? static_cast<double>(ownedBytes) / records : 0;
  state.counters["text_bytes_per_line"] = static_cast<double>(bytes) / f.lines.size();
  state.counters["log_rows"] = static_cast<double>(logRows);
}

void BM_CdrFileLines(benchmark::State& state) {
  const Lines& f = CdrFile(false);
  size_t owned = 0, records = 0;
  // One log serves all passes, so its row count is read once, after the last of them.
  DebugLog log;
  for (auto _ : state) {
    for (std::string_view line : f.lines) {
      auto r = std::make_shared<CdrDataStruct>(&log);
      r->ProcessRawCdrData(line);
      owned += r->OwnedBytes();
      ++records;
      benchmark::DoNotOptimize(r->dateTimeDisconnectMsec);
    }
  }
  Report(state, f, owned, records, log.Count());
}
BENCHMARK(BM_CdrFileLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CdrTraceLines(benchmark::State& state) {
  const Lines& f = CdrFile(true);
  size_t owned = 0, records = 0;
  DebugLog log;
  for (auto _ : state) {
    for (std::string_view line : f.lines) {
      CdrPtr r = CdrDataStruct::FromTraceLine(line, TraceTimeContext::Sdi(), "8.0", &log);
      owned += r->OwnedBytes();
      ++records;
      benchmark::DoNotOptimize(r->gmtOffsetSecs);
    }
  }
  Report(state, f, owned, records, log.Count());
}
BENCHMARK(BM_CdrTraceLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// An empty record, as other readers make them.
void BM_EmptyRecord(benchmark::State& state) {
  size_t owned = 0, records = 0;
  for (auto _ : state) {
    auto r = std::make_shared<CdrDataStruct>();
    owned += r->OwnedBytes();
    ++records;
    benchmark::DoNotOptimize(r.get());
  }
  state.counters["bytes_per_record"] = static_cast<double>(owned) / records;
}
BENCHMARK(BM_EmptyRecord);

} // namespace
