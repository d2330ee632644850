// The main window's list, splitter strip and decode pane stacked vertically:
// their geometry through window resizes and splitter drags. Integer pixels
// in window coordinates; the window starts 1000 x 687.
#pragma once

namespace sorvane {

class SplitterLayout {
public:
  static constexpr int kListTop = 42;
  static constexpr int kSplitterHeight = 7;
  static constexpr int kUpperLimit = 150;       // highest splitter top
  static constexpr int kLowerLimitMargin = 200; // lowest splitter top is H - 200
  static constexpr int kPaneBottomMargin = 90;  // pane bottom after a limit applies
  static constexpr int kMinLiveWidth = 812;

  struct Geometry {
    int listHeight = 302;
    int canvasTop = 344;
    int paneTop = 351;
    int paneHeight = 245;
    bool operator==(const Geometry&) const = default;
  };

  SplitterLayout() = default;
  explicit SplitterLayout(const Geometry& g) : g_(g) {}

  const Geometry& GetGeometry() const { return g_; }

  // The window's height went from oldHeight to newHeight: the splitter and
  // the pane keep their distance to the bottom edge, then the resize rule runs.
  void WindowHeightChanged(int oldHeight, int newHeight);
  // The rule after a resize (the splitter already moved with the bottom edge).
  void Event_Resized(int windowHeight);
  // The same during a live resize; gives the width the window must keep.
  int Event_Resizing(int windowWidth, int windowHeight);

  // A press on the splitter at y (splitter coordinates); keeps the drags coming.
  bool Canvas1_MouseDown(int y);
  void Canvas1_MouseDrag(int y, int windowHeight);
  int DragStartY() const { return dragStartY_; }

private:
  void ApplyUpperLimit(int windowHeight);
  void ApplyLowerLimit(int windowHeight);

  Geometry g_;
  int dragStartY_ = 0;
};

} // namespace sorvane
