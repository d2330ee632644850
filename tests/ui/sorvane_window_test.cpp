/*
 * Drives the main window the way a load and a user would, and checks the list, the decode pane,
 * the column widths and the trace viewers that follow. Most tests build a MessageList by hand and
 * pass it to SetNewMessageList; the two about replacing and appending parse fixture files through
 * an App of their own. Selecting a row fills the decode pane, and a double click opens the
 * message's source file at its line. The helpers write trace files, count pixels by colour and
 * list the open viewers.
 */
#include <QtTest>

#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "core/ip_addr_description_map.h"
#include "core/message_list.h"
#include "core/temp_dir_test_util.h"
#include "ui/auxiliary/my_trace_window.h"
#include "ui/main/message_list_delegate.h"
#include "ui/main/message_list_model.h"
#include "ui/main/sorvane_window.h"
#include "ui/shared/fixed_font.h"
#include "ui/shared/qt_text.h"
#include "ui/ui_tests.h"
#include "views/main/main_window_messages.h"

namespace sorvane_window_test {

using namespace sorvane;
using namespace sorvane::testing;

namespace {

// The directory is static, so it is set up once per process and files from earlier data rows stay
// beside later ones. Callers therefore need distinct names.
std::filesystem::path TempPath(const std::string& name) {
  static const std::filesystem::path dir = FreshTempDir("sorvane-window-test");
  return dir / name;
}

// Numbered lines, the message's own line "message line" at line 10.
std::string TraceText(const char* eol) {
  std::string text;
  for (int i = 1; i <= 200; ++i)
    text += (i == 10 ? std::string("message line") : "line " + std::to_string(i)) + eol;
  return text;
}

// The compressed file gets whatever name the caller chose, here one ending in .txt, so the name
// gives the reader no hint of the compression.
void WriteFile(const std::filesystem::path& path, const std::string& bytes, bool gzip) {
  if (gzip) {
    gzFile gz = gzopen(path.c_str(), "wb");
    gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(gz);
  } else {
    // Binary mode keeps the line endings as given. The temporary stream closes at the end of the
    // statement, so the bytes are on file before a viewer reads them.
    std::ofstream(path, std::ios::binary) << bytes;
  }
}

// Pixels within a small distance of the colour (text edges are blended).
int CountColourPixels(const QImage& image, const QRect& area, const QColor& colour) {
  int n = 0;
  // QRect::bottom() and right() are the last pixel inside the rectangle, hence the <= in both
  // loops.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The distance is the sum of the three channel differences. Against pure red (255, 0, 0), a
      // pixel of (230, 20, 10) is 25 + 20 + 10 = 55 away and counts; (230, 25, 10) is 60 away and
      // does not.
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
              std::abs(c.blue() - colour.blue()) <
          60)
        ++n;
    }
  return n;
}

std::filesystem::path CallFlowFixture(const char* name) {
  return std::filesystem::path(SORVANE_TEST_DATA) / "callflow" / name;
}

// The decode text may hold CRLF line ends, while QPlainTextEdit::toPlainText() gives back plain
// newlines, so the expected text is converted before comparing.
QString Shown(const std::string& decode) {
  return ToQString(decode).replace("\r\n", "\n");
}

// Only visible viewers are listed, because a closed window can remain among the top-level widgets
// until it is deleted.
QList<MyTraceWindow*> Viewers() {
  QList<MyTraceWindow*> viewers;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* v = qobject_cast<MyTraceWindow*>(top); v && v->isVisible())
      viewers << v;
  return viewers;
}

} // namespace

// The member App is shared by the tests that hand over their lists directly. It is created with
// the test object, after the QApplication that RunWithApplication makes first.
class SorvaneWindowTest : public QObject {
  Q_OBJECT

  App app;

  // Sets both the full path, from which a viewer opens the source, and the bare file name, which
  // the decode shows in its last line. The line number counts from 1.
  std::shared_ptr<Q931Message> MakeMessage(const std::string& octets, const std::string& file,
                                           int64_t line) {
    auto m = Q931(octets);
    m->SetSourceFilePath(file);
    m->SetFileName(std::filesystem::path(file).filename().string());
    m->SetLineNumber(line);
    return m;
  }

private slots:
  void opensEmptyWithTheHint() {
    SorvaneWindow w(app);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("Sorvane"));
    QVERIFY(w.DragDropRect()->isVisible());
    QCOMPARE(w.MessagesDisplayedText()->text(), QString("Msgs Displayed: 0"));
    QCOMPARE(w.MessagesProcessedText()->text(), QString("Msgs Processed: 0"));
    QCOMPARE(w.LinesProcessedText()->text(), QString("Lines Processed: 0"));
    for (int b = 0; b < MainWindowController::kProtocolCheckboxCount; ++b) {
      QVERIFY(!w.ProtocolCheckbox(MainWindowController::ProtocolCheckbox(b))->isEnabled());
      QVERIFY(!w.ProtocolCheckbox(MainWindowController::ProtocolCheckbox(b))->isChecked());
    }
    QCOMPARE(w.ListModel()->headerData(7, Qt::Horizontal).toString(), QString("Call Ref / ID"));
    // The frame found the list side's controls by name and added its own.
    QVERIFY(w.findChild<QWidget*>("SearchBox"));
    // Exactly one control of each name: a second would mean that the frame had made its own copy
    // instead of placing the existing one.
    QCOMPARE(w.findChildren<QCheckBox*>("SkinnyMsgsCheckbox").size(), 1);
    QCOMPARE(w.findChildren<QLabel*>("messagesDisplayedText").size(), 1);
    QCOMPARE(w.ListBox1()->x(), 20);
  }

  void takeOverFillsListCountsAndSwitches() {
    SorvaneWindow w(app);
    w.show();
    auto list = std::make_shared<MessageList>();
    list->AddMessage(MakeMessage("08 02 00 01 05", "a.txt", 1));
    list->AddMessage(Sccp("node", "(1)", "", ""));
    ContainsMessageType found;
    // Only the Skinny flag is set although the list also holds a Q.931 message. The Q.931 box must
    // stay disabled below, which shows that the boxes follow these flags and not the rows.
    found.containsSkinnyMessage = true;
    w.SetNewMessageList(list, &found);
    QVERIFY(!w.DragDropRect()->isVisible());
    QCOMPARE(w.ListModel()->rowCount(), 2);
    QCOMPARE(w.MessagesDisplayedText()->text(), QString("Msgs Displayed: 2"));
    QCOMPARE(w.MessagesProcessedText()->text(), QString("Msgs Processed: 2"));
    QCheckBox* sccp = w.ProtocolCheckbox(MainWindowController::kSkinnyMsgsCheckbox);
    QVERIFY(sccp->isChecked()); // enabled once a filter pass exists
    QVERIFY(!w.ProtocolCheckbox(MainWindowController::kQ931MsgsCheckbox)->isEnabled());
    QCOMPARE(w.ListModel()->index(1, 2).data().toString(), QString("not found"));
    QCOMPARE(w.SelectedRow(), -1);
    // Heading clicks never reorder the rows.
    QVERIFY(!w.ListBox1()->isSortingEnabled());
  }

  void decodePaneFollowsTheSelection() {
    SorvaneWindow w(app);
    auto list = std::make_shared<MessageList>();
    auto first = MakeMessage("08 02 80 01 5A 08 02 80 91", "/traces/ccm0001.txt", 3);
    auto second = MakeMessage("08 02 00 02 05", "/traces/ccm0002.txt", 4);
    list->AddMessage(first);
    list->AddMessage(second);
    w.SetNewMessageList(list, nullptr);
    QVERIFY(w.EditField1()->isReadOnly());
    // The pane asks for the fixed-pitch choice (not what this machine has).
    const QFont asked = FixedPitchFont(10);
    QCOMPARE(w.EditField1()->font().families(), asked.families());
    QCOMPARE(w.EditField1()->font().styleHint(), asked.styleHint());
    QCOMPARE(w.EditField1()->font().pointSize(), 10);

    w.ListBox1()->selectRow(0);
    QCOMPARE(w.EditField1()->toPlainText(), Shown(first->Decode(true)));
    QVERIFY(w.EditField1()->toPlainText().endsWith("Source Filename: ccm0001.txt"));
    w.ListBox1()->selectRow(1);
    QCOMPARE(w.EditField1()->toPlainText(), Shown(second->Decode(true)));
    // No selection: the last decode stays.
    w.ListBox1()->clearSelection();
    QCOMPARE(w.EditField1()->toPlainText(), Shown(second->Decode(true)));
  }

  void selectedAbnormalRowIsRedOnBlue() {
    SorvaneWindow w(app);
    w.resize(1000, 687);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto list = std::make_shared<MessageList>();
    list->AddMessage(MakeMessage("08 02 80 01 45 08 02 80 91", "a.txt", 1)); // user busy: red
    list->AddMessage(MakeMessage("08 02 80 02 5A 08 02 80 90", "a.txt", 2)); // normal: black
    list->AddMessage(MakeMessage("08 02 00 03 05", "a.txt", 3));
    w.SetNewMessageList(list, nullptr);
    w.ListBox1()->selectRow(0);
    QApplication::processEvents();

    // The viewport is grabbed rather than the whole view, because visualRect() answers in viewport
    // coordinates and the rectangles must match the image.
    const QImage image = w.ListBox1()->viewport()->grab().toImage();
    // Joining the cells of columns 0 and 7 covers the full row, so the text colours are looked for
    // in its whole width. The other two rows are sampled in column 0 only.
    const QRect row0 = w.ListBox1()
                           ->visualRect(w.ListModel()->index(0, 0))
                           .united(w.ListBox1()->visualRect(w.ListModel()->index(0, 7)));
    const QRect row1 = w.ListBox1()->visualRect(w.ListModel()->index(1, 0));
    const QRect row2 = w.ListBox1()->visualRect(w.ListModel()->index(2, 0));
    QVERIFY(CountColourPixels(image, row0, MessageListDelegate::kSelectedRow) > 100);
    QVERIFY(CountColourPixels(image, row0, MessageListDelegate::kAbnormalText) > 10);
    // No pixel in the usual selected-text colour: the abnormal colour has to win over the
    // selection for the whole row.
    QCOMPARE(CountColourPixels(image, row0, MessageListDelegate::kSelectedText), 0);
    QVERIFY(CountColourPixels(image, row1, MessageListDelegate::kOddRow) > 100);
    QVERIFY(CountColourPixels(image, row1, MessageListDelegate::kText) > 10);
    QCOMPARE(CountColourPixels(image, row1, MessageListDelegate::kAbnormalText), 0);
    QVERIFY(CountColourPixels(image, row2, MessageListDelegate::kEvenRow) > 100);
  }

  // Qt Test calls the _data slot first and then runs the test of the same name once per row. The
  // gzip row also uses CRLF, so both conversions are covered together.
  void doubleClickOpensTheSourceAtTheMessageLine_data() {
    QTest::addColumn<QString>("eol");
    QTest::addColumn<bool>("gzip");
    QTest::newRow("plain") << "\n" << false;
    QTest::newRow("crlf") << "\r\n" << false;
    QTest::newRow("gzip") << "\r\n" << true;
  }

  void doubleClickOpensTheSourceAtTheMessageLine() {
    QFETCH(QString, eol);
    QFETCH(bool, gzip);
    // The row's tag names the file, giving plain.txt, crlf.txt and gzip.txt, so no row reads what
    // another wrote.
    const auto path = TempPath(QTest::currentDataTag() + std::string(".txt"));
    WriteFile(path, TraceText(ToStdString(eol).c_str()), gzip);

    SorvaneWindow w(app);
    auto list = std::make_shared<MessageList>();
    list->AddMessage(MakeMessage("08 02 00 01 05", path.string(), 10));
    w.SetNewMessageList(list, nullptr);
    w.ListBox1()->selectRow(0);
    // Viewers that are already open are noted first and taken out afterwards, so only those opened
    // by this test are counted.
    const QList<MyTraceWindow*> before = Viewers();
    w.ListBox1_DoubleClick();
    w.ListBox1_DoubleClick(); // every double click opens one more viewer
    QList<MyTraceWindow*> opened = Viewers();
    for (MyTraceWindow* old : before)
      opened.removeAll(old);
    QCOMPARE(opened.size(), 2);
    // Both viewers show the same message, so either will do. Closing the other one first also
    // checks that the remaining viewer does not depend on it.
    MyTraceWindow* viewer = opened.back();
    opened.front()->close();
    QCOMPARE(viewer->windowTitle(), ToQString(path.filename().string()));
    QCOMPARE(viewer->RowCount(), 201); // the line end at the end gives an empty last row
    QCOMPARE(viewer->ListIndex(), 9);
    QCOMPARE(viewer->RowText(9), QString("message line"));
    QVERIFY(!viewer->RowText(0).contains('\r'));
    // The message line is not merely selected but scrolled to the top edge of the viewer. That
    // needs enough rows below it, which the long trace text provides.
    QCOMPARE(viewer->TraceDataList()->rowAt(0), 9);
    viewer->close();
  }

  void handResizedColumnsSurviveWindowResizesAndLeaveTheLastInView() {
    SorvaneWindow w(app);
    w.resize(1000, 687);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTableView* list = w.ListBox1();
    QHeaderView* header = list->horizontalHeader();
    constexpr int kLast = 7;
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The last column ends at the viewport's right edge, wide enough to read.
    auto lastFills = [&] {
      // The position is relative to the viewport, so a negative one means that the column's left
      // edge is out of view. Position plus width must equal the viewport width exactly, with no
      // gap and no overhang.
      const int left = header->sectionViewportPosition(kLast);
      return left >= 0 && left + header->sectionSize(kLast) == list->viewport()->width() &&
             header->sectionSize(kLast) >= 80;
    };
    // Covers columns 0 to 6 only. The last column takes up whatever room is left and so changes
    // with the window.
    auto widths = [&] {
      QList<int> sizes;
      for (int c = 0; c < kLast; ++c)
        sizes << header->sectionSize(c);
      return sizes;
    };
    QTRY_VERIFY(lastFills());

    header->resizeSection(2, 60); // what a drag of the heading's edge does
    const QList<int> chosen = widths();
    QCOMPARE(chosen[2], 60);
    QTRY_VERIFY(lastFills());
    const int before = list->viewport()->width();
    w.resize(1300, 687);
    // Waits until the resize has reached the list; comparing earlier could pass simply because
    // nothing had happened yet.
    QTRY_VERIFY(list->viewport()->width() > before);
    QCOMPARE(widths(), chosen);
    QTRY_VERIFY(lastFills());

    // Widening a column as far as it goes still leaves the last one in view.
    header->resizeSection(1, 5000);
    // The request for 5000 has to be cut down, since the last column keeps its minimum width
    // inside the viewport.
    QVERIFY(header->sectionSize(1) < 5000);
    QTRY_VERIFY(lastFills());
    const QList<int> widest = widths();
    // A narrower window squeezes the columns; a wider one gives them back.
    w.resize(1000, 687);
    QTRY_COMPARE(list->viewport()->width(), before);
    QTRY_VERIFY(lastFills());
    w.resize(1300, 687);
    // The squeezed widths must not replace the chosen ones: back at 1300, the columns return to
    // the widths recorded before the window was narrowed.
    QTRY_COMPARE(widths(), widest);
    QTRY_VERIFY(lastFills());
  }

  void loadHandOverReachesTheWindow() {
    SorvaneWindow w(app);
    // The calls go through the LoadTarget interface, and the results are read partly from the
    // window itself, which ties the two together.
    LoadTarget& target = w;
    target.SetLinesProcessedText("Lines Processed: 42");
    QCOMPARE(target.GetLinesProcessedText(), std::string("Lines Processed: 42"));
    target.AddIpList({"10.7.7.7"});
    QCOMPARE(w.DeviceAliasList().GetAllItems().size(), size_t(1));
    auto list = std::make_shared<MessageList>();
    list->AddMessage(MakeMessage("08 02 00 01 05", "a.txt", 1));
    auto found = std::make_shared<ContainsMessageType>();
    found->containsQ931Message = true;
    target.SetNewMessageList(list, found);
    // This compares shared pointers, so the window has to hold the very list it was given and not
    // a copy.
    QCOMPARE(target.GetAllMessagesMsgList(), list);
    QVERIFY(w.ProtocolCheckbox(MainWindowController::kQ931MsgsCheckbox)->isChecked());
    w.ListBox1()->selectRow(0);
    QVERIFY(!w.EditField1()->toPlainText().isEmpty());
    target.ClearShownLoad();
    QVERIFY(w.EditField1()->toPlainText().isEmpty());
  }

  // File > Open of traces in place of the shown ones: the new list opens at
  // its top, nothing selected, the decode pane empty.
  void replacingLoadOpensAtTheTopWithNothingSelected() {
    App a;
    // With parallel loading off, the checks can read the window's list as soon as ParseFiles
    // returns.
    a.parallelLoads = false;
    SorvaneWindow w(a);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const std::vector<std::filesystem::path> files = {CallFlowFixture("h323_pri_call.txt"),
                                                      CallFlowFixture("sip_reinvite_call.txt")};
    a.ParseFiles(files, true);
    const int64_t count = w.WindowMsgList()->GetNumMessages();
    // Row 20 is the 21st row, so the list needs more than 20 messages before it can be selected.
    QVERIFY(count > 20);
    w.SelectRow(20);
    QVERIFY(!w.EditField1()->toPlainText().isEmpty());
    // The list has to be scrolled down first; otherwise the final check for position 0 would prove
    // nothing.
    QTRY_VERIFY(w.ListBox1()->verticalScrollBar()->value() > 0);

    a.ParseFiles(files, true);
    // The same count as before shows that the second load replaced the first; appending would have
    // doubled it.
    QCOMPARE(w.WindowMsgList()->GetNumMessages(), count);
    QCOMPARE(w.SelectedRow(), -1);
    QVERIFY(w.EditField1()->toPlainText().isEmpty());
    QTRY_COMPARE(w.ListBox1()->verticalScrollBar()->value(), 0);
  }

  // Append Open adds messages that sort before the selected one: it stays
  // selected and decoded at its new row.
  void appendingLoadKeepsTheSelectedMessage() {
    App a;
    a.parallelLoads = false;
    SorvaneWindow w(a);
    a.ParseFiles({CallFlowFixture("h323_pri_call.txt")}, true); // 11:00
    w.SelectRow(2);
    // Keeps the message itself, so that it can be found again by identity after its row number has
    // changed.
    const MessagePtr chosen = w.WindowMsgList()->At(2);
    const QString decoded = w.EditField1()->toPlainText();
    QVERIFY(!decoded.isEmpty());

    const int64_t before = w.WindowMsgList()->GetNumMessages();
    a.ParseFiles({CallFlowFixture("sip_reinvite_call.txt")}, false); // 10:00
    const int64_t added = w.WindowMsgList()->GetNumMessages() - before;
    QVERIFY(added > 0);
    // The added messages are an hour earlier and land above the selected one, which moves down by
    // their number. If 10 were added, row 2 would become row 12.
    QCOMPARE(w.SelectedRow(), int(2 + added));
    QCOMPARE(w.WindowMsgList()->At(size_t(2 + added)), chosen);
    QCOMPARE(w.EditField1()->toPlainText(), decoded);
  }

  void unreadableSourceGivesAMessageAndNoViewer() {
    SorvaneWindow w(app);
    QStringList messages;
    // Collects the texts in a list, so the test can count the messages and read their wording.
    w.SetMessageDialog([&](const QString& text) { messages << text; });
    auto list = std::make_shared<MessageList>();
    // No test here writes gone.txt, so reading the source fails.
    list->AddMessage(MakeMessage("08 02 00 01 05", TempPath("gone.txt").string(), 2));
    w.SetNewMessageList(list, nullptr);
    QVERIFY(w.OpenTraceViewer(*list->GetMessageN(1)) == nullptr);
    QCOMPARE(messages.size(), 1);
    // The text names the file without its directory, although the message holds the full path.
    QVERIFY(messages[0].startsWith("Error reading gone.txt Error: "));
    // No row selected: a double click opens nothing.
    w.ListBox1_DoubleClick();
    QCOMPARE(messages.size(), 1);
  }
};

} // namespace sorvane_window_test

SORVANE_UI_TEST(sorvane_window_test, sorvane_window_test::SorvaneWindowTest);
#include "sorvane_window_test.moc"
