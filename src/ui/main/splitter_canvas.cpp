/*
 * Paints the strip and turns mouse input on it into signals that carry the y position in the
 * strip's own coordinates, rounded to whole pixels; moving the strip is left to the receiver.
 */
#include "ui/main/splitter_canvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace sorvane {

SplitterCanvas::SplitterCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName("Canvas1");
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
}

void SplitterCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(241, 238, 238));
}

void SplitterCanvas::mousePressEvent(QMouseEvent* event) {
  emit Pressed(qRound(event->position().y()));
  event->accept();
}

void SplitterCanvas::mouseMoveEvent(QMouseEvent* event) {
  // Qt keeps sending moves here while the button is held, so y can be negative.
  if (event->buttons() & Qt::LeftButton)
    emit Dragged(qRound(event->position().y()));
  event->accept();
}

void SplitterCanvas::enterEvent(QEnterEvent*) {
  setCursor(Qt::SizeVerCursor);
}

void SplitterCanvas::leaveEvent(QEvent*) {
  setCursor(Qt::ArrowCursor);
}

} // namespace sorvane
