/*
 * Checks how a font is picked from a platform font, a flag saying whether that font is fixed
 * pitch, and a point size.
 */
#include <QFont>
#include <QTest>

#include "ui/shared/fixed_font.h"
#include "ui/ui_tests.h"

namespace fixed_font_test {

using namespace sorvane;

// What the code asks for, whatever fonts this machine has.
class FixedFontTest : public QObject {
  Q_OBJECT

private slots:
  void platformFixedFontIsKeptWhenFixedPitch() {
    const QFont chosen = ChooseFixedPitchFont(QFont("Some Mono"), true, 11);
    QCOMPARE(chosen.family(), QString("Some Mono"));
    QCOMPARE(chosen.pointSize(), 11);
  }

  void proportionalPlatformFontFallsBackToAMonospaceRequest() {
    QFont proportional("Some Sans");
    // With a sans-serif hint on the input, the Monospace hint checked below has to come from the
    // function itself.
    proportional.setStyleHint(QFont::SansSerif);
    const QFont chosen = ChooseFixedPitchFont(proportional, false, 10);
    // families() returns the requested names in order of preference, not the font finally matched.
    QCOMPARE(chosen.families(), QStringList({"Monospace", "Courier New"}));
    QCOMPARE(chosen.styleHint(), QFont::Monospace);
    QVERIFY(chosen.fixedPitch());
    QCOMPARE(chosen.pointSize(), 10);
  }
};

} // namespace fixed_font_test

SORVANE_UI_TEST(fixed_font_test, fixed_font_test::FixedFontTest);
#include "fixed_font_test.moc"
