/*
 * Builds the program's long-lived parts around one App and runs them from start-up to shutdown.
 * The constructor creates and connects them, EventOpen then loads preferences, asks for the
 * agreement and starts the updater and the helper, and EventClose stops the helper. Menu commands
 * reach the same action methods by two ways, a triggered QAction or the command router. The data
 * folder, helper path and feed address are read in EventOpen, so replacements must be set before
 * it.
 */
#include "ui/app/sorvane_application.h"

#include <QAction>
#include <QDesktopServices>
#include <QStandardPaths>

#include <filesystem>

#include "app/product_info.h"
#include "app/version.h"
#include "ui/app/preferences_window.h"
#include "ui/app/qsig_bridge.h"
#include "ui/app/qsigtool_process.h"
#include "ui/app/qt_updater_host.h"
#include "ui/auxiliary/about_window.h"
#include "ui/auxiliary/connect_to_server_window.h"
#include "ui/auxiliary/debug_log_window.h"
#include "ui/auxiliary/eula_window.h"
#include "ui/auxiliary/filter_debug_window.h"
#include "ui/main/sorvane_window.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_path.h"
#include "ui/shared/qt_text.h"
#include "updater/updater_engine.h"
#include "views/shared/command_router.h"

namespace sorvane {

namespace {

// `name` serves as the action's object name, as the key compared in its trigger handler and as the
// router's command name, so a renamed entry must change in all of these places.
struct MenuActionInfo {
  const char* name;
  const char* caption;
  bool enabled;
};

// Check for Updates is enabled once start-up found an update feed. No menu bar
// holds Connect to Server; the debug-log window opens the same window.
static constexpr MenuActionInfo kMenuActions[] = {
    {"About", "About Sorvane", true},
    {"CheckForUpdates", "Check for Updates", false},
    {"ConnectToServer", "Connect to Server", true},
    {"PreferencesMenu", "Preferences...", true},
    {"ShowDebugLog", "Show Debug Log", true},
    {"SorvaneWebsiteMenu", "Sorvane Website", true},
};

// The roaming application-data folder on Windows, the data home elsewhere.
QString UserAppDataFolder() {
#ifdef Q_OS_WIN
  const QString roaming = qEnvironmentVariable("APPDATA");
  if (!roaming.isEmpty())
    return roaming;
#endif
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QUrl WebsiteUrl() {
  return QUrl(ToQString(kProductWebsite));
}

} // namespace

SorvaneApplication::SorvaneApplication(int& argc, char** argv)
    : QApplication(argc, argv), app_(std::make_unique<App>()) {
  setApplicationName("Sorvane");
  setApplicationVersion(
      QString::fromUtf8(kVersionShort.data(), static_cast<qsizetype>(kVersionShort.size())));
  setQuitOnLastWindowClosed(true);
  qsigtool_ = new QsigtoolProcess(*app_, this);
  appDataFolder_ = UserAppDataFolder();
  qsigtoolPath_ = QsigtoolProcess::DefaultPath();
  runDialog_ = [](QDialog& dialog) { return dialog.exec(); };
  openUrl_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  updateFeedUrl_ = ToQString(kUpdateFeedUrl);
  // These objects have no Qt parent, and the updater gets plain pointers to them. The host in turn
  // keeps a reference to the engine inside app_, which is declared first and therefore destroyed
  // after them.
  updaterHost_ = std::make_unique<QtUpdaterHost>(app_->updater);
  updaterSettings_ = std::make_unique<QtUpdaterSettings>();
  installerLauncher_ = std::make_unique<DesktopInstallerLauncher>();
  app_->updater.SetHost(updaterHost_.get());
  app_->updater.SetSettings(updaterSettings_.get());
  app_->updater.SetLauncher(installerLauncher_.get());
  CreateMenuActions();
  // The destructor calls EventClose too, which covers a program that ends without running its
  // event loop; closed_ keeps the second call from doing anything.
  connect(this, &QCoreApplication::aboutToQuit, this, [this] { EventClose(); });
  // Main windows share this App; a new time offset re-sorts the loaded list,
  // which the open main window takes over again.
  SorvaneWindow::SetApplicationApp(app_.get());
  connect(this, &SorvaneApplication::MessageListRetimed, this,
          [](std::shared_ptr<MessageList> list) {
            // Without an open main window the list is dropped here. The typed null selects the
            // overload of SetNewMessageList.
            if (SorvaneWindow* window = SorvaneWindow::ExistingInstance())
              window->SetNewMessageList(std::move(list),
                                        static_cast<const ContainsMessageType*>(nullptr));
          });
}

SorvaneApplication::~SorvaneApplication() {
  // The order matters. The helper is told to quit while its process object still exists, the
  // decoder pointer is cleared before the bridge it points to is freed, and the bridge goes before
  // the process it uses. The windows and qsigtool_ are deleted here because they refer to parts of
  // app_; left to Qt's parent cleanup, qsigtool_ would outlive app_.
  SorvaneWindow::SetApplicationApp(nullptr);
  EventClose();
  delete updaterHost_->Window();
  delete ConnectToServerWindow::ExistingInstance();
  app_->qsigDecoder = nullptr;
  qsigBridge_.reset();
  debugLogWindow_.reset();
  filterDebugWindow_.reset();
  delete qsigtool_;
  qsigtool_ = nullptr;
}

SorvaneApplication* SorvaneApplication::instance() {
  return qobject_cast<SorvaneApplication*>(QCoreApplication::instance());
}

bool SorvaneApplication::EventOpen() {
  return EventOpen(&EulaWindow::ShowModal);
}

bool SorvaneApplication::EventOpen(const AgreementPrompt& agreement) {
  closed_ = false;
  app_->LoadPreferences(PathFromQString(appDataFolder_));

  // A preference that cannot be read counts as not accepted, so the agreement is shown. Declining
  // returns before the updater and the helper are started.
  bool accepted = false;
  try {
    accepted = app_->prefs.GetBoolean("EulaAccepted");
  } catch (const std::exception&) {
  }
  if (!accepted && !agreement(app_->prefs))
    return false;

  const QString prefsFolder = appDataFolder_ + "/Sorvane";
#ifndef Q_OS_WIN
  updaterSettings_->SetFile(prefsFolder + "/Updater.ini");
#endif
  app_->updater.SetLogFolder(PathFromQString(prefsFolder));
  // The log folder and proxy are set before Init so that the updater has both from its first step.
  app_->updater.SetProxy(SystemProxyFor(updateFeedUrl_));
  app_->updater.Init(ToStdString(updateFeedUrl_), kProductName);
  MenuAction("CheckForUpdates")->setEnabled(app_->updater.Enabled());
  // The router asks Enabled() through the second function, while the QAction gets its state only
  // once, in the line above.
  ApplicationRouter().BindApplication(
      "CheckForUpdates", [this] { return _CheckForUpdates_Action(); },
      [this] { return app_->updater.Enabled(); });
  // On a repeated EventOpen, Start deletes the earlier process, so the bridge holding a pointer to
  // it must go first, and the decoder pointer before the bridge.
  app_->qsigDecoder = nullptr;
  qsigBridge_.reset();
  qsigtool_->Start(qsigtoolPath_);
  // Start has already read the first prompt, as the bridge requires. Without a prompt no bridge is
  // made and qsigDecoder stays null.
  if (app_->qsigtoolAvailable) {
    qsigBridge_ = std::make_unique<QsigBridge>(qsigtool_->Process());
    app_->qsigDecoder = qsigBridge_.get();
  }

  // Replaced, not added to, on a repeated start-up; the first entry is normally the program's own
  // name.
  app_->cliArgs.clear();
  for (const QString& arg : arguments())
    app_->cliArgs.push_back(ToStdString(arg));
  return true;
}

void SorvaneApplication::EventClose() {
  if (closed_ || !qsigtool_)
    return;
  closed_ = true;
  qsigtool_->Quit();
}

QProcess* SorvaneApplication::CmdShell() const {
  return qsigtool_ ? qsigtool_->Process() : nullptr;
}

void SorvaneApplication::CreateMenuActions() {
  for (const MenuActionInfo& info : kMenuActions) {
    auto* action = new QAction(info.caption, this);
    action->setObjectName(info.name);
    action->setEnabled(info.enabled);
    // Keeps Qt on macOS from moving items into the application menu by their captions; the two
    // that belong there get their roles at the end.
    action->setMenuRole(QAction::NoRole);
    // A QString, so that the comparisons below test the text and not the address of a character
    // array.
    const QString name = info.name;
    connect(action, &QAction::triggered, this, [this, name] {
      if (name == "About")
        _About_Action();
      else if (name == "CheckForUpdates")
        _CheckForUpdates_Action();
      else if (name == "ConnectToServer")
        _ConnectToServer_Action();
      else if (name == "PreferencesMenu")
        _PreferencesMenu_Action();
      else if (name == "ShowDebugLog")
        _ShowDebugLog_Action();
      else if (name == "SorvaneWebsiteMenu")
        _SorvaneWebsiteMenu_Action();
    });
  }
  // The menu bars run these by item name. Check for Updates is bound at
  // start-up.
  CommandRouter& router = ApplicationRouter();
  router.BindApplication("About", [this] { return _About_Action(); });
  router.BindApplication("ConnectToServer", [this] { return _ConnectToServer_Action(); });
  router.BindApplication("PreferencesMenu", [this] { return _PreferencesMenu_Action(); });
  router.BindApplication("ShowDebugLog", [this] { return _ShowDebugLog_Action(); });
  router.BindApplication("SorvaneWebsiteMenu", [this] { return _SorvaneWebsiteMenu_Action(); });
  MenuAction("About")->setMenuRole(QAction::AboutRole);
  MenuAction("PreferencesMenu")->setMenuRole(QAction::PreferencesRole);
}

QAction* SorvaneApplication::MenuAction(const QString& name) const {
  // Gives null for an unknown name. EventOpen and CreateMenuActions use the result unchecked, so
  // the names they ask for must stay in kMenuActions.
  return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

bool SorvaneApplication::_About_Action() {
  AboutWindow window;
  window.SetUrlOpener(openUrl_);
  runDialog_(window);
  return false;
}

bool SorvaneApplication::_CheckForUpdates_Action() {
  // Tested here as well, since a direct call does not pass through the disabled menu action.
  if (!app_->updater.Enabled())
    return false;
  app_->updater.CheckForUpdates();
  return true;
}

bool SorvaneApplication::_ConnectToServer_Action() {
  ConnectToServerWindow::Open();
  return true;
}

bool SorvaneApplication::_PreferencesMenu_Action() {
  PreferencesWindow window(*app_);
  // Passes the dialog's signal on as the application's own, whose handler from the constructor
  // gives the list to the main window. The dialog is a local object, so runDialog_ must be
  // finished with it on return.
  connect(&window, &PreferencesWindow::MessageListRetimed, this,
          &SorvaneApplication::MessageListRetimed);
  runDialog_(window);
  return true;
}

bool SorvaneApplication::_ShowDebugLog_Action() {
  DebugLogWindow* window = DebugLogDefaultInstance();
  if (!window->isVisible())
    window->show();
  return true;
}

bool SorvaneApplication::_SorvaneWebsiteMenu_Action() {
  openUrl_(WebsiteUrl());
  return true;
}

DebugLogWindow* SorvaneApplication::DebugLogDefaultInstance() {
  if (!debugLogWindow_) {
    // The window is given App's own debug log, which is why the destructor frees it while app_
    // still exists.
    debugLogWindow_ = std::make_unique<DebugLogWindow>(app_->debugLog);
    debugLogWindow_->SetFilterDebugOpener([this] { FilterDebugDefaultInstance()->Toggle(); });
  }
  return debugLogWindow_.get();
}

FilterDebugWindow* SorvaneApplication::FilterDebugDefaultInstance() {
  if (!filterDebugWindow_) {
    // Takes a function instead of a pointer, so the filter data is looked up through the main
    // window at the time of each call.
    filterDebugWindow_ = std::make_unique<FilterDebugWindow>([]() -> const FilterData* {
      return &SorvaneWindow::DefaultInstance()->Filters().GlobalFilterData();
    });
  }
  return filterDebugWindow_.get();
}

} // namespace sorvane
