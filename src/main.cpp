#include "ui/app/sorvane_application.h"
#include "ui/main/sorvane_window.h"

int main(int argc, char** argv) {
  sorvane::SorvaneApplication application(argc, argv);
  sorvane::SorvaneWindow window;
  window.show();
  return application.exec();
}
