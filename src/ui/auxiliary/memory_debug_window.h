// "Memory Debugger": each press of "Run" appends a census of the live
// objects (count, memory in use, objects per class) to the text area. The
// text is the user's to edit; closing the window discards it.
#pragma once

#include <QMainWindow>

class QPlainTextEdit;
class QPushButton;

namespace sorvane {

class MemoryDebugWindow : public QMainWindow {
  Q_OBJECT

public:
  explicit MemoryDebugWindow(QWidget* parent = nullptr);
  ~MemoryDebugWindow() override;

  void PushButton1_Action();

  QPushButton* RunButton() const { return run_; }
  QPlainTextEdit* TextArea1() const { return text_; }

private:
  QPushButton* run_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
};

} // namespace sorvane
