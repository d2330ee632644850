// The CDR detail window's controls as one table: the call panel at the top of
// a tall canvas, the origination and destination panels below it, each label
// and read-only field with its place on the canvas, its tab index among its
// parent's children, its tooltip, and for a field the record property it
// shows and the decoder that turns the property into the field's text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cdr/cdr_data_struct.h"

namespace sorvane {

class CdrDetailLayout {
public:
  // The canvas that carries every panel, and the window around it.
  static constexpr int kCanvasWidth = 1008;
  static constexpr int kCanvasHeight = 1289;
  static constexpr int kWindowWidth = 1024;
  static constexpr int kWindowHeight = 768;
  static constexpr int kMinimumHeight = 64;
  static constexpr int kMaximumHeight = 32000;
  static constexpr int kScrollBarWidth = kWindowWidth - kCanvasWidth;
  static constexpr std::string_view kCanvasName = "CdrDetailCanvas";

  enum class Kind { kPlacard, kGroupBox, kLabel, kTextField };
  enum Flag : unsigned {
    kMultiline = 1,   // a label whose text wraps inside its box
    kAlignLeft = 2,   // a label whose text starts at its left edge (others end at the right)
    kConnectRule = 4, // the connect time: "n/a" unless the call was answered
  };

  struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
  };

  using Decoder = std::string (*)(std::string_view);

  struct Control {
    std::string_view name;
    Kind kind;
    std::string_view parent; // kCanvasName for the three panels
    std::string_view caption;
    Rect rect; // canvas pixels, also for controls inside a panel or box
    int tab;   // order among the parent's children; -1 for none
    unsigned flags;
    std::string_view tooltip;
    // A text field: the property it shows, and its decoder (null: as stored).
    CdrText property;
    Decoder decoder = nullptr;
  };

  // Every control, each parent before its children.
  static std::span<const Control> Controls();
  static const Control* Find(std::string_view name);
  // The text fields in the order the Tab key visits them: the canvas's
  // children by tab index, a panel or box taking its fields at its own place.
  static std::vector<std::string_view> FocusOrder();
  // A control's box relative to its parent's top-left corner.
  static Rect InParent(const Control& control);
};

} // namespace sorvane
