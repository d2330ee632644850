#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/preferences.h"
#include "ui/aux/eula_window.h"

class EulaWindowTest : public QObject {
  Q_OBJECT

private slots:
  void acceptStoresAndSaves() {
    QTemporaryDir dir;
    sorvane::Preferences prefs;
    QVERIFY(!prefs.Load(dir.path().toStdString()));
    sorvane::EulaWindow window(prefs);
    window.open(); // modal, without blocking the test
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.AcceptEula(), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
    QVERIFY(prefs.GetBoolean("EulaAccepted"));
    sorvane::Preferences reread;
    QVERIFY(reread.Load(dir.path().toStdString()));
    QVERIFY(reread.GetBoolean("EulaAccepted"));
  }

  // A save that fails is told, and the agreement holds for the session.
  void acceptReportsAFailedSaveByDecision() {
    QTemporaryDir dir;
    sorvane::Preferences prefs;
    QVERIFY(!prefs.Load(dir.path().toStdString()));
    QVERIFY(QDir(dir.filePath("Sorvane")).removeRecursively());
    QFile blocker(dir.filePath("Sorvane"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sorvane::EulaWindow window(prefs);
    QStringList reported;
    window.SetErrorReporter([&](QWidget*, const QString& text) { reported << text; });
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.AcceptEula(), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported[0].startsWith("Cannot save the preferences to "), qPrintable(reported[0]));
    QVERIFY2(reported[0].contains("Sorvane.pref: Not a directory"), qPrintable(reported[0]));
    QVERIFY(prefs.GetBoolean("EulaAccepted"));
  }

  void declineAndEscapeStoreNothing() {
    for (bool byEscape : {false, true}) {
      QTemporaryDir dir;
      sorvane::Preferences prefs;
      (void)prefs.Load(dir.path().toStdString());
      sorvane::EulaWindow window(prefs);
      window.open();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      if (byEscape)
        QTest::keyClick(&window, Qt::Key_Escape);
      else
        QTest::mouseClick(window.DeclineButton(), Qt::LeftButton);
      QCOMPARE(window.result(), int(QDialog::Rejected));
      QVERIFY(!window.isVisible());
      QVERIFY(!prefs.Has("EulaAccepted"));
      QVERIFY(!QFile::exists(dir.filePath("Sorvane/Sorvane.pref")));
    }
  }

  void hasNoCloseBox() {
    sorvane::Preferences prefs;
    sorvane::EulaWindow window(prefs);
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(window.AcceptEula()->isDefault());
  }
};

QTEST_MAIN(EulaWindowTest)
#include "eula_window_test.moc"
