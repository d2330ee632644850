#include "ui/app/sorvane_application.h"

namespace sorvane {

SorvaneApplication::SorvaneApplication(int& argc, char** argv)
    : QApplication(argc, argv), app_(std::make_unique<App>()) {
  setApplicationName("Sorvane");
  setApplicationVersion("15.0.3");
  setQuitOnLastWindowClosed(true);
  for (const QString& arg : arguments())
    app_->cliArgs.push_back(arg.toStdString());
}

SorvaneApplication::~SorvaneApplication() = default;

SorvaneApplication* SorvaneApplication::instance() {
  return qobject_cast<SorvaneApplication*>(QCoreApplication::instance());
}

} // namespace sorvane
