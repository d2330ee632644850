#include "ui/app/locale_cdr_time.h"

#include <QDate>
#include <QTime>

#include "ui/shared/qt_text.h"

namespace sorvane {

LocaleCdrTimeFormatter::LocaleCdrTimeFormatter(const QLocale& locale)
    : locale_(locale), timeFormat_(TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat))) {}

QString LocaleCdrTimeFormatter::TimeFormatWithoutZone(const QString& format) {
  // Drops every run of 't' outside quotes with the blanks before it.
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'') {
      quoted = !quoted;
      out += c;
    } else if (!quoted && c == u't') {
      while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    } else {
      out += c;
    }
  }
  return out.trimmed();
}

std::string LocaleCdrTimeFormatter::Format(const CivilTime& t) const {
  const QDate date(int(t.year), int(t.month), int(t.day));
  const QTime time(int(t.hour), int(t.minute), int(t.second));
  // Called from load threads: each call works on its own copy of the locale.
  const QLocale locale = locale_;
  const QString text =
      locale.toString(date, QLocale::ShortFormat) + u' ' + locale.toString(time, timeFormat_);
  return ToStdString(text);
}

} // namespace sorvane
