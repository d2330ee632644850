#include <QtTest>

#include "ui/main/sorvane_window.h"

class SorvaneWindowTest : public QObject {
  Q_OBJECT

private slots:
  void opensTitled() {
    sorvane::SorvaneWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("Sorvane"));
  }
};

QTEST_MAIN(SorvaneWindowTest)
#include "sorvane_window_test.moc"
