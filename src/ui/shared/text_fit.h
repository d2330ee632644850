// Controls placed at fixed pixels keep their texts whole on whatever font the
// desktop has: a label, check box, button or pop-up grows to its text towards
// the next control on its row, and where that room is too small its font
// steps down until the text fits. Positions stay as laid out.
#pragma once

class QWidget;

namespace sorvane {

// Fits the texts of `parent`'s direct child labels, check boxes, push
// buttons and pop-ups (their rows); run after the children are placed and
// the pop-ups filled.
void FitTexts(QWidget* parent);

} // namespace sorvane
