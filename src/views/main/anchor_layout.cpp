#include "views/main/anchor_layout.h"

namespace sorvane {

namespace {

// One axis: the start and length of a control along it.
void PlaceAxis(int& start, int& length, bool anchoredStart, bool anchoredEnd, int grow) {
  if (anchoredStart && anchoredEnd)
    length += grow;
  else if (anchoredEnd)
    start += grow;
}

} // namespace

AnchorLayout::Rect AnchorLayout::Place(const Rect& design, unsigned anchors, int designWidth,
                                       int designHeight, int width, int height) {
  Rect r = design;
  PlaceAxis(r.left, r.width, anchors & kLeft, anchors & kRight, width - designWidth);
  PlaceAxis(r.top, r.height, anchors & kTop, anchors & kBottom, height - designHeight);
  return r;
}

} // namespace sorvane
