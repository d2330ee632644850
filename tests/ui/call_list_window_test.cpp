/*
 * Drives the real call list window over a generated trace, then reads back its table, the main
 * window's filters and the messages those filters leave. Each test builds its own Loaded, which
 * writes the trace, lets App parse it and collects message texts, so the tests share only a
 * temporary directory. File choosers, the message dialog and in places the detail opener are
 * replaced by lambdas, as nobody is there to answer a dialog. Expected values follow the
 * generator: call n, counted from 0, has calling number 1000 + n, address 10.30.0.(n + 1) and
 * seven messages.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "../../bench/tools/tracegen_calls.h"
#include "app/app.h"
#include "core/message.h"
#include "ui/calls/call_list_model.h"
#include "ui/calls/call_list_window.h"
#include "ui/intake/qt_load_host.h"
#include "ui/main/message_list_model.h"
#include "ui/main/sorvane_window.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/text_fit_check.h"
#include "ui/ui_tests.h"
#include "views/calls/call_list_controller.h"
#include "views/shared/command_router.h"

namespace call_list_window_test {

using namespace sorvane;
namespace fs = std::filesystem;

namespace {

// The process id in the name keeps runs that overlap apart. Calling this again is fine:
// create_directories accepts a directory that already exists.
fs::path TestDir() {
  const fs::path dir =
      fs::temp_directory_path() /
      ("sorvane-call-list-window-test-" + std::to_string(QCoreApplication::applicationPid()));
  fs::create_directories(dir);
  return dir;
}

// A file of the same name is replaced, so a test may write the same name in each pass of a loop.
fs::path WriteFile(const std::string& name, const std::string& text) {
  const fs::path p = TestDir() / name;
  // Binary mode keeps "\n" as it is on every platform. The unnamed stream closes at the end of
  // this statement, so the text is written out before the path is returned.
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

QString Cell(CallListWindow& w, int row, int column) {
  return w.Model()->index(row, column).data().toString();
}

// A CDR file line: a call record with its id, calling number and origination.
std::string CdrLine(int id, const std::string& calling, int64_t unixSeconds) {
  // Columns 0 to 8: the id is column 2, the origination column 4 and the quoted calling number
  // column 8.
  std::string line = "1,1," + std::to_string(id) + ",0," + std::to_string(unixSeconds) +
                     ",0,0,0,\"" + calling + "\"";
  // Adds 124 commas to the 8 already there; 132 commas make 133 columns, of which the last 124 are
  // empty.
  for (int i = 9; i < 133; ++i)
    line += ",";
  return line + "\n";
}

// The process's time zone set for a scope (POSIX rules, no zone files needed).
class ZoneScope {
public:
  // qgetenv returns a null array when TZ is not set. The destructor relies on that to unset the
  // variable again instead of leaving an empty one.
  explicit ZoneScope(const char* zone) : saved_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    // Changing the variable is not enough: tzset makes the C library read it again.
    tzset();
  }
  ~ZoneScope() {
    if (saved_.isNull())
      qunsetenv("TZ");
    else
      qputenv("TZ", saved_);
    tzset();
  }
  // A copy would put the old zone back a second time, at the end of its own life.
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

private:
  QByteArray saved_;
};

// The generated trace with its clock `hours` ahead of the CDRs' UTC (its
// few calls all fall in the 08 hour).
std::string CallsTrace(int calls, int hours) {
  std::string text = tracegen::CallsTraceWriter().Write(static_cast<uint64_t>(calls));
  const std::string from = "12/17/2026 08:";
  // With 2 hours "08:" becomes "10:". The date is not carried over, so 8 + hours has to stay below
  // 24.
  const std::string to = "12/17/2026 " + ToStdString(QString::asprintf("%02d:", 8 + hours));
  // The search goes on behind the replaced text. With 0 hours both texts are equal, and searching
  // from the same place again would never end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The main window over a loaded generated trace of calls.
struct Loaded {
  // The order of these members matters: the window is built on app and the host points to the
  // window, so app comes first and is destroyed last.
  App app;
  SorvaneWindow window{app};
  QtLoadHost host;
  QStringList messages;

  // The host is lent to app for the parse only. Texts from the host and from the call list window
  // both end up in `messages`, in the order they arrive.
  explicit Loaded(int calls, int clockHours = 0) {
    const fs::path trace = WriteFile("calls.txt", CallsTrace(calls, clockHours));
    host.SetTarget(&window);
    host.showMessage = [this](const QString& t) { messages << t; };
    app.loadHost = &host;
    app.ParseFiles({trace}, true);
    app.loadHost = nullptr;
    List()->SetMessageDialog([this](QWidget*, const QString& t) { messages << t; });
  }
  CallListWindow* List() { return window.CallListWindowInstance(); }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data
// supplies rows to the slot of the same name, which then runs once for each row.
class CallListWindowTest : public QObject {
  Q_OBJECT

private slots:
  void cleanupTestCase() {
    // Qt Test calls this slot by its name, once after the last test. With an error_code a failed
    // removal does not throw.
    std::error_code ec;
    fs::remove_all(TestDir(), ec);
  }
  void searchPickAndGenerateFilterShowTheCallsMessages() {
    Loaded l(20);
    // 20 calls of 7 messages each.
    QCOMPARE(l.window.ListModel()->rowCount(), 140);
    CallListWindow* w = l.List();
    QVERIFY(!w->isVisible()); // a load fills it without showing it
    QCOMPARE(w->Model()->rowCount(), 20);
    QCOMPARE(Cell(*w, 0, 1), QString("1000"));
    QCOMPARE(Cell(*w, 4, 5), QString("(17) User busy"));

    // "Call List..." and the Calls menu show it.
    QVERIFY(ApplicationRouter().IsEnabled(&l.window, "ShowCallListMenu"));
    l.window.centralWidget()->findChild<QPushButton*>("OpenCallListButton")->click();
    QVERIFY(w->isVisible());
    w->hide();
    QVERIFY(ApplicationRouter().Dispatch(&l.window, "ShowCallListMenu"));
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QString("Call List"));

    // The search applies 300 ms after the last keystroke.
    QTest::keyClicks(w->CallingNumberSearch(), "1007");
    QVERIFY(w->CallingNumberTimer()->isActive());
    QCOMPARE(w->CallingNumberTimer()->interval(), 300);
    // Typing has only started the timer. The list stays whole until the polling below runs the
    // event loop and the timer can fire.
    QCOMPARE(w->Model()->rowCount(), 20);
    QTRY_COMPARE_WITH_TIMEOUT(w->Model()->rowCount(), 1, 2000);
    QCOMPARE(Cell(*w, 0, 6), QString("call7-77@10.30.0.8"));

    // No selection: Generate Filter adds nothing.
    auto* generate = w->findChild<QPushButton*>("GenerateFilterButton");
    generate->click();
    QCOMPARE(l.window.Filters().ActiveFilters().Size(), int64_t{0});

    // A table view gets its mouse events through its viewport, and visualRect is in viewport
    // coordinates, so the two belong together.
    QTest::mouseClick(w->CallListBox()->viewport(), Qt::LeftButton, {},
                      w->CallListBox()->visualRect(w->Model()->index(0, 1)).center());
    QCOMPARE(w->SelectedRow(), int64_t{0});
    generate->click();
    // One call makes two filter lines. The only row left is call 7, so its seven messages all
    // carry 10.30.0.8.
    QCOMPARE(l.window.Filters().ActiveFilters().Size(), int64_t{2});
    const auto& shown = l.window.WindowMsgList();
    QCOMPARE(shown->GetNumMessages(), int64_t{7});
    for (size_t i = 0; i < 7; ++i)
      QCOMPARE(ToQString(shown->At(i)->GetIPAddress()), QString("10.30.0.8"));

    w->resize(1100, 460);
    const QString shot = QString::fromStdString((TestDir() / "call_list_window.png").string());
    // The picture lies in TestDir and is removed with it after the last test.
    QVERIFY(w->grab().save(shot));

    w->findChild<QPushButton*>("DeleteAllFilterButton")->click();
    QCOMPARE(l.window.Filters().ActiveFilters().Size(), int64_t{0});
    QCOMPARE(l.window.WindowMsgList()->GetNumMessages(), int64_t{140});

    // The cause view filters at once.
    w->CallingNumberSearch()->clear();
    // Emptying the field goes through the same delay as typing, so this polls; the popup choices
    // below are compared without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(w->Model()->rowCount(), 20, 2000);
    w->CallFilterPopup()->setCurrentIndex(4); // User Busy
    QCOMPARE(w->Model()->rowCount(), 4);
    w->CallFilterPopup()->setCurrentIndex(0);
    QCOMPARE(w->Model()->rowCount(), 20);
  }

  // The headings keep their font when a row is selected, and each column is
  // wide enough for its heading, on any desktop font.
  void headingsStayWholeWithARowSelected_data() { test_support::AddDesktopFontRows(); }
  void headingsStayWholeWithARowSelected() {
    QFETCH(QFont, font);
    // Declared before Loaded, so the windows are built inside this scope and are gone before it
    // ends.
    const test_support::ApplicationFont scope(font);
    Loaded l(5);
    CallListWindow* w = l.List();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->SelectRow(2);
    QCOMPARE(w->SelectedRow(), int64_t{2});
    QHeaderView* headings = w->CallListBox()->horizontalHeader();
    // With highlighting on, Qt may draw the heading of a selected cell in bold, which would change
    // its font and width.
    QVERIFY(!headings->highlightSections());
    const int margins =
        2 * headings->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, headings);
    QFont bold = headings->font();
    bold.setBold(true);
    for (int c = 0; c < w->Model()->columnCount(); ++c) {
      const QString heading = w->Model()->headerData(c, Qt::Horizontal).toString();
      // Measured in bold, so that the column has room even for a bold heading; the header margin
      // counts once on each side.
      const int need = QFontMetrics(bold).horizontalAdvance(heading) + margins;
      QVERIFY2(headings->sectionSize(c) >= need, qPrintable(QString("%1 needs %2 of %3 px")
                                                                .arg(heading)
                                                                .arg(need)
                                                                .arg(headings->sectionSize(c))));
    }
    w->hide();
  }

  void generateFilterLeavesTheFiltersSwitchAlone() {
    Loaded l(3);
    CallListWindow* w = l.List();
    auto* enabled = l.window.centralWidget()->findChild<QCheckBox*>("FiltersEnabledCheckbox");
    enabled->setChecked(false);
    // Read after the switch is off, so this is the unfiltered count: 3 calls, 21 messages.
    const int64_t all = l.window.WindowMsgList()->GetNumMessages();
    w->SelectRow(1);
    w->findChild<QPushButton*>("GenerateFilterButton")->click();
    // The lines are there, but with the switch off the list shows everything.
    QVERIFY(!enabled->isChecked());
    QVERIFY(!l.window.Filter().FiltersEnabled());
    QVERIFY(l.window.Filters().ActiveFilters().Count() > 0);
    QCOMPARE(l.window.WindowMsgList()->GetNumMessages(), all);
    enabled->setChecked(true);
    // Switching on applies the lines that were added meanwhile, which leaves the seven messages of
    // row 1.
    QCOMPARE(l.window.WindowMsgList()->GetNumMessages(), int64_t{7});
  }

  void downArrowInASearchFieldMovesToTheList() {
    Loaded l(2);
    CallListWindow* w = l.List();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    w->CalledNumberSearch()->setFocus();
    QTest::keyClick(w->CalledNumberSearch(), Qt::Key_Down);
    // Keyboard focus needs an active window, and activation may arrive only with later events, so
    // the check polls.
    QTRY_VERIFY(w->CallListBox()->hasFocus());
  }

  void importKeepsTheSelectionAndNamesUnreadableFiles() {
    Loaded l(5);
    CallListWindow* w = l.List();
    w->SelectRow(2); // "1002"
    const fs::path csv = WriteFile("earlier.csv", CdrLine(900, "9000", 1797494400 - 600) +
                                                      CdrLine(901, "9001", 1797494400 - 300));
    // Takes the place of the file dialog and has to be set before the button is clicked. The base
    // 1797494400 is 08:00 UTC on 12/17/2026, the start of the trace's hour, so these two calls
    // begin at 07:50 and 07:55.
    w->SetOpenFileChooser([&](QWidget*) { return ToQString(csv.string()); });
    w->findChild<QPushButton*>("ImportCdrDataButton")->click();
    QCOMPARE(w->Model()->rowCount(), 7);
    QCOMPARE(Cell(*w, 0, 1), QString("9000")); // imported calls sort before the trace's
    // The selection follows the call, not the row number: two rows came in above it, so row 2
    // became row 4.
    QCOMPARE(w->SelectedRow(), int64_t{4});
    QCOMPARE(Cell(*w, 4, 1), QString("1002"));
    QVERIFY(l.messages.isEmpty());

    // A dropped .csv file and a missing one: one message names the missing one.
    const fs::path dropped = WriteFile("dropped.csv", CdrLine(902, "9002", 1797494400 + 3600));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(ToQString(dropped.string())),
                  QUrl::fromLocalFile(ToQString((TestDir() / "gone.csv").string()))});
    // The events are made by hand and sent straight to the viewport, drag enter first as in a real
    // drop. Both only point to `mime`, which has to outlive them.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w->CallListBox()->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w->CallListBox()->viewport(), &drop);
    // The readable file is imported although the other one fails: 7 + 1 rows. Its call begins at
    // 09:00 and so comes last.
    QCOMPARE(w->Model()->rowCount(), 8);
    QCOMPARE(Cell(*w, 7, 1), QString("9002"));
    QCOMPARE(l.messages.size(), 1);
    QVERIFY(l.messages[0].contains("gone.csv"));

    // While a load runs the import is refused with a message.
    l.app.loadInProgress = true;
    w->ImportRawCdrFiles({dropped});
    l.app.loadInProgress = false;
    QCOMPARE(w->Model()->rowCount(), 8);
    // The first message is the one about gone.csv, the second is the refusal.
    QCOMPARE(l.messages.size(), 2);
  }

  void exportAndDetailsActOnTheSelectedCall() {
    Loaded l(3);
    CallListWindow* w = l.List();
    const fs::path target = TestDir() / "export.txt";
    fs::remove(target);
    QString suggested;
    // Records the proposed name, so an empty `suggested` shows that the chooser was not called.
    w->SetSaveFileChooser([&](QWidget*, const QString& name) {
      suggested = name;
      return ToQString(target.string());
    });
    auto* exportButton = w->findChild<QPushButton*>("ExportCdr");
    exportButton->click(); // no selection: no dialog, no file
    QVERIFY(suggested.isEmpty());
    QVERIFY(!fs::exists(target));
    w->SelectRow(1);
    exportButton->click();
    QCOMPARE(suggested, QString("cdr_export_StandAloneCluster_1_2.txt"));
    std::ifstream in(target);
    std::string first;
    std::getline(in, first);
    QCOMPARE(ToQString(first), QString("Unified CM Node ID: 1"));

    // "View Details" opens the main window's detail window; here a recorder
    // takes its place.
    auto* details = w->findChild<QPushButton*>("ViewCdrDetailsButton");
    QVERIFY(details->isEnabled());
    std::vector<CdrPtr> opened;
    w->SetDetailOpener([&](const CdrPtr& call) { opened.push_back(call); });
    QVERIFY(details->isEnabled());
    details->click();
    const QPoint at = w->CallListBox()->visualRect(w->Model()->index(1, 0)).center();
    QTest::mouseClick(w->CallListBox()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->CallListBox()->viewport(), Qt::LeftButton, {}, at);
    // One from the button and one from the double click; the single click before it opens nothing.
    QCOMPARE(opened.size(), size_t{2});
    QCOMPARE(std::string(opened[0]->callingPartyNumber()), std::string("1001"));
  }

  // Every column is as wide as its heading needs; where all headings fit
  // their shares, the columns take exactly their shares of the list.
  void columnsShareTheListFromTheFirstShow() {
    Loaded l(3);
    CallListWindow* w = l.List();
    QTableView* table = w->CallListBox();
    QHeaderView* header = table->horizontalHeader();
    auto check = [&](bool shares) {
      const int width = table->viewport()->width();
      // The first column gets 1.5 shares and the other seven one each, 8.5 in all: a width of 850
      // would give 150 and 100.
      const double share = width / 8.5;
      int total = 0;
      for (int c = 0; c < 8; ++c) {
        const double wanted = c == 0 ? 1.5 * share : share;
        const QString at =
            QString("column %1: %2 of %3").arg(c).arg(header->sectionSize(c)).arg(width);
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(at));
        // The cast and the spare pixel allow for rounding, as does the extra pixel in the total
        // below.
        if (shares)
          QVERIFY2(header->sectionSize(c) >= static_cast<int>(wanted) - 1, qPrintable(at));
        total += header->sectionSize(c);
      }
      QVERIFY2(total <= width + 1, qPrintable(QString("%1 over %2").arg(total).arg(width)));
    };
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(table->viewport()->width() > 800);
    // At this width a heading may need more than its share, so only the minimum widths and the
    // total are checked.
    check(false);
    w->resize(1400, 500);
    // The new size reaches the table through events, so wait for it before measuring.
    QTRY_VERIFY(table->viewport()->width() > 1300);
    check(true);
    w->resize(955, 429);
    QTRY_VERIFY(table->viewport()->width() < 950);
    check(false);
    // A column the user widens keeps its width when the scroll bar it
    // brings takes room from the list.
    header->resizeSection(3, 700);
    QTRY_VERIFY(table->horizontalScrollBar()->isVisible());
    // Gives a late column layout, set off by the scroll bar, the time to run; otherwise it could
    // shrink the column after the check.
    QTest::qWait(50);
    QCOMPARE(header->sectionSize(3), 700);
  }

  void returnPressesViewDetails() {
    Loaded l(3);
    CallListWindow* w = l.List();
    std::vector<CdrPtr> opened;
    w->SetDetailOpener([&](const CdrPtr& call) { opened.push_back(call); });
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();

    w->SelectRow(1);
    w->CallListBox()->setFocus();
    QTest::keyClick(w->CallListBox(), Qt::Key_Return);
    QCOMPARE(opened.size(), size_t{1});
    QCOMPARE(std::string(opened[0]->callingPartyNumber()), std::string("1001"));
    // Qt reports the keypad's Enter as a key of its own, so it is tried apart from Return.
    QTest::keyClick(w->CallListBox(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(opened.size(), size_t{2});
    // From a search field too, as with any default button.
    w->CallingNumberSearch()->setFocus();
    QTest::keyClick(w->CallingNumberSearch(), Qt::Key_Return);
    QCOMPARE(opened.size(), size_t{3});
    // A focused button takes Return itself: Generate Filter adds a filter.
    auto* generate = w->findChild<QPushButton*>("GenerateFilterButton");
    QVERIFY(generate);
    const int64_t filters = l.window.Filters().ActiveFilters().Size();
    generate->setFocus();
    QTest::keyClick(generate, Qt::Key_Return);
    QCOMPARE(opened.size(), size_t{3});
    QVERIFY(l.window.Filters().ActiveFilters().Size() > filters);
    // No selection: nothing opens.
    w->SelectRow(-1);
    // Row -1 clears the selection, and the count of opened calls stays at 3.
    QTest::keyClick(w->CallListBox(), Qt::Key_Return);
    QCOMPARE(opened.size(), size_t{3});
  }

  // A CDR imported from a file shows the same time as the same CDR in the
  // trace and finds the same messages, whatever the machine's zone: it moves
  // by the offset the load's trace CDRs found.
  void importedCdrTakesTheTraceCdrsClockInAnyZone() {
    // POSIX zone strings count hours west of Greenwich as positive: EST5EDT is UTC-5, with summer
    // time from March to November, and IST-5:30 is UTC+5:30, an offset that is not a whole number
    // of hours.
    for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30"}) {
      for (int hours : {0, 2}) {
        // The zone is set before the load, so parsing, import and display all run under it.
        const ZoneScope scope(zone);
        const QString where = QString("%1, trace clock UTC+%2").arg(zone).arg(hours);
        Loaded l(3, hours);
        CallListWindow* w = l.List();
        const CdrPtr fromTrace = w->Controller().CallAtRow(1);
        QVERIFY2(fromTrace && fromTrace->HasTraceTime(), qPrintable(where));
        // A trace clock 2 hours ahead of the CDRs gives 7200 seconds.
        QCOMPARE(fromTrace->gmtOffsetSecs, int64_t{hours} * 3600);
        const QString traceTime = Cell(*w, 1, 0);
        // The same record text, now read from a file. It carries no trace time, so its shown time
        // can only match through the load's offset.
        const fs::path csv = WriteFile("same.csv", std::string(fromTrace->GetRawString()) + "\n");
        w->SetOpenFileChooser([&](QWidget*) { return ToQString(csv.string()); });
        w->findChild<QPushButton*>("ImportCdrDataButton")->click();
        // The copy is kept beside the trace's record, not merged with it: 3 + 1 rows.
        QCOMPARE(w->Model()->rowCount(), 4);
        // The imported copy sorts right after the trace's own record.
        const CdrPtr imported = w->Controller().CallAtRow(2);
        QVERIFY2(imported && !imported->HasTraceTime(), qPrintable(where));
        QCOMPARE(Cell(*w, 2, 1), QString("1001"));
        QVERIFY2(Cell(*w, 2, 0) == traceTime,
                 qPrintable(where + ": " + Cell(*w, 2, 0) + " vs " + traceTime));

        w->SelectRow(2);
        w->findChild<QPushButton*>("GenerateFilterButton")->click();
        const auto& shown = l.window.WindowMsgList();
        QVERIFY2(shown->GetNumMessages() == 7,
                 qPrintable(where + QString(": %1 messages").arg(shown->GetNumMessages())));
        for (size_t i = 0; i < 7; ++i)
          QCOMPARE(ToQString(shown->At(i)->GetIPAddress()), QString("10.30.0.2"));
      }
    }
  }
};

} // namespace call_list_window_test

// The .moc include after this line holds the meta-object code for the Q_OBJECT class above. Qt
// Test finds the slots through it, and a class defined in a .cpp file needs the include there.
SORVANE_UI_TEST(call_list_window_test, call_list_window_test::CallListWindowTest);
#include "call_list_window_test.moc"
