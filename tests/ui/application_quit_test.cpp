#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QtTest>

#include "app/app.h"
#include "ui/calls/call_list_window.h"
#include "ui/main/sorvane_window.h"
#include "ui/shared/application_quit.h"
#include "ui/shared/application_router.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "ui/ui_tests.h"

namespace application_quit_test {

using namespace sorvane;

namespace {

// The main window with its call list, the event loop's end counted.
struct Windows {
  App app;
  SorvaneWindow main{app};
  CallListWindow* list = nullptr;
  int ends = 0;

  Windows() {
    SetEventLoopEnd([this] { ++ends; });
    main.show();
    list = main.CallListWindowInstance();
  }
  ~Windows() { SetEventLoopEnd({}); }

  bool Activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
  }
};

} // namespace

class ApplicationQuitTest : public QObject {
  Q_OBJECT

private slots:
  // Ctrl+Q quits the first time from the main window and from the call
  // list, whichever has the focus and whatever else is open.
  void ctrlQQuitsFromEveryWindowTheFirstTime_data() {
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<bool>("fromList");
    QTest::newRow("main window alone") << false << false;
    QTest::newRow("main window, call list open") << true << false;
    QTest::newRow("call list focused") << true << true;
  }
  void ctrlQQuitsFromEveryWindowTheFirstTime() {
    QFETCH(bool, listOpen);
    QFETCH(bool, fromList);
    Windows w;
    QVERIFY(w.Activate(&w.main));
    if (listOpen)
      QVERIFY(w.Activate(w.list));
    QWidget* window = fromList ? static_cast<QWidget*>(w.list) : &w.main;
    QVERIFY(w.Activate(window));
    QWidget* focus = fromList ? static_cast<QWidget*>(w.list->CallListBox())
                              : static_cast<QWidget*>(w.main.ListBox1());
    focus->setFocus();
    QTRY_VERIFY(focus->hasFocus());
    QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(w.ends, 1);
    QVERIFY(!w.main.isVisible());
    QVERIFY(!w.list->isVisible());
  }

  // A window with either small bar quits on Ctrl+Q too, from a text field.
  void smallBarsQuitToo_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("copy") << int(MenuBarKind::kMenuBarOnlyCopy);
    QTest::newRow("copy and paste") << int(MenuBarKind::kMenuBarOnlyCopyPaste);
  }
  void smallBarsQuitToo() {
    QFETCH(int, kind);
    int ends = 0;
    SetEventLoopEnd([&] { ++ends; });
    QMainWindow window;
    auto* field = new QLineEdit(&window);
    window.setCentralWidget(field);
    SorvaneMenuBar::Install(MenuBarKind(kind), &window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(ends, 1);
    QVERIFY(!window.isVisible());
    SetEventLoopEnd({});
  }

  // The call list's close box and File > Close only hide it, and the main
  // window stays; the application's own quit closes both.
  void closingTheListHidesItAndTheApplicationsQuitClosesIt() {
    Windows w;
    QVERIFY(w.Activate(&w.main));
    QVERIFY(w.Activate(w.list));
    QVERIFY(!w.list->close());
    QVERIFY(!w.list->isVisible());
    QVERIFY(w.main.isVisible());
    QVERIFY(w.Activate(w.list));
    QVERIFY(SorvaneMenuBar::RunCommand(w.list, ApplicationRouter(), "FileClose"));
    QVERIFY(!w.list->isVisible());
    QVERIFY(!w.list->Event_CancelClose(true));
    QVERIFY(w.list->Event_CancelClose(false));
    QCOMPARE(w.ends, 0);

    // Last: the Quit event leaves its mark on the thread's event loops.
    QVERIFY(w.Activate(w.list));
    QVERIFY(w.Activate(&w.main));
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    QVERIFY(quit.isAccepted());
    QVERIFY(!w.main.isVisible());
    QVERIFY(!w.list->isVisible());
  }
};

} // namespace application_quit_test

SORVANE_UI_TEST(application_quit_test, application_quit_test::ApplicationQuitTest);
#include "application_quit_test.moc"
