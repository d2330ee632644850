// The Webex readers (Webex App calling log, cloud-proxy event log, Tahoe
// server trace) over generated logs held in memory, and the unmasking of one
// long line thick with tokens, whose time grew with the square of its size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/app.h"
#include "input/array_iterator.h"
#include "parsers/calling_environment.h"
#include "parsers/webex/tahoe_trace_reader.h"
#include "parsers/webex/webex_app_log_reader.h"
#include "parsers/webex/webex_cp_log_reader.h"
#include "tools/tracegen_webex.h"

using namespace sorvane;

namespace {

using Reader = void (*)(const ParseContext&, ArrayIterator&, const SourceFileRef&,
                        const MessagesToRead&);
using tracegen_webex::WebexWriter;

std::string Generate(WebexWriter::Format format) {
  std::FILE* f = std::tmpfile();
  WebexWriter writer(f, nullptr, false, format, 4, 7);
  while (writer.Written() < (16u << 20))
    writer.Call();
  writer.Flush();
  std::string text(static_cast<size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  const size_t got = std::fread(text.data(), 1, text.size(), f);
  text.resize(got);
  std::fclose(f);
  return text;
}

void Run(benchmark::State& state, Reader reader, const std::string& text) {
  const auto file = std::make_shared<const SourceFile>(SourceFile{"webex.log", "/t/webex.log"});
  ArrayIterator lines = ArrayIterator::FromText(text);
  for (auto _ : state) {
    App app;
    lines.Reset();
    reader(app.ReaderContext(), lines, file, MessagesToRead::All());
    benchmark::DoNotOptimize(app.state.msgList->GetNumMessages());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_WebexAppLog(benchmark::State& state) {
  static const std::string text = Generate(WebexWriter::Format::kApp);
  Run(state, ParseWebexAppWxCalling, text);
}
void BM_WebexCloudProxyLog(benchmark::State& state) {
  static const std::string text = Generate(WebexWriter::Format::kCloudProxy);
  Run(state, ParseWebexCpLog, text);
}
void BM_TahoeTrace(benchmark::State& state) {
  static const std::string text = Generate(WebexWriter::Format::kTahoe);
  Run(state, ParseWebExTahoeTraceFile, text);
}

// One line of the given kilobytes, a token every 8 bytes or so (51,000 in
// 400 KB), every other name known.
void BM_UnmaskLongLine(benchmark::State& state) {
  CallingEnvironment environment;
#pragma GCC diagnostic push
// GCC 12 at -O2 takes "literal" + std::string for an overlapping copy (a false positive).
#pragma GCC diagnostic ignored "-Wrestrict"
  for (int i = 0; i < 100; i += 2)
    environment.emplace("k" + std::to_string(i), "value-" + std::to_string(i));
#pragma GCC diagnostic pop
  std::string line;
  for (int i = 0; line.size() < static_cast<size_t>(state.range(0)) << 10; ++i)
    line += "{!k" + std::to_string(i % 100) + "!} ";
  for (auto _ : state)
    benchmark::DoNotOptimize(UnmaskCallingEnvironmentTokens(line, environment));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(line.size()));
}

} // namespace

BENCHMARK(BM_UnmaskLongLine)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebexAppLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebexCloudProxyLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TahoeTrace)->Unit(benchmark::kMillisecond);
