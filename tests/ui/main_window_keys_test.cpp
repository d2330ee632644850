/*
 * Drives a real main window with synthetic key presses and checks what the keyboard does after
 * focus moves, after a question box closes and at the ends of the message list. Most tests build a
 * Loaded, which writes a generated trace to a per-process folder, parses it and shows the window.
 * They then wait until that window is active, because focus and shortcuts depend on it. A question
 * box blocks its caller, so its answer has to be queued beforehand. The last test loads no trace
 * and only measures column widths under several fonts.
 */
#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "../../bench/tools/tracegen_calls.h"
#include "app/app.h"
#include "filter/filter_state.h"
#include "ui/calls/call_list_window.h"
#include "ui/intake/qt_load_host.h"
#include "ui/main/main_window_frame.h"
#include "ui/main/message_list_delegate.h"
#include "ui/main/message_list_model.h"
#include "ui/main/sorvane_window.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "ui/text_fit_check.h"
#include "ui/ui_tests.h"
#include "views/main/message_row_cells.h"

namespace main_window_keys_test {

using namespace sorvane;
namespace fs = std::filesystem;

namespace {

std::string CallsTrace(int calls) {
  return tracegen::CallsTraceWriter().Write(static_cast<uint64_t>(calls));
}

// The process id in the name keeps test runs going on at the same time apart. Creating a folder
// that already exists does nothing, so each helper can call this without checking first.
fs::path TestDir() {
  const fs::path dir =
      fs::temp_directory_path() /
      ("sorvane-main-window-keys-test-" + std::to_string(QCoreApplication::applicationPid()));
  fs::create_directories(dir);
  return dir;
}

fs::path WriteTrace(const std::string& name, int calls) {
  const fs::path p = TestDir() / name;
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before the path is returned. Binary mode keeps the generated line ends as
  // they are.
  std::ofstream(p, std::ios::binary) << CallsTrace(calls);
  return p;
}

// The main window over a loaded trace, shown and active.
struct Loaded {
  // app has to stay declared before window: the window is constructed from it, and members are
  // destroyed in reverse order, so the window goes first.
  App app;
  SorvaneWindow window{app};
  QStringList messages;

  explicit Loaded(int calls = 4) {
    // Set before parsing, so that a message raised during the load also lands in the list, where a
    // test can check it.
    window.SetMessageDialog([this](const QString& t) { messages << t; });
    app.ParseFiles({WriteTrace("calls.txt", calls)}, true);
    window.show();
    window.activateWindow();
  }
  int Rows() const { return window.ListModel()->rowCount(); }
  SorvaneMenuBar* Bar() const { return window.Frame()->MenuBar(); }
  // Gives false when the focus does not arrive within the wait. A widget gets the focus only in an
  // active window, so callers wait for activation first.
  bool Focus(QWidget* w) {
    w->setFocus();
    return QTest::qWaitFor([w] { return w->hasFocus(); });
  }
};

// Presses the button of that caption in the question box once it is shown
// (the box runs its own event loop).
void AnswerWhenAsked(const QString& caption) {
  // The timer belongs to the application and not to the calling test, because it has to fire
  // inside the nested event loop of the box while the test is still blocked.
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [poll, caption] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The box is not up yet, so the timer keeps running and looks again on its next tick.
    if (!box)
      return;
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == caption) {
        // The timer is stopped before the click, since the click ends the loop of the box. Without
        // a button of exactly this caption it would go on polling.
        poll->stop();
        poll->deleteLater();
        button->click();
        return;
      }
    }
  });
  poll->start(0);
}

} // namespace

class MainWindowKeysTest : public QObject {
  Q_OBJECT

private slots:
  void cleanupTestCase() {
    // With an error code, a failing removal does not throw out of the cleanup.
    std::error_code ec;
    fs::remove_all(TestDir(), ec);
  }
  // Copy, Cut and the other edit items act on the focused text control and
  // are off where none has the focus (the message list).
  void editItemsFollowTheFocusedTextControl() {
    Loaded l;
    QVERIFY(QTest::qWaitForWindowActive(&l.window));
    // The list stands first and last: the second time shows that the items go off again after a
    // text control had turned them on.
    struct Case {
      QWidget* focus;
      bool copy, selectAll, cut;
    } cases[] = {
        {l.window.ListBox1(), false, false, false},
        {l.window.EditField1(), true, true, false}, // read-only
        {l.window.SearchBox(), true, true, true},
        {l.window.ListBox1(), false, false, false},
    };
    for (const Case& c : cases) {
      QVERIFY(l.Focus(c.focus));
      const QString at = c.focus->objectName();
      QCOMPARE(l.Bar()->Item("EditCopy")->isEnabled(), c.copy);
      QVERIFY2(l.Bar()->Item("EditSelectAll")->isEnabled() == c.selectAll, qPrintable(at));
      QVERIFY2(l.Bar()->Item("EditCut")->isEnabled() == c.cut, qPrintable(at));
    }
    // In the search box Copy copies its selection.
    QVERIFY(l.Focus(l.window.SearchBox()));
    QTest::keyClicks(l.window.SearchBox(), "INVITE");
    // Emptied first, so that text left from before cannot pass for the copied selection.
    QApplication::clipboard()->clear();
    QTest::keyClick(l.window.SearchBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(l.window.SearchBox(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("INVITE"));
  }

  // After a paste or a drop answered in the question box, the main window
  // is active again and its shortcuts work without a click.
  void shortcutsWorkAfterAnAnsweredPasteOrDrop_data() {
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("answer");
    QTest::newRow("paste, append") << false << "Append to Existing";
    QTest::newRow("paste, clear") << false << "Clear and Open";
    QTest::newRow("drop, append") << true << "Append to Existing";
    QTest::newRow("drop, clear") << true << "Clear and Open";
  }
  void shortcutsWorkAfterAnAnsweredPasteOrDrop() {
    QFETCH(bool, drop);
    QFETCH(QString, answer);
    Loaded l(2);
    QVERIFY(QTest::qWaitForWindowActive(&l.window));
    const int before = l.Rows();
    QVERIFY(before > 0);
    QVERIFY(l.Focus(l.window.ListBox1()));
    // Has to come before the paste or drop, as those calls return only once the box has been
    // answered.
    AnswerWhenAsked(answer);
    if (drop) {
      l.window.Frame()->ListBox1_DropObject({WriteTrace("dropped.txt", 3)});
    } else {
      QApplication::clipboard()->setText(QString::fromStdString(CallsTrace(3)));
      QTest::keyClick(l.window.ListBox1(), Qt::Key_V, Qt::ControlModifier);
    }
    // Appending the 3-call trace to the 2-call one must add rows. After a clear the new trace
    // stands alone, so its count is not compared with the old one.
    QVERIFY(l.Rows() > before || answer == "Clear and Open");
    QTRY_COMPARE(QApplication::activeWindow(), &l.window);
    CallListWindow* list = l.window.CallListWindowInstance();
    // Hidden before the key press, so its appearance below can only come from Ctrl+Shift+C.
    QVERIFY(!list->isVisible());
    QTest::keyClick(l.window.ListBox1(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(list->isVisible());
    list->hide();
  }

  // Ctrl+E in the search box runs "Correlation Tag", which the menu shows
  // with that key while the box has focus.
  void ctrlEInTheSearchBoxAddsTheCorrelationTag() {
    Loaded l;
    QVERIFY(QTest::qWaitForWindowActive(&l.window));
    l.window.SelectRow(1);
    QVERIFY(l.Focus(l.window.SearchBox()));
    // The menu shows Ctrl+E for this item only while it knows that the search box has the focus,
    // so the shortcut is read after that state has arrived.
    QTRY_VERIFY(l.Bar()->SearchFocus());
    QCOMPARE(l.Bar()->Item("ByCorrelationTag")->shortcut(), QKeySequence("Ctrl+E"));
    QTest::keyClick(l.window.SearchBox(), Qt::Key_E, Qt::ControlModifier);
    const auto& lines = l.window.Filters().ActiveFilters().GetAll();
    QCOMPARE(lines.size(), size_t{1});
    QVERIFY(lines[0]->filterByCorrelationTag);
    QVERIFY(l.messages.isEmpty());
  }

  // Home and End go to the first and the last message.
  void homeAndEndGoToTheFirstAndTheLastMessage() {
    Loaded l;
    QVERIFY(QTest::qWaitForWindowActive(&l.window));
    const int rows = l.Rows();
    // With at least 4 rows the last index is 3 or more, so row 2 is neither end and both keys have
    // to move the selection.
    QVERIFY(rows > 3);
    l.window.SelectRow(2);
    QVERIFY(l.Focus(l.window.ListBox1()));
    QTest::keyClick(l.window.ListBox1(), Qt::Key_End);
    QCOMPARE(l.window.SelectedRow(), rows - 1);
    QTest::keyClick(l.window.ListBox1(), Qt::Key_Home);
    QCOMPARE(l.window.SelectedRow(), 0);
    // The End key of the number pad arrives with an extra modifier and has to work like the plain
    // one.
    QTest::keyClick(l.window.ListBox1(), Qt::Key_End, Qt::KeypadModifier);
    QCOMPARE(l.window.SelectedRow(), rows - 1);
    // The decode pane follows.
    const std::string last = l.window.WindowMsgList()->GetMessageN(rows)->Decode(true);
    QCOMPARE(l.window.EditField1()->toPlainText(), ToQString(last));
  }

  // The default widths fit the usual directions and protocols ("MGCP BH")
  // on any desktop font.
  void directionAndProtocolFitTheirUsualTexts_data() { test_support::AddDesktopFontRows(); }
  void directionAndProtocolFitTheirUsualTexts() {
    QFETCH(QFont, font);
    // Applied before the window is built, so that the window is laid out with this font.
    const test_support::ApplicationFont scope(font);
    App app;
    SorvaneWindow window(app);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView* list = window.ListBox1();
    const QFontMetrics metrics(list->font());
    int total = 0;
    for (int column = 0; column < MessageRowCells::kColumnCount; ++column) {
      total += list->columnWidth(column);
      for (std::string_view text : MessageRowCells::UsualTexts(column)) {
        // The delegate's margin is needed on both sides: a text of 50 px with a margin of 4 would
        // need 58.
        const int need =
            metrics.horizontalAdvance(ToQString(text)) + 2 * MessageListDelegate::kTextMargin;
        QVERIFY2(list->columnWidth(column) >= need,
                 qPrintable(QString("%1 needs %2 of %3 px")
                                .arg(ToQString(text))
                                .arg(need)
                                .arg(list->columnWidth(column))));
      }
    }
    // Still no wider together than the list.
    QVERIFY(total <= list->viewport()->width());
  }
};

} // namespace main_window_keys_test

SORVANE_UI_TEST(main_window_keys_test, main_window_keys_test::MainWindowKeysTest);
#include "main_window_keys_test.moc"
