/*
 * Exercises a debug window that mirrors a filter record into tick boxes and read-only fields. The
 * window fetches the record through a callback, and the tests give it either the main window's
 * global filter data or a null pointer. Values travel one way, from record to widgets, and only on
 * a refresh, so a changed record is checked before and after the refresh action. The last test
 * covers opening the window from the debug log window, whose button needs an opener first.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/app.h"
#include "core/message_list.h"
#include "filter/filter_data.h"
#include "ui/auxiliary/debug_log_window.h"
#include "ui/auxiliary/filter_debug_window.h"
#include "ui/main/sorvane_window.h"
#include "ui/ui_tests.h"

namespace filter_debug_window_test {

using sorvane::FilterDebugWindow;

class FilterDebugWindowTest : public QObject {
  Q_OBJECT

  static QList<QCheckBox*> Boxes(const FilterDebugWindow& w) {
    return {w.CallRefCheck(), w.ProtocolCheck(), w.GatewayIPCheck(), w.SearchTextCheck()};
  }
  static QList<QLineEdit*> Fields(const FilterDebugWindow& w) {
    return {w.CallRefData(), w.ProtocolData(), w.GatewayIPData(), w.SearchTextData()};
  }

private slots:
  void newRecordShowsFourUntickedBoxesEmptyFieldsAndADisabledPopup() {
    sorvane::App app;
    sorvane::SorvaneWindow main(app);
    FilterDebugWindow w(
        [&]() -> const sorvane::FilterData* { return &main.Filters().GlobalFilterData(); });
    QVERIFY(!w.isVisible());
    QCOMPARE(w.windowTitle(), QString("Filter Data Debug"));
    QTest::mouseClick(w.RefreshButton(), Qt::LeftButton);
    for (QCheckBox* box : Boxes(w)) {
      QVERIFY(!box->isChecked());
      QVERIFY(box->isEnabled());
    }
    for (QLineEdit* field : Fields(w)) {
      QVERIFY(field->text().isEmpty());
      QVERIFY(field->isReadOnly());
    }
    QVERIFY(!w.findChild<QComboBox*>("PopupMenu1")->isEnabled());
  }

  void afterASearchSearchTextIsTickedAndValuesAreCopiedOnlyOnRefresh() {
    sorvane::App app;
    sorvane::SorvaneWindow main(app);
    FilterDebugWindow w(
        [&]() -> const sorvane::FilterData* { return &main.Filters().GlobalFilterData(); });
    main.SetNewMessageList(app.NewMessageList(), nullptr);
    // The handler is called directly, so the test does not wait for the key timer.
    main.Filter().SearchKeyTimer_Action("INVITE sip");
    w.PushButton1_Action();
    QVERIFY(w.SearchTextCheck()->isChecked());
    QCOMPARE(w.SearchTextData()->text(), QString("INVITE sip"));
    QVERIFY(!w.CallRefCheck()->isChecked());

    // A later change waits for the next Refresh; two presses agree.
    main.Filter().ClearSearch_Action();
    // The search is already cleared in the record; the box still shows the state copied by the
    // last refresh.
    QVERIFY(w.SearchTextCheck()->isChecked());
    w.PushButton1_Action();
    // A refresh that toggled the box instead of setting it would tick it again here.
    w.PushButton1_Action();
    QVERIFY(!w.SearchTextCheck()->isChecked());

    // A box ticked by hand changes nothing in the record.
    w.ProtocolCheck()->click();
    QVERIFY(w.ProtocolCheck()->isChecked());
    QVERIFY(!main.Filters().GlobalFilterData().filterByProtocol);
  }

  void debugLogButtonTogglesTheWindowThatNoMenuReaches() {
    sorvane::App app;
    sorvane::DebugLogWindow log(app.debugLog);
    QVERIFY(!log.FilterDebugButton()->isEnabled());
    FilterDebugWindow w([]() -> const sorvane::FilterData* { return nullptr; });
    // The opener holds a reference to w, which is destroyed before log, so the button must not be
    // pressed after that point.
    log.SetFilterDebugOpener([&] { w.Toggle(); });
    QVERIFY(log.FilterDebugButton()->isEnabled());
    QTest::mouseClick(log.FilterDebugButton(), Qt::LeftButton);
    // The window opens even though its callback returns no record.
    QVERIFY(w.isVisible());
    QTest::mouseClick(log.FilterDebugButton(), Qt::LeftButton);
    QVERIFY(!w.isVisible());
  }
};

} // namespace filter_debug_window_test

SORVANE_UI_TEST(filter_debug_window_test, filter_debug_window_test::FilterDebugWindowTest);
#include "filter_debug_window_test.moc"
