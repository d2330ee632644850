// Reading, line splitting and kind detection of a generated trace.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "load/marker_chain.h"
#include "load/trace_kind_detector.h"

namespace {

// A 64 MB SDI-style file in the temporary folder, made once: noise lines,
// with (or without) one marker line at the end so detection scans it all.
std::filesystem::path MakeTrace(bool crlf, bool markerAtEnd) {
  // Both flags go into the name, so each variant has its own file, such as
  // sorvane-intake-bench-crlf-late.txt.
  const std::string name = std::string("sorvane-intake-bench-") + (crlf ? "crlf" : "lf") +
                           (markerAtEnd ? "-late" : "-none") + ".txt";
  const auto path = std::filesystem::temp_directory_path() / name;
  // A file from an earlier run is reused as it is, so after a change to the generated lines the
  // old files must be deleted by hand.
  if (std::filesystem::exists(path))
    return path;
  // Binary mode keeps the line ends exactly as written; text mode on Windows would turn LF into CR
  // LF and blur the two variants.
  std::ofstream out(path, std::ios::binary);
  const std::string eol = crlf ? "\r\n" : "\n";
  std::string line;
  uint64_t written = 0;
  // The size is tested before each line, so the file passes 67,108,864 bytes by less than one
  // line.
  for (uint64_t i = 0; written < (64u << 20); ++i) {
    line = "12/17/2026 10:15:23.123 CCM|" + std::to_string(i) +
           ". LineCdpc(1): -dispatchToAllDevices-, sigName=CcSetupReq, device=SEP001122334455|"
           "<CLID::StandAloneCluster><NID::10.10.10.11><CT::1,100,45,1.11><IP::10.10.20.55>" +
           eol;
    out << line;
    written += line.size();
  }
  if (markerAtEnd)
    out << "12/17/2026 10:15:23.123 CCM|Request sent at 1" << eol;
  // The stream closes on return, which flushes its last bytes before the caller asks for the
  // file's size.
  return path;
}

void BM_DetectTraceKind(benchmark::State& state, bool crlf, bool markerAtEnd) {
  const auto path = MakeTrace(crlf, markerAtEnd);
  const auto size = std::filesystem::file_size(path);
  for (auto _ : state) {
    // Each pass starts with a new App and so a new debug log; making it is part of the measured
    // time.
    sorvane::App app;
    sorvane::DetectedFile d = sorvane::DetectTraceKind(app.debugLog, path);
    benchmark::DoNotOptimize(d.kind);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The first two cases differ only in their line ends, the first and third only in whether the
// marker is there.
BENCHMARK_CAPTURE(BM_DetectTraceKind, lf_marker_last, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DetectTraceKind, crlf_marker_last, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DetectTraceKind, lf_no_marker, false, false)->Unit(benchmark::kMillisecond);

void BM_MarkerChainLine(benchmark::State& state) {
  const std::string line =
      "12/17/2026 10:15:23.123 CCM|LineCdpc(1): -dispatchToAllDevices-, sigName=CcSetupReq, "
      "device=SEP001122334455|<CLID::StandAloneCluster><NID::10.10.10.11>";
  // Fetched ahead of the loop, so only the matching is timed.
  const auto& chain = sorvane::MarkerChain::Instance();
  for (auto _ : state)
    benchmark::DoNotOptimize(chain.MatchLine(line));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_MarkerChainLine);

} // namespace
