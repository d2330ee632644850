// Taking over a load of 1,000,000 messages in the main window and painting
// the list for the first time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/message_list.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "ui/main/sorvane_window.h"

namespace {

using namespace sorvane;

// A third each of Q.931, SCCP (half of them without an address) and H.245;
// with `keepalives`, a quarter of the SCCP messages are KeepAliveAcks, which
// the list hides by default.
std::vector<MessagePtr> MakeMessages(bool keepalives) {
  // Both kinds of load share this loop and differ in the name given to some SCCP messages, so
  // their timings compare lists of the same length.
  std::vector<MessagePtr> all;
  constexpr int kCount = 1'000'000;
  all.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    // The remainder picks the protocol: 0 gives Q.931, 1 SCCP and 2 H.245. With 1,000,000 messages
    // that is 333,334 Q.931 and 333,333 of each other kind.
    switch (i % 3) {
    case 0: {
      char frame[64];
      // The counter's low 15 bits become the two bytes after "08 02", so the values repeat after
      // 32,768. For i = 300 the shift gives 01 and the low byte 2C; 300 % 7 is 6, so the frame
      // ends in 90.
      std::snprintf(frame, sizeof frame, "08 02 %02X %02X 45 08 02 80 %s", (i >> 8) & 0x7F,
                    i & 0xFF, i % 7 ? "90" : "91");
      all.push_back(std::make_shared<Q931Message>(Q931TraceFrame{
          .text = std::string("05/12/2026 13:45:10.250 |IsdnMsgData2= ") + frame + "|<CLID::x>",
          .inbound = true,
          .protocol = "Q931",
          .address = "10.1.1.1"}));
      break;
    }
    case 1: {
      std::string handle = "(";
      handle.append(std::to_string(i % 5000)).push_back(')');
      // This case sees i = 1, 4, 7, 10 and so on, so i % 4 == 1 holds for 1, 13, 25: one SCCP
      // message in four. Those numbers are odd, so the KeepAliveAcks carry the address.
      const char* name = keepalives && i % 4 == 1 ? " KeepAliveAck|y" : " OffHook|y";
      auto m = std::make_shared<SkinnyMessage>(
          "x|StationInit: " + handle + name, TraceTimeContext::Sdi(), i % 2 ? "10.2.0.1" : "", "");
      m->SetNodeId("node1");
      all.push_back(std::move(m));
      break;
    }
    default:
      all.push_back(std::make_shared<H245Message>("05/12/2026 13:45:10.250 |H245ASN - TtPid=(" +
                                                      std::to_string(i % 1000) + ") -Outgoing #1",
                                                  "", TraceTimeContext::Sdi()));
    }
  }
  return all;
}

// Each set is built on the first call that asks for it and then kept until the program ends. That
// first call is slow and has to stay outside the timed loop.
const std::vector<MessagePtr>& Messages(bool keepalives) {
  if (keepalives) {
    static const std::vector<MessagePtr> messages = MakeMessages(true);
    return messages;
  }
  static const std::vector<MessagePtr> messages = MakeMessages(false);
  return messages;
}

void TakeOverAndFirstPaint(benchmark::State& state, bool keepalives) {
  App app;
  SorvaneWindow window(app);
  window.resize(1000, 687);
  window.show();
  ContainsMessageType found;
  found.containsQ931Message = found.containsSkinnyMessage = found.containsH245Message = true;
  const std::vector<MessagePtr>& messages = Messages(keepalives);
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_shared<MessageList>();
    // The list is new in each pass, but the messages in it are the same shared objects, so a pass
    // starts with whatever earlier passes left in them.
    for (const MessagePtr& m : messages)
      list->AddMessageWithIndex(m, list->GetNumMessages() + 1);
    state.ResumeTiming();
    window.SetNewMessageList(list, &found);
    // repaint() paints before it returns, which keeps the painting inside the timed part;
    // processEvents() then runs what is still queued.
    window.ListBox1()->viewport()->repaint();
    QApplication::processEvents();
  }
  state.counters["messages"] = static_cast<double>(messages.size());
  state.counters["shown"] = static_cast<double>(window.WindowMsgList()->GetNumMessages());
}

void BM_TakeOverAndFirstPaint(benchmark::State& state) {
  TakeOverAndFirstPaint(state, false);
}
BENCHMARK(BM_TakeOverAndFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TakeOverAndFirstPaintKeepalivesHidden(benchmark::State& state) {
  TakeOverAndFirstPaint(state, true);
}
BENCHMARK(BM_TakeOverAndFirstPaintKeepalivesHidden)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  // Qt chooses its platform plugin while QApplication is constructed, so this must come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
