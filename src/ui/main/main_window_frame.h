// The main window's frame around its list and decode pane: the menu bar and
// its commands, the fixed layout with the splitter, the command-line load,
// files dropped on the list, the two export buttons and the close rule.
#pragma once

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/shared/sorvane_menu_bar.h"
#include "views/main/splitter_layout.h"
#include "views/main/trace_load_requests.h"

class QAbstractItemView;
class QMainWindow;
class QPushButton;
class QWidget;

namespace sorvane {

class App;
class MainWindowDialogs;
class MessageList;
class MessageListExporter;
class SplitterCanvas;

class MainWindowFrame : public QObject {
  Q_OBJECT

public:
  struct Hooks {
    // The current load's full list and the filter pass's input (none before a load).
    std::function<std::shared_ptr<MessageList>()> allMessages;
    std::function<std::shared_ptr<MessageList>()> unfilteredMessages;
    // The list the rows show, row r = message r + 1.
    std::function<const MessageList*()> shownMessages;
    // Runs one load of the files (the intake's road).
    std::function<void(const std::vector<std::filesystem::path>&, bool clearFirst)> load;
  };

  // `content` is the window's central widget holding the list ("ListBox1")
  // and the decode pane ("EditField1"); the frame makes the other controls.
  MainWindowFrame(QMainWindow* window, QWidget* content, App& app, Hooks hooks);
  ~MainWindowFrame() override;

  void SetDialogs(MainWindowDialogs* dialogs); // null: the platform's
  MainWindowDialogs& Dialogs();

  // Loads what the command line names (App::cliArgs), as the window's last
  // construction step.
  void ProcessCliArgs();
  // Files and folders dropped on the list, in the drag's order.
  void ListBox1_DropObject(const std::vector<std::filesystem::path>& dropped);
  // File > Close of the main window.
  bool _FileClose_Action();
  // Enables FileAppendOpen when the unfiltered list holds a message.
  void Event_EnableMenuItems();

  void ExportListButton_Action();
  void ExportDetailsButton_Action();

  SorvaneMenuBar* MenuBar() const { return menuBar_; }
  SplitterLayout& Splitter() { return splitter_; }
  // Lays the controls out for the content's current size.
  void Relayout();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ApplySplitter();
  QWidget* Control(const char* name) const;

  QMainWindow* window_;
  QWidget* content_;
  App& app_;
  Hooks hooks_;
  std::unique_ptr<MainWindowDialogs> ownDialogs_;
  MainWindowDialogs* dialogs_ = nullptr;
  QPointer<SorvaneMenuBar> menuBar_;
  QAbstractItemView* list_ = nullptr;
  QPointer<QWidget> listViewport_;
  SplitterCanvas* canvas_ = nullptr;
  SplitterLayout splitter_;
  int laidOutHeight_ = 0;
  std::unique_ptr<MessageListExporter> exporter_;
};

} // namespace sorvane
