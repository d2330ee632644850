#include "ui/app/sorvane_application.h"
#include "ui/main/sorvane_window.h"

int main(int argc, char** argv) {
  sorvane::SorvaneApplication application(argc, argv);
  // A declined agreement ends the program before any window opens.
  if (!application.EventOpen())
    return 0;
  sorvane::SorvaneWindow window;
  window.show();
  return application.exec();
}
