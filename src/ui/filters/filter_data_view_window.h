// The "Message Filters" window: the editor of the main window's filter
// lines. Exists once, created hidden; closing it only hides it. Its logic
// lives in FilterDataView.
#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>

#include "views/filters/filter_data_view.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace sorvane {

class FilterLinesModel;
class FilterState;
struct FilterPickLists;

class FilterDataViewWindow : public QMainWindow {
  Q_OBJECT

public:
  // Asks for a file; an empty answer cancels.
  using FileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
  // A modal message with one OK button.
  using MessageDialog = std::function<void(QWidget* parent, const QString& text)>;

  explicit FilterDataViewWindow(FilterState& state, QWidget* parent = nullptr);
  ~FilterDataViewWindow() override;

  // The one filter window, created hidden over `state` when there is none yet.
  static FilterDataViewWindow* DefaultInstance(FilterState& state);
  // Destroys the one window when it edits `state` (its owner is going).
  static void ReleaseFor(const FilterState* state);

  FilterDataView& View() { return view_; }
  void SetSaveFileChooser(FileChooser chooser) { chooseSaveFile_ = std::move(chooser); }
  void SetOpenFileChooser(FileChooser chooser) { chooseOpenFile_ = std::move(chooser); }
  void SetMessageDialog(MessageDialog dialog) { messageDialog_ = std::move(dialog); }

  // Replaces the rows of the eight value combo boxes; what each shows stays.
  void UpdatePickLists(const FilterPickLists& lists);

  // The editor's values as the controls hold them, and the controls set
  // from values.
  FilterDataView::Editor ReadEditor() const;
  void ShowEditor(const FilterDataView::Editor& editor);

  void AddFilterButton_Action();
  void UpdateFilterButton_Action();
  void DeleteFilterButton_Action();
  void DeleteAllFilterButton_Action();
  void SaveFiltersButton_Action();
  void LoadFiltersButton_Action();
  bool _FileClose_Action();

  QTableView* FilterDataList() const { return list_; }
  FilterLinesModel* LinesModel() const { return model_; }
  // The selected row of the list, -1 when none.
  int SelectedRow() const;
  template <class T> T* Control(const char* name) const {
    return centralWidget()->findChild<T*>(QString::fromLatin1(name));
  }

private:
  void CreateControls();
  void FilterDataList_Open();
  void LinesChanged();
  void SelectionChanged();
  void ShowSelection();
  void ShowMessage(const QString& text);
  FilterDataView::TimePick ReadPick(const char* prefix) const;
  void ShowPick(const char* prefix, const FilterDataView::TimePick& pick);

  FilterState& state_;
  FilterDataView view_;
  FilterLinesModel* model_ = nullptr;
  QTableView* list_ = nullptr;
  // The times the pickers were last set from.
  int64_t shownStart_ = 0;
  int64_t shownEnd_ = 0;
  bool syncing_ = false;
  FileChooser chooseSaveFile_;
  FileChooser chooseOpenFile_;
  MessageDialog messageDialog_;
};

} // namespace sorvane
