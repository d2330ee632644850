/*
 * Tests filtering through the real main window: a list is handed over as a load, controls are
 * clicked or commands dispatched, and the number of rows in the list model shows the result.
 * Search text, tick boxes and configured filter lines all narrow the same list. The search text
 * waits for a timer, while the other controls take effect at once, so only the search test has to
 * wait. Filter commands work on the selected message, so a row is selected before a command that
 * should succeed.
 */
#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "app/app.h"
#include "filter/filter_messages.h"
#include "ui/main/message_list_model.h"
#include "ui/main/sorvane_window.h"
#include "ui/shared/application_router.h"
#include "ui/ui_tests.h"
#include "views/shared/command_router.h"

namespace main_window_filter_test {

using namespace sorvane;
using namespace sorvane::testing;

namespace {

// A load as the intake hands it over: one message of every kind and the
// kinds it found.
void Load(SorvaneWindow& w, const std::vector<MessagePtr>& messages) {
  auto list = std::make_shared<MessageList>();
  for (const MessagePtr& m : messages)
    list->AddMessage(m);
  auto found = std::make_shared<ContainsMessageType>();
  // All six flags are set whatever the list holds, so no kind is reported as absent.
  found->containsQ931Message = found->containsSkinnyMessage = found->containsSIPMessage = true;
  found->containsMGCPMessage = found->containsMGCPBHMessage = found->containsH245Message = true;
  static_cast<LoadTarget&>(w).SetNewMessageList(list, found);
}

// Finds a control by object name under the central widget. A missing name or wrong type ends the
// run with that name, rather than returning null to callers that use the pointer unchecked.
template <class T> T* Control(SorvaneWindow& w, const char* name) {
  T* control = w.centralWidget()->findChild<T*>(name);
  if (!control)
    qFatal("no control %s", name);
  return control;
}

} // namespace

// The test functions share one App, while each builds its own window, so a change made to the app
// outlasts the window that made it.
class MainWindowFilterTest : public QObject {
  Q_OBJECT

  App app;

private slots:
  void searchBoxAppliesItsTextOnceAfterAPause() {
    SorvaneWindow w(app);
    AllKinds kinds(app);
    Load(w, kinds.messages);
    QCOMPARE(w.ListModel()->rowCount(), 7);
    // The count is taken after the load, so passes installed by the load itself do not disturb the
    // comparison.
    const int64_t before = w.Filter().PassesInstalled();
    QTest::keyClicks(w.SearchBox(), "ali");
    QVERIFY(w.SearchKeyTimer()->isActive());
    QVERIFY(w.SearchKeyTimer()->isSingleShot());
    QCOMPARE(w.SearchKeyTimer()->interval(), 500);
    QCOMPARE(w.Filter().PassesInstalled(), before); // edits only restart the timer
    // Three typed letters must lead to exactly one more pass. The wait of up to 2000 ms leaves
    // ample room for the 500 ms timer.
    QTRY_COMPARE_WITH_TIMEOUT(w.Filter().PassesInstalled(), before + 1, 2000);
    QVERIFY(!w.SearchKeyTimer()->isActive());
    QCOMPARE(w.ListModel()->rowCount(), 1);
    QCOMPARE(w.MessagesDisplayedText()->text(), QString("Msgs Displayed: 1"));
    Control<QPushButton>(w, "ClearSearch")->click();
    QCOMPARE(w.SearchBox()->text(), QString());
    // Checked without waiting, so clearing the search must not go through the timer.
    QCOMPARE(w.ListModel()->rowCount(), 7);
  }

  void textTypedBeforeALoadIsAppliedByTheLoad() {
    SorvaneWindow w(app);
    QTest::keyClicks(w.SearchBox(), "ALICE");
    // With nothing loaded, typing does not start the timer; the text stays in the box until the
    // load picks it up.
    QVERIFY(!w.SearchKeyTimer()->isActive());
    AllKinds kinds(app);
    Load(w, kinds.messages);
    QCOMPARE(w.ListModel()->rowCount(), 1);
  }

  void checkBoxesRunThePass() {
    SorvaneWindow w(app);
    AllKinds kinds(app);
    std::vector<MessagePtr> messages = kinds.messages;
    messages.push_back(Sip(app, "REGISTER sip:x SIP/2.0", "REGISTER"));
    messages.push_back(SccpNamed("Keepalive"));
    Load(w, messages);
    // The REGISTER and the Keepalive added above are hidden at first, and the next two clicks each
    // bring one back: 7, 8, 9.
    QCOMPARE(w.ListModel()->rowCount(), 7);
    Control<QCheckBox>(w, "ExcludeSipRegisterCheckbox")->click();
    QCOMPARE(w.ListModel()->rowCount(), 8);
    Control<QCheckBox>(w, "KeepalivesCheckbox")->click();
    QCOMPARE(w.ListModel()->rowCount(), 9);
    w.ProtocolCheckbox(MainWindowController::kSIPMsgsCheckbox)->click();
    // Two rows go, 9 to 7: the REGISTER and the SIP message among the kinds.
    QCOMPARE(w.ListModel()->rowCount(), 7);
  }

  void filterCommandsBuildALineThatClearFiltersRemoves() {
    SorvaneWindow w(app);
    QStringList shownTexts;
    w.SetMessageDialog([&](const QString& text) { shownTexts << text; });
    AllKinds kinds(app);
    Load(w, kinds.messages);
    CommandRouter& router = ApplicationRouter();
    // Dispatch returns true even though the command only shows a message, so true does not mean
    // that a filter was made.
    QVERIFY(router.Dispatch(&w, "BySipCallId"));
    QCOMPARE(shownTexts,
             QStringList{"Select a SIP message from list before filtering by SIP Call Id"});
    w.SelectRow(5); // the SIP message
    QVERIFY(router.Dispatch(&w, "BySipCallId"));
    auto* counter = Control<QLabel>(w, "ActiveFilterCounter");
    QCOMPARE(counter->text(), QString("1 Filter Configured"));
    QCOMPARE(w.ListModel()->rowCount(), 1);
    // The selection follows the message, not the row number: row 5 of seven becomes row 0 of one.
    QCOMPARE(w.SelectedRow(), 0); // the selected message is still shown
    // Both spellings reach the call-reference command: it refuses a SIP message.
    for (const char* name : {"ByCallRef", "ByCallref"}) {
      // Emptied for each spelling, so the comparison sees only the text from that dispatch.
      shownTexts.clear();
      QVERIFY(router.IsEnabled(&w, name));
      QVERIFY(router.Dispatch(&w, name));
      QCOMPARE(shownTexts,
               QStringList{"Can only filter Q.931/H.225/H245 Messages by Call Reference"});
    }
    Control<QCheckBox>(w, "FiltersEnabledCheckbox")->click();
    // Switching the filters off keeps the line, which is why the next click gets back to one row
    // without a new command.
    QCOMPARE(w.ListModel()->rowCount(), 7);
    Control<QCheckBox>(w, "FiltersEnabledCheckbox")->click();
    QCOMPARE(w.ListModel()->rowCount(), 1);
    Control<QPushButton>(w, "ClearFiltersButton")->click();
    QCOMPARE(counter->text(), QString("0 Filters Configured"));
    QCOMPARE(w.ListModel()->rowCount(), 7);
  }

  void newFilterStartsANewLineAndANewLoadEmptiesTheLines() {
    SorvaneWindow w(app);
    QStringList shownTexts;
    w.SetMessageDialog([&](const QString& text) { shownTexts << text; });
    AllKinds kinds(app);
    Load(w, kinds.messages);
    w.SelectRow(2); // SCCP
    QVERIFY(ApplicationRouter().Dispatch(&w, "ByTCPHandle"));
    QCOMPARE(w.ListModel()->rowCount(), 1);
    // Without this press there would be no reason for the next command to start a second line.
    Control<QPushButton>(w, "NewFilterButton")->click();
    Control<QCheckBox>(w, "FiltersEnabledCheckbox")->click(); // the lines off: all rows again
    w.SelectRow(0);
    QVERIFY(ApplicationRouter().Dispatch(&w, "ByProtocol"));
    QCOMPARE(shownTexts, QStringList());
    // Count() gives the last index, not a number of lines: 1 for two lines and -1 for none, as the
    // counter texts show.
    QCOMPARE(w.Filters().ActiveFilters().Count(), 1);
    QCOMPARE(Control<QLabel>(w, "ActiveFilterCounter")->text(), QString("2 Filters Configured"));
    static_cast<LoadTarget&>(w).ClearShownLoad();
    QCOMPARE(w.Filters().ActiveFilters().Count(), -1);
    QCOMPARE(Control<QLabel>(w, "ActiveFilterCounter")->text(), QString("0 Filters Configured"));
  }
};

} // namespace main_window_filter_test

SORVANE_UI_TEST(main_window_filter_test, main_window_filter_test::MainWindowFilterTest);
#include "main_window_filter_test.moc"
