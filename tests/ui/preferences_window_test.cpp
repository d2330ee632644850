#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/app.h"
#include "ui/app/preferences_window.h"

namespace {

class TimedMessage : public sorvane::Message {
public:
  TimedMessage(int64_t local, bool followsDefault) {
    epochMsecTimestamp = local;
    epochMsecTimestampGmt = local;
    usingGlobalGmtOffset = followsDefault;
  }
};

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<sorvane::MessageList>)

class PreferencesWindowTest : public QObject {
  Q_OBJECT

private slots:
  void opensOnStoredValuesWithZeroFallback() {
    sorvane::App app;
    app.prefs.SetString("GMTHourOffset", "7"); // not a row
    app.prefs.SetString("GMTMinuteOffset", "30");
    app.prefs.SetBoolean("SortWithTimezone", false);
    app.prefs.Data().erase("RemoveDuplicateMessageInMsd");
    sorvane::PreferencesWindow window(app);
    QCOMPARE(window.GMTOffsetHour()->count(), 25);
    QCOMPARE(window.GMTOffsetHour()->currentText(), QString("00"));
    QCOMPARE(window.GMTOffsetMinutes()->currentText(), QString("30"));
    QVERIFY(!window.SortWithTimezone()->isChecked());
    QVERIFY(window.RemoveDuplicateMessageInMsd()->isChecked());
    QCOMPARE(window.windowTitle(), QString("Sorvane Preferences"));
  }

  void okRetimesOnlyFlaggedMessages() {
    QTemporaryDir dir;
    sorvane::App app;
    app.LoadPreferences(dir.path().toStdString());
    app.state.msgList = app.NewMessageList();
    auto flagged = std::make_shared<TimedMessage>(10'000'000, true);
    auto own = std::make_shared<TimedMessage>(9'000'000, false);
    app.state.msgList->AddMessage(flagged);
    app.state.msgList->AddMessage(own);

    sorvane::PreferencesWindow window(app);
    QSignalSpy retimed(&window, &sorvane::PreferencesWindow::messageListRetimed);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.GMTOffsetHour()->setCurrentText("-03");
    window.GMTOffsetMinutes()->setCurrentText("30");
    QTest::mouseClick(window.OkButton(), Qt::LeftButton);

    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(retimed.size(), 1);
    QCOMPARE(flagged->GetEpochTimestampGMT(), 10'000'000 + 12'600'000);
    QCOMPARE(own->GetEpochTimestampGMT(), 9'000'000);
    QCOMPARE(app.state.msgList->At(0), std::static_pointer_cast<sorvane::Message>(own));
    sorvane::Preferences saved;
    QVERIFY(saved.Load(dir.path().toStdString()));
    QCOMPARE(saved.GetString("GMTHourOffset"), std::string("-03"));
  }

  // OK tells why the choice could not be saved and still closes.
  void okReportsAFailedSaveByDecision() {
    QTemporaryDir dir;
    sorvane::App app;
    app.LoadPreferences(dir.path().toStdString());
    QVERIFY(QDir(dir.filePath("Sorvane")).removeRecursively());
    QFile blocker(dir.filePath("Sorvane"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sorvane::PreferencesWindow window(app);
    QStringList reported;
    window.SetErrorReporter([&](QWidget*, const QString& text) { reported << text; });
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.RemoveDuplicateMessageInMsd()->setChecked(false);
    QTest::mouseClick(window.OkButton(), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported[0].startsWith("Cannot save the preferences to "), qPrintable(reported[0]));
    QVERIFY2(reported[0].contains("Sorvane.pref: Not a directory"), qPrintable(reported[0]));
    QVERIFY(!app.prefs.GetBoolean("RemoveDuplicateMessageInMsd"));
  }

  void cancelChangesNothing() {
    sorvane::App app;
    sorvane::PreferencesWindow window(app);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.SortWithTimezone()->setChecked(false);
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(app.prefs.GetBoolean("SortWithTimezone"));
  }
};

QTEST_MAIN(PreferencesWindowTest)
#include "preferences_window_test.moc"
