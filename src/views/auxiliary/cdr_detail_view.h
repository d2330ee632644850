// What the CDR detail window shows and how its canvas scrolls, without the
// window: the text of every field for one record, the scroll bar's range for
// a viewport height, the canvas's place for a value, and the wheel's steps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cdr/cdr_data_struct.h"
#include "views/auxiliary/cdr_detail_layout.h"

namespace sorvane {

struct CdrDetailText {
  std::string_view field;
  std::string text;
};

class CdrDetailView {
public:
  // The connect time of a call that was never answered.
  static constexpr std::string_view kNotConnected = "n/a";

  // The text of every field of the layout, in table order: the property as
  // stored or through its decoder; every text empty without a record.
  static std::vector<CdrDetailText> Texts(const CdrDataStruct* record);
  // The text of one field for a record.
  static std::string FieldText(const CdrDetailLayout::Control& field, const CdrDataStruct& record);
};

// The vertical scroll of the canvas: one unit of the bar is 10 pixels.
class CdrDetailScroll {
public:
  static constexpr int kPixelsPerUnit = 10;
  // One wheel notch in angle units.
  static constexpr int kNotch = 120;

  // The bar's maximum for the viewport: enough units to bring the canvas's
  // last row into view, never below 0.
  static int Maximum(int canvasHeight, int viewportHeight);
  // The canvas's top for a bar value.
  static int CanvasTop(int value);
  // The change of bar value for a wheel turn of `angleDeltaY` (positive away
  // from the user, which scrolls up). Parts of a notch add up across calls.
  int WheelSteps(int angleDeltaY);

private:
  int remainder_ = 0;
};

} // namespace sorvane
