// CDR call times in the user's locale: short date, long time without the
// zone (the calendar fields carry none).
#pragma once

#include <QLocale>
#include <QString>

#include "cdr/cdr_time.h"

namespace sorvane {

class LocaleCdrTimeFormatter final : public CdrTimeFormatter {
public:
  explicit LocaleCdrTimeFormatter(const QLocale& locale = QLocale::system());
  std::string Format(const CivilTime& t) const override;

  // The locale's long time format less its time-zone fields.
  static QString TimeFormatWithoutZone(const QString& format);

private:
  QLocale locale_;
  QString timeFormat_;
};

} // namespace sorvane
