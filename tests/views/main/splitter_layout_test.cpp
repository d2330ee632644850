/*
 * Checks the arithmetic that places the list, the splitter and the lower pane when the window is
 * resized or the splitter dragged, and the anchoring of controls to window edges. In each Geometry
 * the second value is the splitter top; the first is 42 less, the third 7 more, and the fourth is
 * the pane height. No window is needed, since sizes and mouse positions are passed as plain
 * numbers.
 */
#include "views/main/splitter_layout.h"

#include <gtest/gtest.h>

#include "views/main/anchor_layout.h"

namespace sorvane {
namespace {

using G = SplitterLayout::Geometry;

TEST(SplitterLayoutTest, WindowResizeKeepsPaneAndClampsAtLimits) {
  SplitterLayout s;
  // Taller: splitter and pane move with the bottom edge, the list grows.
  s.WindowHeightChanged(687, 787);
  // The window grew by 100, so the splitter goes from 344 to 444 and the pane keeps its height of
  // 245.
  EXPECT_EQ(s.GetGeometry(), (G{402, 444, 451, 245}));
  // Dragged up to the upper limit in the tall window, then shrunk back.
  s.Canvas1_MouseDown(3);
  // Only the distance from the mouse-down point counts: 444 - 400 would be 44, which the upper
  // limit raises to 150.
  s.Canvas1_MouseDrag(3 - 400, 787);
  EXPECT_EQ(s.GetGeometry(), (G{108, 150, 157, 787 - 247}));
  s.WindowHeightChanged(787, 687);
  EXPECT_EQ(s.GetGeometry(), (G{108, 150, 157, 687 - 247}));
  // Dragged to the lower limit; a taller window applies it again.
  SplitterLayout low;
  low.Canvas1_MouseDown(0);
  low.Canvas1_MouseDrag(1000, 687);
  // The lower limit lies 200 above the window height: 687 - 200 = 487, and 700 once the height is
  // 900.
  EXPECT_EQ(low.GetGeometry(), (G{687 - 242, 487, 494, 103}));
  low.WindowHeightChanged(687, 900);
  EXPECT_EQ(low.GetGeometry(), (G{900 - 242, 700, 707, 103}));
}

TEST(SplitterLayoutTest, DragLimitsAreInclusive) {
  struct Case {
    int dragTo; // proposed splitter top
    G expected;
  } cases[] = {
      {151, G{109, 151, 158, 438}},       {150, G{108, 150, 157, 687 - 247}},
      {486, G{444, 486, 493, 103}},       {487, G{687 - 242, 487, 494, 103}},
      {-50, G{108, 150, 157, 687 - 247}},
  };
  for (const Case& c : cases) {
    SplitterLayout s;
    EXPECT_TRUE(s.Canvas1_MouseDown(2));
    // A new layout has its splitter at 344, so this mouse position proposes exactly dragTo as the
    // new top.
    s.Canvas1_MouseDrag(2 + c.dragTo - 344, 687);
    EXPECT_EQ(s.GetGeometry(), c.expected) << c.dragTo;
    EXPECT_EQ(s.DragStartY(), 2);
  }
}

TEST(SplitterLayoutTest, LiveResizeKeepsMinimumWidth) {
  SplitterLayout s;
  EXPECT_EQ(s.Event_Resizing(700, 687), 812);
  EXPECT_EQ(s.Event_Resizing(1200, 687), 1200);
}

TEST(AnchorLayoutTest, EdgesKeepTheirDistance) {
  using R = AnchorLayout::Rect;
  using A = AnchorLayout::Anchor;
  struct Case {
    R design;
    unsigned anchors;
    R expected;
  } cases[] = {
      {{734, 9, 174, 21}, A::kTop | A::kRight, {834, 9, 174, 21}},
      {{20, 42, 960, 302}, A::kLeft | A::kTop | A::kRight, {20, 42, 1060, 302}},
      {{816, 603, 155, 20}, A::kRight | A::kBottom, {916, 653, 155, 20}},
      {{19, 604, 195, 20}, A::kLeft | A::kBottom, {19, 654, 195, 20}},
      {{18, 9, 121, 20}, A::kLeft | A::kTop, {18, 9, 121, 20}},
  };
  // The window grows by 100 in width and 50 in height. A control anchored right moves by 100, one
  // anchored left and right widens by 100, and one anchored to the bottom moves down by 50.
  for (const Case& c : cases)
    EXPECT_EQ(AnchorLayout::Place(c.design, c.anchors, 1000, 687, 1100, 737), c.expected);
}

} // namespace
} // namespace sorvane
