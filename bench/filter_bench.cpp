// The filter pass over a million loaded messages: a protocol line, a Call-ID
// line (which looks each SIP message's Call-ID up in the session store), and
// a search text, which needs every SIP message's decode text; and a filter
// set of a thousand text lines over a trace of 39,000 messages.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "core/message_list.h"
#include "filter/filter_pass.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;

namespace {

constexpr int64_t kMessages = 1'000'000;

struct Loaded {
  // Every other message SIP (sipOnly: all), the rest SCCP.
  explicit Loaded(bool sipOnly, int64_t messages = kMessages) : count(messages) {
    auto file = std::make_shared<SourceFile>(SourceFile{"trace.txt", "/traces/trace.txt"});
    for (int64_t i = 0; i < messages; ++i) {
      MessagePtr m;
      if (sipOnly || i % 2 == 0) {
        const std::string call = "call-" + std::to_string(i / 20) + "@10.4.4.4";
        const char* method = (i % 7 == 0) ? "BYE" : "INVITE";
        auto sip = std::make_shared<SIPMessage>(
            app.debugLog,
            SipSplitText{
                .text =
                    std::string(method) +
                    " sip:bob@example.com SIP/2.0\nVia: SIP/2.0/TCP 10.4.4.4:5060;"
                    "branch=z9hG4bK" +
                    std::to_string(i) + "\nFrom: <sip:alice@example.com>;tag=t" +
                    std::to_string(i / 20) + "\nTo: <sip:bob@example.com>\nCall-ID: " + call +
                    "\nCSeq: 1 " + method +
                    "\nContact: <sip:alice@10.4.4.4:5060>\nMax-Forwards: 70\nContent-Length: 0\n\n",
                .sourceIp = "10.4.4.4",
                .destinationIp = "10.5.5.5",
                .epochMsec = 1000 * i,
                .rxTx = "RX"});
        if (i % 40 == 0)
          app.state.sip.sipSessionData.AddSessionData(call, "other-" + call);
        m = sip;
      } else {
        auto sccp = std::make_shared<SkinnyMessage>("x|StationInit: (1) OffHookMessageID|y",
                                                    TraceTimeContext::Sdi(), "", "");
        sccp->SetMessageName("OffHookMessageID");
        m = sccp;
      }
      m->SetSource(file);
      list.AddMessage(std::move(m));
    }
  }
  int64_t count;
  App app;
  MessageList list;
};

Loaded& Mixed() {
  static Loaded loaded(false);
  return loaded;
}
Loaded& SipOnly() {
  static Loaded loaded(true);
  return loaded;
}
Loaded& SmallMixed() {
  static Loaded loaded(false, 39'000);
  return loaded;
}

void Run(benchmark::State& state, Loaded& loaded, const FilterPassSettings& settings) {
  FilterPass pass;
  int64_t shown = 0;
  for (auto _ : state) {
    auto result = pass.Run(settings, loaded.list, &loaded.app.state.sip.sipSessionData, [] {});
    shown = result->GetNumMessages();
    benchmark::DoNotOptimize(result);
  }
  state.counters["shown"] = static_cast<double>(shown);
  state.SetItemsProcessed(state.iterations() * loaded.count);
}

void BM_FilterPassProtocolLine(benchmark::State& state) {
  FilterPassSettings settings;
  FilterData line;
  line.filterByProtocol = true;
  line.protocol = "SIP";
  settings.lines = {line};
  Run(state, Mixed(), settings);
}
BENCHMARK(BM_FilterPassProtocolLine)->Unit(benchmark::kMillisecond);

void BM_FilterPassCallIdLine(benchmark::State& state) {
  FilterPassSettings settings;
  FilterData line;
  line.filterBySipCallId = true;
  line.sipCallId = "other-call-400@10.4.4.4";
  settings.lines = {line};
  Run(state, Mixed(), settings);
}
BENCHMARK(BM_FilterPassCallIdLine)->Unit(benchmark::kMillisecond);

void BM_FilterPassSearchTextOverSip(benchmark::State& state) {
  FilterPassSettings settings;
  settings.useFilterText = true;
  settings.filterText = "TAG=T4000";
  Run(state, SipOnly(), settings);
}
BENCHMARK(BM_FilterPassSearchTextOverSip)->Unit(benchmark::kMillisecond);

// A thousand text lines, a Call-ID each; one in a hundred names a call of
// the trace, the others none, so most messages are tried against every line.
void BM_FilterPassThousandTextLines(benchmark::State& state) {
  FilterPassSettings settings;
  for (int k = 0; k < 1000; ++k) {
    FilterData line;
    line.useFilterText = true;
    line.filterText = k % 100 == 0 ? "Call-ID: call-" + std::to_string(k) + "@10.4.4.4"
                                   : "Call-ID: call-" + std::to_string(50'000 + k) + "@10.4.4.4";
    settings.lines.push_back(line);
  }
  Run(state, SmallMixed(), settings);
}
BENCHMARK(BM_FilterPassThousandTextLines)->Unit(benchmark::kMillisecond);

} // namespace
