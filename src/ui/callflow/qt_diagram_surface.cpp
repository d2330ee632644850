/*
 * Passes the diagram's drawing calls on to a QPainter it borrows. The constructor and the two
 * setters put a pen colour and a font into the painter, and each drawing call uses whatever was
 * set last. The colour is also kept for fills, and the metrics are renewed with every font change,
 * so text is measured in the font it is drawn in.
 */
#include "ui/callflow/qt_diagram_surface.h"

#include <QPolygon>
#include <QString>

#include "ui/shared/qt_text.h"

namespace sorvane {

namespace {

// Diagram coordinates stay far inside what the painter takes.
int Clamp(int64_t v) {
  // The limit is 16,777,216 either way, so 20,000,000 comes out as 16,777,216 and the cast to int
  // loses nothing.
  constexpr int64_t kLimit = 1 << 24;
  return static_cast<int>(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
}

} // namespace

QFont QtDiagramSurface::CanvasFont() {
  QFont font;
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kTextPixelSize);
  return font;
}

QtDiagramSurface::QtDiagramSurface(QPainter& painter, int width, int height)
    : painter_(painter), width_(width), height_(height), qcolor_(Qt::black),
      metrics_(painter.font()) {
  // A font sized in points reports a pixel size of -1; it is replaced here so that TextSize()
  // gives a usable number.
  if (painter_.font().pixelSize() <= 0) {
    painter_.setFont(CanvasFont());
    metrics_ = QFontMetricsF(painter_.font());
  }
  painter_.setPen(qcolor_);
}

void QtDiagramSurface::SetForeColor(Rgb color) {
  color_ = color;
  qcolor_ = QColor(color.r, color.g, color.b);
  painter_.setPen(qcolor_);
}

void QtDiagramSurface::SetTextSize(int64_t size) {
  QFont font = painter_.font();
  font.setPixelSize(static_cast<int>(size > 0 ? size : kTextPixelSize));
  painter_.setFont(font);
  metrics_ = QFontMetricsF(font);
}

void QtDiagramSurface::FillRect(int64_t x, int64_t y, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0)
    return;
  painter_.fillRect(Clamp(x), Clamp(y), Clamp(width), Clamp(height), qcolor_);
}

void QtDiagramSurface::DrawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  // Smoothing is painter state that the triangle and the round rectangle switch on, so each shape
  // sets it again for itself.
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.drawLine(Clamp(x1), Clamp(y1), Clamp(x2), Clamp(y2));
}

void QtDiagramSurface::FillTriangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3,
                                    int64_t y3) {
  painter_.setRenderHint(QPainter::Antialiasing, true);
  const QPoint points[3] = {{Clamp(x1), Clamp(y1)}, {Clamp(x2), Clamp(y2)}, {Clamp(x3), Clamp(y3)}};
  painter_.setBrush(qcolor_);
  painter_.drawPolygon(points, 3);
  // The brush is taken out again so that later outlines stay unfilled.
  painter_.setBrush(Qt::NoBrush);
}

void QtDiagramSurface::DrawRoundRect(int64_t x, int64_t y, int64_t width, int64_t height,
                                     int64_t arcWidth, int64_t arcHeight) {
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setBrush(Qt::NoBrush);
  // The half pixel centres the thin pen on whole pixels. Arcs come as diameters while Qt takes
  // radii: 10 becomes 5.
  painter_.drawRoundedRect(QRectF(Clamp(x) + 0.5, Clamp(y) + 0.5, Clamp(width), Clamp(height)),
                           arcWidth / 2.0, arcHeight / 2.0);
}

void QtDiagramSurface::DrawText(std::string_view text, double x, double baseline) {
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  painter_.drawText(QPointF(x, baseline), ToQString(text));
}

double QtDiagramSurface::TextWidth(std::string_view text) const {
  return metrics_.horizontalAdvance(ToQString(text));
}

double QtDiagramSurface::TextHeight() const {
  return metrics_.height();
}

} // namespace sorvane
