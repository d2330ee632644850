// What the ladder diagram paints on: a drawing surface with one current
// colour and one current text size, in whole pixels. The window gives a
// painter-backed one; tests give a recording one.
#pragma once

#include <cstdint>
#include <string_view>

namespace sorvane {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

class DiagramSurface {
public:
  virtual ~DiagramSurface() = default;

  virtual int64_t Width() const = 0;
  virtual int64_t Height() const = 0;

  virtual Rgb ForeColor() const = 0;
  virtual void SetForeColor(Rgb color) = 0;
  // The text size as a whole number; the surface's own units.
  virtual int64_t TextSize() const = 0;
  virtual void SetTextSize(int64_t size) = 0;

  virtual void FillRect(int64_t x, int64_t y, int64_t width, int64_t height) = 0;
  virtual void DrawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) = 0;
  virtual void FillTriangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3,
                            int64_t y3) = 0;
  // The outline of a rectangle with arced corners.
  virtual void DrawRoundRect(int64_t x, int64_t y, int64_t width, int64_t height, int64_t arcWidth,
                             int64_t arcHeight) = 0;
  // UTF-8 text with its baseline starting at (x, baseline); neither wrapped nor clipped.
  virtual void DrawText(std::string_view text, double x, double baseline) = 0;
  virtual double TextWidth(std::string_view text) const = 0;
  // The height of one line of text in the current font.
  virtual double TextHeight() const = 0;
};

// Puts the surface's colour (and text size) back when it goes out of scope.
class SurfaceStateSaver {
public:
  explicit SurfaceStateSaver(DiagramSurface& s)
      : s_(s), color_(s.ForeColor()), size_(s.TextSize()) {}
  ~SurfaceStateSaver() {
    s_.SetForeColor(color_);
    if (s_.TextSize() != size_)
      s_.SetTextSize(size_);
  }
  SurfaceStateSaver(const SurfaceStateSaver&) = delete;
  SurfaceStateSaver& operator=(const SurfaceStateSaver&) = delete;

private:
  DiagramSurface& s_;
  Rgb color_;
  int64_t size_;
};

} // namespace sorvane
