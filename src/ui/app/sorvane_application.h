// The Qt application object: owns the one App (parse state) and the windows.
#pragma once

#include <QApplication>

#include <memory>

#include "app/app.h"

namespace sorvane {

class SorvaneApplication : public QApplication {
  Q_OBJECT

public:
  SorvaneApplication(int& argc, char** argv);
  ~SorvaneApplication() override;

  App& app() { return *app_; }
  static SorvaneApplication* instance();

private:
  std::unique_ptr<App> app_;
};

} // namespace sorvane
