// File > Open, Append Open, Open Folder and Edit > Paste, as the main window
// calls them. Each runs its load to the end on the GUI thread; while a load
// runs the progress window is modal and `LoadRunning` tells the menus.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

#include "input/paste_store.h"
#include "ui/intake/intake_dialogs.h"
#include "ui/intake/qt_load_host.h"

namespace sorvane {

class App;

class IntakeActions : public QObject {
  Q_OBJECT

public:
  // Installs itself as the App's load host until destroyed. `dialogs` may be
  // a fake; none means the platform dialogs.
  IntakeActions(App& app, QWidget* window, std::unique_ptr<IntakeDialogs> dialogs = {});
  ~IntakeActions() override;

  // The windows that receive a load (the main window).
  void SetTarget(LoadTarget* target) { host_.SetTarget(target); }
  QtLoadHost& Host() { return host_; }
  PasteStore& Pastes() { return pastes_; }

  // The menu handlers; their result is the menu's "handled" flag.
  bool _FileOpen_Action(int64_t unused = 0);
  bool _FileAppendOpen_Action();
  bool _FileOpenFolder_Action();
  bool _EditPaste2_Action();
  // Gives the window the keyboard again (after a load's dialogs).
  void ActivateWindow();

signals:
  void LoadRunning(bool running);

private:
  void Load(const std::vector<std::filesystem::path>& files, bool clearFirst);

  App& app_;
  QtLoadHost host_;
  std::unique_ptr<IntakeDialogs> dialogs_;
  PasteStore pastes_;
};

} // namespace sorvane
