/*
 * Builds the call list window and connects its controls to a controller that holds the shown list
 * and the search criteria. Typed search texts reach the controller through short timers, and the
 * popup's row goes there directly. Imported files are added to the application's parse list, which
 * is sorted and handed to the controller; the table then reads its rows back through the model.
 * Details, export and filter generation work on the controller's selected call. File dialogs and
 * messages go through replaceable functions, so the handlers can run without real dialogs.
 */
#include "ui/calls/call_list_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>

#include "app/app.h"
#include "core/file_io.h"
#include "filter/filter_state.h"
#include "ui/calls/call_list_model.h"
#include "ui/shared/application_quit.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "views/calls/call_filter_builder.h"
#include "views/calls/cdr_import.h"
#include "views/calls/cdr_text_export.h"
#include "views/main/anchor_layout.h"
#include "views/shared/command_router.h"

namespace sorvane {

namespace {

// The places below are measured in a content area of this size. The list, 915 wide with 20 free on
// both sides, is held left and right, so a content width of 1055 makes it 1015 wide.
constexpr int kDesignWidth = 955;
constexpr int kDesignHeight = 429;
using A = AnchorLayout;

// Every control's design place and the edges it keeps its distance to.
const struct {
  const char* name;
  AnchorLayout::Rect rect;
  unsigned anchors;
} kPlaces[] = {
    {"CallListBox", {20, 97, 915, 279}, A::kLeft | A::kTop | A::kRight | A::kBottom},
    {"ViewCdrDetailsButton", {24, 392, 111, 20}, A::kLeft | A::kBottom},
    {"ExportCdr", {148, 392, 146, 20}, A::kLeft | A::kBottom},
    {"ImportCdrDataButton", {306, 392, 168, 20}, A::kLeft | A::kBottom},
    {"GenerateFilterButton", {672, 392, 111, 20}, A::kRight | A::kBottom},
    {"DeleteAllFilterButton", {795, 392, 130, 20}, A::kRight | A::kBottom},
    {"GroupBox1", {20, 9, 915, 51}, A::kLeft | A::kTop},
    {"Label1", {20, 67, 915, 20}, A::kLeft | A::kTop},
};

// Places inside the group box (window coordinates less the box's corner).
const struct {
  const char* name;
  AnchorLayout::Rect rect;
} kInGroup[] = {
    {"CallingNumberST", {29 - 20, 32 - 9, 107, 20}},
    {"CallingNumberSearch", {141 - 20, 31 - 9, 130, 22}},
    {"CalledNumberST", {288 - 20, 32 - 9, 100, 20}},
    {"CalledNumberSearch", {392 - 20, 31 - 9, 136, 22}},
    {"CallFilterPopup", {543 - 20, 32 - 9, 382, 20}},
};

std::filesystem::path ToPath(const QString& text) {
  // The bytes need a name of their own: the view handed on points into them and must not outlive
  // them.
  const QByteArray utf8 = text.toUtf8();
  return PathFromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

} // namespace

CallListWindow::CallListWindow(App& app, FilterState& filters, QWidget* parent)
    : QMainWindow(parent), app_(app), filters_(filters) {
  setWindowFlag(Qt::Window, true);
  setWindowTitle("Call List");
  setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);
  SorvaneMenuBar::Install(MenuBarKind::kMenuBarOnlyCopyPaste, this);
  // The binding is keyed by this window, and the destructor removes it with the same cast, so both
  // sides use the same pointer.
  ApplicationRouter().Bind(static_cast<const QWidget*>(this), "FileClose", [this] {
    hide();
    return true;
  });
  controller_.SetView(this);
  BuildControls();
  // A quit closes this window for good; any other close only hides it.
  WatchApplicationQuit();

  // An empty string from either chooser means that the user cancelled; the handlers then have no
  // file to work on.
  chooseOpen_ = [](QWidget* p) {
    return QFileDialog::getOpenFileName(p, "Import Raw CDR Data", {},
                                        "CDR files (*.csv *.txt *.gz);;All files (*)");
  };
  chooseSave_ = [](QWidget* p, const QString& name) {
    return QFileDialog::getSaveFileName(p, "Export To Text File", name, "Text files (*.txt *.log)");
  };
  message_ = [](QWidget* p, const QString& text) {
    QMessageBox::information(p, "Call List", text);
  };
}

CallListWindow::~CallListWindow() {
  ApplicationRouter().UnbindAll(static_cast<const QWidget*>(this));
  controller_.SetView(nullptr);
  // The list and its model read the controller, which goes before the children.
  CallingNumberSearch_->removeEventFilter(this);
  // The child widgets are destroyed by the base class, after this class's members are gone, so the
  // filters come off while the window is still whole.
  CalledNumberSearch_->removeEventFilter(this);
  CallListBox_->viewport()->removeEventFilter(this);
  // The table goes before the model it reads. The null pointer also tells eventFilter to leave
  // events alone from here on.
  delete CallListBox_;
  CallListBox_ = nullptr;
  delete model_;
  model_ = nullptr;
}

// Creates the controls once. The object names are more than labels: kPlaces and kInGroup find
// their widgets by them, so a renamed control without a matching table entry is no longer placed.
void CallListWindow::BuildControls() {
  auto* content = new QWidget(this);
  setCentralWidget(content);

  model_ = new CallListModel(controller_, this);
  CallListBox_ = new QTableView(content);
  CallListBox_->setObjectName("CallListBox");
  CallListBox_->setModel(model_);
  CallListBox_->setSelectionBehavior(QAbstractItemView::SelectRows);
  CallListBox_->setSelectionMode(QAbstractItemView::SingleSelection);
  CallListBox_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CallListBox_->setSortingEnabled(false);
  CallListBox_->setDragDropMode(QAbstractItemView::DropOnly);
  CallListBox_->setAcceptDrops(true);
  // Drag events of an item view arrive at its viewport. The filter installed below picks them up
  // there, before the view's own drop handling.
  CallListBox_->viewport()->setAcceptDrops(true);
  CallListBox_->verticalHeader()->setVisible(false);
  CallListBox_->verticalHeader()->setDefaultSectionSize(CallListBox_->fontMetrics().height() + 4);
  // Headings stay in the one font they are measured in, a row selected or not.
  CallListBox_->horizontalHeader()->setHighlightSections(false);
  CallListBox_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  CallListBox_->horizontalHeader()->setSectionsMovable(false);
  CallListBox_->horizontalHeader()->setStretchLastSection(true);
  CallListBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  CallListBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  CallListBox_->viewport()->installEventFilter(this);
  connect(CallListBox_, &QTableView::doubleClicked, this,
          [this](const QModelIndex&) { ShowDetailsForCurrentCall(); });

  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, content);
    b->setObjectName(name);
    return b;
  };
  ViewCdrDetailsButton_ = button("ViewCdrDetailsButton", "View Details");
  // Qt gives a default button its Enter key in dialogs; in this main window keyPressEvent does
  // that work.
  ViewCdrDetailsButton_->setDefault(true);
  ViewCdrDetailsButton_->setEnabled(false); // until a detail window attaches
  ViewCdrDetailsButton_->setToolTip("The CDR detail window is not available yet.");
  connect(ViewCdrDetailsButton_, &QPushButton::clicked, this,
          [this] { ShowDetailsForCurrentCall(); });
  auto* exportButton = button("ExportCdr", "Export To Text File");
  connect(exportButton, &QPushButton::clicked, this, [this] { ExportCdr_Action(); });
  auto* importButton = button("ImportCdrDataButton", "Import Raw CDR Data");
  importButton->setToolTip("Open a CSV formatted file with raw CDR data. You can also drag and "
                           "drop a file or folder of CSV files into the above window.");
  connect(importButton, &QPushButton::clicked, this, [this] { ImportCdrDataButton_Action(); });
  auto* generate = button("GenerateFilterButton", "Generate Filter");
  connect(generate, &QPushButton::clicked, this, [this] { GenerateFilterForCurrentCall(); });
  auto* clearAll = button("DeleteAllFilterButton", "Clear All Filters");
  connect(clearAll, &QPushButton::clicked, this, [this] { DeleteAllFilterButton_Action(); });

  auto* group = new QGroupBox("Search", content);
  group->setObjectName("GroupBox1");
  auto* callingLabel = new QLabel("Calling Number", group);
  callingLabel->setObjectName("CallingNumberST");
  CallingNumberSearch_ = new QLineEdit(group);
  CallingNumberSearch_->setObjectName("CallingNumberSearch");
  auto* calledLabel = new QLabel("Called Number", group);
  calledLabel->setObjectName("CalledNumberST");
  CalledNumberSearch_ = new QLineEdit(group);
  CalledNumberSearch_->setObjectName("CalledNumberSearch");
  CallFilterPopup_ = new QComboBox(group);
  CallFilterPopup_->setObjectName("CallFilterPopup");
  for (std::string_view item : kCallFilterPopupItems)
    CallFilterPopup_->addItem(ToQString(item));
  // Filling the popup and choosing its first row come before the connection below, so building the
  // window makes no call to SetCauseView.
  CallFilterPopup_->setCurrentIndex(0);
  // These places are set once and not on resizes, as the group box keeps its size.
  // CallingNumberST, for example, lands at 9, 23 inside the box.
  for (const auto& g : kInGroup)
    if (auto* w = group->findChild<QWidget*>(g.name))
      w->setGeometry(g.rect.left, g.rect.top, g.rect.width, g.rect.height);

  auto* hint = new QLabel("Double-click calls below to view Call Detail Record details. Select "
                          "and click 'Generate Filter' to add a filter for the call.",
                          content);
  hint->setObjectName("Label1");

  // Each field applies its text 300 ms after its last change.
  CallingNumberTimer_ = new QTimer(this);
  CalledNumberTimer_ = new QTimer(this);
  for (QTimer* t : {CallingNumberTimer_, CalledNumberTimer_}) {
    // Starting a running timer begins its wait again. Keys typed at 0, 100 and 200 ms lead to one
    // search, at 500 ms.
    t->setInterval(300);
    t->setSingleShot(true);
  }
  connect(CallingNumberTimer_, &QTimer::timeout, this, [this] { CallingNumberTimer_Action(); });
  connect(CalledNumberTimer_, &QTimer::timeout, this, [this] { CalledNumberTimer_Action(); });
  // Texts typed before any list wait in the criteria for the first one.
  connect(CallingNumberSearch_, &QLineEdit::textChanged, this,
          [this] { CallingNumberTimer_->start(); });
  connect(CalledNumberSearch_, &QLineEdit::textChanged, this,
          [this] { CalledNumberTimer_->start(); });
  // The filter watches for the Down key, which leads from either field into the list.
  CallingNumberSearch_->installEventFilter(this);
  CalledNumberSearch_->installEventFilter(this);
  // The row number itself is passed on, so the order of the popup's items is part of what the
  // controller relies on.
  connect(CallFilterPopup_, &QComboBox::currentIndexChanged, this,
          [this](int row) { controller_.SetCauseView(row); });

  // Each call puts its second widget right after its first, so the calls build one chain from the
  // list to the import button.
  setTabOrder(CallListBox_, ViewCdrDetailsButton_);
  setTabOrder(ViewCdrDetailsButton_, generate);
  setTabOrder(generate, CallingNumberSearch_);
  setTabOrder(CallingNumberSearch_, CalledNumberSearch_);
  setTabOrder(CalledNumberSearch_, CallFilterPopup_);
  setTabOrder(CallFilterPopup_, clearAll);
  setTabOrder(clearAll, exportButton);
  setTabOrder(exportButton, importButton);
  PlaceControls();
}

// Computes each place afresh from the design size rather than from the last geometry, so repeated
// resizes add up no rounding errors. Runs once after the controls are built and again on every
// resize.
void CallListWindow::PlaceControls() {
  QWidget* content = centralWidget();
  if (!content)
    return;
  const int w = content->width() > 0 ? content->width() : kDesignWidth;
  const int h = content->height() > 0 ? content->height() : kDesignHeight;
  for (const auto& p : kPlaces) {
    // Looking at direct children alone keeps the controls inside the group box out of this; their
    // places are relative to the box.
    auto* widget = content->findChild<QWidget*>(p.name, Qt::FindDirectChildrenOnly);
    if (!widget)
      continue;
    const AnchorLayout::Rect r =
        AnchorLayout::Place(p.rect, p.anchors, kDesignWidth, kDesignHeight, w, h);
    widget->setGeometry(r.left, r.top, r.width, r.height);
  }
}

// Runs when the viewport's width changes and overwrites widths the user has dragged. Example for
// 850 pixels: the shares are 150 and seven times 100. If the second heading needs 130, the first
// 80 and the others 60, then 30 are wanted and 310 are spare. The first column gives 6 and becomes
// 144, the others give 3 and become 97, and the last one stretches over the 91 that remain.
void CallListWindow::ApplyColumnWidths() {
  // Shares of the viewport's width: 1.5 for the time, 1 for every other
  // column. A column whose heading needs more takes it from the columns
  // with room to spare; the last one stretches over what is left, and where
  // the headings together need more than the width the list scrolls.
  constexpr int kColumns = 8;
  const int width = CallListBox_->viewport()->width();
  // 8.5 is 1.5 plus one for each of the other seven columns, so it has to change together with
  // kColumns.
  const double share = width / 8.5;
  QHeaderView* headings = CallListBox_->horizontalHeader();
  std::array<int, kColumns> widths{}, needs{};
  int wanted = 0, spare = 0;
  for (int c = 0; c < kColumns; ++c) {
    widths[c] = static_cast<int>(c == 0 ? share * 1.5 : share);
    needs[c] = headings->sectionSizeHint(c);
    wanted += std::max(0, needs[c] - widths[c]);
    spare += std::max(0, widths[c] - needs[c]);
  }
  // Where more is wanted than there is to spare, each roomy column gives up all its surplus and
  // every column ends at its heading's need.
  const int given = std::min(wanted, spare);
  int used = 0;
  for (int c = 0; c < kColumns; ++c) {
    // Columns give in proportion to their surplus. The test for spare prevents a division by zero
    // when no column has any, and the 64-bit product cannot overflow.
    if (needs[c] > widths[c])
      widths[c] = needs[c];
    else if (spare > 0)
      widths[c] -= static_cast<int>(int64_t{given} * (widths[c] - needs[c]) / spare);
    if (c < kColumns - 1) {
      CallListBox_->setColumnWidth(c, widths[c]);
      used += widths[c];
    }
  }
  // The last column needs at least its heading's width in what is left. Otherwise stretching goes
  // off, the width is set by hand and the scroll bar covers the excess.
  const bool fits = used + needs[kColumns - 1] <= width;
  headings->setStretchLastSection(fits);
  if (!fits)
    CallListBox_->setColumnWidth(kColumns - 1, needs[kColumns - 1]);
}

void CallListWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Only the controls are placed here; the columns follow from the viewport's own resize event in
  // eventFilter.
  PlaceControls();
}

void CallListWindow::keyPressEvent(QKeyEvent* event) {
  // Return and Enter that no control took press the focused button, as in a
  // dialog, or else the default one.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* button = focused ? focused : ViewCdrDetailsButton_;
    // A disabled button is not clicked, yet the key still counts as handled.
    if (button->isEnabled())
      button->click();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// Returns true when the close is to be cancelled, in which case the window has been hidden
// instead. During a quit it returns false and closeEvent lets the close through.
bool CallListWindow::Event_CancelClose(bool appQuitting) {
  if (appQuitting)
    return false;
  hide();
  return true;
}

void CallListWindow::closeEvent(QCloseEvent* event) {
  if (Event_CancelClose(ApplicationQuitting()))
    event->ignore();
  else
    event->accept();
}

void CallListWindow::SetNewCallList(const std::shared_ptr<CallList>& list) {
  controller_.SetNewCallList(list);
}

void CallListWindow::FillListBox() {
  // A model reset also drops the table's selection and current row, so a row to be selected has to
  // be set after this, through SelectRow.
  model_->Reset();
}

void CallListWindow::SelectRow(int64_t row) {
  QItemSelectionModel* selection = CallListBox_->selectionModel();
  // A row outside the list, such as -1, means no selection. The range is checked against the
  // controller's present list, so a new list must be in place before its row is selected.
  if (row < 0 || row >= model_->rowCount()) {
    selection->clearSelection();
    // Clearing the selection leaves the current index where it was; it is removed too, so that the
    // arrow keys do not go on from the old row.
    selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    CallListBox_->scrollToTop();
    return;
  }
  const QModelIndex index = model_->index(static_cast<int>(row), 0);
  selection->setCurrentIndex(index,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  CallListBox_->scrollTo(index, QAbstractItemView::PositionAtTop);
}

int64_t CallListWindow::SelectedRow() const {
  const QModelIndexList rows = CallListBox_->selectionModel()->selectedRows();
  // The list allows a single selected row, so the first is the whole answer; -1 stands for none.
  return rows.isEmpty() ? -1 : rows.first().row();
}

void CallListWindow::SetDetailOpener(DetailOpener opener) {
  openDetails_ = std::move(opener);
  // The member is tested, not the argument, which has just been moved from. An empty opener
  // disables the button.
  ViewCdrDetailsButton_->setEnabled(static_cast<bool>(openDetails_));
  ViewCdrDetailsButton_->setToolTip({});
}

// The button, a double click and the Enter key all end here. Without an opener or a selected call
// nothing happens.
void CallListWindow::ShowDetailsForCurrentCall() {
  if (!openDetails_)
    return;
  if (const CdrPtr call = controller_.SelectedCall())
    openDetails_(call);
}

void CallListWindow::CallingNumberTimer_Action() {
  // Stopping matters when this is called directly rather than by the timer: a wait still running
  // would apply the same text a second time.
  CallingNumberTimer_->stop();
  const QByteArray text = CallingNumberSearch_->text().toUtf8();
  controller_.ApplyCallingNumberSearch(std::string_view(text.constData(), text.size()));
}

void CallListWindow::CalledNumberTimer_Action() {
  CalledNumberTimer_->stop();
  const QByteArray text = CalledNumberSearch_->text().toUtf8();
  controller_.ApplyCalledNumberSearch(std::string_view(text.constData(), text.size()));
}

void CallListWindow::Tell(const QString& text) {
  if (message_)
    message_(this, text);
}

void CallListWindow::ImportCdrDataButton_Action() {
  std::vector<std::filesystem::path> items;
  // During a load the file dialog is skipped and the empty list passed on, so that the refusal is
  // worded in one place. The check there also catches a load that began while the dialog was open.
  if (!app_.loadInProgress) {
    const QString chosen = chooseOpen_ ? chooseOpen_(this) : QString();
    if (!chosen.isEmpty())
      items.push_back(ToPath(chosen));
  }
  ImportRawCdrFiles(items);
}

void CallListWindow::ImportRawCdrFiles(const std::vector<std::filesystem::path>& items) {
  // A load swaps the parse state's call list and lets events run meanwhile.
  if (app_.loadInProgress) {
    Tell("CDR files can be imported once the trace files have been loaded.");
    return;
  }
  // Without a loaded trace there may be no list yet, and one is made so that CDR files can be
  // imported on their own. Otherwise the imported calls join those already there.
  if (!app_.state.parseCallList)
    app_.state.parseCallList = std::make_shared<CallList>();
  CallList& calls = *app_.state.parseCallList;
  // The qualifier is needed: inside this method the plain name finds the member of the same name,
  // not the free function.
  const CdrImportResult result = sorvane::ImportRawCdrFiles(
      items, calls, CdrImportUtcOffset(&calls, app_.state.msgList.get()), app_.cdrTimes);
  // Sorting follows the import, so that earlier and imported calls stand in one order of time
  // before the list is shown.
  calls.SortByTimestamp();
  SetNewCallList(app_.state.parseCallList);
  // Files that failed are reported last, with the calls of the others already in the list.
  const std::string failures = CdrImportFailureText(result.failedFiles);
  if (!failures.empty())
    Tell(ToQString(failures));
}

void CallListWindow::ExportCdr_Action() {
  const CdrPtr call = controller_.SelectedCall();
  // With no selected call, no chooser or a cancelled dialog the export ends silently; a message
  // appears just for a failed write.
  if (!call || !chooseSave_)
    return;
  const QString chosen = chooseSave_(this, ToQString(CdrExportFileName(*call)));
  if (chosen.isEmpty())
    return;
  std::string error;
  if (!WriteCdrExport(ToPath(chosen), *call, &error))
    Tell("The CDR could not be exported: " + ToQString(error));
}

void CallListWindow::GenerateFilterForCurrentCall() {
  const CdrPtr call = controller_.SelectedCall();
  if (!call)
    return;
  // The stores lend pointers into the application's own tables for this one call; nothing is
  // copied.
  CallFilterStores stores;
  stores.sipAnalysisIdToCallId = &app_.state.sip.sipAnalysisIdToCallId;
  stores.h225ConfIdToCallRefMap = &app_.state.h225ConfIdToCallRefMap;
  stores.callIds = &app_.pickLists.msgCallIdList;
  std::vector<FilterData> lines = GenerateFilterForCall(*call, stores);
  // A call that yields no lines leaves the filters untouched and sends no change notice.
  if (lines.empty())
    return;
  for (FilterData& line : lines)
    filters_.ActiveFilters().Add(std::make_shared<FilterData>(std::move(line)));
  // The main window's filters switch stays as the user set it.
  filters_.LinesChanged(filters_.ActiveFilters().Count());
}

void CallListWindow::DeleteAllFilterButton_Action() {
  filters_.ClearFilters();
}

bool CallListWindow::eventFilter(QObject* watched, QEvent* event) {
  // The destructor clears this pointer, and the comparisons below would read through it.
  if (!CallListBox_)
    return QMainWindow::eventFilter(watched, event);
  if ((watched == CallingNumberSearch_ || watched == CalledNumberSearch_) &&
      event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
    CallListBox_->setFocus();
    // The focus moves to the list, but the key itself is not swallowed and still goes to the
    // field.
    return false;
  }
  if (watched == CallListBox_->viewport()) {
    // The viewport's width is real only once it is shown; a change of height
    // alone (a scroll bar coming or going) keeps the user's widths.
    if (event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(event);
      if (resize->size().width() != resize->oldSize().width())
        ApplyColumnWidths();
    }
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // Enter and move events both derive from QDropEvent, so one cast serves both. A drag without
      // URLs is left to the view.
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData()->hasUrls()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      std::vector<std::filesystem::path> items;
      // URLs that are not local files are passed over. A folder goes on as a single item.
      for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile())
          items.push_back(ToPath(url.toLocalFile()));
      drop->acceptProposedAction();
      // A drop during a load is taken here but turned down with a message by the import itself.
      ImportRawCdrFiles(items);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

} // namespace sorvane
