// A drawing surface that records what is painted on it: 7 pixels per
// character, 12 pixels per line.
#pragma once

#include <string>
#include <vector>

#include "views/callflow/diagram_surface.h"

namespace sorvane::testing {

// Painting calls append an Op in the order they come, stamped with the colour set at that moment.
// The setters only change state and leave no entry. Nothing is clipped: what falls outside the
// given size is recorded too.
class RecordingSurface : public DiagramSurface {
public:
  struct Op {
    std::string kind; // "fill", "line", "tri", "round", "text"
    Rgb color;
    // "fill" uses x, y, width, height; "line" two points; "tri" three points; "round" a rectangle
    // and its two arc sizes; "text" x, baseline and text size.
    int64_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    std::string text;
  };

  RecordingSurface(int64_t width, int64_t height) : width_(width), height_(height) {}

  int64_t Width() const override { return width_; }
  int64_t Height() const override { return height_; }
  Rgb ForeColor() const override { return color_; }
  void SetForeColor(Rgb color) override { color_ = color; }
  int64_t TextSize() const override { return size_; }
  void SetTextSize(int64_t size) override { size_ = size; }
  void FillRect(int64_t x, int64_t y, int64_t w, int64_t h) override {
    ops.push_back({"fill", color_, x, y, w, h, 0, 0, {}});
  }
  void DrawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) override {
    ops.push_back({"line", color_, x1, y1, x2, y2, 0, 0, {}});
  }
  void FillTriangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3,
                    int64_t y3) override {
    ops.push_back({"tri", color_, x1, y1, x2, y2, x3, y3, {}});
  }
  void DrawRoundRect(int64_t x, int64_t y, int64_t w, int64_t h, int64_t aw, int64_t ah) override {
    ops.push_back({"round", color_, x, y, w, h, aw, ah, {}});
  }
  void DrawText(std::string_view text, double x, double baseline) override {
    // The casts drop the fraction, so 10.9 is stored as 10. The text is copied, as the view may
    // not outlive the call.
    ops.push_back({"text", color_, static_cast<int64_t>(x), static_cast<int64_t>(baseline), size_,
                   0, 0, 0, std::string(text)});
  }
  double TextWidth(std::string_view text) const override {
    int64_t chars = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): a three-byte arrow counts
    // as one. At size 12 eight letters measure 56 pixels, at size 24 they measure 112.
    for (char ch : text)
      chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return 7.0 * static_cast<double>(chars) * (static_cast<double>(size_) / 12.0);
  }
  double TextHeight() const override { return 12; }

  // Returns copies in painting order, so a result stays valid while painting goes on.
  std::vector<Op> Of(const std::string& kind) const {
    std::vector<Op> out;
    for (const Op& op : ops)
      if (op.kind == kind)
        out.push_back(op);
    return out;
  }

  std::vector<Op> ops;

private:
  int64_t width_;
  int64_t height_;
  Rgb color_{0, 0, 0};
  int64_t size_ = 12;
};

} // namespace sorvane::testing
