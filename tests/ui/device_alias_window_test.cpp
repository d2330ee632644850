/*
 * Checks that device descriptions typed, imported or cleared in the alias window end up in the
 * App's deviceAliasList, and that an open call flow header shows them. Edits go through the table
 * model, while file paths, confirmations and error messages pass through injected callbacks, so no
 * dialog stops a test. The button in the call flow window opens an alias window that is found
 * again through ExistingInstance, and the other tests build theirs on the stack over their own
 * App.
 */
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>

#include "app/app.h"
#include "core/message_list.h"
#include "ui/auxiliary/device_alias_model.h"
#include "ui/auxiliary/device_alias_window.h"
#include "ui/callflow/call_flow_window.h"
#include "ui/ui_tests.h"
#include "views/auxiliary/device_alias_table.h"

namespace device_alias_window_test {

using namespace sorvane;

class DeviceAliasWindowTest : public QObject {
  Q_OBJECT

  static QStringList Column(const QAbstractItemModel* m, int column) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
      out << m->data(m->index(r, column)).toString();
    return out;
  }

private slots:
  // Qt Test runs this after each test function, a failed one included, so an alias or call flow
  // window left by one test is not found by the next. Deleting a null pointer does nothing.
  void cleanup() {
    delete DeviceAliasWindow::ExistingInstance();
    delete CallFlowWindow::ExistingInstance();
  }

  void aliasesButtonIsShownAndEnabledAndAnEditRepaintsTheOpenHeader() {
    App app;
    app.parallelLoads = false;
    app.ParseFiles({std::filesystem::path(SORVANE_TEST_DATA) / "callflow" / "h323_pri_call.txt"},
                   true);
    CallFlowWindow* flow = CallFlowWindow::GenerateDiagram(app, app.state.msgList, nullptr);
    QVERIFY(flow);
    flow->show();
    QVERIFY(flow->DeviceAliasesButton()->isVisible());
    QVERIFY(flow->DeviceAliasesButton()->isEnabled());
    QTest::mouseClick(flow->DeviceAliasesButton(), Qt::LeftButton);
    DeviceAliasWindow* w = DeviceAliasWindow::ExistingInstance();
    QVERIFY(w && w->isVisible());
    QAbstractItemModel* m = w->DeviceAliasListbox()->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("Device"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("Description"));
    // indexOf gives -1 when the address was not collected from the parsed call, so the check below
    // must pass before row is used in an index.
    const int row = static_cast<int>(Column(m, 0).indexOf("10.5.5.5"));
    QVERIFY(row >= 0);
    QVERIFY(!(m->flags(m->index(row, 0)) & Qt::ItemIsEditable));
    QVERIFY(m->flags(m->index(row, 1)) & Qt::ItemIsEditable);

    // grab renders the canvas at once, so the two images differ only if the header draws the new
    // description. The edit therefore has to reach both the App's list and the open window.
    const QImage before = flow->HeaderCanvas()->grab().toImage();
    QVERIFY(m->setData(m->index(row, 1), QString("Branch gateway")));
    QCOMPARE(app.deviceAliasList.GetDescriptionForIp("10.5.5.5"), std::string("Branch gateway"));
    QVERIFY(flow->HeaderCanvas()->grab().toImage() != before);
  }

  void searchWaitsForTheTimerAndNarrowsTheRows() {
    App app;
    app.deviceAliasList.AddIpList({"10.0.0.1", "10.0.0.2", "172.16.0.1"});
    app.deviceAliasList.SetDescriptionForIp("172.16.0.1", "Core router");
    DeviceAliasWindow w(app);
    QCOMPARE(w.Model()->rowCount(), 3);
    w.SearchField()->setText("router");
    QVERIFY(w.SearchAliasTimer()->isActive());
    QCOMPARE(w.Model()->rowCount(), 3);
    QTRY_COMPARE(w.Model()->rowCount(), 1);
    QCOMPARE(Column(w.Model(), 0), QStringList{"172.16.0.1"});
  }

  void exportThenImportRoundTripsAndErrorsAreShown() {
    QTemporaryDir dir;
    App app;
    app.deviceAliasList.AddIpList({"10.0.0.1", "10.0.0.2"});
    DeviceAliasWindow w(app);
    QStringList errors;
    w.SetErrorReporter([&](QWidget*, const QString& t) { errors << t; });
    int changes = 0;
    w.SetChangedHook([&] { ++changes; });
    QVERIFY(w.Model()->setData(w.Model()->index(0, 1), QString("SBC")));
    QCOMPARE(changes, 1);

    const QString path = dir.filePath("aliases.json");
    w.SetFileChooser([&](QWidget*, bool) { return path; });
    QTest::mouseClick(w.ExportAliasesButton(), Qt::LeftButton);
    QVERIFY(errors.isEmpty());

    // A second App starts without aliases, so whatever its list holds after the import came from
    // the file.
    App other;
    DeviceAliasWindow imported(other);
    imported.SetFileChooser([&](QWidget*, bool) { return path; });
    imported.SetErrorReporter([&](QWidget*, const QString& t) { errors << t; });
    QTest::mouseClick(imported.ImportAliasesButton(), Qt::LeftButton);
    QVERIFY(errors.isEmpty());
    QCOMPARE(other.deviceAliasList.GetDescriptionForIp("10.0.0.1"), std::string("SBC"));
    QCOMPARE(Column(imported.Model(), 1), QStringList{"SBC"});

    // A file that is not JSON is refused with its reason; nothing changes.
    QFile bad(path);
    // This overwrites the exported file, which the chooser of the importing window still returns.
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not json");
    bad.close();
    QTest::mouseClick(imported.ImportAliasesButton(), Qt::LeftButton);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].contains("not JSON"));
    QCOMPARE(other.deviceAliasList.GetDescriptionForIp("10.0.0.1"), std::string("SBC"));

    // An export into a missing folder is reported.
    w.SetFileChooser([&](QWidget*, bool) { return dir.filePath("none/a.json"); });
    // Both windows report into the same errors list, so this failure brings the count from 1 to 2.
    QTest::mouseClick(w.ExportAliasesButton(), Qt::LeftButton);
    QCOMPARE(errors.size(), 2);
  }

  void clearAsksFirst() {
    App app;
    app.deviceAliasList.SetDescriptionForIp("10.0.0.1", "SBC");
    DeviceAliasWindow w(app);
    QStringList asked;
    bool answer = false;
    // answer is captured by reference, so setting it to true later changes the reply of the
    // confirmer already installed.
    w.SetConfirmer([&](QWidget*, const QString& q) {
      asked << q;
      return answer;
    });
    QTest::mouseClick(w.ClearAliasesButton(), Qt::LeftButton);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(app.deviceAliasList.GetDescriptionForIp("10.0.0.1"), std::string("SBC"));
    answer = true;
    QTest::mouseClick(w.ClearAliasesButton(), Qt::LeftButton);
    QCOMPARE(app.deviceAliasList.GetDescriptionForIp("10.0.0.1"), std::string());
    // Clearing blanks the description but keeps the address, so one row remains.
    QCOMPARE(Column(w.Model(), 1), QStringList{""});
  }
};

} // namespace device_alias_window_test

SORVANE_UI_TEST(device_alias_window_test, device_alias_window_test::DeviceAliasWindowTest);
#include "device_alias_window_test.moc"
