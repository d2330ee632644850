/*
 * Checks a formatter that writes a civil time as the locale's short date, a space and its long
 * time without the time zone. The zone is cut from the format string by a separate static
 * function, tested on its own with a table of formats.
 */
#include <QTest>

#include "ui/app/locale_cdr_time.h"
#include "ui/shared/qt_text.h"
#include "ui/ui_tests.h"

namespace locale_cdr_time_test {

using namespace sorvane;

class LocaleCdrTimeTest : public QObject {
  Q_OBJECT

private slots:
  void shortDateAndLongTimeOfTheLocaleWithoutAZone() {
    const CivilTime t{2026, 12, 17, 13, 5, 9};
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The date is taken from QLocale, so only the time is spelled out here: hour 13 becomes 1 with
    // PM, and stays 13 in the German text.
    QCOMPARE(ToQString(LocaleCdrTimeFormatter(us).Format(t)),
             us.toString(QDate(2026, 12, 17), QLocale::ShortFormat) + " 1:05:09 PM");
    const QLocale de(QLocale::German, QLocale::Germany);
    QCOMPARE(ToQString(LocaleCdrTimeFormatter(de).Format(t)),
             de.toString(QDate(2026, 12, 17), QLocale::ShortFormat) + " 13:05:09");
  }

  void zoneFieldsLeaveTheTimeFormat_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trailing zone") << "h:mm:ss AP t"
                                   << "h:mm:ss AP";
    QTest::newRow("long zone") << "HH:mm:ss tttt"
                               << "HH:mm:ss";
    // The space next to the zone goes with it, whether the zone stands first or last.
    QTest::newRow("zone first") << "t HH:mm:ss"
                                << "HH:mm:ss";
    // Text in single quotes is literal in Qt formats, so this tt is not a zone field.
    QTest::newRow("quoted t kept") << "H 'h' mm 'tt'"
                                   << "H 'h' mm 'tt'";
    QTest::newRow("no zone") << "HH.mm.ss"
                             << "HH.mm.ss";
  }
  void zoneFieldsLeaveTheTimeFormat() {
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(LocaleCdrTimeFormatter::TimeFormatWithoutZone(format), expected);
  }
};

} // namespace locale_cdr_time_test

SORVANE_UI_TEST(locale_cdr_time_test, locale_cdr_time_test::LocaleCdrTimeTest);
#include "locale_cdr_time_test.moc"
