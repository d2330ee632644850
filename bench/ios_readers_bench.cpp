// The IOS gateway readers: a debug log of SIP, Q.931 and cover-buffer blocks
// between the gateway's one-line entries, and a binary SIP event trace of
// two-fragment messages.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "input/array_iterator.h"
#include "parsers/ios/ios_binary_event_reader.h"
#include "parsers/ios/ios_trace_reader.h"

using namespace sorvane;

namespace {

// Generates gateway traces for 5,000 calls in two forms, a text debug log and a binary event
// trace, and times the reader of each. Both forms take their SIP messages from one block builder;
// the binary one strips the log's wrapper lines and cuts the rest into fixed-size records. The
// input is made once, while each timed pass parses it into a new App, so messages do not pile up
// from pass to pass.
constexpr size_t kCalls = 5'000;

// The block opens with exactly two wrapper lines, the stamp and the direction, before the SIP
// start line. MakeEventTrace relies on that count when it strips them.
std::string SipBlock(size_t call, std::string_view stamp, std::string_view firstLine,
                     std::string_view direction) {
  const std::string n = std::to_string(call);
  std::string text;
  text.append(stamp)
      .append(": //")
      .append(n)
      .append("/80B364F4")
      .append(n)
      .append("/SIP/Msg/ccsipDisplayMsg:\n");
  text.append(direction).append(": SIP UDP message from 10.20.1.1:5060 to 10.20.1.2:5060\n");
  text.append(firstLine).append("\n");
  for (std::string_view header :
       {"Via: SIP/2.0/UDP 10.20.1.1:5060;branch=z9hG4bK32462",
        "From: <sip:4085581528@10.20.1.1>;tag=f1", "To: <sip:9193518470@10.20.1.2>",
        "Date: Mon, 01 Mar 2021 10:00:00 GMT", "CSeq: 101 INVITE", "Max-Forwards: 70",
        "User-Agent: Cisco-SIPGateway/IOS-16.x", "Content-Length: 0"})
    text.append(header) += '\n';
  // Built from the call number, so the INVITE and the 100 Trying of one call carry the same
  // Call-ID.
  text.append("Call-ID: ").append(n).append("@10.20.1.1\n");
  text.append("Cisco-Guid: ").append(n).append("-0000000001-2885119245-3144183656\n\n");
  return text;
}

std::string MakeDebugLog() {
  std::string text = "gw1#show logging\n";
  for (size_t i = 0; i < kCalls; ++i) {
    // This stamp has a year and the later ones do not, so the reader meets both forms within every
    // call.
    text += SipBlock(i, "*Mar  1 2021 10:00:00.017", "INVITE sip:9193518470@10.20.1.2:5060 SIP/2.0",
                     "Received");
    for (int k = 0; k < 3; ++k)
      text.append("*Mar  1 10:00:00.055: //-1/xxxxxxxxxxxx/CCAPI/cc_api_display_ie_subfields: ev ")
          .append(std::to_string(k)) += '\n';
    // Only the first line of this block has a stamp; the indented ones belong to it and have to be
    // gathered by the reader.
    text.append("*Mar  1 10:00:00.110: ISDN Se0/0/0:23 Q931: TX -> SETUP pd = 8  callref = 0x0001\n"
                "        Bearer Capability i = 0x8090A2\n"
                "                Standard = CCITT\n"
                "        Called Party Number i = 0x80, '9193518470'\n");
    text += SipBlock(i, "*Mar  1 10:00:00.130", "SIP/2.0 100 Trying", "Sent");
    text.append("------------------ Cover Buffer ---------------\n"
                "Search-key = 80B364F4\n"
                "CallID = 12\n"
                "-----------------------------------------------\n");
  }
  return text;
}

std::vector<unsigned char> MakeEventTrace() {
  // Each record is 528 bytes: the time in bytes 0 to 7, up to 499 bytes of text from byte 18 (so
  // to 516 at most), the last-fragment flag at 523 and the sent flag at 527.
  constexpr size_t kRecord = 528;
  constexpr size_t kData = 499;
  std::vector<unsigned char> bytes = {0, 0, 0, 184, 0, 0, 2, 16, 0, 0, 0, 0};
  auto record = [&](std::string_view fragment, bool last, bool sent, uint64_t msec) {
    // Starts out all zero, so a fragment shorter than the text area is followed by zeros.
    std::vector<unsigned char> r(kRecord, 0);
    // Writes the time with its highest byte first: b = 0 shifts by 56 and b = 7 by 0, so a time of
    // 258 puts 1 in byte 6 and 2 in byte 7.
    for (int b = 0; b < 8; ++b)
      r[static_cast<size_t>(b)] = static_cast<unsigned char>(msec >> (56 - 8 * b));
    // The second bound cuts off text beyond 499 bytes, which would otherwise run into the flags.
    // The halves made below are shorter than that.
    for (size_t i = 0; i < fragment.size() && i < kData; ++i)
      r[18 + i] = static_cast<unsigned char>(fragment[i]);
    r[523] = last ? 1 : 0;
    r[527] = sent ? 1 : 0;
    bytes.insert(bytes.end(), r.begin(), r.end());
  };
  for (size_t i = 0; i < kCalls; ++i) {
    const std::string block = SipBlock(i, "*Mar  1 10:00:00.017",
                                       "INVITE sip:9193518470@10.20.1.2:5060 SIP/2.0", "Received");
    // The message without its two wrapper lines, in two fragments.
    std::string_view message(block);
    // Each of these two steps drops one line with its newline. The views point into block, which
    // must live until both records are written.
    message.remove_prefix(message.find('\n') + 1);
    message.remove_prefix(message.find('\n') + 1);
    // Cuts by bytes without regard to line ends, so a header may be split between records; with an
    // odd size the second half is one byte longer.
    const size_t half = message.size() / 2;
    // Calls are 40 ms apart, so call 25 is one second after call 0. Both fragments of a message
    // carry the same time.
    const uint64_t msec = 1'614'592'800'000 + i * 40;
    record(message.substr(0, half), false, false, msec);
    record(message.substr(half), true, false, msec);
  }
  return bytes;
}

void BM_IosDebugLog(benchmark::State& state) {
  // The library may run this function several times to settle on an iteration count; being static,
  // the text is built only once.
  static const std::string text = MakeDebugLog();
  const auto file = std::make_shared<const SourceFile>(SourceFile{"gw.log", "/t/gw.log"});
  ArrayIterator lines = ArrayIterator::FromText(text);
  for (auto _ : state) {
    App app;
    // The previous pass left the iterator at the end of the text, so without this later passes
    // would find no lines.
    lines.Reset();
    ParseIosTraceFile(app.ReaderContext(), lines, file, MessagesToRead::All());
    benchmark::DoNotOptimize(app.state.msgList->GetNumMessages());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_IosEventTrace(benchmark::State& state) {
  static const std::vector<unsigned char> bytes = MakeEventTrace();
  const auto file = std::make_shared<const SourceFile>(SourceFile{"gw.dat", "/t/gw.dat"});
  for (auto _ : state) {
    App app;
    ParseIosBinaryEventBytes(app.ReaderContext(), bytes, file);
    benchmark::DoNotOptimize(app.state.msgList->GetNumMessages());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(BM_IosDebugLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IosEventTrace)->Unit(benchmark::kMillisecond);
