/*
 * Checks the memory debugger from two sides: how the debug log window opens and reuses it, and
 * what text its runs append. The first test follows one window from opening to deletion and then
 * asks for another. The second works on a window of its own and counts live FilterData objects.
 */
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "app/app.h"
#include "filter/filter_data.h"
#include "ui/auxiliary/debug_log_window.h"
#include "ui/auxiliary/memory_debug_window.h"
#include "ui/ui_tests.h"

namespace memory_debug_window_test {

using namespace sorvane;

class MemoryDebugWindowTest : public QObject {
  Q_OBJECT

private slots:
  void debugLogButtonOpensOneWindowAndANewOneAfterClose() {
    App app;
    DebugLogWindow log(app.debugLog);
    QVERIFY(log.MemoryDebugButton()->isEnabled());
    QTest::mouseClick(log.MemoryDebugButton(), Qt::LeftButton);
    // A QPointer turns null when its window is deleted, which is how the test notices the deletion
    // after closing.
    QPointer<MemoryDebugWindow> first = log.MemoryDebugButton_Action();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->windowTitle(), QString("Memory Debugger"));
    QCOMPARE(log.MemoryDebugButton_Action(), first.data());

    first->TextArea1()->setPlainText("typed");
    first->close();
    // The deletion may come only with a later pass of the event loop, so the test waits for it.
    // Asking for a window again before that could still meet the old one.
    QTRY_VERIFY(first.isNull());
    MemoryDebugWindow* second = log.MemoryDebugButton_Action();
    QVERIFY(second->TextArea1()->toPlainText().isEmpty());
  }

  void eachRunAppendsACompleteReportWithPlainLineBreaks() {
    MemoryDebugWindow w;
    // These three objects exist only to be counted: the report must list them as 000003. A
    // FilterData alive elsewhere at this moment would change the number.
    FilterData a, b, c;
    w.TextArea1()->setPlainText("note\n");
    QTest::mouseClick(w.RunButton(), Qt::LeftButton);
    const QString once = w.TextArea1()->toPlainText();
    QVERIFY(once.startsWith("note\nObject Count: "));
    QVERIFY(once.contains("\nMemory Used: "));
    QVERIFY(once.contains("\n000003 FilterData\n"));
    QVERIFY(!once.contains('\r'));
    w.PushButton1_Action();
    const QString twice = w.TextArea1()->toPlainText();
    QCOMPARE(twice.count("Object Count: "), 2);
    // The second report starts right where the first text ended, so a run neither rewrites earlier
    // text nor puts a separator of its own in between.
    QVERIFY(twice.startsWith(once + "Object Count: "));
  }
};

} // namespace memory_debug_window_test

SORVANE_UI_TEST(memory_debug_window_test, memory_debug_window_test::MemoryDebugWindowTest);
#include "memory_debug_window_test.moc"
