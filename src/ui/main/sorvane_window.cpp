/*
 * Builds the main window's list, decode pane, counters and protocol boxes in code, and wires them
 * to a controller, a filter object, the load actions and a frame. The window is the controller's
 * view and the loader's target: a load passes its list through to the controller, and FillListBox
 * takes the shown list back from there into the table model. A row selection then leads to the
 * decode pane and a double click to the trace viewer. Column widths come together in
 * ApplyColumnWidths, whether the viewport or a heading was resized. The build order matters,
 * because several controls are looked up by object name after the frame has been made.
 */
#include "ui/main/sorvane_window.h"

#include "ui/calls/call_list_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "app/app.h"
#include "core/file_io.h"
#include "core/ip_addr_description_map.h"
#include "core/message_list.h"
#include "ui/auxiliary/cdr_detail_window.h"
#include "ui/auxiliary/my_trace_window.h"
#include "ui/auxiliary/trace_viewer_opener.h"
#include "ui/callflow/call_flow_window.h"
#include "ui/filters/filter_data_view_window.h"
#include "ui/intake/intake_actions.h"
#include "ui/main/main_window_frame.h"
#include "ui/main/main_window_layout.h"
#include "ui/main/message_list_delegate.h"
#include "ui/main/message_list_model.h"
#include "ui/shared/application_router.h"
#include "ui/shared/fixed_font.h"
#include "ui/shared/qt_text.h"
#include "views/auxiliary/trace_line_list.h"
#include "views/main/message_row_cells.h"
#include "views/shared/command_router.h"

namespace sorvane {

namespace {

// Set by the first window built while it is null and cleared by that same window's destructor, so
// a second window never takes it over.
SorvaneWindow* gDefaultInstance = nullptr;
// Not owned. It is read only while a window without a given App is constructed; app_ is a
// reference bound there, so a later change does not reach windows that already exist.
App* gApplicationApp = nullptr;

// The rounded grey panel that stands in the empty list.
class DragDropPanel : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.setBrush(QColor(191, 191, 191));
    // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the whole stroke
    // inside: at a width of 560 the path runs from 0.5 to 559.5 and the stroke covers 0 to 560.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
  }
};

// The box value is the index into protocolBoxes_, and ProtocolCheckboxesChanged uses every index
// below kProtocolCheckboxCount without a null check. Each value of the enum therefore needs an
// entry here.
constexpr struct {
  MainWindowController::ProtocolCheckbox box;
  const char* name;
  const char* caption;
} kProtocolBoxes[] = {
    {MainWindowController::kSkinnyMsgsCheckbox, "SkinnyMsgsCheckbox", "SCCP"},
    {MainWindowController::kQ931MsgsCheckbox, "Q931MsgsCheckbox", "Q.931 / H.225"},
    {MainWindowController::kMGCPBHCheckbox, "MGCPBHCheckbox", "MGCP BH"},
    {MainWindowController::kMGCPCheckbox, "MGCPCheckbox", "MGCP"},
    {MainWindowController::kSIPMsgsCheckbox, "SIPMsgsCheckbox", "SIP"},
    {MainWindowController::kH245MsgsCheckbox, "H245MsgsCheckbox", "H.245"},
};

} // namespace

// This depends on the order of the members in the header: ownApp_ is set before app_ is bound to
// it, and app_ before the controller and the filter that receive it.
SorvaneWindow::SorvaneWindow(QWidget* parent)
    : QMainWindow(parent), ownApp_(gApplicationApp ? nullptr : std::make_unique<App>()),
      app_(ownApp_ ? *ownApp_ : *gApplicationApp), controller_(app_, app_.deviceAliasList),
      filter_(controller_, app_) {
  BuildControls();
}

// ownApp_ stays null here, so the caller's App has to outlive the window.
SorvaneWindow::SorvaneWindow(App& app, QWidget* parent)
    : QMainWindow(parent), app_(app), controller_(app_, app_.deviceAliasList),
      filter_(controller_, app_) {
  BuildControls();
}

// Takes away what can call back into the window while the members still exist. The child widgets
// that QMainWindow deletes go only after the members, which is too late for anything that still
// uses the App or filter_.
SorvaneWindow::~SorvaneWindow() {
  FilterDataViewWindow::ReleaseFor(&filter_.State());
  filter_.State().RemoveLinesListener(this);
  filter_.SetHooks({});
  // Both use the App, which an own App outlives only until this body ends.
  delete callListWindow_;
  callListWindow_ = nullptr;
  delete intake_;
  intake_ = nullptr;
  delete frame_;
  frame_ = nullptr;
  if (gDefaultInstance == this)
    gDefaultInstance = nullptr;
}

// The result of new is not kept because BuildControls stores the window in gDefaultInstance. The
// window has no parent, so it lives until something deletes it.
SorvaneWindow* SorvaneWindow::DefaultInstance() {
  if (!gDefaultInstance)
    new SorvaneWindow();
  return gDefaultInstance;
}

SorvaneWindow* SorvaneWindow::ExistingInstance() {
  return gDefaultInstance;
}

void SorvaneWindow::SetApplicationApp(App* app) {
  gApplicationApp = app;
}

void SorvaneWindow::BuildControls() {
  // Registered before anything else is built, so a call to DefaultInstance during the build gets
  // this window instead of making another. Such a caller sees a window that is only partly made.
  if (!gDefaultInstance)
    gDefaultInstance = this;
  controller_.SetView(this);

  // The list side's controls, by name; the frame places them and adds the rest.
  auto* content = new QWidget(this);
  ListBox1_ = new QTableView(content);
  ListBox1_->setObjectName("ListBox1");
  model_ = new MessageListModel(this);
  ListBox1_->setModel(model_);
  ListBox1_->setItemDelegate(new MessageListDelegate(ListBox1_));
  // Comes after setModel, because column widths can be set only on sections that the model has
  // already given the header.
  ListBox1_Open();
  ListBox1_->installEventFilter(this);
  // The viewport is watched as well as the table, since its width also changes when the vertical
  // scroll bar comes or goes.
  ListBox1_->viewport()->installEventFilter(this);

  EditField1_ = new QPlainTextEdit(content);
  EditField1_->setObjectName("EditField1");
  EditField1_->setReadOnly(true);
  EditField1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  EditField1_->setTabChangesFocus(true);
  EditField1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  EditField1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  EditField1_->setFont(FixedPitchFont(kDecodePanePointSize));
  QPalette pane = EditField1_->palette();
  pane.setColor(QPalette::Base, Qt::white);
  EditField1_->setPalette(pane);

  linesProcessedText_ = new QLabel("Lines Processed: 0", content);
  linesProcessedText_->setObjectName("linesProcessedText");
  messagesProcessedText_ = new QLabel("Msgs Processed: 0", content);
  messagesProcessedText_->setObjectName("messagesProcessedText");
  messagesDisplayedText_ = new QLabel("Msgs Displayed: 0", content);
  messagesDisplayedText_->setObjectName("messagesDisplayedText");
  for (const auto& b : kProtocolBoxes) {
    auto* box = new QCheckBox(b.caption, content);
    box->setObjectName(b.name);
    box->setEnabled(false);
    box->setChecked(false);
    protocolBoxes_[b.box] = box;
    const auto which = b.box;
    // clicked is raised by the user's action and not by setChecked, so ProtocolCheckboxesChanged
    // can refresh the box without starting a pass. The tick is stored first, so that the pass runs
    // with the new value.
    connect(box, &QCheckBox::clicked, this, [this, which](bool ticked) {
      controller_.SetProtocolTicked(which, ticked);
      controller_.FilterList();
    });
  }

  // The drag-and-drop hint inside the list while nothing is shown.
  DragDropRect_ = new DragDropPanel(ListBox1_->viewport());
  DragDropRect_->setObjectName("DragDropRect");
  auto* hint = new QVBoxLayout(DragDropRect_);
  hint->setContentsMargins(16, 12, 16, 12);
  DragDropLabel_ = new QLabel("Drag and Drop a File or Folder", DragDropRect_);
  DragDropLabel_->setObjectName("DragDropLabel");
  DragDropLabel2_ = new QLabel("or Paste text from the Clipboard to begin", DragDropRect_);
  DragDropLabel2_->setObjectName("DragDropLabel2");
  for (QLabel* label : {DragDropLabel_, DragDropLabel2_}) {
    QFont f = label->font();
    f.setPointSize(18);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(75, 75, 75));
    label->setPalette(p);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->addWidget(label);
  }
  // Mouse events go through the panel to the viewport below it.
  DragDropRect_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setCentralWidget(content);

  // setModel created this selection model. Giving the table another model would create a new one,
  // and this connection would no longer report its selections.
  connect(ListBox1_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ListBox1_Change(); });
  connect(ListBox1_, &QTableView::doubleClicked, this, [this] { ListBox1_DoubleClick(); });

  // The loads of the File menu, Paste, drops and the command line end here.
  intake_ = new IntakeActions(app_, this);
  intake_->SetTarget(this);
  MainWindowFrame::Hooks hooks;
  // The hooks ask the controller at each call instead of holding a list, so they follow the latest
  // load.
  hooks.allMessages = [this] { return controller_.GetAllMessagesMsgList(); };
  hooks.unfilteredMessages = [this] { return controller_.GetUnfilteredMsgList(); };
  // A raw pointer: the list still belongs to the shared pointers, so it must not be kept past a
  // change of the shown list.
  hooks.shownMessages = [this] { return controller_.GetWindowMsgList().get(); };
  hooks.load = [this](const std::vector<std::filesystem::path>& files, bool clearFirst) {
    app_.ParseFiles(files, clearFirst);
  };
  // WireFilterControls and the lookup of GenerateGraphButton search content by object name, so the
  // frame has to add its controls before them.
  frame_ = new MainWindowFrame(this, content, app_, std::move(hooks));
  resize(minimumSizeHint());
  CommandRouter& router = ApplicationRouter();
  router.Bind(this, "FileOpen", [this] { return intake_->_FileOpen_Action(); });
  router.Bind(this, "FileOpenFolder", [this] { return intake_->_FileOpenFolder_Action(); });
  router.Bind(this, "FileAppendOpen", [this] { return intake_->_FileAppendOpen_Action(); });
  router.Bind(this, "EditPaste2", [this] { return intake_->_EditPaste2_Action(); });
  WireFilterControls(content);
  router.Bind(this, "GenerateGraphButton", [this] { return GenerateGraphButton_Action(); });
  // The button goes through the router, so it runs the same binding as any other sender of this
  // command.
  if (auto* button = content->findChild<QPushButton*>("GenerateGraphButton"))
    connect(button, &QPushButton::clicked, this,
            [this] { ApplicationRouter().Dispatch(this, "GenerateGraphButton"); });
  frame_->Event_EnableMenuItems();
  PlaceDragDropHint();
  // Comes last, because a load from the command line hands its results to the controls, hooks and
  // bindings made above.
  frame_->ProcessCliArgs();
}

// Finds each control by its object name. One that is missing is skipped, and only its own function
// stays unwired.
void SorvaneWindow::WireFilterControls(QWidget* content) {
  MainWindowFilter::Hooks hooks;
  hooks.selectedRow = [this] { return static_cast<int64_t>(SelectedRow()); };
  hooks.selectRow = [this](int64_t row) { SelectRow(row); };
  // processEvents delivers waiting input as well as repaints, so other handlers of this window can
  // run before the caller of yield goes on.
  hooks.yield = [] { QCoreApplication::processEvents(); };
  filter_.SetHooks(std::move(hooks));

  auto* counter = content->findChild<QLabel*>("ActiveFilterCounter");
  filter_.State().AddLinesListener(this, [this, counter] {
    if (counter)
      counter->setText(ToQString(filter_.State().CounterText()));
  });

  SearchBox_ = content->findChild<QLineEdit*>("SearchBox");
  SearchKeyTimer_ = content->findChild<QTimer*>("SearchKeyTimer");
  if (SearchBox_) {
    connect(SearchBox_, &QLineEdit::textChanged, this, [this] { SearchBox_TextChange(); });
    SearchBox_->installEventFilter(this);
  }
  if (SearchKeyTimer_)
    connect(SearchKeyTimer_, &QTimer::timeout, this, [this] { SearchKeyTimer_Action(); });
  if (auto* clear = content->findChild<QPushButton*>("ClearSearch"))
    connect(clear, &QPushButton::clicked, this, [this] { ClearSearch_Action(); });
  if (auto* button = content->findChild<QPushButton*>("NewFilterButton"))
    connect(button, &QPushButton::clicked, this, [this] { filter_.State().NewFilter(); });
  if (auto* button = content->findChild<QPushButton*>("ClearFiltersButton"))
    connect(button, &QPushButton::clicked, this, [this] { filter_.State().ClearFilters(); });
  // Returns true because the same lambda also serves as a router command below; the button ignores
  // the result.
  auto showFilterWindow = [this] {
    FilterDataViewWindow* window = FilterDataViewWindow::DefaultInstance(filter_.State());
    window->show();
    window->raise();
    window->activateWindow();
    return true;
  };
  if (auto* button = content->findChild<QPushButton*>("OpenFiltersButton"))
    connect(button, &QPushButton::clicked, this, showFilterWindow);

  // The boxes beside the protocol boxes: a change, by hand or by code, runs the pass.
  MainWindowFilter::Exclusions& ex = filter_.GetExclusions();
  const struct {
    const char* name;
    bool* value;
  } boxes[] = {
      {"KeepalivesCheckbox", &ex.keepalives},
      {"ExcludeSipRegisterCheckbox", &ex.sipRegister},
      {"ExcludeSipOptionsCheckbox", &ex.sipOptions},
      {"ExcludeSipSubNotifyCheckbox", &ex.sipSubNotify},
  };
  for (const auto& b : boxes) {
    auto* box = content->findChild<QCheckBox*>(b.name);
    if (!box)
      continue;
    *b.value = box->isChecked();
    // The lambda copies the pointer because the boxes array ends with this method. The bool it
    // points to lives in filter_, as long as the window.
    bool* value = b.value;
    connect(box, &QCheckBox::toggled, this, [this, value](bool ticked) {
      *value = ticked;
      controller_.FilterList();
    });
  }
  if (auto* box = content->findChild<QCheckBox*>("FiltersEnabledCheckbox")) {
    filter_.SetFiltersEnabled(box->isChecked());
    connect(box, &QCheckBox::toggled, this, [this](bool ticked) {
      filter_.SetFiltersEnabled(ticked);
      controller_.FilterList();
    });
  }

  // The Filter menu. The item is "ByCallRef", its handler's name "ByCallref".
  CommandRouter& router = ApplicationRouter();
  for (const FilterCommand& command : FilterCommands::Table()) {
    // The lambdas keep their own string. Both spellings of a command pass on this one name, so
    // RunCommand sees a single form.
    const std::string name(command.name);
    router.Bind(this, command.name, [this, name] { return RunFilterCommand(name); });
    if (!command.otherName.empty())
      router.Bind(this, command.otherName, [this, name] { return RunFilterCommand(name); });
  }
  router.Bind(this, "FilterWindowMenu", showFilterWindow);
  if (auto* button = content->findChild<QPushButton*>("OpenCallListButton"))
    connect(button, &QPushButton::clicked, this, [this] { ShowCallList(); });
  router.Bind(this, "ShowCallListMenu", [this] {
    ShowCallList();
    return true;
  });
  router.Bind(this, "NewFilterMenu", [this] {
    filter_.State().NewFilter();
    return true;
  });
}

CallListWindow* SorvaneWindow::CallListWindowInstance() {
  // Either a load's calls or a request to show the window may come first; both get the same
  // window.
  if (!callListWindow_) {
    callListWindow_ = new CallListWindow(app_, filter_.State(), this);
    callListWindow_->SetDetailOpener(
        [this](const CdrPtr& record) { ShowCdrDetails(record, callListWindow_); });
  }
  return callListWindow_;
}

void SorvaneWindow::ShowCallList() {
  CallListWindow* window = CallListWindowInstance();
  window->show();
  window->raise();
  window->activateWindow();
}

void SorvaneWindow::SetNewCallList(const std::shared_ptr<CallList>& calls) {
  CallListWindowInstance()->SetNewCallList(calls);
}

// Only the two outcomes tested here bring up a message; the others pass silently. The result is
// true in every case, also after a refusal.
bool SorvaneWindow::RunFilterCommand(std::string_view name) {
  const FilterCommands::Result result = filter_.RunCommand(name);
  using O = FilterCommands::Outcome;
  if (result.outcome == O::kNoRow || result.outcome == O::kTypeRefused)
    ShowMessage(ToQString(result.text));
  return true;
}

void SorvaneWindow::SearchBox_TextChange() {
  // Before a load the text waits in the box; the load's pass applies it.
  if (!controller_.GetUnfilteredMsgList() || !SearchKeyTimer_)
    return;
  // start() without an argument keeps the timer's own interval, so keys typed closer together than
  // that interval lead to one search, after the last of them.
  SearchKeyTimer_->setSingleShot(true);
  SearchKeyTimer_->start(); // restarts the count
}

void SorvaneWindow::SearchKeyTimer_Action() {
  // A direct call may come while the timer is still counting; without the stop, the same text
  // would be searched again when it runs out.
  if (SearchKeyTimer_)
    SearchKeyTimer_->stop();
  filter_.SearchKeyTimer_Action(SearchBox_ ? ToStdString(SearchBox_->text()) : std::string());
}

void SorvaneWindow::ClearSearch_Action() {
  // The stored text is emptied before the box. Clearing a box that held text raises textChanged,
  // which restarts the search timer if a list is loaded; that later search then runs on an empty
  // text.
  filter_.SetSearchText({});
  if (SearchBox_)
    SearchBox_->clear();
  filter_.ClearSearch_Action();
}

void SorvaneWindow::SelectRow(int64_t row) {
  QItemSelectionModel* selection = ListBox1_->selectionModel();
  // The range is checked on the 64-bit value before the cast to int, so a large row cannot wrap
  // round to a valid one. A row past the end is treated like -1.
  if (row < 0 || row >= model_->rowCount()) {
    selection->clearSelection();
    ListBox1_->scrollToTop();
    return;
  }
  const QModelIndex index = model_->index(static_cast<int>(row), 0);
  // Sets the current index as well as the selection, so the arrow keys go on from this row.
  selection->setCurrentIndex(index,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ListBox1_->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void SorvaneWindow::SetLoadButtonsEnabled(bool enabled) {
  // The buttons are looked up at each call and missing ones are skipped. One for which IsBuilt is
  // false stays disabled even when enabled is true.
  for (const char* name : {"GenerateGraphButton", "ExportListButton", "ExportDetailsButton"})
    if (QWidget* button = centralWidget()->findChild<QWidget*>(name))
      button->setEnabled(enabled && MainWindowLayout::IsBuilt(name));
}

void SorvaneWindow::ListBox1_Open() {
  ListBox1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListBox1_->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListBox1_->setSortingEnabled(false);
  ListBox1_->setShowGrid(false);
  ListBox1_->setWordWrap(false);
  ListBox1_->setCornerButtonEnabled(false);
  ListBox1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ListBox1_->setFocusPolicy(Qt::StrongFocus);
  QHeaderView* rows = ListBox1_->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // All rows share one height taken from the font, so no row has to be measured: a font height of
  // 15 gives rows of 21 pixels.
  const int rowHeight = ListBox1_->fontMetrics().height() + 6;
  rows->setMinimumSectionSize(rowHeight);
  rows->setDefaultSectionSize(rowHeight);
  QHeaderView* headings = ListBox1_->horizontalHeader();
  headings->setSectionsClickable(false);
  headings->setSortIndicatorShown(false);
  headings->setHighlightSections(false);
  headings->setSectionResizeMode(QHeaderView::Interactive);
  headings->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // No horizontal scroll bar: the last column takes what the others leave.
  headings->setStretchLastSection(false);
  headings->setMinimumSectionSize(kMinColumnWidth);
  // sectionResized is raised for widths set by code too; ColumnResized tells the two apart by
  // applyingWidths_.
  connect(headings, &QHeaderView::sectionResized, this,
          [this](int column, int, int width) { ColumnResized(column, width); });
  ApplyColumnWidths();
}

void SorvaneWindow::ApplyColumnWidths() {
  constexpr int kLast = MessageRowCells::kColumnCount - 1;
  const int viewport = ListBox1_->viewport()->width();
  const int room = std::max(0, viewport - kMinLastColumnWidth);
  std::vector<int> widths(kLast);
  if (chosenWidths_.empty()) {
    // Until a column is resized by hand the widths follow the design's shares.
    double total = 0;
    for (double share : MessageRowCells::kWidthShares)
      total += share;
    // The shares are relative weights, so they need not add up to 1: a share of 15 in a total of
    // 100 gives 150 pixels of a 1000-pixel viewport. Fractions are dropped and end up in the last
    // column.
    for (int c = 0; c < kLast; ++c)
      widths[c] = static_cast<int>(viewport * MessageRowCells::kWidthShares[c] / total);
    FitUsualTexts(widths);
  } else {
    // Works on a copy, so a narrow window scales only what is shown; the widths chosen by hand
    // return when there is room again.
    widths = chosenWidths_;
  }
  // Never wider together than the viewport leaves beside the last column.
  int64_t sum = 0;
  for (int w : widths)
    sum += w;
  // With a viewport of 1000 the room is 920, so if the columns add up to 1000, one of 200 shrinks
  // to 184. The product is formed in 64 bits to avoid overflow. The minimum width can push the
  // total above the room again in a very narrow window.
  if (sum > room)
    for (int& w : widths)
      w = std::max(kMinColumnWidth, static_cast<int>(w * int64_t{room} / sum));
  // Each setColumnWidth below can raise sectionResized. Without the flag, ColumnResized would take
  // these widths for a choice made by hand and call back into this method.
  applyingWidths_ = true;
  int used = 0;
  for (int c = 0; c < kLast; ++c) {
    ListBox1_->setColumnWidth(c, widths[c]);
    used += widths[c];
  }
  // With 700 of 1000 pixels used, the last column gets 300; it never gets less than its minimum,
  // even if that goes past the viewport.
  ListBox1_->setColumnWidth(kLast, std::max(kMinLastColumnWidth, viewport - used));
  applyingWidths_ = false;
}

void SorvaneWindow::FitUsualTexts(std::vector<int>& widths) const {
  // A column whose usual texts its share would cut grows to the widest of
  // them; the columns without such texts give the room, in proportion.
  const QFontMetrics metrics(ListBox1_->font());
  int wanted = 0;
  int64_t others = 0;
  std::vector<bool> fitted(widths.size(), false);
  for (size_t c = 0; c < widths.size(); ++c) {
    int need = 0;
    for (std::string_view text : MessageRowCells::UsualTexts(static_cast<int>(c)))
      need = std::max(need, metrics.horizontalAdvance(ToQString(text)) +
                                2 * MessageListDelegate::kTextMargin + 1);
    // A column with usual texts counts as fitted even if its share was already wide enough: it
    // does not grow, but it gives up nothing either.
    fitted[c] = need > 0;
    if (need > widths[c]) {
      wanted += need - widths[c];
      widths[c] = need;
    }
    if (!fitted[c])
      others += widths[c];
  }
  // No column grew, or none can give room. The second test also prevents a division by zero below;
  // the grown columns then stay, and the caller scales them all if they exceed the room.
  if (wanted == 0 || others == 0)
    return;
  // Example: a fitted column grows from 60 to 100, so 40 pixels are wanted from two others of 200
  // and 100. They give 26 and 13, and the missing pixel comes from the wider one. The result is
  // 100, 173 and 87, with the total still 360.
  int64_t given = 0;
  for (size_t c = 0; c < widths.size(); ++c) {
    if (fitted[c])
      continue;
    const int share = static_cast<int>(int64_t{wanted} * widths[c] / others);
    // A column gives only what it has above the minimum width, and nothing if it is already
    // narrower.
    const int cut = std::min(share, std::max(0, widths[c] - kMinColumnWidth));
    widths[c] -= cut;
    given += cut;
  }
  // What rounding left comes from the widest of them.
  size_t widest = 0;
  // The search starts at column 0, which may be a fitted one; the test on fitted[widest] lets the
  // first column that is not fitted replace it.
  for (size_t c = 0; c < widths.size(); ++c)
    if (!fitted[c] && (fitted[widest] || widths[c] > widths[widest]))
      widest = c;
  // The minimum width holds here too. Pixels that still cannot be found leave the total larger,
  // and the caller scales it down if it passes the room.
  if (!fitted[widest])
    widths[widest] -= static_cast<int>(
        std::clamp<int64_t>(wanted - given, 0, std::max(0, widths[widest] - kMinColumnWidth)));
}

void SorvaneWindow::ColumnResized(int column, int width) {
  constexpr int kLast = MessageRowCells::kColumnCount - 1;
  // Dragging the last column is let through but not stored: ApplyColumnWidths below simply gives
  // it the remaining width again.
  if (applyingWidths_ || column < 0 || column > kLast)
    return;
  if (column < kLast) {
    // A hand resize: every other column keeps the width it shows now, and
    // this one stops where the last column would leave the viewport.
    QHeaderView* headings = ListBox1_->horizontalHeader();
    // Once this is filled, the design's shares are no longer used for this window.
    chosenWidths_.assign(kLast, 0);
    int others = 0;
    for (int c = 0; c < kLast; ++c) {
      chosenWidths_[c] = headings->sectionSize(c);
      if (c != column)
        others += chosenWidths_[c];
    }
    // With a viewport of 1000 and 600 pixels in the other columns, 320 is the most this one can
    // have, so a drag to 400 stops at 320. If this goes below the minimum width, the minimum wins.
    const int widest = ListBox1_->viewport()->width() - kMinLastColumnWidth - others;
    chosenWidths_[column] = std::max(kMinColumnWidth, std::min(width, widest));
  }
  ApplyColumnWidths();
}

void SorvaneWindow::PlaceDragDropHint() {
  const QSize area = ListBox1_->viewport()->size();
  // The panel keeps 10 pixels free on each side up to its full width: a viewport of 400 gives 380
  // at x = 10, and one of 800 gives 560 at x = 120. In a list lower than 120 pixels it starts at
  // the top edge.
  const QSize size(std::min(560, std::max(100, area.width() - 20)), 120);
  DragDropRect_->setGeometry((area.width() - size.width()) / 2,
                             std::max(0, (area.height() - size.height()) / 2), size.width(),
                             size.height());
}

bool SorvaneWindow::eventFilter(QObject* watched, QEvent* event) {
  // Down Arrow in the search box moves to the list; the box still gets the key.
  if (watched == SearchBox_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down)
    ListBox1_->setFocus();
  // Home and End go to the first and the last message, as Ctrl+Home and
  // Ctrl+End do (the table alone would go to the row's first and last cell).
  if (watched == ListBox1_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out so that Home and End on the keypad count as well; with Shift,
    // Ctrl or Alt the key goes on to the table.
    if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      const int rows = model_->rowCount();
      if (rows > 0) {
        const int row = key->key() == Qt::Key_Home ? 0 : rows - 1;
        // Keeps the current column; without a current cell column() is -1, and column 0 is used.
        const int column = std::max(0, ListBox1_->currentIndex().column());
        ListBox1_->setCurrentIndex(model_->index(row, column));
      }
      // The key is consumed even when the list is empty, so the table does not act on it as well.
      return true;
    }
  }
  if (watched == ListBox1_->viewport() && event->type() == QEvent::Resize) {
    ApplyColumnWidths();
    PlaceDragDropHint();
  }
  return QMainWindow::eventFilter(watched, event);
}

// Passes the list straight on; unlike the other overload, it leaves the search text and its timer
// alone.
void SorvaneWindow::SetNewMessageList(std::shared_ptr<MessageList> list,
                                      const ContainsMessageType* found) {
  controller_.SetNewMessageList(std::move(list), found);
}

void SorvaneWindow::SetNewMessageList(const std::shared_ptr<MessageList>& list,
                                      const std::shared_ptr<ContainsMessageType>& found) {
  // The box never shows a search the new list ignores.
  if (SearchKeyTimer_)
    SearchKeyTimer_->stop();
  if (SearchBox_)
    filter_.SetSearchText(ToStdString(SearchBox_->text()));
  // Called only after the timer has stopped and the box's text is stored, so a key typed just
  // before the load is covered by the new list's pass and not by a late timer.
  controller_.SetNewMessageList(list, found.get());
}

void SorvaneWindow::ClearShownLoad() {
  // The filter state and the remembered selection go together with the decoded text. The rows are
  // not touched here; they stay until FillListBox gets another list.
  filter_.State().ClearForNewLoad();
  filter_.ForgetSelection();
  EditField1_->clear();
}

void SorvaneWindow::UpdateFilterPickLists(const FilterPickLists& lists) {
  FilterDataViewWindow::DefaultInstance(filter_.State())->UpdatePickLists(lists);
}

void SorvaneWindow::AddIpList(const std::vector<std::string>& addresses) {
  app_.deviceAliasList.AddIpList(addresses);
}

void SorvaneWindow::SetLinesProcessedText(std::string_view text) {
  linesProcessedText_->setText(ToQString(text));
}

std::string SorvaneWindow::GetLinesProcessedText() const {
  return ToStdString(linesProcessedText_->text());
}

std::shared_ptr<MessageList> SorvaneWindow::GetAllMessagesMsgList() const {
  return controller_.GetAllMessagesMsgList();
}

const std::shared_ptr<MessageList>& SorvaneWindow::WindowMsgList() const {
  return controller_.GetWindowMsgList();
}

IpAddrDescriptionMap& SorvaneWindow::DeviceAliasList() {
  return app_.deviceAliasList;
}

void SorvaneWindow::ProtocolCheckboxesChanged() {
  for (int i = 0; i < MainWindowController::kProtocolCheckboxCount; ++i) {
    const auto box = MainWindowController::ProtocolCheckbox(i);
    const MainWindowController::ProtocolSwitch& state = controller_.GetProtocolSwitch(box);
    // Keeps setChecked from raising signals, so that showing the controller's state is not
    // reported as a change of the box. It lasts for one turn of the loop.
    const QSignalBlocker blocker(protocolBoxes_[i]);
    // Without a filter pass a cleared box would hide nothing: it stays off.
    protocolBoxes_[i]->setEnabled(state.enabled && controller_.HasFilterPass());
    protocolBoxes_[i]->setChecked(state.ticked);
  }
}

void SorvaneWindow::SetMessagesProcessedText(std::string_view text) {
  messagesProcessedText_->setText(ToQString(text));
}

void SorvaneWindow::FillListBox() {
  const std::shared_ptr<MessageList>& shown = controller_.GetWindowMsgList();
  // Without a list only the hint appears, and the rows and the counter stay as they were. A list
  // with no messages is a different case: it hides the hint and shows a count of 0.
  if (!shown) {
    DragDropRect_->show();
    return;
  }
  DragDropRect_->hide();
  model_->SetMessageList(shown);
  messagesDisplayedText_->setText("Msgs Displayed: " + QString::number(shown->GetNumMessages()));
  ListBox1_->viewport()->update();
}

int SorvaneWindow::SelectedRow() const {
  // Asks for the selected rows and not for the current index, because clearSelection in SelectRow
  // leaves the current index in place.
  const QModelIndexList rows = ListBox1_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void SorvaneWindow::ListBox1_Change() {
  DecodeCurrentMessage();
}

void SorvaneWindow::DecodeCurrentMessage() {
  const std::shared_ptr<MessageList>& shown = controller_.GetWindowMsgList();
  if (!shown)
    return;
  // Rows count from 0 and messages from 1, so row 4 is message 5 and no selection asks for message
  // 0. If no message comes back, the pane keeps its text.
  const MessagePtr msg = shown->GetMessageN(SelectedRow() + 1);
  if (!msg)
    return;
  const std::string text = msg->Decode(true);
  EditField1_->setPlainText(ToQString(text));
}

void SorvaneWindow::ListBox1_DoubleClick() {
  const std::shared_ptr<MessageList>& shown = controller_.GetWindowMsgList();
  if (!shown)
    return;
  // Works from the selection, which the first press of the double click has already moved to this
  // row.
  const MessagePtr msg = shown->GetMessageN(SelectedRow() + 1);
  if (msg)
    OpenTraceViewer(*msg);
}

MyTraceWindow* SorvaneWindow::OpenTraceViewer(const Message& msg) {
  // Problems are reported through ShowMessage, so a dialog set with SetMessageDialog receives
  // these texts too.
  return OpenTraceViewerAt(
      PathFromUtf8(msg.GetSourceFilePath()), msg.GetLineNumber(), app_.callingEnvironment,
      [this](const QString& text) { ShowMessage(text); }, ToQString(msg.GetFileName()));
}

bool SorvaneWindow::GenerateGraphButton_Action() {
  const std::shared_ptr<MessageList>& shown = controller_.GetWindowMsgList();
  // Called even without a list, with the means to show a message. The button is then disabled
  // until SetLoadButtonsEnabled turns it on again.
  CallFlowWindow::GenerateDiagram(app_, shown, [this](const QString& text) { ShowMessage(text); });
  if (!shown)
    if (QWidget* button = centralWidget()->findChild<QWidget*>("GenerateGraphButton"))
      button->setEnabled(false);
  return true;
}

void SorvaneWindow::ShowMessage(const QString& text) {
  // A dialog set by the caller replaces the message box, which would hold up this call until the
  // user closes it.
  if (messageDialog_)
    messageDialog_(text);
  else
    QMessageBox::warning(this, "Sorvane", text);
}

} // namespace sorvane
