#include "ui/main/sorvane_window.h"

namespace sorvane {

SorvaneWindow::SorvaneWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Sorvane");
  resize(1200, 800);
}

} // namespace sorvane
