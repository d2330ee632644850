// The line store: a trace's text read from a file (LF and CR LF line ends)
// and taken from memory, normalised and split into lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "input/line_store.h"

using namespace sorvane;

namespace {

// Times the line store on generated text of a given size, once from memory and once from a file,
// each with LF and CR LF line ends. The text is made before the timed loop and its size, line ends
// included, gives the byte rate. The file variant writes the text to the temporary folder first
// and removes it after the last pass.
std::string MakeText(size_t bytes, std::string_view lineEnd) {
  static constexpr std::string_view kLines[] = {
      "00000012.000 |08:00:00.002 |SdlSig   |SIPSPISignal |wait |SIPHandler(1,100,72,1) "
      "|SIPTcp(1,100,64,1) |1,100,14,1.1^10.20.0.2^SIPTrunk1 |*TraceFlagOverrode",
      "00000012.001 |08:00:00.002 |AppInfo  |SIPTcp - wait_SdlReadRsp: Incoming SIP TCP message",
      "Via: SIP/2.0/TCP 10.20.0.2:5060;branch=z9hG4bK1",
      "",
  };
  std::string text;
  // The loop overshoots by less than one line, and the longest line with its line end fits in the
  // extra 256 bytes, so the text never has to grow.
  text.reserve(bytes + 256);
  // Repeats the four lines in turn, so every fourth one is empty. The limit is in bytes, so the CR
  // LF text holds fewer lines than the LF text.
  for (size_t i = 0; text.size() < bytes; ++i)
    text.append(kLines[i % std::size(kLines)]).append(lineEnd);
  return text;
}

void FromText(benchmark::State& state, std::string_view lineEnd) {
  // The argument is in MiB: 64 shifted by 20 gives 67,108,864 bytes.
  const std::string text = MakeText(static_cast<size_t>(state.range(0)) << 20, lineEnd);
  for (auto _ : state) {
    auto store = LineStore::FromText(text);
    benchmark::DoNotOptimize(store->LineCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ReadFile(benchmark::State& state, std::string_view lineEnd) {
  const std::string text = MakeText(static_cast<size_t>(state.range(0)) << 20, lineEnd);
  // The length of the line end, 1 or 2, tells the LF file from the CR LF file.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("sorvane_line_store_bench_" + std::to_string(lineEnd.size()));
  if (FILE* f = std::fopen(path.string().c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  for (auto _ : state) {
    auto read = LineStore::ReadFile(path);
    benchmark::DoNotOptimize(read.store->LineCount());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK_CAPTURE(FromText, Lf, "\n")->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FromText, CrLf, "\r\n")->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadFile, Lf, "\n")->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadFile, CrLf, "\r\n")->Arg(64)->Unit(benchmark::kMillisecond);
