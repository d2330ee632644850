// The "Call List" window: the calls of the load with their searches and
// clearing-cause views, CDR file import (button and drop), the text export
// of the selected call's record and the filter lines for the selected call.
// Its logic lives in CallListController and the views/calls helpers.
// Created hidden; closing it only hides it.
#pragma once

#include <QMainWindow>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "cdr/call_list.h"
#include "views/calls/call_list_controller.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace sorvane {

class App;
class CallListModel;
class FilterState;

class CallListWindow : public QMainWindow, public CallListController::View {
  Q_OBJECT

public:
  using OpenFileChooser = std::function<QString(QWidget* parent)>;
  using SaveFileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
  using MessageDialog = std::function<void(QWidget* parent, const QString& text)>;
  // Opens a detail window for a call (the CDR detail window attaches here).
  using DetailOpener = std::function<void(const CdrPtr& call)>;

  // `filters`: the main window's filter lines, which the filter buttons edit.
  CallListWindow(App& app, FilterState& filters, QWidget* parent = nullptr);
  ~CallListWindow() override;

  // Takes over a list (after a load or an import); the searches apply to it.
  void SetNewCallList(const std::shared_ptr<CallList>& list);

  // "View Details" and a double click; both stay off until an opener is set.
  void SetDetailOpener(DetailOpener opener);
  void ShowDetailsForCurrentCall();

  void ImportCdrDataButton_Action();
  // The import shared by the button and a drop: files and folders.
  void ImportRawCdrFiles(const std::vector<std::filesystem::path>& items);
  void ExportCdr_Action();
  void GenerateFilterForCurrentCall();
  void DeleteAllFilterButton_Action();
  void CallingNumberTimer_Action();
  void CalledNumberTimer_Action();
  // The close box and File > Close hide the window; true cancels the close.
  // A quitting application closes it.
  bool Event_CancelClose(bool appQuitting);

  void SetOpenFileChooser(OpenFileChooser f) { chooseOpen_ = std::move(f); }
  void SetSaveFileChooser(SaveFileChooser f) { chooseSave_ = std::move(f); }
  void SetMessageDialog(MessageDialog f) { message_ = std::move(f); }

  CallListController& Controller() { return controller_; }
  QTableView* CallListBox() const { return CallListBox_; }
  CallListModel* Model() const { return model_; }
  QLineEdit* CallingNumberSearch() const { return CallingNumberSearch_; }
  QLineEdit* CalledNumberSearch() const { return CalledNumberSearch_; }
  QTimer* CallingNumberTimer() const { return CallingNumberTimer_; }
  QTimer* CalledNumberTimer() const { return CalledNumberTimer_; }
  QComboBox* CallFilterPopup() const { return CallFilterPopup_; }

  // CallListController::View
  void FillListBox() override;
  void SelectRow(int64_t row) override;
  int64_t SelectedRow() const override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildControls();
  void PlaceControls();
  void ApplyColumnWidths();
  void Tell(const QString& text);

  App& app_;
  FilterState& filters_;
  CallListController controller_;
  CallListModel* model_ = nullptr;
  DetailOpener openDetails_;
  OpenFileChooser chooseOpen_;
  SaveFileChooser chooseSave_;
  MessageDialog message_;

  QTableView* CallListBox_ = nullptr;
  QLineEdit* CallingNumberSearch_ = nullptr;
  QLineEdit* CalledNumberSearch_ = nullptr;
  QComboBox* CallFilterPopup_ = nullptr;
  QTimer* CallingNumberTimer_ = nullptr;
  QTimer* CalledNumberTimer_ = nullptr;
  QPushButton* ViewCdrDetailsButton_ = nullptr;
};

} // namespace sorvane
