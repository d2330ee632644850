/*
 * Takes the system's fixed font when it really is fixed-pitch, else builds a request for a
 * monospace one, and sets the point size on either.
 */
#include "ui/shared/fixed_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace sorvane {

QFont FixedPitchFont(int pointSize) {
  const QFont platform = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return ChooseFixedPitchFont(platform, QFontInfo(platform).fixedPitch(), pointSize);
}

QFont ChooseFixedPitchFont(const QFont& platform, bool platformIsFixedPitch, int pointSize) {
  QFont font = platform;
  if (!platformIsFixedPitch) {
    // Starting afresh drops the platform font's family and style.
    font = QFont();
    font.setFamilies(QStringList{QStringLiteral("Monospace"), QStringLiteral("Courier New")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
  }
  font.setPointSize(pointSize);
  return font;
}

} // namespace sorvane
