// The "Call Flow Sequence Diagram" window: the ladder diagram's body with
// its column headers and time strip, two scroll bars, the floating details
// pane of the selected message with "Show in Trace", the column description
// editor, a check box over each column in view and "Combine >>". The diagram
// (MscDraw) paints itself and keeps the columns' ticks; the window places its
// own controls from the model.
#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

#include "views/callflow/msc_draw.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace sorvane {

class App;
class DeviceAliasWindow;
class MessageList;
class MyTraceWindow;

class CallFlowWindow : public QMainWindow {
  Q_OBJECT

public:
  using MessageDialog = std::function<void(const QString& text)>;

  explicit CallFlowWindow(App& app, QWidget* parent = nullptr);
  ~CallFlowWindow() override;

  // The open window, created (and shown) on first use.
  static CallFlowWindow* DefaultInstance(App& app);
  static CallFlowWindow* ExistingInstance();

  // "Generate Diagram": builds the diagram of the shown messages completely,
  // then hands it to the window once. No list: the message, and null.
  static CallFlowWindow* GenerateDiagram(App& app, const std::shared_ptr<MessageList>& shown,
                                         const MessageDialog& showMessage);

  // Takes a new diagram: scroll bars back to the top left, details pane and
  // editor closed, no selected row, no column ticked.
  void SetDiagram(std::unique_ptr<MscDraw> diagram);
  MscDraw* Msc() const { return msc_.get(); }
  void SetMessageDialog(MessageDialog dialog) { messageDialog_ = std::move(dialog); }

  // --- handlers ---
  void Canvas1_MouseDown(int x, int y);
  void Canvas1_MouseWheel(int deltaX, int deltaY);
  void HeaderCanvas_MouseDown(int x, int y);
  void CombineButton_Action();
  // "Aliases": the device-alias editor over the load's addresses, shown.
  DeviceAliasWindow* DeviceAliasesButton_Action();
  void EditDescriptionOk_Action();
  void EditDescriptionCancel_Action();
  void DetailsCloseButton_Action();
  MyTraceWindow* DetailsShowInTraceButton_Action();
  void MessageDetailsCanvas_MouseMove(int x, int y);
  void MessageDetailsCanvas_MouseDown(int x, int y);
  void MessageDetailsCanvas_MouseDrag(int x, int y);
  void MessageDetailsCanvas_MouseUp();
  void UpdateResize();

  // --- controls, for tests ---
  QWidget* Canvas1() const { return Canvas1_; }
  QWidget* HeaderCanvas() const { return HeaderCanvas_; }
  QWidget* TimestampCanvas() const { return TimestampCanvas_; }
  QScrollBar* VertScroll() const { return vertScroll_; }
  QScrollBar* HorizScroll() const { return horizScroll_; }
  QWidget* MessageDetailsCanvas() const { return MessageDetailsCanvas_; }
  QPlainTextEdit* MessageDetailsText() const { return MessageDetailsText_; }
  QWidget* EditDescriptionCanvas() const { return EditDescriptionCanvas_; }
  QLabel* EditDescriptionLabel() const { return EditDescriptionLabel_; }
  QLineEdit* EditDescriptionTextField() const { return EditDescriptionTextField_; }
  QPushButton* CombineButton() const { return CombineButton_; }
  QPushButton* DeviceAliasesButton() const { return DeviceAliasesButton_; }
  // Member k (from 1) is the box of column k - 1 while that column is in
  // view, null otherwise; member 0 is the hidden template.
  QCheckBox* ColumnCheckbox(int member) const;
  // The template and one member per column.
  int ColumnCheckboxCount() const;
  // The check-box widgets made so far, the template's excluded: as many as
  // columns have been in view at once.
  int ColumnCheckboxWidgets() const { return static_cast<int>(columnBoxes_.size()); }
  int64_t SelectedMessage() const { return selectedMessage_; }
  bool DescriptionBoxShowing() const { return descriptionBoxShowing_; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  void BuildControls();
  void Relayout();
  // Puts a check box over the line of each column in view, showing its
  // tick; after scrolls, resizes and every change of the columns, never from
  // a paint. Boxes are made as more columns come into view at once.
  void PlaceCheckboxes();
  void CloseDetails();
  void CloseEditor();
  void VertScroll_ValueChanged(int value);
  void HorizScroll_ValueChanged(int value);
  void ShowMessage(const QString& text);
  void Log(const char* text);

  App& app_;
  std::unique_ptr<MscDraw> msc_;
  MessageDialog messageDialog_;

  QWidget* content_ = nullptr;
  QWidget* Canvas1_ = nullptr;
  QWidget* HeaderCanvas_ = nullptr;
  QWidget* TimestampCanvas_ = nullptr;
  QWidget* LogoCanvas_ = nullptr;
  QWidget* TitleCanvas_ = nullptr;
  QScrollBar* vertScroll_ = nullptr;
  QScrollBar* horizScroll_ = nullptr;
  QWidget* MessageDetailsCanvas_ = nullptr;
  QPlainTextEdit* MessageDetailsText_ = nullptr;
  QPushButton* DetailsCloseButton_ = nullptr;
  QPushButton* DetailsShowInTraceButton_ = nullptr;
  QWidget* EditDescriptionCanvas_ = nullptr;
  QLabel* EditDescriptionLabel_ = nullptr;
  QLineEdit* EditDescriptionTextField_ = nullptr;
  QPushButton* EditDescriptionOk_ = nullptr;
  QPushButton* EditDescriptionCancel_ = nullptr;
  QPushButton* CombineButton_ = nullptr;
  QPushButton* DeviceAliasesButton_ = nullptr;
  QCheckBox* templateBox_ = nullptr;
  std::vector<QCheckBox*> columnBoxes_;
  // The column each box stands for; -1 while it is hidden.
  std::vector<int64_t> boxColumn_;

  bool descriptionBoxShowing_ = false;
  std::string selectedHeaderIp_;
  int64_t selectedMessage_ = -1;
  bool inResizeArea_ = false;
  bool resizeNorth_ = false;
  bool resizeSouth_ = false;
  bool resizeEast_ = false;
  bool resizeWest_ = false;
  int msgTextCurrX_ = 0;
  int msgTextCurrY_ = 0;
  int msgTextLastX_ = 0;
  int msgTextLastY_ = 0;
};

} // namespace sorvane
