/*
 * Builds the filter editing window from a table of controls and keeps its list and editor in step
 * with a shared FilterState. A button reads the widgets into an Editor value and hands it, with
 * the selected row where one is needed, to view_. Changes come back through two listeners on the
 * state: one rebuilds the list rows, the other moves the selection and refills the editor. A click
 * in the list travels the opposite way, to SelectLine, and syncing_ stops the two directions from
 * feeding each other. Widgets are looked up by object name, so the control table, the criteria
 * table and the button table must use the same names.
 */
#include "ui/filters/filter_data_view_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>

#include <algorithm>
#include <vector>

#include "core/file_io.h"
#include "filter/filter_state.h"
#include "ui/filters/filter_lines_model.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "ui/shared/text_fit.h"
#include "views/shared/command_router.h"

namespace sorvane {

namespace {

// Set by DefaultInstance and cleared by the window's own destructor, so it does not dangle
// whichever way the window is deleted.
FilterDataViewWindow* gDefaultInstance = nullptr;
// Used only to compare addresses in ReleaseFor; it is not dereferenced.
const FilterState* gDefaultState = nullptr;

QStringList ToQStringList(const std::vector<std::string>& rows) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(rows.size()));
  for (const std::string& row : rows)
    out.push_back(ToQString(row));
  return out;
}

// Each criterion: its check box and switch, its value control and value.
struct Criterion {
  const char* box;
  // Pointers to members let ReadEditor and ShowEditor handle the whole table with one loop in each
  // direction.
  bool FilterData::*on;
  // Object name of either a combo box or a line edit; the combo box is tried first.
  const char* value;
  std::string FilterData::*text;
};
// The timestamp criterion is handled separately because its value is two times, not one text. The
// check boxes are used without a null test, so a new row needs a matching check box in the control
// table.
constexpr Criterion kCriteria[] = {
    {"FilterDeviceIpCheckbox", &FilterData::filterByIpAddress, "FilterDeviceIpList",
     &FilterData::ipAddress},
    {"FilterCallRefCheckbox", &FilterData::filterByCallref, "FilterCallRefList",
     &FilterData::callRefText},
    {"FilterDirectionCheckbox", &FilterData::filterByDirection, "FilterDirectionList",
     &FilterData::direction},
    {"FilterFromTagCheckbox", &FilterData::filterBySipFromTag, "FilterFromTagList",
     &FilterData::sipFromTag},
    {"FilterMessageNameCheckbox", &FilterData::filterByMessageType, "FilterMessageList",
     &FilterData::messageType},
    {"FilterNodeIdCheckbox", &FilterData::filterByNodeId, "FilterNodeIdList", &FilterData::nodeId},
    {"FilterProtocolCheckbox", &FilterData::filterByProtocol, "FilterProtocolList",
     &FilterData::protocol},
    {"FilterTextCheckbox", &FilterData::useFilterText, "FilterSearchText", &FilterData::filterText},
    {"FilterTCPHandleCheckbox", &FilterData::filterByTcpHandle, "FilterTcpHandleList",
     &FilterData::tcpHandle},
    {"FilterCallIdCheckbox", &FilterData::filterBySipCallId, "FilterCallIdList",
     &FilterData::sipCallId},
    {"FilterCorrelationTagCheckbox", &FilterData::filterByCorrelationTag,
     "FilterCorrelationTagList", &FilterData::correlationTag},
    {"FilterSessionIdCheckbox", &FilterData::filterBySipSessionId, "FilterSipSessionIdList",
     &FilterData::sipSessionId},
};

// The new widget belongs to the parent; the caller still has to give it its name and geometry,
// without which the lookups by name find nothing.
QWidget* Make(const FilterDataView::Control& c, QWidget* parent) {
  using K = FilterDataView::Kind;
  const QString caption = ToQString(c.caption);
  switch (c.kind) {
  case K::kListBox:
    return new QTableView(parent);
  case K::kTextField:
    return new QLineEdit(parent);
  case K::kCheckbox:
    return new QCheckBox(caption, parent);
  case K::kPushButton: {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
  }
  case K::kLabel: {
    auto* label = new QLabel(caption, parent);
    label->setAlignment((c.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return label;
  }
  case K::kComboBox: {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // Typed text does not become a row, so the rows come only from FixedRows and UpdatePickLists.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // UpdatePickLists casts this model back to QStringListModel, so the type must stay the same.
    // Its parent is the combo box, which frees it.
    combo->setModel(new QStringListModel(ToQStringList(FilterDataView::FixedRows(c.rows)), combo));
    // Works only after setEditable(true): the completer belongs to the edit field, and completer()
    // is null without one.
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
    combo->setCurrentIndex(0);
    return combo;
  }
  case K::kPopupMenu: {
    auto* popup = new QComboBox(parent);
    popup->addItems(ToQStringList(FilterDataView::FixedRows(c.rows)));
    popup->setCurrentIndex(0);
    return popup;
  }
  }
  return nullptr;
}

} // namespace

FilterDataViewWindow::FilterDataViewWindow(FilterState& state, QWidget* parent)
    : QMainWindow(parent), state_(state), view_(state) {
  setWindowTitle("Message Filters");
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  SorvaneMenuBar::Install(MenuBarKind::kMenuBarOnlyCopyPaste, this);
  CreateControls();
  // The content is kHeight tall by itself, so the menu bar's height is added: a bar of 24 pixels
  // makes the window 24 taller. The menu bar must therefore be installed first.
  setFixedSize(FilterDataView::kWidth, FilterDataView::kHeight + menuBar()->sizeHint().height());

  ApplicationRouter().Bind(static_cast<const QWidget*>(this), "FileClose",
                           [this] { return _FileClose_Action(); });

  // An empty path from either chooser means the user cancelled, and the callers then stop.
  chooseSaveFile_ = [](QWidget* p, const QString& name) {
    return QFileDialog::getSaveFileName(p, "Save Filters", name,
                                        "Filter sets (*.qfl);;Text files (*.txt *.log)");
  };
  chooseOpenFile_ = [](QWidget* p, const QString&) {
    return QFileDialog::getOpenFileName(p, "Load Filters", {},
                                        "Filter sets (*.qfl *.txt *.log);;All files (*)");
  };
  messageDialog_ = [](QWidget* p, const QString& text) {
    QMessageBox::information(p, "Message Filters", text);
  };

  // Both callbacks use list_ and model_, so they are registered after CreateControls. The key
  // `this` is what the destructor removes them by.
  state_.AddLinesListener(this, [this] { LinesChanged(); });
  state_.AddSelectionListener(this, [this] { ShowSelection(); });
  // The list follows the lines as they stand now.
  LinesChanged();
  // Runs after the rebuild because it selects by row number, and the row has to exist in the model
  // first.
  ShowSelection();
}

// The listeners and the router binding capture this window, so they must go with it. The state is
// still used here and has to outlive the window.
FilterDataViewWindow::~FilterDataViewWindow() {
  state_.RemoveLinesListener(this);
  state_.RemoveSelectionListener(this);
  ApplicationRouter().UnbindAll(static_cast<const QWidget*>(this));
  // A window constructed directly, not through DefaultInstance, leaves the shared pointers alone.
  if (gDefaultInstance == this) {
    gDefaultInstance = nullptr;
    gDefaultState = nullptr;
  }
}

// The state counts only on the call that creates the window; later calls return the same window
// until it is deleted. It has no parent to delete it, which is why ReleaseFor exists.
FilterDataViewWindow* FilterDataViewWindow::DefaultInstance(FilterState& state) {
  if (!gDefaultInstance) {
    gDefaultInstance = new FilterDataViewWindow(state);
    gDefaultState = &state;
  }
  return gDefaultInstance;
}

// Call this while the state is still alive, since the destructor unregisters from it. A state
// other than the window's own has no effect, nor does a second call, because the destructor has
// cleared the pointer.
void FilterDataViewWindow::ReleaseFor(const FilterState* state) {
  if (gDefaultInstance && gDefaultState == state)
    delete gDefaultInstance;
}

void FilterDataViewWindow::CreateControls() {
  auto* content = new QWidget(this);
  content->setFixedSize(FilterDataView::kWidth, FilterDataView::kHeight);
  std::vector<std::pair<int, QWidget*>> tabOrder;
  for (const FilterDataView::Control& c : FilterDataView::Controls()) {
    QWidget* widget = Make(c, content);
    widget->setObjectName(ToQString(c.name));
    widget->setGeometry(c.rect.left, c.rect.top, c.rect.width, c.rect.height);
    if (!c.tooltip.empty())
      widget->setToolTip(ToQString(c.tooltip));
    if (widget->focusPolicy() != Qt::NoFocus)
      tabOrder.emplace_back(c.tab, widget);
  }
  // The stable sort keeps table order among equal tab numbers: A, B, C with tabs 3, 1, 3 become B,
  // A, C, which the loop links as B to A and A to C.
  std::stable_sort(tabOrder.begin(), tabOrder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < tabOrder.size(); ++i)
    QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
  FitTexts(content);
  setCentralWidget(content);

  list_ = content->findChild<QTableView*>("FilterDataList");
  model_ = new FilterLinesModel(view_, this);
  list_->setModel(model_);
  // Needs the model in place, because column widths can only be set on columns that exist.
  FilterDataList_Open();
  // setModel gives the view a new selection model, so this connection has to come after it and be
  // made again if the model is ever replaced.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { SelectionChanged(); });

  const struct {
    const char* name;
    void (FilterDataViewWindow::*action)();
  } buttons[] = {
      {"AddFilterButton", &FilterDataViewWindow::AddFilterButton_Action},
      {"DeleteFilterButton", &FilterDataViewWindow::DeleteFilterButton_Action},
      {"UpdateFilterButton", &FilterDataViewWindow::UpdateFilterButton_Action},
      {"SaveFiltersButton", &FilterDataViewWindow::SaveFiltersButton_Action},
      {"LoadFiltersButton", &FilterDataViewWindow::LoadFiltersButton_Action},
      {"DeleteAllFilterButton", &FilterDataViewWindow::DeleteAllFilterButton_Action},
  };
  for (const auto& b : buttons) {
    // Copied so that the lambda holds the pointer by value; the buttons array is gone once this
    // function returns.
    auto action = b.action;
    connect(Control<QPushButton>(b.name), &QPushButton::clicked, this,
            [this, action] { (this->*action)(); });
  }
}

void FilterDataViewWindow::FilterDataList_Open() {
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSortingEnabled(false);
  list_->setShowGrid(false);
  list_->setWordWrap(false);
  list_->setDragEnabled(false);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
  QPalette palette = list_->palette();
  const FilterDataView::Rgb selected = FilterDataView::RowBackground(0, true);
  const FilterDataView::Rgb text = FilterDataView::RowTextColour(true);
  // The inactive group gets the colours too, so the selected row looks the same when another
  // window is active.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, QColor(selected.r, selected.g, selected.b));
    palette.setColor(group, QPalette::HighlightedText, QColor(text.r, text.g, text.b));
  }
  list_->setPalette(palette);
  QHeaderView* headings = list_->horizontalHeader();
  headings->setSectionsClickable(false);
  headings->setSortIndicatorShown(false);
  headings->setHighlightSections(false);
  headings->setSectionsMovable(false);
  headings->setSectionResizeMode(QHeaderView::Interactive);
  headings->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  headings->setStretchLastSection(true);
  // The list's width shared among the columns by their shares.
  double total = 0;
  for (double share : FilterDataView::WidthShares())
    total += share;
  // Relies on CreateControls having already set the list's geometry. Shares need not add up to 1:
  // 1, 2 and 3 over 500 pixels give 83, 166 and 250, and the stretched last column takes the pixel
  // lost to rounding down.
  const int width = list_->width() - 2 * list_->frameWidth();
  for (int c = 0; c < FilterDataView::kColumnCount; ++c)
    list_->setColumnWidth(c, static_cast<int>(width * FilterDataView::WidthShares()[c] / total));
}

// Returns -1 for no selection, which ShowSelection can compare directly with the active index.
int FilterDataViewWindow::SelectedRow() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void FilterDataViewWindow::LinesChanged() {
  // Selection signals raised by the rebuild are not the user's choice and must not reach
  // SelectLine.
  syncing_ = true;
  model_->Rebuild();
  syncing_ = false;
}

// Forwards the user's own selection changes, including -1 when the selection is cleared.
void FilterDataViewWindow::SelectionChanged() {
  if (!syncing_)
    state_.SelectLine(SelectedRow());
}

void FilterDataViewWindow::ShowSelection() {
  // The list shows the current line selected, and the editor shows the line.
  const int64_t current = state_.ActiveFilterIndex();
  // After a click the row already matches, so the list is neither reselected nor scrolled.
  if (SelectedRow() != current) {
    syncing_ = true;
    if (current < 0) {
      list_->selectionModel()->clearSelection();
    } else {
      const QModelIndex index = model_->index(static_cast<int>(current), 0);
      list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
      list_->scrollTo(index);
    }
    syncing_ = false;
  }
  // Done even when the row has not moved, so text typed but not yet added or updated is replaced.
  ShowEditor(view_.EditorForCurrentLine());
}

// Joins prefix and field into a control name, such as StartTimeMonth. The results are row numbers
// in the popups, not calendar values.
FilterDataView::TimePick FilterDataViewWindow::ReadPick(const char* prefix) const {
  auto row = [&](const char* field) {
    const auto* popup = Control<QComboBox>((QByteArray(prefix) + field).constData());
    // A popup without a current row reports -1, which becomes row 0.
    return popup ? std::max(0, popup->currentIndex()) : 0;
  };
  FilterDataView::TimePick p;
  p.month = row("Month");
  p.day = row("Day");
  p.year = row("Year");
  p.hour = row("Hour");
  p.minute = row("Minute");
  p.second = row("Second");
  p.ampm = row("AmPm");
  return p;
}

void FilterDataViewWindow::ShowPick(const char* prefix, const FilterDataView::TimePick& p) {
  auto set = [&](const char* field, int row) {
    if (auto* popup = Control<QComboBox>((QByteArray(prefix) + field).constData()))
      popup->setCurrentIndex(row);
  };
  set("Month", p.month);
  set("Day", p.day);
  set("Year", p.year);
  set("Hour", p.hour);
  set("AmPm", p.ampm);
  set("Minute", p.minute);
  set("Second", p.second);
}

FilterDataView::Editor FilterDataViewWindow::ReadEditor() const {
  FilterDataView::Editor e;
  FilterData& line = e.line;
  for (const Criterion& c : kCriteria) {
    // Switch and text are read independently, so a criterion that is off still keeps its value.
    line.*c.on = Control<QCheckBox>(c.box)->isChecked();
    QString text;
    if (auto* combo = Control<QComboBox>(c.value))
      text = combo->currentText();
    else if (auto* field = Control<QLineEdit>(c.value))
      text = field->text();
    line.*c.text = ToStdString(text);
  }
  line.filterByTimestamp = Control<QCheckBox>("FilterTimestampCheckbox")->isChecked();
  // These are the times ShowEditor last stored, not what the popups say now; the popup rows travel
  // in e.start and e.end.
  line.timestampStart = shownStart_;
  line.timestampEnd = shownEnd_;
  e.start = ReadPick("StartTime");
  e.end = ReadPick("EndTime");
  return e;
}

void FilterDataViewWindow::ShowEditor(const FilterDataView::Editor& e) {
  const FilterData& line = e.line;
  for (const Criterion& c : kCriteria)
    Control<QCheckBox>(c.box)->setChecked(line.*c.on);
  Control<QCheckBox>("FilterTimestampCheckbox")->setChecked(line.filterByTimestamp);
  for (const Criterion& c : kCriteria) {
    const QString text = ToQString(line.*c.text);
    if (auto* combo = Control<QComboBox>(c.value)) {
      // The value shows even when it is none of the rows.
      const int row = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
      // Gives -1 when the text is no row, which empties the edit field, so setEditText must
      // follow. With a row "SIP" and the value "sip", the match fails on case and the box still
      // shows "sip".
      combo->setCurrentIndex(row);
      combo->setEditText(text);
    } else if (auto* field = Control<QLineEdit>(c.value)) {
      field->setText(text);
    }
  }
  ShowPick("StartTime", e.start);
  ShowPick("EndTime", e.end);
  shownStart_ = line.timestampStart;
  shownEnd_ = line.timestampEnd;
}

void FilterDataViewWindow::UpdatePickLists(const FilterPickLists& lists) {
  view_.SetPickLists(lists);
  for (int i = 0; i < FilterDataView::kPickListCount; ++i) {
    const auto which = static_cast<FilterDataView::PickList>(i);
    auto* combo = Control<QComboBox>(std::string(FilterDataView::PickListControl(which)).c_str());
    if (!combo)
      continue;
    // Valid only for controls Make built as kComboBox; a popup menu has another model type.
    auto* rows = static_cast<QStringListModel*>(combo->model());
    // New rows replace the old; the text the box shows stays, so a later
    // "Update Filter" writes back what the line holds.
    const QString shown = combo->currentText();
    rows->setStringList(ToQStringList(view_.GetPickList(which)));
    // Index -1 empties the edit field, so the saved text goes back afterwards.
    combo->setCurrentIndex(-1);
    combo->setEditText(shown);
  }
}

void FilterDataViewWindow::AddFilterButton_Action() {
  view_.Add(ReadEditor());
  list_->setFocus();
}

void FilterDataViewWindow::UpdateFilterButton_Action() {
  // An empty message means success. The row may be -1 here and in the delete action; view_
  // receives it unchecked.
  const std::string message = view_.Update(SelectedRow(), ReadEditor());
  if (!message.empty())
    ShowMessage(ToQString(message));
}

void FilterDataViewWindow::DeleteFilterButton_Action() {
  view_.Delete(SelectedRow());
}

void FilterDataViewWindow::DeleteAllFilterButton_Action() {
  view_.ClearAll();
}

void FilterDataViewWindow::SaveFiltersButton_Action() {
  // Checked before the chooser opens, so nobody picks a file name for an empty list.
  if (model_->rowCount() == 0) {
    ShowMessage(ToQString(FilterDataView::kNothingToSaveText));
    return;
  }
  const QString path = chooseSaveFile_(this, ToQString(FilterDataView::kSuggestedFileName));
  if (path.isEmpty())
    return;
  std::string error;
  if (!view_.Save(PathFromUtf8(ToStdString(path)), &error))
    ShowMessage(ToQString(error));
}

void FilterDataViewWindow::LoadFiltersButton_Action() {
  const QString path = chooseOpenFile_(this, {});
  if (path.isEmpty())
    return;
  std::string error;
  if (!view_.Load(PathFromUtf8(ToStdString(path)), &error))
    ShowMessage(ToQString(error));
}

bool FilterDataViewWindow::_FileClose_Action() {
  // The window and its listeners stay alive, so the list keeps following the state while hidden.
  hide();
  return true;
}

void FilterDataViewWindow::ShowMessage(const QString& text) {
  messageDialog_(this, text);
}

} // namespace sorvane
