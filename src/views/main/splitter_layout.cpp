/*
 * Keeps the splitter's top between 150 and the window height less 200. Between the limits, moves
 * only shift the existing values; at a limit all four are recomputed from the window height.
 */
#include "views/main/splitter_layout.h"

namespace sorvane {

void SplitterLayout::ApplyUpperLimit(int windowHeight) {
  g_.canvasTop = kUpperLimit;
  g_.listHeight = kUpperLimit - kListTop;
  g_.paneTop = kUpperLimit + kSplitterHeight;
  g_.paneHeight = windowHeight - kPaneBottomMargin - g_.paneTop;
}

// At height 687 this gives a splitter top of 487, list height 445, pane top 494 and pane height
// 103.
void SplitterLayout::ApplyLowerLimit(int windowHeight) {
  g_.canvasTop = windowHeight - kLowerLimitMargin;
  g_.listHeight = g_.canvasTop - kListTop;
  g_.paneTop = g_.canvasTop + kSplitterHeight;
  g_.paneHeight = windowHeight - kPaneBottomMargin - g_.paneTop;
}

void SplitterLayout::WindowHeightChanged(int oldHeight, int newHeight) {
  const int d = newHeight - oldHeight;
  g_.canvasTop += d;
  g_.paneTop += d;
  Event_Resized(newHeight);
}

void SplitterLayout::Event_Resized(int windowHeight) {
  g_.listHeight = g_.canvasTop - kListTop;
  // The upper limit is tested first, so it wins in windows of 350 or less, where both limits
  // apply.
  if (g_.canvasTop <= kUpperLimit)
    ApplyUpperLimit(windowHeight);
  else if (g_.canvasTop >= windowHeight - kLowerLimitMargin)
    ApplyLowerLimit(windowHeight);
}

int SplitterLayout::Event_Resizing(int windowWidth, int windowHeight) {
  Event_Resized(windowHeight);
  return windowWidth < kMinLiveWidth ? kMinLiveWidth : windowWidth;
}

bool SplitterLayout::Canvas1_MouseDown(int y) {
  dragStartY_ = y;
  return true;
}

void SplitterLayout::Canvas1_MouseDrag(int y, int windowHeight) {
  const int d = y - dragStartY_;
  const int proposed = g_.canvasTop + d;
  if (proposed <= kUpperLimit) {
    ApplyUpperLimit(windowHeight);
  } else if (proposed < windowHeight - kLowerLimitMargin) {
    // Dragging down by 20 from the starting geometry gives 364, 322, 371 and 225: the pane loses
    // what the list gains.
    g_.canvasTop += d;
    g_.listHeight += d;
    g_.paneTop += d;
    g_.paneHeight -= d;
  } else {
    ApplyLowerLimit(windowHeight);
  }
}

} // namespace sorvane
