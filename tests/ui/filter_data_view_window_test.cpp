/*
 * Runs the message filter window together with a real main window and checks both sides of each
 * action. A click in the filter window changes the lines held by the main window's Filters(), and
 * those lines decide which messages the main list shows and what the counter says. In the other
 * direction, selecting a line fills the editor, and a load refills the pick lists. The small
 * helpers find controls by the names in the FilterDataView table, so a renamed control breaks
 * them. File choosers and messages are injected, so no dialog blocks.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/app.h"
#include "filter/filter_messages.h"
#include "ui/filters/filter_data_view_window.h"
#include "ui/filters/filter_lines_model.h"
#include "ui/main/message_list_model.h"
#include "ui/main/sorvane_window.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/text_fit_check.h"
#include "ui/ui_tests.h"
#include "views/shared/command_router.h"

namespace filter_data_view_window_test {

using namespace sorvane;
using namespace sorvane::testing;

namespace {

using V = FilterDataView;

// Hands the messages to the main window through its LoadTarget interface. All six found flags are
// set whatever the list holds, so a test does not have to work out which kinds it passed.
void Load(SorvaneWindow& w, const std::vector<MessagePtr>& messages) {
  auto list = std::make_shared<MessageList>();
  for (const MessagePtr& m : messages)
    list->AddMessage(m);
  auto found = std::make_shared<ContainsMessageType>();
  found->containsQ931Message = found->containsSkinnyMessage = found->containsSIPMessage = true;
  found->containsMGCPMessage = found->containsMGCPBHMessage = found->containsH245Message = true;
  static_cast<LoadTarget&>(w).SetNewMessageList(list, found);
}

// The label is used without a null check, so it must keep this object name or the test crashes
// instead of failing.
QString Counter(SorvaneWindow& w) {
  return w.centralWidget()->findChild<QLabel*>("ActiveFilterCounter")->text();
}

// The filter window of the main window, made as a load makes it.
FilterDataViewWindow& FilterWindow(SorvaneWindow& w) {
  // The pick lists are empty here, so a test that needs entries in them has to send its own
  // afterwards.
  static_cast<LoadTarget&>(w).UpdateFilterPickLists({});
  return *FilterDataViewWindow::DefaultInstance(w.Filters());
}

QComboBox* Combo(FilterDataViewWindow& f, const char* name) {
  return f.Control<QComboBox>(name);
}
QCheckBox* Box(FilterDataViewWindow& f, const char* name) {
  return f.Control<QCheckBox>(name);
}
void Click(FilterDataViewWindow& f, const char* name) {
  f.Control<QPushButton>(name)->click();
}
// Row -1 gives an invalid index, and with ClearAndSelect that leaves nothing selected. Tests use
// it to empty the editor before building a new line.
void SelectRow(FilterDataViewWindow& f, int row) {
  QTableView* list = f.FilterDataList();
  list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
}
// The values in p are combo box rows, not calendar values: month 2 is March. Control names are
// built from prefix and field, so "StartTime" and "Month" give StartTimeMonth.
void SetPick(FilterDataViewWindow& f, const char* prefix, const V::TimePick& p) {
  const std::pair<const char*, int> rows[] = {
      {"Month", p.month},   {"Day", p.day},       {"Year", p.year}, {"Hour", p.hour},
      {"Minute", p.minute}, {"Second", p.second}, {"AmPm", p.ampm}};
  for (const auto& [field, row] : rows)
    Combo(f, (QByteArray(prefix) + field).constData())->setCurrentIndex(row);
}

} // namespace

// Qt Test runs all functions on one object, so they share this App. Each function therefore builds
// its own SorvaneWindow and adds the messages and lines it needs.
class FilterDataViewWindowTest : public QObject {
  Q_OBJECT

  App app;

private slots:
  void createdHiddenByALoadAndShownByTheMenuAndTheButton() {
    SorvaneWindow w(app);
    FilterDataViewWindow& f = FilterWindow(w);
    QVERIFY(!f.isVisible());
    QCOMPARE(FilterDataViewWindow::DefaultInstance(w.Filters()), &f);
    QCOMPARE(f.windowTitle(), QString("Message Filters"));
    QCOMPARE(f.centralWidget()->size(), QSize(V::kWidth, V::kHeight));
    // Equal minimum and maximum sizes mean that the user cannot resize the window, which the fixed
    // control positions rely on.
    QCOMPARE(f.minimumSize(), f.maximumSize());
    // Every control where the table puts it, focus in the table's tab order.
    QSet<QWidget*> controls;
    for (const V::Control& c : V::Controls())
      if (auto* widget = f.Control<QWidget>(std::string(c.name).c_str());
          widget && widget->focusPolicy() != Qt::NoFocus)
        controls.insert(widget);
    // The next control of the table that the focus chain reaches.
    auto next = [&](QWidget* from) {
      // The focus chain is a ring that may also hold widgets the table does not list, and those
      // are skipped. Coming back to the starting widget ends the walk, so it cannot loop forever.
      QWidget* candidate = from->nextInFocusChain();
      while (candidate != from && !controls.contains(candidate))
        candidate = candidate->nextInFocusChain();
      return candidate;
    };
    QWidget* previous = nullptr;
    for (const V::Control& c : V::Controls()) {
      auto* widget = f.Control<QWidget>(std::string(c.name).c_str());
      QVERIFY2(widget, c.name.data());
      QCOMPARE(widget->pos(), QPoint(c.rect.left, c.rect.top));
      // Texts may widen their control so they are not cut (see below).
      if (c.kind == V::Kind::kCheckbox || c.kind == V::Kind::kLabel ||
          c.kind == V::Kind::kPushButton || c.kind == V::Kind::kPopupMenu) {
        // Controls that carry text may be larger than their table rectangle but not smaller. Other
        // kinds must match it exactly.
        QVERIFY(widget->width() >= c.rect.width && widget->height() >= c.rect.height);
      } else {
        QCOMPARE(widget->size(), QSize(c.rect.width, c.rect.height));
      }
      QVERIFY(widget->isEnabled());
      if (widget->focusPolicy() == Qt::NoFocus)
        continue;
      // The first focusable control has no predecessor to compare with. Controls that take no
      // focus are checked for place and size only and do not become previous.
      if (previous)
        QCOMPARE(next(previous), widget);
      previous = widget;
    }
    QCOMPARE(Combo(f, "FilterProtocolList")->count(), 8);
    QCOMPARE(Combo(f, "StartTimeSecond")->count(), 61);

    // Ticked state survives hiding.
    w.centralWidget()->findChild<QPushButton*>("OpenFiltersButton")->click();
    QVERIFY(f.isVisible());
    Box(f, "FilterNodeIdCheckbox")->setChecked(true);
    f.close();
    QVERIFY(!f.isVisible());
    // The window opens by the button and by the menu command, and it hides by close and by
    // FileClose. It is the same object throughout, which is why the tick is still there.
    QVERIFY(ApplicationRouter().Dispatch(&w, "FilterWindowMenu"));
    QVERIFY(f.isVisible());
    QVERIFY(Box(f, "FilterNodeIdCheckbox")->isChecked());
    QVERIFY(ApplicationRouter().Dispatch(static_cast<const QWidget*>(&f), "FileClose"));
    QVERIFY(!f.isVisible());
  }

  // The controls stay where the table puts them, but no text is cut, on the
  // default font nor on a wider or larger one ("Direction" lost its "n"): a
  // text widens its control up to the next one on its row, and past that
  // room takes a smaller size.
  void textsAreNotCutOnAnyDesktopFont_data() { test_support::AddDesktopFontRows(); }
  void textsAreNotCutOnAnyDesktopFont() {
    QFETCH(QFont, font);
    // The font is applied before either window is built, so controls are sized with the font of
    // this data row.
    test_support::ApplicationFont applied(font);
    SorvaneWindow w(app);
    FilterDataViewWindow f(w.Filters());
    const QStringList cut = test_support::CutTexts(&f);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    // Nothing grew into its neighbour or out of the window.
    for (const V::Control& a : V::Controls()) {
      const QRect atA(a.rect.left, a.rect.top, a.rect.width, a.rect.height);
      QWidget* widgetA = f.Control<QWidget>(std::string(a.name).c_str());
      QVERIFY2(f.centralWidget()->rect().contains(widgetA->geometry()), a.name.data());
      for (const V::Control& b : V::Controls()) {
        const QRect atB(b.rect.left, b.rect.top, b.rect.width, b.rect.height);
        // Pairs that already overlap in the table are left out, so only overlap caused by growth
        // counts. Say one control covers pixels 10 to 59 and its neighbour starts at 60: growing
        // the first to 64 fails the check.
        if (&a == &b || atA.intersects(atB))
          continue;
        QWidget* widgetB = f.Control<QWidget>(std::string(b.name).c_str());
        QVERIFY2(!widgetA->geometry().intersects(widgetB->geometry()),
                 qPrintable(widgetA->objectName() + " / " + widgetB->objectName()));
      }
    }
  }

  void addSelectUpdateDeleteSaveAndLoad() {
    SorvaneWindow w(app);
    AllKinds kinds(app);
    Load(w, kinds.messages);
    FilterDataViewWindow& f = FilterWindow(w);
    // The sample set has seven messages, and with no lines configured all of them are shown.
    QCOMPARE(w.ListModel()->rowCount(), 7);

    // A line from typed values: SIP messages, with a correlation tag.
    Box(f, "FilterProtocolCheckbox")->setChecked(true);
    QTest::keyClicks(Combo(f, "FilterProtocolList")->lineEdit(), "SIP");
    // The box is unticked before the text is typed, and the line must store the tag all the same.
    Box(f, "FilterCorrelationTagCheckbox")->setChecked(false);
    QTest::keyClicks(Combo(f, "FilterCorrelationTagList")->lineEdit(), "tag-1");
    Click(f, "AddFilterButton");
    QCOMPARE(Counter(w), QString("1 Filter Configured"));
    QCOMPARE(f.LinesModel()->rowCount(), 1);
    QCOMPARE(f.SelectedRow(), 0);
    QCOMPARE(w.ListModel()->rowCount(), 1);
    QCOMPARE(w.Filters().ActiveFilters().Get(0)->correlationTag, std::string("tag-1"));
    QCOMPARE(f.LinesModel()->index(0, 10).data().toString(), QString("SIP"));

    // A second line, then back to the first: the editor shows it.
    SelectRow(f, -1);
    // Deselecting empties the editor, so the second line does not inherit SIP from the first.
    QCOMPARE(Combo(f, "FilterProtocolList")->currentText(), QString());
    Box(f, "FilterTCPHandleCheckbox")->setChecked(true);
    Combo(f, "FilterTcpHandleList")->setEditText("(0000123)");
    Click(f, "AddFilterButton");
    QCOMPARE(Counter(w), QString("2 Filters Configured"));
    // A message is shown if at least one line passes it. The SIP line passes one message and the
    // handle line passes the SCCP one, which makes two.
    QCOMPARE(w.ListModel()->rowCount(), 2);
    SelectRow(f, 0);
    QVERIFY(Box(f, "FilterProtocolCheckbox")->isChecked());
    QVERIFY(!Box(f, "FilterTCPHandleCheckbox")->isChecked());
    QCOMPARE(Combo(f, "FilterProtocolList")->currentText(), QString("SIP"));

    // One criterion changed and updated in place.
    Combo(f, "FilterProtocolList")->setCurrentIndex(1); // SCCP
    // Update writes the editor into the selected line and keeps its position and selection. The
    // stored line must now say SCCP where it said SIP.
    Click(f, "UpdateFilterButton");
    QCOMPARE(w.Filters().ActiveFilters().Get(0)->protocol, std::string("SCCP"));
    QCOMPARE(f.SelectedRow(), 0);
    QCOMPARE(w.ListModel()->rowCount(), 1); // both lines pass only the SCCP message

    // Saved, cleared, loaded back.
    const QString path = QDir::temp().filePath(
        QString("sorvane_window_filters_%1.qfl").arg(QCoreApplication::applicationPid()));
    QString suggested;
    // Both choosers return the one path, so loading reads back what saving wrote. The process id
    // in its name keeps test runs at the same time apart.
    f.SetSaveFileChooser([&](QWidget*, const QString& name) {
      suggested = name;
      return path;
    });
    f.SetOpenFileChooser([&](QWidget*, const QString&) { return path; });
    QStringList shown;
    f.SetMessageDialog([&](QWidget*, const QString& text) { shown << text; });
    Click(f, "SaveFiltersButton");
    QCOMPARE(suggested, QString("Sorvane_Filters.qfl"));
    Click(f, "DeleteAllFilterButton");
    QCOMPARE(Counter(w), QString("0 Filters Configured"));
    QCOMPARE(w.ListModel()->rowCount(), 7);
    // With no lines left, saving stops at the message and does not touch the file. The load below
    // still finds the two lines saved earlier.
    Click(f, "SaveFiltersButton");
    QCOMPARE(shown, QStringList{"There are no filters to save."});
    Click(f, "LoadFiltersButton");
    QCOMPARE(Counter(w), QString("2 Filters Configured"));
    QCOMPARE(w.ListModel()->rowCount(), 1);
    QCOMPARE(w.Filters().ActiveFilters().Get(0)->correlationTag, std::string("tag-1"));

    // Removing the last row selects the new last.
    SelectRow(f, 1);
    Click(f, "DeleteFilterButton");
    QCOMPARE(Counter(w), QString("1 Filter Configured"));
    QCOMPARE(f.SelectedRow(), 0);

    // A file that is not a whole filter set adds nothing and says why.
    QFile bad(path);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // This is valid JSON, but its only entry lacks the other fields of a line, so the file is
    // refused as a whole.
    bad.write("{\"filterDataArray\":[{\"FilterByCallref\":true}]}");
    bad.close();
    Click(f, "LoadFiltersButton");
    QCOMPARE(shown.size(), 2);
    QCOMPARE(Counter(w), QString("1 Filter Configured"));

    SelectRow(f, -1);
    Click(f, "UpdateFilterButton");
    QCOMPARE(shown.last(), QString("You must select an active filter before updating"));
    QFile::remove(path);
  }

  void pickedCallReferenceWithTheFlagBitFiltersItsMessages() {
    SorvaneWindow w(app);
    AllKinds kinds(app);
    Load(w, kinds.messages);
    // The cast is unchecked and relies on the message at index kQ931 being a Q931Message.
    auto* q931 = static_cast<Q931Message*>(kinds.messages[kQ931].get());
    FilterPickLists lists;
    lists.callRefs = {q931->GetCallRefText(), "0x0002"};
    static_cast<LoadTarget&>(w).UpdateFilterPickLists(lists);
    FilterDataViewWindow& f = *FilterDataViewWindow::DefaultInstance(w.Filters());
    QComboBox* refs = Combo(f, "FilterCallRefList");
    QCOMPARE(refs->count(), 2);
    // The row is looked up by text, because the box need not keep the order in which the
    // references were handed over.
    const int row = refs->findText(ToQString(q931->GetCallRefText()));
    QVERIFY(row >= 0);
    refs->setCurrentIndex(row);
    Box(f, "FilterCallRefCheckbox")->setChecked(true);
    Click(f, "AddFilterButton");
    const FilterData& line = *w.Filters().ActiveFilters().Get(0);
    // The stored value keeps the flag bit of the picked text, so reference 1 is held as 0x8001.
    // The line must still pass all three messages of that reference.
    QVERIFY(line.callRefValue & 0x8000);
    // The Q.931, H.225 and H.245 messages of call reference 1.
    QCOMPARE(w.ListModel()->rowCount(), 3);
  }

  void refillingThePickListsKeepsWhatTheBoxesShow() {
    SorvaneWindow w(app);
    FilterDataViewWindow& f = FilterWindow(w);
    auto line = std::make_shared<FilterData>();
    line->filterByIpAddress = true;
    line->ipAddress = "10.0.0.7";
    line->filterByNodeId = true;
    line->nodeId = "node-b";
    w.Filters().ActiveFilters().Add(line);
    // The line was added behind the window's back. LinesChanged(0) makes the window select row 0
    // and load it into the editor.
    w.Filters().LinesChanged(0);
    QCOMPARE(Combo(f, "FilterDeviceIpList")->currentText(), QString("10.0.0.7"));
    // Append Open hands over lists with a blank row first.
    FilterPickLists lists;
    lists.deviceIps = {"10.0.0.9", "", "10.0.0.1"};
    lists.nodeIds = {"", "node-a"};
    static_cast<LoadTarget&>(w).UpdateFilterPickLists(lists);
    QCOMPARE(Combo(f, "FilterDeviceIpList")->count(), 3);
    QCOMPARE(Combo(f, "FilterDeviceIpList")->itemText(1), QString("10.0.0.1"));
    // The editor still shows values that are in neither new list. Had the refill replaced them,
    // this update would write the wrong address and node into the line.
    Click(f, "UpdateFilterButton");
    QCOMPARE(w.Filters().ActiveFilters().Get(0)->ipAddress, std::string("10.0.0.7"));
    QCOMPARE(w.Filters().ActiveFilters().Get(0)->nodeId, std::string("node-b"));
  }

  void selectingALineLoadsDirectionAndCorrelationTag() {
    SorvaneWindow w(app);
    FilterDataViewWindow& f = FilterWindow(w);
    auto tagged = std::make_shared<FilterData>();
    tagged->filterByDirection = true;
    tagged->direction = "Out";
    tagged->filterByCorrelationTag = true;
    tagged->correlationTag = "tag-9";
    auto plain = std::make_shared<FilterData>();
    plain->filterByNodeId = true;
    plain->nodeId = "n1";
    w.Filters().ActiveFilters().Add(tagged);
    w.Filters().ActiveFilters().Add(plain);
    w.Filters().UpdateActiveFilterList();
    SelectRow(f, 0);
    QCOMPARE(Combo(f, "FilterDirectionList")->currentText(), QString("Out"));
    QCOMPARE(Combo(f, "FilterCorrelationTagList")->currentText(), QString("tag-9"));
    QVERIFY(Box(f, "FilterCorrelationTagCheckbox")->isChecked());
    // The second line has neither direction nor tag, so both fields must be emptied. Leftovers
    // from the first line would otherwise be written into this one by the next update.
    SelectRow(f, 1);
    QCOMPARE(Combo(f, "FilterDirectionList")->currentText(), QString());
    QCOMPARE(Combo(f, "FilterCorrelationTagList")->currentText(), QString());
    QVERIFY(!Box(f, "FilterCorrelationTagCheckbox")->isChecked());
    Click(f, "UpdateFilterButton");
    QCOMPARE(*w.Filters().ActiveFilters().Get(1), *plain);
    QVERIFY(!w.Filters().ActiveFilters().Get(1)->filterByDirection);
  }

  void updateKeepsAnUntouchedMillisecondWindow() {
    SorvaneWindow w(app);
    FilterDataViewWindow& f = FilterWindow(w);
    auto line = std::make_shared<FilterData>();
    line->filterByTimestamp = true;
    line->filterByNodeId = true;
    // Timestamps are milliseconds, so the seconds are multiplied by 1000 and the 750 is a part
    // that the pickers cannot show.
    line->timestampStart = CivilToSeconds1904(2021, 3, 3, 14, 5, 9) * 1000 + 750;
    line->timestampEnd = CivilToSeconds1904(2045, 1, 1, 0, 0, 0) * 1000 + 1;
    w.Filters().ActiveFilters().Add(line);
    w.Filters().LinesChanged(0);
    QCOMPARE(Combo(f, "StartTimeAmPm")->currentText(), QString("PM"));
    // The year box has no 2045 and falls back to its first row. Writing back what the pickers show
    // would move the end to 1970, so an untouched time must keep its stored value.
    QCOMPARE(Combo(f, "EndTimeYear")->currentText(), QString("1970"));
    Click(f, "UpdateFilterButton");
    QCOMPARE(line->timestampStart, CivilToSeconds1904(2021, 3, 3, 14, 5, 9) * 1000 + 750);
    QCOMPARE(line->timestampEnd, CivilToSeconds1904(2045, 1, 1, 0, 0, 0) * 1000 + 1);
    // An edited picker writes the whole seconds it shows.
    Combo(f, "StartTimeSecond")->setCurrentIndex(10);
    Click(f, "UpdateFilterButton");
    // Touching one picker gives up the stored 750 milliseconds: the start becomes 14:05:10
    // exactly.
    QCOMPARE(line->timestampStart, CivilToSeconds1904(2021, 3, 3, 14, 5, 10) * 1000);
  }

  void pickedTimesRoundTripUnderAnyTimeZone() {
    // 8 March 2020 2:30 AM does not exist in New York (clocks jump to 3 AM).
    const V::TimePick start{2, 7, 50, 1, 30, 0, 0};
    // Years count from 1970, so row 50 is 2020, while days and hours count from 1, so row 0 means
    // 1. Row 1 of AmPm is PM, which turns hour 1 into 13.
    const V::TimePick end{10, 0, 50, 0, 15, 59, 1}; // 1 November 2020 1:15:59 PM
    const QByteArray saved = qgetenv("TZ");
    for (const char* zone : {"America/New_York", "Asia/Kolkata"}) {
      qputenv("TZ", zone);
      // The C library reads TZ again only when told to, so each change of the variable is followed
      // by tzset.
      tzset();
      SorvaneWindow w(app);
      FilterDataViewWindow& f = FilterWindow(w);
      SetPick(f, "StartTime", start);
      SetPick(f, "EndTime", end);
      Box(f, "FilterTimestampCheckbox")->setChecked(true);
      Click(f, "AddFilterButton");
      const FilterData& line = *w.Filters().ActiveFilters().Get(0);
      // The expected values are the same in both zones. Going through local time would shift 2:30
      // in New York, where that hour is skipped.
      QCOMPARE(line.timestampStart, CivilToSeconds1904(2020, 3, 8, 2, 30, 0) * 1000);
      QCOMPARE(line.timestampEnd, CivilToSeconds1904(2020, 11, 1, 13, 15, 59) * 1000);
      // Deselecting and selecting again makes the editor reload from the stored line. Without it,
      // the boxes would just show the rows that were picked.
      SelectRow(f, -1);
      SelectRow(f, 0);
      QCOMPARE(Combo(f, "StartTimeHour")->currentText(), QString("2"));
      QCOMPARE(Combo(f, "StartTimeDay")->currentText(), QString("8"));
      QCOMPARE(Combo(f, "EndTimeAmPm")->currentText(), QString("PM"));
    }
    // A null value means that TZ was not set at all, which differs from being set to an empty
    // value, so it is removed again instead of being set.
    if (saved.isNull())
      qunsetenv("TZ");
    else
      qputenv("TZ", saved);
    tzset();
  }
};

} // namespace filter_data_view_window_test

SORVANE_UI_TEST(filter_data_view_window_test,
                filter_data_view_window_test::FilterDataViewWindowTest);
#include "filter_data_view_window_test.moc"
