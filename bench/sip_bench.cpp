// SIP message construction and session correlation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "core/regex.h"
#include "parsers/cucm/app_info_branch.h"
#include "parsers/sip_flavours/sip_flavour_table.h"
#include "protocols/sip/sip_message.h"
#include "protocols/sip/sip_session_map_data.h"

using namespace sorvane;

namespace {

// Times SIP message construction from wrapped Unified CM text, from text already split from its
// addresses and time, and from a CUSP line built to nearly match. Beside these it times smaller
// parts of the work: picking the flavour, classifying an AppInfo line and running one regular
// expression. A last benchmark joins a chain of sessions. Where an App is needed for its debug
// log, it is made before the loop, so its setup is not in the figures.
const char kInvite[] =
    "INVITE sip:1000@10.0.0.2:5060 SIP/2.0\n"
    "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bK1\n"
    "From: \"Alice\" <sip:2000@10.0.0.1>;tag=abc123\n"
    "To: <sip:1000@10.0.0.2>\n"
    "Call-ID: call-1@10.0.0.1\n"
    "CSeq: 101 INVITE\n"
    "Cisco-Guid: 12-34-56-78\n"
    "Session-ID: 0123456789abcdef0123456789abcdef;remote=fedcba9876543210fedcba9876543210\n"
    "Content-Type: application/sdp\n"
    "Content-Length: 0\n";

// A CUSP entry line that nearly matches: its last address has no dots.
std::string NearMatchingCuspText(int repeats) {
  std::string line = "Request received at 02 Jan 2024 10:00:00,123 on ";
  // Each repeat adds 18 bytes and one more " on port " where the pattern can split the line, so
  // the number of ways to try grows with repeats while the text still can't match.
  for (int i = 0; i < repeats; ++i)
    line.append("1.2.3.4 on port 5 ");
  line.append("from the Local IP x on port 5\n");
  return line + kInvite;
}

std::string Id(int n) {
  // Room for 32 hex digits and the closing zero; Id(10) is 31 zeros and an "a".
  char buf[33];
  std::snprintf(buf, sizeof buf, "%032x", n);
  return buf;
}

} // namespace

static void BM_UnifiedCmInvite(benchmark::State& state) {
  App app;
  const std::string text =
      std::string("10/02/2024 10:00:00.123 CCM|Incoming SIP TCP message from 10.1.2.3 on port "
                  "5060 index 1\n[1,NET]\n") +
      kInvite;
  for (auto _ : state) {
    SIPMessage m(app.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = text});
    benchmark::DoNotOptimize(m.GetCallId());
  }
}
BENCHMARK(BM_UnifiedCmInvite);

// Picking the trace flavour of a Unified CM text, which passes every text
// row: one pass for all needles against one search per needle.
static void BM_FlavourFind(benchmark::State& state) {
  App app;
  SipFlavourInput in(app.debugLog);
  in.text = std::string("10/02/2024 10:00:00.123 CCM|Incoming SIP TCP message from 10.1.2.3 on "
                        "port 5060 index 1\n[1,NET]\n") +
            kInvite;
  // 0 runs one search per row and 1 the single pass, over the same text, so their bytes per second
  // compare directly.
  const bool onePass = state.range(0) == 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(onePass ? DefaultSipFlavours().Find(in.text, in)
                                     : DefaultSipFlavours().FindRowByRow(in.text, in));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.text.size()));
}
BENCHMARK(BM_FlavourFind)->ArgName("onePass")->Arg(0)->Arg(1);

// The branch of an SDL AppInfo text that opens no message (most of them).
static void BM_ClassifyAppInfo(benchmark::State& state) {
  const std::string text =
      "08:00:00.014 CCM|AppInfo  |LineCdpc(32): -dispatchToAllDevices-, sigName=CcNotifyReq, "
      "device=SEP00112233|<CLID::StandAloneCluster><NID::10.10.1.10><LVL::Detailed>";
  const MessagesToRead toRead = MessagesToRead::All();
  for (auto _ : state)
    benchmark::DoNotOptimize(ClassifyAppInfo(text, toRead));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ClassifyAppInfo);

static void BM_PreSplitInvite(benchmark::State& state) {
  App app;
  for (auto _ : state) {
    // No entry line has to be recognised here: addresses, time and direction come as fields, so
    // the gap to BM_UnifiedCmInvite shows roughly what the wrapped text costs.
    SIPMessage m(app.debugLog, SipSplitText{.text = kInvite,
                                            .sourceIp = "10.0.0.1",
                                            .destinationIp = "10.0.0.2",
                                            .epochMsec = 1000,
                                            .rxTx = "RX"});
    benchmark::DoNotOptimize(m.GetCallId());
  }
}
BENCHMARK(BM_PreSplitInvite);

// The whole constructor on a near-matching CUSP entry line of the given length.
static void BM_CuspNearMatchConstructor(benchmark::State& state) {
  App app;
  const std::string text = NearMatchingCuspText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SIPMessage m(app.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = text});
    benchmark::DoNotOptimize(m.GetCallId());
  }
  // This counts the INVITE after the entry line too, not the entry line alone.
  state.counters["line_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CuspNearMatchConstructor)->Arg(10)->Arg(400)->Arg(4000);

// For comparison: the entry pattern alone on the same text (ends on the
// backtracking limit).
static void BM_CuspNearMatchPlainPattern(benchmark::State& state) {
  // Static, so the pattern is compiled once although the library calls this function several
  // times, and never inside the loop.
  static const Regex entry(
      R"((Request|Response) (received|sent) at.*(\d\d) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\d\d\d\d) (\d\d):(\d\d):(\d\d),(\d\d\d).*(on|to the Remote IP) (.*\..*\..*\..*) on port (.*) from the (Local|Remote) IP (.*\..*\..*\..*) on port (.*))");
  const std::string text = NearMatchingCuspText(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(entry.Search(text));
}
BENCHMARK(BM_CuspNearMatchPlainPattern)->Arg(10)->Arg(400)->Arg(4000);

static void BM_CorrelateChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // A new store each time, since correlating a store that is already joined would be different
    // work; adding the sessions is therefore timed too.
    SipSessionMapData store;
    // Call i holds ids i + 1 and i + 2, so call0 (1, 2) and call1 (2, 3) share id 2 and all n
    // calls form one chain.
    for (int i = 0; i < n; ++i)
      store.AddSessionData(Id(i + 1), Id(i + 2), "call" + std::to_string(i));
    store.CorrelateSessionData();
    benchmark::DoNotOptimize(store.FindSessionDataForCallId("call0"));
  }
}
BENCHMARK(BM_CorrelateChain)->Arg(100000)->Unit(benchmark::kMillisecond);
