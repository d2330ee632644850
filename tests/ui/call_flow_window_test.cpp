#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "core/message_list.h"
#include "ui/auxiliary/my_trace_window.h"
#include "ui/callflow/call_flow_window.h"
#include "ui/main/sorvane_window.h"
#include "ui/ui_tests.h"

namespace call_flow_window_test {

using namespace sorvane;

namespace {

std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(SORVANE_TEST_DATA) / "callflow" / name;
}

int TraceViewers() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    n += qobject_cast<MyTraceWindow*>(w) && w->isVisible();
  return n;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    paints += e->type() == QEvent::Paint;
    return false;
  }
};

// Resizes a shown window and waits until it has the new size; its resize
// handler has placed the canvases and set the scroll bars by then.
bool ResizedTo(QWidget* w, int width, int height) {
  w->resize(width, height);
  return QTest::qWaitFor([&] { return w->size() == QSize(width, height); });
}

} // namespace

class CallFlowWindowTest : public QObject {
  Q_OBJECT

private:
  std::shared_ptr<MessageList> Load(App& app, const std::filesystem::path& file) {
    app.parallelLoads = false;
    app.ParseFiles({file}, true);
    return app.state.msgList;
  }
  CallFlowWindow* Generate(App& app, const std::shared_ptr<MessageList>& list) {
    CallFlowWindow* w = CallFlowWindow::GenerateDiagram(
        app, list, [this](const QString& t) { messages.push_back(t); });
    if (w)
      w->SetMessageDialog([this](const QString& t) { messages.push_back(t); });
    return w;
  }
  QStringList messages;

private slots:
  void init() { messages.clear(); }
  void cleanup() {
    delete CallFlowWindow::ExistingInstance();
    QList<QPointer<QWidget>> viewers;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<MyTraceWindow*>(w))
        viewers.push_back(w);
    for (const QPointer<QWidget>& w : viewers)
      delete w.data();
  }

  void buildsScrollsAndSelectsRows() {
    App app;
    CallFlowWindow* w = Generate(app, Load(app, Fixture("sip_reinvite_call.txt")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("Call Flow Sequence Diagram"));
    QCOMPARE(w->Msc()->RowCount(), size_t{10});
    QCOMPARE(w->ColumnCheckboxCount(), 3); // the template and one per column
    QVERIFY(!w->ColumnCheckbox(0)->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Box k sits centred over column k's line.
    QCOMPARE(w->ColumnCheckbox(2)->geometry().center().x() + 1, 225);

    // A small body: 10 rows of 25 pixels need scrolling.
    QVERIFY(ResizedTo(w, 400, 200));
    const int body = w->Canvas1()->height();
    QCOMPARE(w->VertScroll()->maximum(), (250 + 25 - body) / 25);
    // 300 pixels of diagram in a narrower body: the last 50-pixel step is reachable.
    const int across = w->Canvas1()->width();
    QCOMPARE(w->HorizScroll()->maximum(), (300 - across + 49) / 50);
    w->VertScroll()->setValue(3);
    QCOMPARE(w->Msc()->topOffset, int64_t{-75});
    w->Canvas1_MouseWheel(0, 2);
    QCOMPARE(w->VertScroll()->value(), 5);
    w->HorizScroll()->setValue(1);
    QCOMPARE(w->Msc()->leftOffset, int64_t{-50});
    QCOMPARE(w->ColumnCheckbox(1)->x(), 75 - 50 - 10);

    // Scrolled down 5 rows, a press at y 60 selects row 7.
    w->Canvas1_MouseDown(10, 60);
    QCOMPARE(w->SelectedMessage(), int64_t{7});
    QVERIFY(w->Msc()->Messages()[7].highlighted);
    QVERIFY(w->MessageDetailsCanvas()->isVisible());
    QVERIFY(w->MessageDetailsText()->toPlainText().contains("ACK sip:2000@10.1.1.10:5060 SIP/2.0"));
    // The wheel leaves the bars alone while the pane shows.
    w->Canvas1_MouseWheel(0, 2);
    QCOMPARE(w->VertScroll()->value(), 5);
    // The next press closes it and selects nothing.
    w->Canvas1_MouseDown(10, 10);
    QVERIFY(!w->MessageDetailsCanvas()->isVisible());
    QVERIFY(!w->Msc()->Messages()[7].highlighted);
    QCOMPARE(app.debugLog.Rows().empty(), false);
  }

  // Opening writes its two log rows before anything paints; the controls
  // stand where the layout puts them at the design size.
  void opensWithItsLogRowsAndLaidOutControls() {
    App app;
    const size_t before = app.debugLog.Rows().size();
    CallFlowWindow* w = CallFlowWindow::DefaultInstance(app);
    QVERIFY(w);
    const std::vector<std::string>& rows = app.debugLog.Rows();
    QVERIFY(rows.size() >= before + 2);
    QCOMPARE(rows[before], std::string("Open"));
    QCOMPARE(rows[before + 1], std::string("Open Done"));

    const struct {
      QWidget* control;
      QRect rect;
    } cases[] = {
        {w->Canvas1(), {110, 70, 768, 514}},
        {w->VertScroll(), {873, 70, 17, 514}},
        {w->HorizScroll(), {110, 582, 768, 17}},
        {w->TimestampCanvas(), {0, 70, 110, 530}},
        {w->HeaderCanvas(), {110, 8, 781, 62}},
        {w->CombineButton(), {10, 23, 91, 20}},
        {w->centralWidget()->findChild<QWidget*>("TitleCanvas"), {110, 0, 781, 8}},
        {w->centralWidget()->findChild<QWidget*>("LogoCanvas"), {0, 0, 110, 70}},
    };
    QCOMPARE(w->centralWidget()->size(), QSize(890, 599));
    for (const auto& c : cases) {
      QVERIFY(c.control);
      QCOMPARE(c.control->geometry(), c.rect);
    }
    // The bars lie in front of the body's edges they cover.
    const QWidgetList order =
        w->centralWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(order.indexOf(w->VertScroll()) > order.indexOf(w->Canvas1()));
    QVERIFY(order.indexOf(w->HorizScroll()) > order.indexOf(w->Canvas1()));
  }

  // A wide diagram: boxes stand over the lines in view only, as few as fit,
  // not one per column; a column's tick survives its box scrolling away and back.
  void placesBoxesInViewAndKeepsTicksWhileScrolling() {
    App app;
    CallFlowWindow* w = CallFlowWindow::DefaultInstance(app);
    w->SetMessageDialog([this](const QString& t) { messages.push_back(t); });
    auto diagram = std::make_unique<MscDraw>();
    diagram->InitMarginsAndSpacing(75, 0, 25, 150);
    for (int k = 0; k < 400; ++k)
      diagram->AddDevice("10.9." + std::to_string(k / 250) + "." + std::to_string(k % 250));
    w->SetDiagram(std::move(diagram));
    MscDraw* msc = w->Msc();
    QCOMPARE(w->ColumnCheckboxCount(), 401);
    QVERIFY(!w->ColumnCheckbox(0)->isVisible());

    const int header = w->HeaderCanvas()->width();
    auto checkPlaced = [&] {
      int placed = 0;
      for (int m = 1; m < w->ColumnCheckboxCount(); ++m) {
        const int64_t x = msc->ColumnX(m - 1);
        QCheckBox* box = w->ColumnCheckbox(m);
        const bool inView = x > -10 && x < header + 10;
        if (!inView) {
          if (box)
            return false;
          continue;
        }
        if (!box || box->isHidden() || box->pos() != QPoint(int(x) - 10, 0) ||
            box->parentWidget() != w->HeaderCanvas())
          return false;
        ++placed;
      }
      return placed > 0 && placed <= header / 150 + 2;
    };
    QVERIFY(checkPlaced());
    w->ColumnCheckbox(2)->setChecked(true);

    // Far right: column 1's box is gone, a column there is ticked.
    w->HorizScroll()->setValue(1000); // leftOffset -50000
    QCOMPARE(msc->leftOffset, int64_t{-50000});
    QVERIFY(checkPlaced());
    QVERIFY(!w->ColumnCheckbox(2));
    QCheckBox* far = w->ColumnCheckbox(336); // line at 75 + 335 * 150 - 50000 = 325
    QVERIFY(far && !far->isChecked());
    far->setChecked(true);
    w->Canvas1_MouseWheel(-3, 0);
    QVERIFY(checkPlaced());

    // Back at the left end: the first tick is there, the far one kept.
    w->HorizScroll()->setValue(0);
    QVERIFY(checkPlaced());
    QVERIFY(w->ColumnCheckbox(2)->isChecked());
    QVERIFY(!w->ColumnCheckbox(1)->isChecked() && !w->ColumnCheckbox(3)->isChecked());
    QVERIFY(msc->ColumnTicked(335));
    QVERIFY(w->ColumnCheckboxWidgets() <= header / 150 + 2);

    // Combine counts ticks out of view too.
    w->CombineButton_Action();
    QCOMPARE(msc->Devices().size(), size_t{399});
    QVERIFY(messages.isEmpty());
    QVERIFY(!w->ColumnCheckbox(2)->isChecked());
    QVERIFY(checkPlaced());

    // A wider window shows more boxes; the bar's maximum follows.
    QVERIFY(ResizedTo(w, 1600, 700));
    QCOMPARE(w->HeaderCanvas()->width(), w->centralWidget()->width() - 890 + 781);
    QVERIFY(w->HeaderCanvas()->width() > 1400);
    const int wide = w->HeaderCanvas()->width();
    int shown = 0;
    for (int m = 1; m < w->ColumnCheckboxCount(); ++m)
      shown += w->ColumnCheckbox(m) != nullptr;
    QCOMPARE(shown, int((wide + 10 - 75 - 1) / 150 + 1));
  }

  void dragsThePaneAnyWayAndRepaints() {
    App app;
    CallFlowWindow* w = Generate(app, Load(app, Fixture("h323_pri_call.txt")));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->Canvas1_MouseDown(20, 30);
    QWidget* pane = w->MessageDetailsCanvas();
    QVERIFY(pane->isVisible());
    const QPoint start = pane->pos();
    PaintCounter counter;
    w->Canvas1()->installEventFilter(&counter);
    // A move up and to the left.
    w->MessageDetailsCanvas_MouseMove(50, 10);
    w->MessageDetailsCanvas_MouseDown(50, 10);
    w->MessageDetailsCanvas_MouseDrag(40, 5);
    QCOMPARE(pane->pos(), start + QPoint(-10, -5));
    QTRY_VERIFY(counter.paints > 0);
    // Down and to the right; pane coordinates count from the moved origin.
    counter.paints = 0;
    w->MessageDetailsCanvas_MouseDrag(60, 20);
    QCOMPARE(pane->pos(), start + QPoint(0, 5));
    QTRY_VERIFY(counter.paints > 0);
    w->MessageDetailsCanvas_MouseUp();
    // The bottom edge resizes pane and text together.
    const int height = pane->height();
    const int textHeight = w->MessageDetailsText()->height();
    w->MessageDetailsCanvas_MouseMove(100, height - 2);
    w->MessageDetailsCanvas_MouseDown(100, height - 2);
    w->MessageDetailsCanvas_MouseDrag(100, height + 8);
    QCOMPARE(pane->height(), height + 10);
    QCOMPARE(w->MessageDetailsText()->height(), textHeight + 10);
    w->Canvas1()->removeEventFilter(&counter);
  }

  void movesCombinesAndDescribesColumns() {
    App app;
    CallFlowWindow* w = Generate(app, Load(app, Fixture("h323_pri_call.txt")));
    MscDraw* msc = w->Msc();
    QCOMPARE(msc->Devices(), (std::vector<std::string>{"10.5.5.5", "CM-A", "10.3.3.3"}));

    // Move: a press in the top strip right of column 0 swaps it with column 1; ticks follow.
    w->ColumnCheckbox(1)->setChecked(true);
    w->HeaderCanvas_MouseDown(80, 5);
    QCOMPARE(msc->Devices(), (std::vector<std::string>{"CM-A", "10.5.5.5", "10.3.3.3"}));
    QVERIFY(w->ColumnCheckbox(2)->isChecked());
    QVERIFY(!w->ColumnCheckbox(1)->isChecked());

    // Combine asks for exactly two ticks.
    w->CombineButton_Action();
    QCOMPARE(messages.last(),
             QString("You have selected 1 column. Please select exactly 2 columns to combine."));
    w->ColumnCheckbox(1)->setChecked(true);
    w->ColumnCheckbox(3)->setChecked(true);
    w->CombineButton_Action();
    QCOMPARE(messages.last(), QString("You have selected 3 columns. Please select exactly 2 "
                                      "columns to combine."));
    w->ColumnCheckbox(2)->setChecked(false);
    w->CombineButton_Action();
    QCOMPARE(msc->Devices(), (std::vector<std::string>{"CM-A", "10.5.5.5"}));
    QCOMPARE(w->ColumnCheckboxCount(), 3);
    QVERIFY(!w->ColumnCheckbox(1)->isChecked() && !w->ColumnCheckbox(2)->isChecked());
    // The PRI leg now runs from CM-A to itself.
    QCOMPARE(msc->Messages()[2].destNode, std::string("CM-A"));
    QCOMPARE(msc->Messages()[2].srcNode, std::string("CM-A"));

    // Describe: a lower press on column 1 opens the editor; OK stores the text.
    w->HeaderCanvas_MouseDown(225, 40);
    QVERIFY(w->DescriptionBoxShowing());
    QVERIFY(w->EditDescriptionCanvas()->isVisible());
    QCOMPARE(w->EditDescriptionLabel()->text(), QString("Description for 10.5.5.5"));
    // While it is open, presses in the header and the body do nothing.
    w->HeaderCanvas_MouseDown(80, 5);
    QCOMPARE(msc->Devices()[0], std::string("CM-A"));
    w->Canvas1_MouseDown(10, 10);
    QVERIFY(!w->MessageDetailsCanvas()->isVisible());
    w->EditDescriptionTextField()->setText("H.323 gateway");
    QTest::keyClick(w->EditDescriptionTextField(), Qt::Key_Return);
    QVERIFY(!w->DescriptionBoxShowing());
    QCOMPARE(app.deviceAliasList.GetDescriptionForIp("10.5.5.5"), std::string("H.323 gateway"));
    // Cancel stores nothing.
    w->HeaderCanvas_MouseDown(80, 40);
    w->EditDescriptionTextField()->setText("ignored");
    w->EditDescriptionCancel_Action();
    QCOMPARE(app.deviceAliasList.GetDescriptionForIp("CM-A"), std::string());
  }

  void showsTheTraceOrReportsAMissingFile() {
    App app;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sorvane-callflow-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(dir);
    const auto copy = dir / "sip_reinvite_call.txt";
    std::filesystem::copy_file(Fixture("sip_reinvite_call.txt"), copy,
                               std::filesystem::copy_options::overwrite_existing);
    CallFlowWindow* w = Generate(app, Load(app, copy));
    // Nothing selected yet: nothing opens.
    QVERIFY(!w->DetailsShowInTraceButton_Action());
    w->Canvas1_MouseDown(10, 60); // row 2, the 180 Ringing at line 43
    MyTraceWindow* viewer = w->DetailsShowInTraceButton_Action();
    QVERIFY(viewer);
    QCOMPARE(viewer->ListIndex(), 42);
    QVERIFY(viewer->RowText(42).startsWith("03/14/2011 10:00:01.000"));
    QVERIFY(w->MessageDetailsCanvas()->isVisible());

    const int before = TraceViewers();
    std::filesystem::remove_all(dir);
    QVERIFY(!w->DetailsShowInTraceButton_Action());
    QCOMPARE(TraceViewers(), before);
    QVERIFY(messages.last().startsWith("Error reading sip_reinvite_call.txt Error: "));
  }

  void generateDiagramFollowsTheShownList() {
    App app;
    SorvaneWindow main(app);
    main.SetMessageDialog([this](const QString& t) { messages.push_back(t); });
    // No list shown yet.
    main.GenerateGraphButton_Action();
    QCOMPARE(messages.last(), QString("Please open a file before Generating Graph"));
    QVERIFY(!CallFlowWindow::ExistingInstance());

    main.SetNewMessageList(Load(app, Fixture("h323_pri_call.txt")), app.state.messageTypesFound);
    main.SetLoadButtonsEnabled(true);
    auto* button = main.centralWidget()->findChild<QPushButton*>("GenerateGraphButton");
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    CallFlowWindow* w = CallFlowWindow::ExistingInstance();
    QVERIFY(w);
    QCOMPARE(w->Msc()->RowCount(), size_t{13});
    QCOMPARE(w->ColumnCheckboxCount(), 4);
    QVERIFY(ResizedTo(w, 400, 200));
    w->VertScroll()->setValue(4);
    w->Canvas1_MouseDown(10, 80); // row 7
    QCOMPARE(w->SelectedMessage(), int64_t{7});

    // The filter leaves the first two messages; the diagram is built again.
    auto shown = std::make_shared<MessageList>();
    shown->AddMessage(main.WindowMsgList()->At(0));
    shown->AddMessage(main.WindowMsgList()->At(1));
    main.Controller().SetWindowMsgList(shown);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(CallFlowWindow::ExistingInstance(), w);
    QCOMPARE(w->Msc()->RowCount(), size_t{2});
    QCOMPARE(w->ColumnCheckboxCount(), 3);
    QCOMPARE(w->VertScroll()->value(), 0);
    QCOMPARE(w->Msc()->topOffset, int64_t{0});
    QVERIFY(!w->MessageDetailsCanvas()->isVisible());
    QCOMPARE(w->SelectedMessage(), int64_t{-1});
    QVERIFY(!w->DetailsShowInTraceButton_Action());
  }
};

} // namespace call_flow_window_test

SORVANE_UI_TEST(call_flow_window_test, call_flow_window_test::CallFlowWindowTest);
#include "call_flow_window_test.moc"
