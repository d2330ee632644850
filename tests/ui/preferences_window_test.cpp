/*
 * Checks the preferences window on how stored values are shown, what OK does to the messages and
 * the saved file, and that Escape changes nothing. Tests that save first load the preferences from
 * a temporary folder, so OK writes there, and a second Preferences object reads the result back
 * from disk. Retiming is checked in milliseconds on messages with known times. The window works on
 * the App it is given, so the tests prepare preferences and messages before they build it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "ui/app/preferences_window.h"
#include "ui/shared/qt_text.h"
#include "ui/text_fit_check.h"
#include "ui/ui_tests.h"

// Lets a shared message list be held in a QVariant, the form in which QSignalSpy keeps signal
// arguments.
Q_DECLARE_METATYPE(std::shared_ptr<sorvane::MessageList>)

namespace preferences_window_test {

using sorvane::ToStdString;

namespace {

class TimedMessage : public sorvane::Message {
public:
  // Both times start out equal, so a later change of the GMT one is plainly the work of the
  // retiming. The flag tells whether the message follows the offset from the preferences or keeps
  // its own.
  TimedMessage(int64_t local, bool followsDefault) {
    epochMsecTimestamp = local;
    epochMsecTimestampGmt = local;
    usingGlobalGmtOffset = followsDefault;
  }
};

} // namespace

class PreferencesWindowTest : public QObject {
  Q_OBJECT

private slots:
  void opensOnStoredValuesWithZeroFallback() {
    sorvane::App app;
    app.prefs.SetString("GMTHourOffset", "7"); // not a row
    app.prefs.SetString("GMTMinuteOffset", "30");
    app.prefs.SetBoolean("SortWithTimezone", false);
    // With the key missing altogether, the box still opens checked.
    app.prefs.Data().erase("RemoveDuplicateMessageInMsd");
    sorvane::PreferencesWindow window(app);
    // 12 negative hours, zero and 14 positive ones make 27 rows.
    QCOMPARE(window.GMTOffsetHour()->count(), 27);
    QCOMPARE(window.GMTOffsetHour()->currentText(), QString("00"));
    QCOMPARE(window.GMTOffsetMinutes()->currentText(), QString("30"));
    QVERIFY(!window.SortWithTimezone()->isChecked());
    QVERIFY(window.RemoveDuplicateMessageInMsd()->isChecked());
    QCOMPARE(window.windowTitle(), QString("Sorvane Preferences"));
  }

  void okRetimesOnlyFlaggedMessages() {
    QTemporaryDir dir;
    sorvane::App app;
    app.LoadPreferences(ToStdString(dir.path()));
    app.state.msgList = app.NewMessageList();
    auto flagged = std::make_shared<TimedMessage>(10'000'000, true);
    auto own = std::make_shared<TimedMessage>(9'000'000, false);
    app.state.msgList->AddMessage(flagged);
    app.state.msgList->AddMessage(own);

    sorvane::PreferencesWindow window(app);
    QSignalSpy retimed(&window, &sorvane::PreferencesWindow::MessageListRetimed);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.GMTOffsetHour()->setCurrentText("-03");
    window.GMTOffsetMinutes()->setCurrentText("30");
    QTest::mouseClick(window.OkButton(), Qt::LeftButton);

    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(retimed.size(), 1);
    // GMT is local time less the offset, so a negative offset adds. The minutes take the sign of
    // the hour: -03 and 30 mean 3.5 hours, or 12,600,000 ms.
    QCOMPARE(flagged->GetEpochTimestampGMT(), 10'000'000 + 12'600'000);
    QCOMPARE(own->GetEpochTimestampGMT(), 9'000'000);
    // The message added second now stands first, as 9,000,000 is earlier than the retimed
    // 22,600,000.
    QCOMPARE(app.state.msgList->At(0), std::static_pointer_cast<sorvane::Message>(own));
    // A fresh object that loads from the folder proves that the value reached the disk and not
    // only app.prefs.
    sorvane::Preferences saved;
    QVERIFY(saved.Load(ToStdString(dir.path())));
    QCOMPARE(saved.GetString("GMTHourOffset"), std::string("-03"));
  }

  // The hour pop-up offers -12 to +14 (zones at +13 and +14 exist); the rows
  // of -12..+12 keep their places, so stored values open as before.
  void hourPopupRunsFromMinus12ToPlus14() {
    QStringList rows;
    // Builds the expected labels: a sign and two digits, so -3 gives "-03" and 7 gives "+07",
    // while zero is "00" without a sign.
    for (int hours = -12; hours <= 14; ++hours)
      rows << (hours == 0 ? QString("00")
                          : QString(hours < 0 ? "-" : "+") +
                                QString::number(std::abs(hours)).rightJustified(2, '0'));
    // Both ends, the old upper end and the rows around zero, each with a new App and window, so no
    // value carries over.
    for (const QString& stored : {QString("-12"), QString("-01"), QString("00"), QString("+12"),
                                  QString("+13"), QString("+14")}) {
      sorvane::App app;
      app.prefs.SetString("GMTHourOffset", ToStdString(stored));
      sorvane::PreferencesWindow window(app);
      QStringList shown;
      for (int i = 0; i < window.GMTOffsetHour()->count(); ++i)
        shown << window.GMTOffsetHour()->itemText(i);
      QCOMPARE(shown, rows);
      QCOMPARE(window.GMTOffsetHour()->currentText(), stored);
      QCOMPARE(window.GMTOffsetHour()->currentIndex(), rows.indexOf(stored));
    }

    QTemporaryDir dir;
    sorvane::App app;
    app.LoadPreferences(ToStdString(dir.path()));
    app.state.msgList = app.NewMessageList();
    auto flagged = std::make_shared<TimedMessage>(100'000'000, true);
    app.state.msgList->AddMessage(flagged);
    sorvane::PreferencesWindow window(app);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.GMTOffsetHour()->setCurrentIndex(window.GMTOffsetHour()->count() - 1);
    window.GMTOffsetMinutes()->setCurrentText("00");
    QTest::mouseClick(window.OkButton(), Qt::LeftButton);
    // An offset of +14 hours is 50,400,000 ms, which leaves 49,600,000. The large starting time
    // keeps the result above zero.
    QCOMPARE(flagged->GetEpochTimestampGMT(), 100'000'000 - 14 * 3'600'000);
    sorvane::Preferences saved;
    QVERIFY(saved.Load(ToStdString(dir.path())));
    QCOMPARE(saved.GetString("GMTHourOffset"), std::string("+14"));
  }

  // The controls keep their places; no text is cut on the default font nor
  // on a wider or larger one.
  void textsAreNotCutOnAnyDesktopFont_data() { sorvane::test_support::AddDesktopFontRows(); }
  void textsAreNotCutOnAnyDesktopFont() {
    QFETCH(QFont, font);
    sorvane::test_support::ApplicationFont applied(font);
    sorvane::App app;
    sorvane::PreferencesWindow window(app);
    const QStringList cut = sorvane::test_support::CutTexts(&window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    QCOMPARE(window.OkButton()->pos(), QPoint(308, 260));
    // The position counts from the parent, so 20 is taken off both window coordinates, giving 139,
    // 48.
    QCOMPARE(window.GMTOffsetHour()->pos(), QPoint(159 - 20, 68 - 20));
    QCOMPARE(window.RemoveDuplicateMessageInMsd()->pos(), QPoint(20, 116));
  }

  // OK tells why the choice could not be saved and still closes.
  void okReportsAFailedSave() {
    QTemporaryDir dir;
    sorvane::App app;
    app.LoadPreferences(ToStdString(dir.path()));
    // A plain file takes the place of the folder, so Sorvane.pref cannot be opened beneath it.
    // Unlike a read-only folder, this also fails for a user with full rights.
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
    // The new choice holds in memory although it could not be written.
    QVERIFY(!app.prefs.GetBoolean("RemoveDuplicateMessageInMsd"));
  }

  void cancelChangesNothing() {
    sorvane::App app;
    sorvane::PreferencesWindow window(app);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Changes a box that starts out checked, so there is something for Escape to discard.
    window.SortWithTimezone()->setChecked(false);
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(app.prefs.GetBoolean("SortWithTimezone"));
  }
};

} // namespace preferences_window_test

SORVANE_UI_TEST(preferences_window_test, preferences_window_test::PreferencesWindowTest);
#include "preferences_window_test.moc"
