/*
 * Drives the debug log window through the App that feeds it. Rows logged on an App reach the
 * window's list model in batches through the event loop, and the save button writes them to the
 * path an injected chooser returns, with failures going to an injected reporter. Closing hides the
 * window without cutting it off from the log. Each test declares its App before the window built
 * on that App's debugLog, so the window is destroyed first.
 */
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/app.h"
#include "ui/auxiliary/debug_log_model.h"
#include "ui/auxiliary/debug_log_window.h"
#include "ui/shared/application_router.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "ui/ui_tests.h"
#include "views/shared/command_router.h"

namespace debug_log_window_test {

class DebugLogWindowTest : public QObject {
  Q_OBJECT

private slots:
  void showsLoggedRowsInBatches() {
    sorvane::App app;
    app.LogDebug("before the window");
    sorvane::DebugLogWindow window(app.debugLog);
    QVERIFY(!window.isVisible());
    auto* model = window.Model();
    QCOMPARE(model->rowCount(), 1);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    app.LogDebug(" Pre-parse: Start Reading Messages");
    app.LogDebug("two\nlines");
    QCOMPARE(model->rowCount(), 1); // announced when the event loop runs
    QTRY_COMPARE(model->rowCount(), 3);
    // Two rows logged before the event loop runs are announced by a single rowsInserted, which
    // takes the count from 1 straight to 3.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(model->data(model->index(2)).toString(), QString("two\nlines"));
    QCOMPARE(window.DebugLogList()->model(), model);
  }

  void savesEveryRowWithCrLf() {
    QTemporaryDir dir;
    sorvane::App app;
    app.LogDebug("first");
    app.LogDebug("");
    app.LogDebug("a\nb");
    sorvane::DebugLogWindow window(app.debugLog);
    QString suggested;
    const QString path = dir.filePath("saved.txt");
    window.SetSaveFileChooser([&](QWidget*, const QString& name) {
      suggested = name;
      return path;
    });
    QStringList errors;
    window.SetErrorReporter([&](QWidget*, const QString& t) { errors << t; });
    QTest::mouseClick(window.SaveLogButton(), Qt::LeftButton);
    QCOMPARE(suggested, QString("sorvane-log.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Three rows give three CR LF endings, the empty row included, while the line feed inside the
    // third row is written unchanged.
    QCOMPARE(f.readAll(), QByteArray("first\r\n\r\na\nb\r\n"));
    QVERIFY(errors.isEmpty());
  }

  void saveFailureIsReportedAndCancelWritesNothing() {
    QTemporaryDir dir;
    sorvane::App app;
    app.LogDebug("row");
    sorvane::DebugLogWindow window(app.debugLog);
    QStringList errors;
    window.SetErrorReporter([&](QWidget*, const QString& t) { errors << t; });
    // A null path from the chooser counts as a cancel, so the action ends without a report.
    window.SetSaveFileChooser([&](QWidget*, const QString&) { return QString(); });
    window.SaveLogButton_Action();
    QVERIFY(errors.isEmpty());
    // These subfolders are not created, so the file cannot be opened and the report must name the
    // full path.
    const QString bad = dir.filePath("no/such/folder/log.txt");
    window.SetSaveFileChooser([&](QWidget*, const QString&) { return bad; });
    window.SaveLogButton_Action();
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.front().startsWith("Error writing " + bad));
  }

  void closeOnlyHides() {
    sorvane::App app;
    sorvane::DebugLogWindow window(app.debugLog);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.close();
    QVERIFY(!window.isVisible());
    window.show();
    QVERIFY(
        sorvane::SorvaneMenuBar::RunCommand(&window, sorvane::ApplicationRouter(), "FileClose"));
    QVERIFY(!window.isVisible());
    // Logged with no window on screen, this row must still turn up in the model.
    app.LogDebug("while hidden");
    window.show();
    QTRY_COMPARE(window.Model()->rowCount(), 1);
  }

  void ctrlWHidesTheShownWindowBeforeItsMenuIsOpened() {
    sorvane::App app;
    sorvane::DebugLogWindow window(app.debugLog);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The key is sent to the focused list, so the shortcut has to work from a child widget and not
    // just from the window itself.
    window.DebugLogList()->setFocus();
    QTest::keyClick(window.DebugLogList(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
  }
};

} // namespace debug_log_window_test

SORVANE_UI_TEST(debug_log_window_test, debug_log_window_test::DebugLogWindowTest);
#include "debug_log_window_test.moc"
