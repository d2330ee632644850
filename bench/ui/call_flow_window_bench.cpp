// Painting one screen (body, header and time strip) of a 100,000-row ladder
// diagram offscreen, at the top and far down, and one horizontal scroll step
// of a diagram of many columns in the window (the check boxes follow the
// columns in view; the repaint it asks for is not counted). With
// --screenshot=FILE and trace files, writes the call-flow window of their
// diagram to a PNG instead.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/message_list.h"
#include "ui/callflow/call_flow_window.h"
#include "ui/callflow/qt_diagram_surface.h"
#include "views/callflow/msc_draw.h"

namespace {

using namespace sorvane;

MscDraw& Diagram() {
  static MscDraw msc = [] {
    MscDraw m;
    m.InitMarginsAndSpacing(75, 0, 25, 150);
    for (int c = 0; c < 12; ++c)
      m.AddDevice("10.1.1." + std::to_string(c + 1));
    for (int i = 0; i < 100000; ++i) {
      MscMessage row;
      row.srcNode = "10.1.1." + std::to_string(i % 12 + 1);
      row.destNode = "10.1.1." + std::to_string((i * 7 + 3) % 12 + 1);
      row.msgText = "200 OK w/ SDP (sendrecv)  (101 INVITE)";
      row.protocol = "SIP";
      row.msgTimestamp = "10:00:00.000";
      row.protocolReference = "call" + std::to_string(i / 7);
      row.secondaryProtocolReference = row.protocolReference + "to";
      m.AddMessage(std::move(row));
    }
    return m;
  }();
  return msc;
}

void PaintScreen(benchmark::State& state, int64_t firstRow) {
  MscDraw& msc = Diagram();
  IpAddrDescriptionMap aliases;
  QImage body(768, 514, QImage::Format_RGB32);
  QImage header(781, 62, QImage::Format_RGB32);
  QImage times(110, 530, QImage::Format_RGB32);
  msc.topOffset = -firstRow * msc.spaceBetweenLines;
  for (auto _ : state) {
    {
      QPainter p(&body);
      p.setFont(QtDiagramSurface::CanvasFont());
      QtDiagramSurface g(p, body.width(), body.height());
      msc.DrawDiagram(g);
    }
    {
      QPainter p(&header);
      p.setFont(QtDiagramSurface::CanvasFont());
      QtDiagramSurface g(p, header.width(), header.height());
      msc.DrawHeader(g, aliases);
    }
    {
      QPainter p(&times);
      p.setFont(QtDiagramSurface::CanvasFont());
      QtDiagramSurface g(p, times.width(), times.height());
      msc.DrawTimestamps(g);
    }
    benchmark::ClobberMemory();
  }
}

void BM_PaintScreenTop(benchmark::State& state) {
  PaintScreen(state, 0);
}
BENCHMARK(BM_PaintScreenTop)->Unit(benchmark::kMillisecond);

void BM_PaintScreenFarDown(benchmark::State& state) {
  PaintScreen(state, 99000);
}
BENCHMARK(BM_PaintScreenFarDown)->Unit(benchmark::kMillisecond);

// One step of the horizontal bar (the wheel's three units) over a diagram of
// that many columns, in a shown window of the design size.
void BM_HorizontalScrollStep(benchmark::State& state) {
  App app;
  CallFlowWindow window(app);
  auto diagram = std::make_unique<MscDraw>();
  diagram->InitMarginsAndSpacing(75, 0, 25, 150);
  const int64_t columns = state.range(0);
  for (int64_t k = 0; k < columns; ++k)
    diagram->AddDevice("10." + std::to_string(k / 65536) + "." + std::to_string(k / 256 % 256) +
                       "." + std::to_string(k % 256));
  for (int64_t i = 0; i < 40; ++i) {
    MscMessage row;
    row.srcNode = "10.0.0." + std::to_string(i % 2);
    row.destNode = "10.0.0." + std::to_string(1 - i % 2);
    row.msgText = "INVITE";
    row.protocol = "SIP";
    row.msgTimestamp = "10:00:00.000";
    diagram->AddMessage(std::move(row));
  }
  window.SetDiagram(std::move(diagram));
  window.show();
  QApplication::processEvents();
  QScrollBar* bar = window.HorizScroll();
  const int maximum = bar->maximum();
  int value = 0;
  for (auto _ : state) {
    value = value + 3 <= maximum ? value + 3 : 0;
    bar->setValue(value);
  }
  state.counters["boxes"] = window.ColumnCheckboxWidgets();
  // The repaints asked for are dropped with the window.
}
BENCHMARK(BM_HorizontalScrollStep)
    ->Arg(10)
    ->Arg(2800)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond);

int Screenshot(const char* file, const std::vector<std::string>& traces) {
  App app;
  app.parallelLoads = false;
  std::vector<std::filesystem::path> paths(traces.begin(), traces.end());
  app.ParseFiles(paths, true);
  CallFlowWindow* window = CallFlowWindow::GenerateDiagram(app, app.state.msgList, {});
  if (!window)
    return 1;
  window->resize(890, 640);
  QApplication::processEvents();
  return window->grab().save(file) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
      std::vector<std::string> traces(argv + i + 1, argv + argc);
      return Screenshot(argv[i] + 13, traces);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
