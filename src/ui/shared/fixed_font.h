// The fixed-pitch font of the decode pane and the trace viewer.
#pragma once

#include <QFont>

namespace sorvane {

// The platform's fixed font at `pointSize`; a monospace request instead when
// the platform's fixed font is not fixed-pitch.
QFont FixedPitchFont(int pointSize);

// The choice itself, for a platform font known to be fixed-pitch or not.
QFont ChooseFixedPitchFont(const QFont& platform, bool platformIsFixedPitch, int pointSize);

} // namespace sorvane
