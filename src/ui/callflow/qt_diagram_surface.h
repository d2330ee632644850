// The ladder diagram's drawing surface over a QPainter: text sizes are pixel
// sizes of the painter's font, lines and fills sit on whole pixels and only
// the slanted shapes are smoothed.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "views/callflow/diagram_surface.h"

namespace sorvane {

class QtDiagramSurface : public DiagramSurface {
public:
  // The canvases' text: a sans-serif font of this pixel size.
  static constexpr int kTextPixelSize = 12;
  static QFont CanvasFont();

  QtDiagramSurface(QPainter& painter, int width, int height);

  int64_t Width() const override { return width_; }
  int64_t Height() const override { return height_; }
  Rgb ForeColor() const override { return color_; }
  void SetForeColor(Rgb color) override;
  int64_t TextSize() const override { return painter_.font().pixelSize(); }
  void SetTextSize(int64_t size) override;
  void FillRect(int64_t x, int64_t y, int64_t width, int64_t height) override;
  void DrawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) override;
  void FillTriangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3,
                    int64_t y3) override;
  void DrawRoundRect(int64_t x, int64_t y, int64_t width, int64_t height, int64_t arcWidth,
                     int64_t arcHeight) override;
  void DrawText(std::string_view text, double x, double baseline) override;
  double TextWidth(std::string_view text) const override;
  double TextHeight() const override;

private:
  QPainter& painter_;
  int64_t width_;
  int64_t height_;
  Rgb color_;
  QColor qcolor_;
  QFontMetricsF metrics_;
};

} // namespace sorvane
