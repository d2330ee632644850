// The Qt application object: owns the one App (parse state), the qsigtool
// helper process and the application-wide windows, runs the start-up and
// shutdown steps and answers the menu commands that belong to no window.
#pragma once

#include <QApplication>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include "app/app.h"

class QAction;
class QDialog;
class QProcess;

namespace sorvane {

class DebugLogWindow;
class DesktopInstallerLauncher;
class FilterDebugWindow;
class QsigBridge;
class QsigtoolProcess;
class QtUpdaterHost;
class QtUpdaterSettings;

class SorvaneApplication : public QApplication {
  Q_OBJECT

public:
  // Shows the agreement modally; true when the user accepted it (the dialog
  // has then stored and saved "EulaAccepted").
  using AgreementPrompt = std::function<bool(Preferences& prefs)>;
  // Runs a modal dialog and gives its result.
  using DialogRunner = std::function<int(QDialog& dialog)>;
  using UrlOpener = std::function<void(const QUrl& url)>;

  SorvaneApplication(int& argc, char** argv);
  ~SorvaneApplication() override;

  App& GetApp() { return *app_; }
  static SorvaneApplication* instance();

  // --- start-up and shutdown ---
  // Preferences, the agreement (until accepted once), the updater, the
  // qsigtool helper, the command-line arguments. False when the agreement
  // was declined: the program then ends without opening a window.
  bool EventOpen();
  bool EventOpen(const AgreementPrompt& agreement);
  // Tells an available helper to quit; runs once (also when the application quits).
  void EventClose();

  // The folder under which "Sorvane/Sorvane.pref" lives (the user's
  // application-data folder unless set).
  void SetAppDataFolder(const QString& folder) { appDataFolder_ = folder; }
  const QString& AppDataFolder() const { return appDataFolder_; }
  // The helper program (the file beside this program unless set).
  void SetQsigtoolPath(const QString& path) { qsigtoolPath_ = path; }
  const QString& QsigtoolPath() const { return qsigtoolPath_; }
  // The update feed (the product's unless set; empty turns the updater off).
  void SetUpdateFeedUrl(const QString& url) { updateFeedUrl_ = url; }
  QtUpdaterHost& UpdaterHost() { return *updaterHost_; }
  // The running helper process (null before start-up); App::qsigtoolAvailable
  // tells whether it answered.
  QProcess* CmdShell() const;

  // --- menu commands ---
  // The actions named "About", "CheckForUpdates", "ConnectToServer",
  // "PreferencesMenu", "ShowDebugLog" and "SorvaneWebsiteMenu" for the menu bars.
  QAction* MenuAction(const QString& name) const;
  bool _About_Action();
  bool _CheckForUpdates_Action();
  bool _ConnectToServer_Action();
  bool _PreferencesMenu_Action();
  bool _ShowDebugLog_Action();
  bool _SorvaneWebsiteMenu_Action();

  // The one debug-log window, created hidden on first use.
  DebugLogWindow* DebugLogDefaultInstance();
  // The "Filter Data Debug" window over the main window's search record,
  // created hidden on first use; the debug-log window shows and hides it.
  FilterDebugWindow* FilterDebugDefaultInstance();

  void SetDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }
  void SetUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

signals:
  // The preferences window re-timed and re-sorted the loaded list.
  void MessageListRetimed(std::shared_ptr<sorvane::MessageList> list);

private:
  void CreateMenuActions();

  std::unique_ptr<App> app_;
  QsigtoolProcess* qsigtool_ = nullptr;
  std::unique_ptr<QsigBridge> qsigBridge_;
  std::unique_ptr<DebugLogWindow> debugLogWindow_;
  std::unique_ptr<FilterDebugWindow> filterDebugWindow_;
  std::unique_ptr<QtUpdaterHost> updaterHost_;
  std::unique_ptr<QtUpdaterSettings> updaterSettings_;
  std::unique_ptr<DesktopInstallerLauncher> installerLauncher_;
  QString updateFeedUrl_;
  QString appDataFolder_;
  QString qsigtoolPath_;
  bool closed_ = false;
  DialogRunner runDialog_;
  UrlOpener openUrl_;
};

} // namespace sorvane
