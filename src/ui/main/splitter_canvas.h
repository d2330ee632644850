// The light-grey strip between the message list and the decode pane. It
// reports presses and drags; the window moves it (SplitterLayout).
#pragma once

#include <QWidget>

namespace sorvane {

class SplitterCanvas : public QWidget {
  Q_OBJECT

public:
  explicit SplitterCanvas(QWidget* parent = nullptr);

signals:
  void Pressed(int y);
  void Dragged(int y);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

} // namespace sorvane
