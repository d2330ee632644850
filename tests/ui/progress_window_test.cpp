/*
 * Checks the shared load-progress window: one instance serves until it is closed, its texts fit in
 * different fonts, and a file load shows it modally and closes it again. In the load case
 * LookingReader is installed as the trace reader and runs in the middle of ParseFiles. It copies
 * the window's state into the file-wide `seen`, which the test compares after the load has
 * returned. Each case closes the window at its end, so that the next one begins with the default
 * texts.
 */
#include <QtTest>

#include <QLabel>
#include <QProgressBar>

#include "app/app.h"
#include "load/trace_reader_registry.h"
#include "ui/intake/progress_window.h"
#include "ui/intake/qt_load_host.h"
#include "ui/shared/qt_text.h"
#include "ui/text_fit_check.h"
#include "ui/ui_tests.h"

namespace progress_window_test {

using sorvane::ProgressWindow;
using sorvane::ToStdString;

namespace {

struct Seen {
  bool visible = false;
  bool modal = false;
  QString line1;
  QString line2;
};
// Filled during the load and read after it, because the window is already closed by the time
// ParseFiles returns.
Seen seen;

void LookingReader(const sorvane::ParseContext& ctx, sorvane::ArrayIterator& lines,
                   const sorvane::SourceFileRef& file, const sorvane::MessagesToRead&) {
  ProgressWindow* w = ProgressWindow::DefaultInstance();
  seen = {w->isVisible(), w->isModal(), w->textLine1->text(), w->textLine2->text()};
  // One line becomes one message, which is why the load case expects a count of 1.
  auto m = std::make_shared<sorvane::Message>(std::string(lines.ReadLine()));
  m->SetSource(file);
  ctx.state.msgList->AddMessage(m);
}

} // namespace

class ProgressWindowTest : public QObject {
  Q_OBJECT

private slots:
  void oneWindowUntilClosed() {
    ProgressWindow* a = ProgressWindow::DefaultInstance();
    QCOMPARE(ProgressWindow::DefaultInstance(), a);
    QCOMPARE(a->windowTitle(), QString("Processing Files"));
    QCOMPARE(a->textLine1->text(), QString("Label:"));
    QCOMPARE(a->textLine11->text(), QString("Progress:"));
    QCOMPARE(a->progressBar1->value(), 100);
    QCOMPARE(a->size(), QSize(460, 149));
    a->SetTextLine1("changed");
    a->Show();
    // Escape does not close it; only the load does.
    QTest::keyClick(a, Qt::Key_Escape);
    QVERIFY(a->isVisible());
    a->Close();
    QVERIFY(!a->isVisible());
    ProgressWindow* b = ProgressWindow::DefaultInstance();
    // The text set on the first window is gone. Comparing b with a would prove less, since a new
    // object may reuse an old address.
    QCOMPARE(b->textLine1->text(), QString("Label:"));
    b->Close();
  }

  // "Progress:" and the lines are whole on any desktop font, and the bar
  // starts after the label and ends where it is laid out.
  void textsFitTheirLabels_data() { sorvane::test_support::AddDesktopFontRows(); }
  void textsFitTheirLabels() {
    QFETCH(QFont, font);
    const sorvane::test_support::ApplicationFont scope(font);
    ProgressWindow* w = ProgressWindow::DefaultInstance();
    w->SetTextLine1("Opening file 1 of 1");
    w->SetTextLine2("Current File: trace.txt");
    w->SetTimeRemainingText("Estimating Time Remaining...");
    w->Show();
    QCOMPARE(sorvane::test_support::CutTexts(w), QStringList());
    QVERIFY(w->textLine11->geometry().right() < w->progressBar1->geometry().left());
    // QRect::right() is left + width - 1, so a bar at x = 91 with width 348 ends at 438, inside
    // the 460 pixels of the window.
    QCOMPARE(w->progressBar1->geometry().right(), 91 + 348 - 1);
    QVERIFY(w->progressBar1->geometry().right() < w->width());
    w->Close();
  }

  void aLoadShowsItModalAndClosesIt() {
    // The process id keeps test programs running at the same time out of each other's folder.
    const QString dir =
        QDir::tempPath() +
        QString("/sorvane-progress-test-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    QFile f(dir + "/trace.txt");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("StationInit: 1\n");
    f.close();

    sorvane::App app;
    // Declared after app and so destroyed before it, while app.traceReaders still exists.
    sorvane::ScopedTraceReader reader(app.traceReaders, 1, &LookingReader);
    sorvane::QtLoadHost host;
    QStringList messages;
    // Messages are collected instead of shown, so a load that complains fails the isEmpty() check
    // below.
    host.showMessage = [&messages](const QString& t) { messages << t; };
    app.loadHost = &host;
    app.ParseFiles({std::filesystem::path(ToStdString(dir + "/trace.txt"))}, true);
    QVERIFY(seen.visible);
    QVERIFY(seen.modal);
    QCOMPARE(seen.line1, QString("Opening file 1 of 1"));
    QCOMPARE(seen.line2, QString("Current File: trace.txt"));
    QVERIFY(messages.isEmpty());
    QCOMPARE(app.state.msgList->GetNumMessages(), int64_t{1});
    // Lets events queued by the closing run before the instance is asked for again.
    QCoreApplication::processEvents();
    ProgressWindow* after = ProgressWindow::DefaultInstance();
    QVERIFY(!after->isVisible());
    QCOMPARE(after->textLine1->text(), QString("Label:"));
    after->Close();
    QDir(dir).removeRecursively();
  }
};

} // namespace progress_window_test

SORVANE_UI_TEST(progress_window_test, progress_window_test::ProgressWindowTest);
#include "progress_window_test.moc"
