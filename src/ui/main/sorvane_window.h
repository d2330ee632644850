// The main window.
#pragma once

#include <QMainWindow>

namespace sorvane {

class SorvaneWindow : public QMainWindow {
  Q_OBJECT

public:
  explicit SorvaneWindow(QWidget* parent = nullptr);
};

} // namespace sorvane
