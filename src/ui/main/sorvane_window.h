// The main window: the message list above the decode pane, the load
// counters and the protocol switches. Its list logic lives in
// MainWindowController; the window shows it and answers the list's events.
#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "load/load_host.h"
#include "views/main/main_window_controller.h"
#include "views/main/main_window_filter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QPlainTextEdit;
class QTableView;

namespace sorvane {

class App;
class IpAddrDescriptionMap;
class Message;
class MessageList;
class IntakeActions;
class MainWindowFrame;
class MessageListModel;
class MyTraceWindow;
class CallListWindow;
struct ContainsMessageType;

class SorvaneWindow : public QMainWindow, public MainWindowView, public LoadTarget {
  Q_OBJECT

public:
  // Shows a modal message with one OK button.
  using MessageDialog = std::function<void(const QString& text)>;

  // Uses the application's App, or one of its own outside the application.
  explicit SorvaneWindow(QWidget* parent = nullptr);
  SorvaneWindow(App& app, QWidget* parent = nullptr);
  ~SorvaneWindow() override;

  // The open main window, created on first use.
  static SorvaneWindow* DefaultInstance();
  // The open main window, or null; never creates one.
  static SorvaneWindow* ExistingInstance();
  // The running application's App, which windows made without one share
  // (null: each such window makes its own).
  static void SetApplicationApp(App* app);

  // --- taking over a message list ---
  // The load's list and the protocols it found (none: switches unchanged).
  void SetNewMessageList(std::shared_ptr<MessageList> list, const ContainsMessageType* found);
  std::shared_ptr<MessageList> GetAllMessagesMsgList() const override;
  const std::shared_ptr<MessageList>& WindowMsgList() const;
  MainWindowController& Controller() { return controller_; }
  // The filter lines, the search record and the filter pass.
  MainWindowFilter& Filter() { return filter_; }
  FilterState& Filters() { return filter_.State(); }
  IpAddrDescriptionMap& DeviceAliasList();

  // --- what a load hands over (the intake's side) ---
  // Empties the decode pane.
  void ClearShownLoad() override;
  // "Generate Diagram", "Export List" and "Export Details".
  void SetLoadButtonsEnabled(bool enabled) override;
  void SetNewMessageList(const std::shared_ptr<MessageList>& list,
                         const std::shared_ptr<ContainsMessageType>& found) override;
  void AddIpList(const std::vector<std::string>& addresses) override;
  // Refills the filter window's pick lists (creating it hidden).
  void UpdateFilterPickLists(const FilterPickLists& lists) override;
  // Hands the calls to the call-list window (created hidden on first use).
  void SetNewCallList(const std::shared_ptr<CallList>& calls) override;
  void SetLinesProcessedText(std::string_view text) override;
  std::string GetLinesProcessedText() const override;

  // --- the list and the decode pane ---
  void FillListBox() override;
  void ListBox1_Change();
  void DecodeCurrentMessage();
  void ListBox1_DoubleClick();
  // Opens a viewer on the message's source file at its first line; none
  // (after a message dialog) when the file cannot be read.
  MyTraceWindow* OpenTraceViewer(const Message& msg);
  // "Generate Diagram": the call-flow window shows the diagram of the shown list.
  bool GenerateGraphButton_Action();
  // The selected row, -1 when none.
  int SelectedRow() const;
  void SetMessageDialog(MessageDialog dialog) { messageDialog_ = std::move(dialog); }

  // --- controls ---
  QTableView* ListBox1() const { return ListBox1_; }
  QPlainTextEdit* EditField1() const { return EditField1_; }
  MessageListModel* ListModel() const { return model_; }
  QLabel* LinesProcessedText() const { return linesProcessedText_; }
  QLabel* MessagesProcessedText() const { return messagesProcessedText_; }
  QLabel* MessagesDisplayedText() const { return messagesDisplayedText_; }
  QCheckBox* ProtocolCheckbox(MainWindowController::ProtocolCheckbox box) const {
    return protocolBoxes_[box];
  }
  QWidget* DragDropRect() const { return DragDropRect_; }
  MainWindowFrame* Frame() const { return frame_; }
  QLineEdit* SearchBox() const { return SearchBox_; }
  QTimer* SearchKeyTimer() const { return SearchKeyTimer_; }

  // --- filtering ---
  void SearchBox_TextChange();
  void SearchKeyTimer_Action();
  void ClearSearch_Action();
  // Selects the row (0-based) and shows it first; -1 selects none.
  void SelectRow(int64_t row);
  // One "Add To Filter from Selected Message" command, by menu name.
  bool RunFilterCommand(std::string_view name);
  IntakeActions* Intake() const { return intake_; }
  // The call-list window, created hidden on first use; "Call List..." shows it.
  CallListWindow* CallListWindowInstance();
  void ShowCallList();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // MainWindowView
  void ProtocolCheckboxesChanged() override;
  void SetMessagesProcessedText(std::string_view text) override;

  void BuildControls();
  void WireFilterControls(QWidget* content);
  void ListBox1_Open();
  // The widths of every column but the last, kept across window resizes.
  void ApplyColumnWidths();
  // Widens the columns whose usual texts the design's shares would cut.
  void FitUsualTexts(std::vector<int>& widths) const;
  void ColumnResized(int column, int width);
  void PlaceDragDropHint();
  void ShowMessage(const QString& text);

  std::unique_ptr<App> ownApp_;
  App& app_;
  MainWindowController controller_;
  MainWindowFilter filter_;
  MessageDialog messageDialog_;
  IntakeActions* intake_ = nullptr;          // a child of the window
  CallListWindow* callListWindow_ = nullptr; // a child window
  MainWindowFrame* frame_ = nullptr;

  QTableView* ListBox1_ = nullptr;
  MessageListModel* model_ = nullptr;
  QPlainTextEdit* EditField1_ = nullptr;
  QWidget* DragDropRect_ = nullptr;
  QLabel* DragDropLabel_ = nullptr;
  QLabel* DragDropLabel2_ = nullptr;
  QLabel* linesProcessedText_ = nullptr;
  QLabel* messagesProcessedText_ = nullptr;
  QLabel* messagesDisplayedText_ = nullptr;
  QCheckBox* protocolBoxes_[MainWindowController::kProtocolCheckboxCount] = {};
  QLineEdit* SearchBox_ = nullptr;
  QTimer* SearchKeyTimer_ = nullptr;

  static constexpr int kDecodePanePointSize = 10;
  static constexpr int kMinColumnWidth = 20;
  static constexpr int kMinLastColumnWidth = 80;
  // The widths chosen by hand (empty: the design's shares).
  std::vector<int> chosenWidths_;
  bool applyingWidths_ = false;
};

} // namespace sorvane
