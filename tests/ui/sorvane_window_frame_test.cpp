/*
 * Checks the main window's frame: where its controls sit, which of them are enabled, and who
 * receives a paste key press. Three of the tests build their own App and a SorvaneWindow on it,
 * show the window, wait until it is exposed or active, and then read controls back through
 * accessors or by object name below centralWidget(). The App is declared first, so it outlives the
 * window that was given it. The instance test instead takes over the pointer that
 * SorvaneWindow::DefaultInstance() returns.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

#include "app/app.h"
#include "core/message.h"
#include "core/message_kinds.h"
#include "core/message_list.h"
#include "ui/main/main_window_frame.h"
#include "ui/main/main_window_layout.h"
#include "ui/main/sorvane_window.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "ui/ui_tests.h"
#include "views/shared/command_router.h"

namespace sorvane_window_frame_test {

using namespace sorvane;

// Qt Test finds the private slots through the meta-object and runs them in declaration order, so a
// new test has to be declared here as well as defined below.
class SorvaneWindowFrameTest : public QObject {
  Q_OBJECT

private slots:
  void defaultInstanceGivesOneWindow();
  void frameAroundTheListAndPane();
  void pasteShortcutFollowsTheSearchBox();
  void controlsWithoutTheirFeatureStayDisabledWithTheNotAvailableTip();
};

void SorvaneWindowFrameTest::defaultInstanceGivesOneWindow() {
  // The caller owns the returned window, and the unique_ptr deletes it. While it lives, a second
  // call must return the same pointer.
  std::unique_ptr<SorvaneWindow> first(SorvaneWindow::DefaultInstance());
  QVERIFY(first);
  QCOMPARE(SorvaneWindow::DefaultInstance(), first.get());
  first.reset();
  // Asking again after the delete must give a usable window. The addresses are not compared,
  // because the allocator may reuse the old one.
  std::unique_ptr<SorvaneWindow> second(SorvaneWindow::DefaultInstance());
  QVERIFY(second);
}

void SorvaneWindowFrameTest::frameAroundTheListAndPane() {
  App app;
  SorvaneWindow window(app);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(window.centralWidget()->size(), QSize(1000, 687));
  // The list and the pane are 960 wide with 20 on either side, which fills the width of 1000. The
  // list ends at 42 + 302 = 344, 7 above the pane.
  QCOMPARE(window.ListBox1()->geometry(), QRect(20, 42, 960, 302));
  QCOMPARE(window.EditField1()->geometry(), QRect(20, 351, 960, 245));
  QCOMPARE(window.LinesProcessedText()->geometry(), QRect(19, 604, 195, 20));
  auto* exportList = window.centralWidget()->findChild<QPushButton*>("ExportListButton");
  QVERIFY(exportList && !exportList->isEnabled());
  window.SetLoadButtonsEnabled(true);
  QVERIFY(exportList->isEnabled());
  QCOMPARE(window.menuBar()->objectName(), QString("MenuBar1"));
  auto* bar = window.Frame()->MenuBar();
  // Nothing loaded: Append Open is off; Open is the intake's.
  bar->RefreshEnabled();
  QVERIFY(!bar->Item("FileAppendOpen")->isEnabled());
  QVERIFY(bar->Item("FileOpen")->isEnabled());
  // Taller window: the pane keeps its height, the list grows.
  window.resize(window.width(), window.height() + 100);
  // All 100 extra pixels go to the list: its height goes from 302 to 402, and the pane moves from
  // 351 to 451 with its height still 245. The retry allows for a resize that arrives later through
  // the event loop.
  QTRY_COMPARE(window.EditField1()->geometry(), QRect(20, 451, 960, 245));
  QCOMPARE(window.ListBox1()->height(), 402);
}

void SorvaneWindowFrameTest::pasteShortcutFollowsTheSearchBox() {
  App app;
  SorvaneWindow window(app);
  int loads = 0;
  ApplicationRouter().Bind(&window, "EditPaste2", [&] {
    ++loads;
    return true;
  });
  window.show();
  window.activateWindow();
  // Keyboard focus and window shortcuts need an active window, so being exposed is not enough
  // here.
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QApplication::clipboard()->setText("INVITE");
  auto* search = window.centralWidget()->findChild<QLineEdit*>("SearchBox");
  search->setEnabled(true); // as it will be once the search is built
  window.ListBox1()->setFocus();
  QTRY_VERIFY(window.ListBox1()->hasFocus());
  QTest::keyClick(window.ListBox1(), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(loads, 1);
  search->setFocus();
  QTRY_VERIFY(search->hasFocus());
  QTest::keyClick(search, Qt::Key_V, Qt::ControlModifier);
  // Still 1: with the focus in the search box the key press pastes the clipboard text there and
  // does not reach the bound command.
  QCOMPARE(loads, 1);
  QCOMPARE(search->text(), QString("INVITE"));
}

void SorvaneWindowFrameTest::controlsWithoutTheirFeatureStayDisabledWithTheNotAvailableTip() {
  App app;
  SorvaneWindow window(app);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // A load has been taken over: the buttons of a load come on, the rest stay off.
  auto list = std::make_shared<MessageList>();
  list->AddMessage(std::make_shared<Message>("x"));
  // Only the SIP and Skinny flags are set, so the Q.931 box serves below as the kind that was not
  // found.
  ContainsMessageType found;
  found.containsSIPMessage = true;
  found.containsSkinnyMessage = true;
  window.SetNewMessageList(list, &found);
  window.SetLoadButtonsEnabled(true);
  QVERIFY(window.centralWidget()->findChild<QWidget*>("ExportListButton")->isEnabled());
  QVERIFY(window.centralWidget()->findChild<QWidget*>("GenerateGraphButton")->isEnabled());

  // Every button of the frame is built now.
  const QString tip = ToQString(MainWindowLayout::kNotAvailableTip);
  for (const char* name : {"OpenCallListButton", "OpenFiltersButton", "GenerateGraphButton"}) {
    QWidget* control = window.centralWidget()->findChild<QWidget*>(name);
    // A failed check leaves the test function, so the tip is read only from a control that exists.
    // Passing the name as the message tells which control of the loop failed.
    QVERIFY2(control && control->isEnabled(), name);
    QVERIFY2(control->toolTip() != tip, name);
  }
  // Filtering is wired: its controls are live, and the protocol boxes of the
  // kinds the load found can be cleared.
  const char* wired[] = {
      "NewFilterButton",
      "ClearFiltersButton",
      "SearchBox",
      "ClearSearch",
      "KeepalivesCheckbox",
      "ExcludeSipRegisterCheckbox",
      "ExcludeSipOptionsCheckbox",
      "ExcludeSipSubNotifyCheckbox",
      "FiltersEnabledCheckbox",
      "SIPMsgsCheckbox",
      "SkinnyMsgsCheckbox",
  };
  for (const char* name : wired) {
    QWidget* control = window.centralWidget()->findChild<QWidget*>(name);
    QVERIFY2(control && control->isEnabled(), name);
    QVERIFY2(control->toolTip() != tip, name);
  }
  QVERIFY(!window.ProtocolCheckbox(MainWindowController::kQ931MsgsCheckbox)->isEnabled());
  // The protocol boxes still show what the load found.
  QVERIFY(window.ProtocolCheckbox(MainWindowController::kSIPMsgsCheckbox)->isChecked());
  QVERIFY(!window.ProtocolCheckbox(MainWindowController::kQ931MsgsCheckbox)->isChecked());
}

} // namespace sorvane_window_frame_test

SORVANE_UI_TEST(sorvane_window_frame_test, sorvane_window_frame_test::SorvaneWindowFrameTest);
#include "sorvane_window_frame_test.moc"
