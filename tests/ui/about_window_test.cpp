/*
 * Checks the about window's label text, then that a press on the label hands the address on its
 * fourth line to the opener.
 */
#include <QLabel>
#include <QtTest>

#include "ui/auxiliary/about_window.h"
#include "ui/ui_tests.h"

namespace about_window_test {

class AboutWindowTest : public QObject {
  Q_OBJECT

private slots:
  void labelShowsVersionAndOpensSite() {
    sorvane::AboutWindow window;
    QStringList lines = window.AboutLabel()->text().split('\n');
    QCOMPARE(lines.value(0), QString("Sorvane Version 15.0(3) build 10"));
    // value() yields an empty string past the end, so a label cut short passes here and fails the
    // next check instead of reading out of range.
    QCOMPARE(lines.value(2), QString());
    QVERIFY(lines.value(3).startsWith("https://"));

    QList<QUrl> opened;
    window.SetUrlOpener([&](const QUrl& u) { opened << u; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Pressed on the label, released elsewhere: the site still opens.
    QTest::mousePress(window.AboutLabel(), Qt::LeftButton);
    QTest::mouseRelease(window.AboutLabel(), Qt::LeftButton, {}, QPoint(-50, -50));
    // Exactly one entry after press and release together: the pair must not open the site twice.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.front().toString(), lines.value(3));
  }
};

} // namespace about_window_test

SORVANE_UI_TEST(about_window_test, about_window_test::AboutWindowTest);
#include "about_window_test.moc"
