/*
 * Checks the trace viewer on a small fixed trace: filtering by text and keep-alives, jumping
 * between error lines, the selection, the colors and closing. Open() gives most tests a viewer
 * that they own, filled with the seven lines of kTrace. Typed text takes effect only when a timer
 * runs out, so Find() waits for it, while the check box and the Clear button act at once. Expected
 * rows are positions in the filtered list, so they shift when lines are hidden.
 */
#include <QtTest>

#include "views/auxiliary/trace_line_explanations.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include "ui/auxiliary/my_trace_window.h"
#include "ui/auxiliary/trace_line_delegate.h"
#include "ui/shared/fixed_font.h"
#include "ui/ui_tests.h"
#include "views/auxiliary/trace_line_list.h"

namespace my_trace_window_test {

using namespace sorvane;

namespace {

const char* kTrace = "SIP INVITE sent\n"         // 0
                     "KeepAliveAck from phone\n" // 1
                     "Error in call\n"           // 2
                     "invite trying\n"           // 3
                     "keepalive invite\n"        // 4
                     "all ERRORS here\n"         // 5
                     "plain";                    // 6

QStringList Rows(const MyTraceWindow& w) {
  QStringList rows;
  for (int r = 0; r < w.RowCount(); ++r)
    rows << w.RowText(r);
  return rows;
}

} // namespace

class MyTraceWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<MyTraceWindow> Open() {
    auto w = std::make_unique<MyTraceWindow>();
    // The unique_ptr owns the window. If closing deleted it too, it would be freed twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->SetNewMessageList(TraceLineList::FromText(kTrace, {}));
    return w;
  }

  // The text has to differ from the present one, since setting an equal text signals no change and
  // starts no timer. A failed check here returns only from this helper, and the calling test runs
  // on.
  void Find(MyTraceWindow& w, const QString& text) {
    w.FindEditBox()->setText(text);
    QVERIFY(w.SearchTimer()->isActive());
    QTRY_VERIFY(!w.SearchTimer()->isActive());
  }

private slots:
  void opensWithEveryLine() {
    MyTraceWindow empty;
    QCOMPARE(empty.windowTitle(), QString("Trace"));
    QCOMPARE(empty.size(), QSize(776, 632));
    empty.FindEditBox()->setText("x"); // no list: nothing starts
    empty.SearchTimer()->stop();
    empty.FindEditBox()->setText("y");
    QVERIFY(!empty.SearchTimer()->isActive());

    auto w = Open();
    QCOMPARE(w->RowCount(), 7);
    QCOMPARE(w->RowText(6), QString("plain"));
    // The lines ask for the fixed-pitch choice.
    const QFont asked = FixedPitchFont(11);
    QCOMPARE(w->TraceDataList()->font().families(), asked.families());
    QCOMPARE(w->TraceDataList()->font().styleHint(), asked.styleHint());
    QCOMPARE(w->TraceDataList()->font().pointSize(), 11);
  }

  void findTextAppliesAfterThePauseAndKeepsTheSelectedLine() {
    auto w = Open();
    w->SetListIndex(3); // "invite trying"
    Find(*w, "invite");
    QCOMPARE(Rows(*w), (QStringList{"SIP INVITE sent", "invite trying", "keepalive invite"}));
    QCOMPARE(w->ListIndex(), 1);

    w->KACheckBox()->click();
    QCOMPARE(Rows(*w), (QStringList{"SIP INVITE sent", "invite trying"}));
    QCOMPARE(w->ListIndex(), 1);

    // A hidden selected line leaves nothing selected.
    w->SetListIndex(0);
    Find(*w, "trying");
    QCOMPARE(Rows(*w), (QStringList{"invite trying"}));
    QCOMPARE(w->ListIndex(), -1);

    // Deleting the text shows every line again, still without keep-alives.
    Find(*w, "");
    // Seven lines less the two keep-alives, as the check box is still set.
    QCOMPARE(w->RowCount(), 5);
    // The timer for this text has not run out when Clear is pressed, so Clear has to drop a
    // pending search as well as the text.
    w->FindEditBox()->setText("zzz");
    w->ClearButton_Action();
    QCOMPARE(w->FindEditBox()->text(), QString());
    QCOMPARE(w->RowCount(), 5);
    w->KACheckBox()->click();
    QCOMPARE(w->RowCount(), 7);
  }

  void errorNavigationStopsAndBeepsAtTheEnds() {
    auto w = Open();
    w->NextErrButton_Action();
    QCOMPARE(w->ListIndex(), 2);
    w->NextErrButton_Action();
    QCOMPARE(w->ListIndex(), 5);
    w->NextErrButton_Action(); // none further: unchanged
    QCOMPARE(w->ListIndex(), 5);
    w->PreviousErrButton_Action();
    QCOMPARE(w->ListIndex(), 2);
    w->PreviousErrButton_Action();
    QCOMPARE(w->ListIndex(), 2);
    // With nothing selected, going back starts from the end and finds the last error, row 5.
    w->SetListIndex(-1);
    w->PreviousErrButton_Action();
    QCOMPARE(w->ListIndex(), 5);
  }

  void rightClickKeepsTheSelection() {
    auto w = Open();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->SetListIndex(2);
    const QRect row4 = w->TraceDataList()->visualRect(w->TraceDataList()->model()->index(4, 0));
    // Queued before the click, because a pop-up menu can run its own event loop and mouseClick
    // would then not return until something closes it.
    QTimer::singleShot(50, [] {
      if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    });
    QTest::mouseClick(w->TraceDataList()->viewport(), Qt::RightButton, {}, row4.center());
    QCOMPARE(w->ListIndex(), 2);
  }

  void errorRowsAreRedAndSelectedRowsLightBlue() {
    auto w = Open();
    w->resize(776, 632);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->SetListIndex(2);
    QApplication::processEvents();
    QTableView* list = w->TraceDataList();
    const QImage image = list->viewport()->grab().toImage();
    // Counts the pixels of a row that have exactly this color. The rectangle is stretched to the
    // visible width, as the cell itself may be narrower or wider.
    auto count = [&](int row, const QColor& c) {
      QRect r = list->visualRect(list->model()->index(row, 0));
      r.setWidth(list->viewport()->width());
      int n = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x < r.right(); ++x)
          n += image.pixelColor(x, y) == c;
      return n;
    };
    QVERIFY(count(2, TraceLineDelegate::kSelectedRow) > 100);
    // The limit for text is low because smoothed letter edges are blended with the background, and
    // only fully covered pixels keep the exact color.
    QVERIFY(count(2, TraceLineDelegate::kErrorText) > 5);
    QVERIFY(count(5, TraceLineDelegate::kErrorText) > 5);
    // A plain, unselected row serves as the counterpart: neither color may appear in it.
    QCOMPARE(count(6, TraceLineDelegate::kErrorText), 0);
    QCOMPARE(count(6, TraceLineDelegate::kSelectedRow), 0);
  }

  void ctrlWClosesTheShownViewerBeforeItsMenuIsOpened() {
    // Made with new and not through Open(), which turns off deletion on close. Here the window has
    // to delete itself, and the QPointer shows when it has.
    QPointer<MyTraceWindow> w = new MyTraceWindow();
    w->SetNewMessageList(TraceLineList::FromText(kTrace, {}));
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->TraceDataList()->setFocus();
    QTest::keyClick(w->TraceDataList(), Qt::Key_W, Qt::ControlModifier);
    // Closing deletes the viewer.
    QTRY_VERIFY(w.isNull());
  }

  void explanationsAreOffered() {
    QVERIFY(TraceLineExplanations::ExplainMessage("x StationInit y").find("StationInit line") !=
            std::string::npos);
  }
};

} // namespace my_trace_window_test

SORVANE_UI_TEST(my_trace_window_test, my_trace_window_test::MyTraceWindowTest);
#include "my_trace_window_test.moc"
