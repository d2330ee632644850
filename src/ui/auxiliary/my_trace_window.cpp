/*
 * Shows the lines of a trace in a one-column table with a text filter, a keep-alive filter and
 * jumps between error lines. The table reads from a TraceLineModel, whose view object decides
 * which lines pass; this window changes that view between BeginChange and EndChange so that the
 * table resets cleanly. Typing starts a timer, and its timeout copies the edit box into the filter
 * state and runs FilterList, which the Clear button and the check box call directly. Rows count
 * from 0 among the lines that pass, so a row number holds good until the next filter pass.
 */
#include "ui/auxiliary/my_trace_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/auxiliary/trace_line_delegate.h"
#include "ui/auxiliary/trace_line_model.h"
#include "ui/shared/application_router.h"
#include "ui/shared/fixed_font.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "views/shared/command_router.h"
#include "views/shared/menu_items.h"

namespace sorvane {

namespace {
constexpr int kSearchDelayMs = 300;
// The column is far wider than the window, so long lines are reached by scrolling sideways.
constexpr int kLineColumnWidth = 5000;
constexpr int kLinePointSize = 11;
} // namespace

MyTraceWindow::MyTraceWindow(QWidget* parent) : QMainWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Trace");
  setMinimumSize(64, 64);
  resize(776, 632);

  // The shared read-only menu bar; this viewer serves Close, Copy and Select All.
  SorvaneMenuBar::Install(MenuBarKind::kMenuBarOnlyCopy, this);
  CommandRouter& router = ApplicationRouter();
  const QWidget* owner = this;
  router.Bind(owner, "FileClose", [this] { return _FileClose_Action(); });
  // Copy and Select All follow the focus: they act on the text in the filter box while it has the
  // focus, and on the table's rows otherwise.
  router.Bind(owner, "EditCopy", [this] {
    if (FindEditBox_->hasFocus())
      FindEditBox_->copy();
    else
      CopySelectedRows();
    return true;
  });
  router.Bind(owner, "EditSelectAll", [this] {
    if (FindEditBox_->hasFocus())
      FindEditBox_->selectAll();
    else
      TraceDataList_->selectAll();
    return true;
  });

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 5, 0, 0);
  column->setSpacing(5);
  auto* top = new QHBoxLayout();
  top->setContentsMargins(20, 0, 13, 0);
  top->setSpacing(5);

  StaticText1_ = new QLabel("Filter:", central);
  StaticText1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  StaticText1_->setFixedWidth(40);
  FindEditBox_ = new QLineEdit(central);
  FindEditBox_->setFixedWidth(218);
  ClearButton_ = new QPushButton("Clear", central);
  ClearButton_->setFixedWidth(69);
  KACheckBox_ = new QCheckBox("Exclude KeepAlives", central);
  PreviousErrButton_ = new QPushButton("Previous Error", central);
  PreviousErrButton_->setFixedWidth(100);
  NextErrButton_ = new QPushButton("Next Error", central);
  NextErrButton_->setFixedWidth(100);
  top->addWidget(StaticText1_);
  top->addWidget(FindEditBox_);
  top->addSpacing(17);
  top->addWidget(ClearButton_);
  top->addSpacing(11);
  top->addWidget(KACheckBox_);
  top->addStretch(1);
  top->addWidget(PreviousErrButton_);
  top->addSpacing(7);
  top->addWidget(NextErrButton_);
  column->addLayout(top);

  model_ = new TraceLineModel(this);
  TraceDataList_ = new QTableView(central);
  TraceDataList_->setModel(model_);
  TraceDataList_->setItemDelegate(new TraceLineDelegate(TraceDataList_));
  TraceDataList_->horizontalHeader()->hide();
  TraceDataList_->verticalHeader()->hide();
  TraceDataList_->setShowGrid(false);
  TraceDataList_->setWordWrap(false);
  TraceDataList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  TraceDataList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TraceDataList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TraceDataList_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  TraceDataList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TraceDataList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const QFont font = FixedPitchFont(kLinePointSize);
  TraceDataList_->setFont(font);
  // Fixed mode gives the rows one height whatever their contents, and the user cannot drag it. A
  // font 14 pixels high gives rows of 18.
  const int rowHeight = QFontMetrics(font).height() + 4;
  TraceDataList_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  TraceDataList_->verticalHeader()->setMinimumSectionSize(rowHeight);
  TraceDataList_->verticalHeader()->setDefaultSectionSize(rowHeight);
  TraceDataList_->setColumnWidth(0, 7000);
  // Mouse presses in a table go to its viewport, not to the table widget, so the filter must sit
  // there to see them.
  TraceDataList_->viewport()->installEventFilter(this);
  column->addWidget(TraceDataList_, 1);
  setCentralWidget(central);
  setTabOrder(TraceDataList_, FindEditBox_);

  SearchTimer_ = new QTimer(this);
  SearchTimer_->setSingleShot(true);
  SearchTimer_->setInterval(kSearchDelayMs);
  connect(SearchTimer_, &QTimer::timeout, this, [this] { SearchTimer_Action(); });
  // The timer also runs once after construction, which applies the state of the filter controls
  // even if the user types nothing. If no lines are set by then, FilterList returns at once.
  SearchTimer_->start();

  connect(FindEditBox_, &QLineEdit::textChanged, this, [this] { FindEditBox_TextChange(); });
  FindEditBox_->installEventFilter(this);
  connect(ClearButton_, &QPushButton::clicked, this, [this] { ClearButton_Action(); });
  // clicked is emitted for the user's clicks and not for setChecked, so code that sets the box
  // must call FilterList itself.
  connect(KACheckBox_, &QCheckBox::clicked, this, [this] { KACheckBox_Action(); });
  connect(PreviousErrButton_, &QPushButton::clicked, this, [this] { PreviousErrButton_Action(); });
  connect(NextErrButton_, &QPushButton::clicked, this, [this] { NextErrButton_Action(); });
}

MyTraceWindow::~MyTraceWindow() {
  // The router's handlers capture this and must be removed before the window is gone.
  ApplicationRouter().UnbindAll(static_cast<const QWidget*>(this));
}

// Swaps the lines inside a model reset, which also drops the table's selection. The list is shared
// and read-only, so the window holds a reference and makes no copy of the lines.
void MyTraceWindow::SetNewMessageList(std::shared_ptr<const TraceLineList> lines) {
  model_->BeginChange();
  model_->View().SetNewMessageList(std::move(lines));
  model_->EndChange();
  FillListBox();
}

void MyTraceWindow::FillListBox() {
  TraceDataList_->setColumnWidth(0, kLineColumnWidth);
  TraceDataList_->viewport()->update();
}

int MyTraceWindow::RowCount() const {
  return model_->rowCount();
}

QString MyTraceWindow::RowText(int row) const {
  // A row out of range gives an invalid index, for which the model returns an empty value, so the
  // result is an empty string.
  return model_->data(model_->index(row, 0)).toString();
}

void MyTraceWindow::SetScrollPosition(int row) {
  if (row < 0 || row >= RowCount())
    return;
  // A viewer that has just opened lays out its rows first.
  TraceDataList_->doItemsLayout();
  // The row comes as near to the top as the scroll range allows; one of the last rows may end up
  // lower.
  TraceDataList_->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
}

void MyTraceWindow::SetListIndex(int row) {
  QItemSelectionModel* selection = TraceDataList_->selectionModel();
  // Any row outside the list, -1 included, clears the selection, so callers can pass on a failed
  // lookup unchecked.
  if (row < 0 || row >= RowCount()) {
    selection->clearSelection();
    return;
  }
  const QModelIndex index = model_->index(row, 0);
  selection->setCurrentIndex(index,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int MyTraceWindow::ListIndex() const {
  // selectedRows promises no order, so the smallest row is searched for and the front one is not
  // simply taken. Rows 9, 4 and 6 give 4.
  const QModelIndexList rows = TraceDataList_->selectionModel()->selectedRows();
  if (rows.isEmpty())
    return -1;
  int first = rows.front().row();
  for (const QModelIndex& index : rows)
    first = std::min(first, index.row());
  return first;
}

void MyTraceWindow::FilterList() {
  TraceLineView& view = model_->View();
  if (!view.GetLines())
    return;
  // The first selected line stays selected when it passes.
  const int selected = ListIndex();
  // The selection and its line must be read before the reset: the reset clears the selection, and
  // the pass changes which line a row stands for.
  const int64_t line = selected >= 0 ? static_cast<int64_t>(view.LineOfRow(selected)) : -1;
  model_->BeginChange();
  view.FilterList(UseFilterText_, FilterText_, KACheckBox_->isChecked());
  model_->EndChange();
  FillListBox();
  // A negative row clears the selection.
  SetListIndex(line >= 0 ? static_cast<int>(view.RowOfLine(static_cast<size_t>(line))) : -1);
}

void MyTraceWindow::FindEditBox_TextChange() {
  if (!model_->View().GetLines())
    return;
  // Starting a running timer begins its interval again, so a burst of typing leads to one filter
  // pass, 300 ms after the last change.
  SearchTimer_->start();
}

void MyTraceWindow::SearchTimer_Action() {
  // Stopping first lets a direct call take the place of a timeout that is still pending.
  SearchTimer_->stop();
  const QString text = FindEditBox_->text();
  UseFilterText_ = !text.isEmpty();
  FilterText_ = ToStdString(text);
  FilterList();
}

void MyTraceWindow::ClearButton_Action() {
  UseFilterText_ = false;
  FilterText_.clear();
  {
    // Without the blocker, clearing the box would emit textChanged and start the timer for a
    // second pass. A timeout already pending does no harm: it finds an empty box and sets the same
    // state.
    const QSignalBlocker blocker(FindEditBox_);
    FindEditBox_->clear();
  }
  FilterList();
}

void MyTraceWindow::KACheckBox_Action() {
  FilterList();
}

void MyTraceWindow::PreviousErrButton_Action() {
  // The search gets the first selected row, or -1 when none is selected. A negative result means
  // no error row was found; it beeps and leaves selection and scroll position alone.
  const int64_t row = model_->View().PreviousError(ListIndex());
  if (row < 0) {
    QApplication::beep();
    return;
  }
  // Selecting makes the row current, which may itself scroll it into view; the scroll call comes
  // second so that its position at the top stands.
  SetListIndex(static_cast<int>(row));
  SetScrollPosition(static_cast<int>(row));
}

void MyTraceWindow::NextErrButton_Action() {
  const int64_t row = model_->View().NextError(ListIndex());
  if (row < 0) {
    QApplication::beep();
    return;
  }
  SetListIndex(static_cast<int>(row));
  SetScrollPosition(static_cast<int>(row));
}

bool MyTraceWindow::_FileClose_Action() {
  close();
  return true;
}

void MyTraceWindow::CopySelectedRows() {
  QModelIndexList rows = TraceDataList_->selectionModel()->selectedRows();
  // The selection lists rows in no promised order, so they are sorted to copy the lines as they
  // stand on screen.
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList lines;
  lines.reserve(rows.size());
  for (const QModelIndex& index : rows)
    lines.append(index.data().toString());
  QApplication::clipboard()->setText(lines.join('\n'));
}

void MyTraceWindow::ShowContextMenu(const QPoint& globalPos) {
  QMenu menu(this);
  QAction* copy = menu.addAction("Copy");
  menu.addSeparator();
  QAction* selectAll = menu.addAction("Select All");
  copy->setEnabled(true);
  selectAll->setEnabled(true);
  // exec blocks until the menu closes and returns null when nothing was chosen, which matches
  // neither branch.
  QAction* chosen = menu.exec(globalPos);
  if (chosen == copy)
    CopySelectedRows();
  else if (chosen == selectAll)
    TraceDataList_->selectAll();
}

bool MyTraceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TraceDataList_->viewport() && event->type() == QEvent::MouseButtonPress) {
    // A contextual click opens the menu and leaves the selection as it is.
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      ShowContextMenu(mouse->globalPosition().toPoint());
      // Returning true keeps the press from the table, which would otherwise select the row under
      // the pointer.
      return true;
    }
  }
  if (watched == FindEditBox_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
    // Down moves the focus from the filter box to the table, so that further arrow keys walk
    // through the rows. The event itself is not swallowed.
    TraceDataList_->setFocus();
  }
  return QMainWindow::eventFilter(watched, event);
}

} // namespace sorvane
