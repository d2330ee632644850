// The client, phone and conference-server SIP log readers over a log of
// SIP blocks (each with its end marker, address line and a few log lines).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "input/array_iterator.h"
#include "parsers/clients/cms_sip_trace_reader.h"
#include "parsers/clients/csf_log_reader.h"
#include "parsers/phones/mpp_log_reader.h"
#include "parsers/phones/synergy_lite_log_reader.h"

using namespace sorvane;

namespace {

using Reader = void (*)(const ParseContext&, ArrayIterator&, const SourceFileRef&,
                        const MessagesToRead&);

// Times four SIP log readers on logs made in memory. MakeLog writes blocks of one INVITE, an end
// marker, an optional address line and four lines that carry no SIP, and the callers vary the
// opening text, the line ending and the address line to suit each reader. Run then replays the
// same text through the given reader, with a new App for each pass, and reports throughput against
// the size of that text.
std::string MakeLog(std::string_view start, std::string_view lineEnd, std::string_view address,
                    size_t blocks) {
  std::string text;
  for (size_t i = 0; i < blocks; ++i) {
    const std::string n = std::to_string(i);
    text.append(start).append("INVITE sip:2001@10.10.1.20 SIP/2.0").append(lineEnd) += '\n';
    for (std::string_view header :
         {"Via: SIP/2.0/TLS 10.10.1.50:5061;branch=z9hG4bK77", "From: <sip:1001@10.10.1.20>;tag=9",
          "To: <sip:2001@10.10.1.20>", "CSeq: 101 INVITE", "Allow: INVITE,ACK,BYE,CANCEL",
          "User-Agent: Cisco-Bench/1.0", "Content-Length: 0", ""})
      text.append(header).append(lineEnd) += '\n';
    // The block number goes into Call-ID and Cisco-Guid, so each block is a call of its own and
    // not a repeat of the one before.
    text.append("Call-ID: b").append(n).append("@10.10.1.50").append(lineEnd) += '\n';
    text.append("Cisco-Guid: ").append(n).append("-1-2-3").append(lineEnd) += '\n';
    text.append("::End-Of-Sip-Message::\n");
    // An empty address leaves the line out, as for the MPP log, whose opening text already holds
    // the peer address.
    if (!address.empty())
      text.append(address).append("sent to [10.10.1.20]:5060\n");
    for (int k = 0; k < 4; ++k)
      text.append("Dec 17 08:00:00.123456 (1235) task- heartbeat, nothing to report\n");
  }
  return text;
}

void Run(benchmark::State& state, Reader reader, const std::string& text) {
  const auto file = std::make_shared<const SourceFile>(SourceFile{"sip.log", "/t/sip.log"});
  ArrayIterator lines = ArrayIterator::FromText(text);
  for (auto _ : state) {
    App app;
    // The reader uses up the lines, so the iterator is rewound for every pass.
    lines.Reset();
    reader(app.ReaderContext(), lines, file, MessagesToRead::All());
    benchmark::DoNotOptimize(app.state.msgList->GetNumMessages());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

constexpr size_t kBlocks = 20'000;

void BM_JabberLog(benchmark::State& state) {
  // The library may call the function more than once to settle the iteration count; the static
  // text is then built only the first time.
  static const std::string text =
      MakeLog("2026-12-17 08:00:00,123 DEBUG [0x7f01] [platform_print_sip_msg] - sipio-sent---> ",
              "", "2026-12-17 08:00:00,124 INFO [0x7f01] - [[MESSAGE_1.0]]: ", kBlocks);
  Run(state, ParseCsfTraceFile, text);
}
void BM_SynergyLiteLog(benchmark::State& state) {
  // This opening ends in a line break, so INVITE starts its own line, and the line ending is the
  // two characters ^ and M, not a carriage return.
  static const std::string text = MakeLog("Dec 17 08:00:00.123456 JAVA-sipio-sent---> \n", "^M",
                                          "Dec 17 08:00:00.123457 JAVA-[[MESSAGE_1.0]]: ", kBlocks);
  Run(state, ParseSynergyLiteTraceFile, text);
}
void BM_MppPhoneLog(benchmark::State& state) {
  static const std::string text = MakeLog(
      "Dec 17 08:00:00.123456 (1234) voice- =====> Send (TLS) [10.10.1.20]:5061 SIP MSG::  ", "^M",
      "", kBlocks);
  Run(state, ParseMppPhoneLog, text);
}
void BM_CmsSipTrace(benchmark::State& state) {
  static const std::string text = MakeLog(
      "Dec 17 08:00:00.123456 (1234) voice- <===== Recv (TCP) [10.10.1.20]:5060 SIP MSG::  ", "",
      "Dec 17 08:00:00.123457 JAVA-[[MESSAGE_1.0]]: ", kBlocks);
  Run(state, ParseCmsSipTrace, text);
}

} // namespace

BENCHMARK(BM_JabberLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SynergyLiteLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MppPhoneLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmsSipTrace)->Unit(benchmark::kMillisecond);
