#include <memory>

#include "ui/app/locale_cdr_time.h"
#include "ui/app/sorvane_application.h"
#include "ui/main/application_commands.h"
#include "ui/main/sorvane_window.h"
#include "ui/shared/application_router.h"
#include "views/shared/command_router.h"

int main(int argc, char** argv) {
  sorvane::SorvaneApplication application(argc, argv);
  // Call times of the call list, the detail window and exports in the user's form.
  const sorvane::LocaleCdrTimeFormatter cdrTimes;
  application.GetApp().cdrTimes = &cdrTimes;
  sorvane::ApplicationCommands::BindActions(application, sorvane::ApplicationRouter());
  // A declined agreement ends the program before any window opens.
  if (!application.EventOpen())
    return 0;
  // The construction loads the files named on the command line.
  std::unique_ptr<sorvane::SorvaneWindow> window(sorvane::SorvaneWindow::DefaultInstance());
  window->show();
  return application.exec();
}
