// Binds the application's menu commands into the command router: the
// commands of the application object (about, preferences, debug log, web
// site, update check) and the loads of the File menu and Paste.
#pragma once

class QObject;

namespace sorvane {

class CommandRouter;

class ApplicationCommands {
public:
  // `actions` holds the application's named QActions (About, CheckForUpdates,
  // PreferencesMenu, ShowDebugLog, SorvaneWebsiteMenu); a command runs its
  // action while that action is enabled.
  static void BindActions(QObject& actions, CommandRouter& router);
};

} // namespace sorvane
