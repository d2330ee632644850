// Controls placed in fixed pixels relative to the window, each keeping its
// distance to the edges it is anchored to when the window changes size.
#pragma once

namespace sorvane {

class AnchorLayout {
public:
  enum Anchor : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

  struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
  };

  // Where a control laid out at `design` in a window of designWidth x
  // designHeight stands in a window of width x height.
  static Rect Place(const Rect& design, unsigned anchors, int designWidth, int designHeight,
                    int width, int height);
};

} // namespace sorvane
