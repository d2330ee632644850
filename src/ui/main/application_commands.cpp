/*
 * Links router commands to the application's menu actions of the same name, so a command triggers
 * its action and is available only while that action is enabled.
 */
#include "ui/main/application_commands.h"

#include <QAction>
#include <QObject>
#include <QPointer>

#include <array>

#include "views/shared/command_router.h"

namespace sorvane {

namespace {

constexpr std::array<const char*, 5> kApplicationCommands = {
    "About", "CheckForUpdates", "PreferencesMenu", "ShowDebugLog", "SorvaneWebsiteMenu"};

} // namespace

void ApplicationCommands::BindActions(QObject& actions, CommandRouter& router) {
  for (const char* name : kApplicationCommands) {
    QPointer<QAction> action = actions.findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
    // A name with no direct child action is left unbound.
    if (!action)
      continue;
    router.BindApplication(
        name,
        [action] {
          // The captured QPointer turns null if the action is destroyed, so a leftover binding
          // reports "not handled".
          if (!action || !action->isEnabled())
            return false;
          action->trigger();
          return true;
        },
        [action] { return action && action->isEnabled(); });
  }
}

} // namespace sorvane
