/*
 * Tests the frame around the main window's list: the placing of controls, the splitter, files from
 * the command line or a drop, and the state of menu items. A harness supplies a bare list and
 * decode pane, and hooks through which the frame asks for the loaded messages and requests loads.
 * Requested loads are only recorded, so a test checks which files were passed on and whether the
 * old load was to be cleared. Whether messages are loaded is decided by the harness's own list,
 * which a test sets by hand.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "app/app.h"
#include "core/message.h"
#include "core/message_list.h"
#include "ui/main/main_window_dialogs.h"
#include "ui/main/main_window_frame.h"
#include "ui/main/main_window_layout.h"
#include "ui/main/splitter_canvas.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "ui/ui_tests.h"
#include "views/shared/command_router.h"

namespace main_window_frame_test {

using namespace sorvane;
namespace fs = std::filesystem;

namespace {

// Records texts instead of opening modal boxes, which would halt the test, and gives a preset
// answer to the drop question while counting how often it is asked.
class FakeDialogs : public MainWindowDialogs {
public:
  void ShowMessage(QWidget*, const QString& text) override { messages << text; }
  void ShowError(QWidget*, const QString& text) override { errors << text; }
  TraceLoadRequests::DropChoice AskDropChoice(QWidget*) override {
    ++questions;
    return answer;
  }
  QString ChooseSaveFile(QWidget*, const QString&, const QString&) override { return {}; }
  QStringList messages, errors;
  int questions = 0;
  TraceLoadRequests::DropChoice answer = TraceLoadRequests::DropChoice::kDoNothing;
};

// One recorded load request: the files in the order given, and whether the old load goes first.
struct Load {
  std::vector<fs::path> files;
  bool clearFirst;
};

// The list side as the frame finds it: a list and a decode pane by name.
struct Harness {
  // Declared before the window, so it is destroyed after it.
  App app;
  QMainWindow window;
  QWidget* content = nullptr;
  QStandardItemModel model{0, 8};
  FakeDialogs dialogs;
  std::vector<Load> loads;
  std::shared_ptr<MessageList> all;
  MainWindowFrame* frame = nullptr;

  Harness() {
    content = new QWidget(&window);
    auto* list = new QTableView(content);
    // The object names must be set before the frame is built, because the frame looks the two
    // widgets up by them.
    list->setObjectName("ListBox1");
    list->setModel(&model);
    auto* pane = new QPlainTextEdit(content);
    pane->setObjectName("EditField1");
    window.setCentralWidget(content);
    MainWindowFrame::Hooks hooks;
    // The hooks read the member at each call, so a test can set or replace the list after the
    // frame exists. Until then they return null.
    hooks.allMessages = [this] { return all; };
    hooks.unfilteredMessages = [this] { return all; };
    hooks.shownMessages = [this] { return all.get(); };
    hooks.load = [this](const std::vector<fs::path>& files, bool clearFirst) {
      loads.push_back({files, clearFirst});
    };
    frame = new MainWindowFrame(&window, content, app, hooks);
    frame->SetDialogs(&dialogs);
  }
  template <class T> T* Find(const char* name) { return content->findChild<T*>(name); }
};

// Creates a small file; the directory has to exist already.
void Touch(const fs::path& p) {
  std::ofstream(p) << "x\n";
}

} // namespace

class MainWindowFrameTest : public QObject {
  Q_OBJECT

private slots:
  void controlsFollowTheLayoutTable();
  void splitterAndResizeKeepTheirLimits();
  void commandLineLoadsInOneClearingLoad();
  void dropsAskOnlyOnceSomethingIsLoaded();
  void appendOpenFollowsTheLoadedList();
};

void MainWindowFrameTest::controlsFollowTheLayoutTable() {
  Harness h;
  // isVisible() is true only once the window itself is shown, so the visibility checks below
  // depend on this.
  h.window.show();
  int checked = 0;
  for (const MainWindowLayout::Control& c : MainWindowLayout::Controls()) {
    const QString name = ToQString(c.name);
    QObject* object = h.content->findChild<QObject*>(name);
    if (c.kind == MainWindowLayout::Kind::kRoundRect || c.name.starts_with("DragDropLabel"))
      continue; // the list side's hint
    QVERIFY2(object, qPrintable(name));
    ++checked;
    // A timer is a QObject but no widget, so it is checked here and skips the widget checks that
    // follow.
    if (c.kind == MainWindowLayout::Kind::kTimer) {
      auto* timer = qobject_cast<QTimer*>(object);
      QVERIFY(timer->isSingleShot());
      QCOMPARE(timer->interval(), 500);
      QVERIFY(!timer->isActive()); // stopped by the construction
      continue;
    }
    auto* w = qobject_cast<QWidget*>(object);
    const QString caption = ToQString(c.caption);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      QCOMPARE(b->text(), caption);
    if (auto* l = qobject_cast<QLabel*>(w))
      QCOMPARE(l->text(), caption);
    // A control marked as not built carries the common tip instead of its own and is disabled even
    // without the kDisabled flag.
    const bool built = !(c.start & MainWindowLayout::kNotBuilt);
    const std::string_view tip = built ? c.tooltip : MainWindowLayout::kNotAvailableTip;
    QCOMPARE(w->toolTip(), ToQString(tip));
    QCOMPARE(w->isEnabled(), built && !(c.start & MainWindowLayout::kDisabled));
    QCOMPARE(w->isVisible(), !(c.start & MainWindowLayout::kHidden));
    if (auto* box = qobject_cast<QCheckBox*>(w))
      QCOMPARE(box->isChecked(), bool(c.start & MainWindowLayout::kTicked));
    // These three are sized by the splitter layout rather than taken straight from the table;
    // their places are checked after the loop.
    if (c.name != "ListBox1" && c.name != "EditField1" && c.name != "Canvas1")
      QCOMPARE(w->geometry(), QRect(c.rect.left, c.rect.top, c.rect.width, c.rect.height));
  }
  // Guards the loop itself: an entry that is added, lost or newly skipped changes the count.
  QCOMPARE(checked, 33);
  QCOMPARE(h.Find<QComboBox>("CallListPopup")->currentText(), QString("All Calls"));
  // List, bar and pane stack without gaps: 42 + 302 = 344, and 344 + 7 = 351.
  QCOMPARE(h.Find<QWidget>("ListBox1")->geometry(), QRect(20, 42, 960, 302));
  QCOMPARE(h.Find<QWidget>("Canvas1")->geometry(), QRect(20, 344, 960, 7));
  QCOMPARE(h.Find<QWidget>("EditField1")->geometry(), QRect(20, 351, 960, 245));
  QCOMPARE(h.window.windowTitle(), QString("Sorvane"));
  QCOMPARE(h.window.menuBar()->objectName(), QString("MenuBar1"));
}

void MainWindowFrameTest::splitterAndResizeKeepTheirLimits() {
  Harness h;
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  // The content starts below the menu bar, so its offset is added to give the content itself a
  // height of 787.
  h.window.resize(1100, 787 + h.content->y());
  QTRY_COMPARE(h.content->size(), QSize(1100, 787));
  auto* list = h.Find<QWidget>("ListBox1");
  auto* canvas = h.Find<SplitterCanvas>("Canvas1");
  auto* pane = h.Find<QWidget>("EditField1");
  // The width is 1100 less 20 on each side. The extra height goes to the list, 302 to 402, while
  // the pane keeps its 245.
  QCOMPARE(list->geometry(), QRect(20, 42, 1060, 402));
  QCOMPARE(canvas->geometry(), QRect(20, 444, 1060, 7));
  QCOMPARE(pane->geometry(), QRect(20, 451, 1060, 245));
  QCOMPARE(h.Find<QWidget>("ExportDetailsButton")->geometry(), QRect(916, 753, 155, 20));
  QCOMPARE(h.Find<QWidget>("SearchBox")->geometry(), QRect(834, 9, 174, 21));

  emit canvas->Pressed(3);
  // Pressed at 3 inside the bar and dragged to 3 - 1000, which asks for a move 1000 up; the bar
  // stops at 150.
  emit canvas->Dragged(3 - 1000);
  QCOMPARE(canvas->y(), 150);
  // 150 - 42 = 108, the least height the list can be dragged to at this size.
  QCOMPARE(list->height(), 108);
  // The pane starts at 150 + 7 and ends at 157 + 540 = 697. At the lower limit it ends there too:
  // 587 + 7 + 103 = 697.
  QCOMPARE(pane->geometry(), QRect(20, 157, 1060, 787 - 247));
  emit canvas->Dragged(3 + 1000);
  QCOMPARE(canvas->y(), 787 - 200);
  QCOMPARE(pane->height(), 103);
}

void MainWindowFrameTest::commandLineLoadsInOneClearingLoad() {
  QTemporaryDir dir;
  const fs::path root = ToStdString(dir.path());
  fs::create_directories(root / "folder");
  Touch(root / "a.txt");
  Touch(root / "folder" / "b");
  Harness h;
  // The first entry is the program name and is not treated as a file. The missing path sits in the
  // middle to show that the ones after it are still handled.
  h.app.cliArgs = {"sorvane", (root / "a.txt").string(), "/no/such", (root / "folder").string()};
  h.frame->ProcessCliArgs();
  QCOMPARE(h.loads.size(), size_t(1));
  QVERIFY(h.loads[0].clearFirst);
  // Files keep the order of the arguments, and the folder is replaced by its content; b is taken
  // although it has no extension.
  QCOMPARE(h.loads[0].files, (std::vector<fs::path>{root / "a.txt", root / "folder" / "b"}));
  QCOMPARE(h.dialogs.messages, QStringList({"This file or folder was not found:\n/no/such"}));
  // Seven entries in total, so a log line added to or dropped from this path fails the test.
  QCOMPARE(h.app.debugLog.Count(), size_t(2 + 3 + 2));

  Harness none;
  none.app.cliArgs = {"sorvane"};
  none.frame->ProcessCliArgs();
  QVERIFY(none.loads.empty());
  QVERIFY(none.dialogs.messages.isEmpty());
  QCOMPARE(none.app.debugLog.Count(), size_t(0));
}

void MainWindowFrameTest::dropsAskOnlyOnceSomethingIsLoaded() {
  QTemporaryDir dir;
  const fs::path file = fs::path(ToStdString(dir.path())) / "t.txt";
  Touch(file);
  Harness h;
  // The label may say anything: the loaded message count decides.
  h.frame->ListBox1_DropObject({file});
  QCOMPARE(h.dialogs.questions, 0);
  QCOMPARE(h.loads.size(), size_t(1));
  QVERIFY(h.loads[0].clearFirst);

  // A list without messages counts the same as no list at all: the drop loads at once and clears.
  h.all = std::make_shared<MessageList>();
  h.frame->ListBox1_DropObject({file});
  QCOMPARE(h.dialogs.questions, 0); // an empty load is "nothing loaded"
  h.all->AddMessage(std::make_shared<Message>("x"));
  h.dialogs.answer = TraceLoadRequests::DropChoice::kAppend;
  h.frame->ListBox1_DropObject({file});
  QCOMPARE(h.dialogs.questions, 1);
  QCOMPARE(h.loads.size(), size_t(3));
  // The append answer is passed on as a load that does not clear first.
  QVERIFY(!h.loads[2].clearFirst);
  h.dialogs.answer = TraceLoadRequests::DropChoice::kDoNothing;
  h.frame->ListBox1_DropObject({file});
  // The question was asked a second time, but the answer to do nothing adds no load.
  QCOMPARE(h.loads.size(), size_t(3));
  // No files: no question, no load.
  h.frame->ListBox1_DropObject({});
  QCOMPARE(h.dialogs.questions, 2);
  QCOMPARE(h.loads.size(), size_t(3));
}

void MainWindowFrameTest::appendOpenFollowsTheLoadedList() {
  Harness h;
  // Gives the command a handler that does nothing. The item still stays disabled below until a
  // message is loaded, so having a handler is not enough.
  ApplicationRouter().BindApplication("FileAppendOpen", [] { return true; });
  QAction* append = h.frame->MenuBar()->Item("FileAppendOpen");
  h.frame->Event_EnableMenuItems();
  QVERIFY(!append->isEnabled());
  h.all = std::make_shared<MessageList>();
  h.all->AddMessage(std::make_shared<Message>("x"));
  // The enabled state is worked out anew by this call, so it has to follow the change to the list.
  h.frame->Event_EnableMenuItems();
  QVERIFY(append->isEnabled());
  // Close is the window's own command.
  QVERIFY(h.frame->MenuBar()->Item("FileClose")->isEnabled());
  // A loaded message does not enable every item; this one stays off.
  QVERIFY(!h.frame->MenuBar()->Item("ShowCallListMenu")->isEnabled());
}

} // namespace main_window_frame_test

SORVANE_UI_TEST(main_window_frame_test, main_window_frame_test::MainWindowFrameTest);
#include "main_window_frame_test.moc"
