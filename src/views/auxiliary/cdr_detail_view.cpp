/*
 * Turns a CDR record into the text of each field in the layout table, and turns bar and wheel
 * movement into canvas offsets and steps. Texts walks the table and hands each text field to
 * FieldText; the scroll functions share no state with it.
 */
#include "views/auxiliary/cdr_detail_view.h"

#include "core/text.h"

namespace sorvane {

std::string CdrDetailView::FieldText(const CdrDetailLayout::Control& field,
                                     const CdrDataStruct& record) {
  if (!field.property)
    return {};
  // The record keeps a never-answered call's connect time as written (0).
  if ((field.flags & CdrDetailLayout::kConnectRule) &&
      !(LeadingNumber(record.dateTimeConnect()) > 0))
    return std::string(kNotConnected);
  const std::string_view value = field.property.Of(record);
  return field.decoder ? field.decoder(value) : std::string(value);
}

std::vector<CdrDetailText> CdrDetailView::Texts(const CdrDataStruct* record) {
  std::vector<CdrDetailText> out;
  for (const CdrDetailLayout::Control& c : CdrDetailLayout::Controls()) {
    if (c.kind != CdrDetailLayout::Kind::kTextField)
      continue;
    out.push_back({c.name, record ? FieldText(c, *record) : std::string()});
  }
  return out;
}

int CdrDetailScroll::Maximum(int canvasHeight, int viewportHeight) {
  const int hidden = canvasHeight - viewportHeight;
  if (hidden <= 0)
    return 0;
  // Rounds up so a partial unit still gets a step: a canvas of 1289 in a viewport of 768 hides 521
  // pixels, giving 53, not 52.
  return (hidden + kPixelsPerUnit - 1) / kPixelsPerUnit;
}

int CdrDetailScroll::CanvasTop(int value) {
  return value > 0 ? -kPixelsPerUnit * value : 0;
}

int CdrDetailScroll::WheelSteps(int angleDeltaY) {
  // A turn the other way starts afresh.
  if ((remainder_ > 0 && angleDeltaY < 0) || (remainder_ < 0 && angleDeltaY > 0))
    remainder_ = 0;
  remainder_ += angleDeltaY;
  const int notches = remainder_ / kNotch;
  // Keeps the unused part of a notch: turns of 50, 50 and 50 add up to 150, which returns -1 and
  // leaves 30.
  remainder_ -= notches * kNotch;
  return -notches;
}

} // namespace sorvane
