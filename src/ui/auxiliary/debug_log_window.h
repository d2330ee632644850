// The debug-log window: every diagnostic row of the run, saved on demand.
// Created hidden; closing it only hides it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

class QListView;
class QPushButton;

namespace sorvane {

class DebugLog;
class ConnectToServerWindow;
class DebugLogModel;
class MemoryDebugWindow;

class DebugLogWindow : public QMainWindow {
  Q_OBJECT

public:
  // Asks for the file to save to; an empty answer cancels.
  using SaveFileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
  using ErrorReporter = std::function<void(QWidget* parent, const QString& text)>;
  using Opener = std::function<void()>;

  explicit DebugLogWindow(DebugLog& log, QWidget* parent = nullptr);
  ~DebugLogWindow() override;

  void SetSaveFileChooser(SaveFileChooser chooser) { chooseFile_ = std::move(chooser); }
  void SetErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }
  // What "Filter Data Debug" opens; the button is disabled until one is set.
  void SetFilterDebugOpener(Opener opener);

  // Writes every row followed by CR LF, replacing the file. False with the
  // reason in `error` when it cannot be written.
  static bool WriteLog(const DebugLog& log, const QString& path, QString* error);

  void SaveLogButton_Action();
  // "Open Memory Debug Window": the open one to the front, else a new one.
  MemoryDebugWindow* MemoryDebugButton_Action();
  // "Connect to Server...": the one server-connection window, shown modally.
  ConnectToServerWindow* ConnectToServerButton_Action();
  void _FileClose_Action() { hide(); }

  DebugLogModel* Model() const { return model_; }
  QListView* DebugLogList() const { return list_; }
  QPushButton* SaveLogButton() const { return saveButton_; }
  QPushButton* MemoryDebugButton() const { return memoryButton_; }
  QPushButton* FilterDebugButton() const { return filterDebugButton_; }
  QPushButton* ConnectToServerButton() const { return connectButton_; }

private:
  DebugLog& log_;
  DebugLogModel* model_ = nullptr;
  QListView* list_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* memoryButton_ = nullptr;
  QPushButton* filterDebugButton_ = nullptr;
  QPushButton* connectButton_ = nullptr;
  Opener openFilterDebug_;
  QPointer<MemoryDebugWindow> memoryWindow_;
  SaveFileChooser chooseFile_;
  ErrorReporter reportError_;
};

} // namespace sorvane
