/*
 * Drives the real application object through start-up, shutdown and its menu commands while its
 * surroundings are replaced: settings go to a temporary folder, a shell script plays the helper,
 * the update feed is a loopback address, and callbacks catch dialogs and opened links. One
 * SorvaneApplication serves the whole run, so state carries over from case to case and the order
 * of the slots matters. Cases that call EventOpen first call Prepare, which closes what is still
 * open and sets the paths the start will use.
 */
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/message_list.h"
#include "ui/app/preferences_window.h"
#include "ui/app/sorvane_application.h"
#include "ui/auxiliary/about_window.h"
#include "ui/auxiliary/connect_to_server_window.h"
#include "ui/auxiliary/debug_log_window.h"
#include "ui/main/sorvane_window.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/ui_tests.h"
#include "updater/updater_engine.h"
#include "views/shared/command_router.h"

namespace sorvane_application_test {

using sorvane::SorvaneApplication;
using sorvane::ToStdString;

namespace {

QString WriteHelper(const QTemporaryDir& dir, const QByteArray& body) {
  const QString path = dir.filePath("qsigtool");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("#!/bin/sh\n" + body);
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// Prompts at once and again after each line, so a start finds its prompt without waiting, and
// exits with 0 on "quit", so a shutdown ends it cleanly.
const QByteArray kPromptingHelper =
    "printf 'Enter Hex String>'\nwhile read line; do [ \"$line\" = quit ] && exit 0; "
    "printf 'Enter Hex String>'; done\n";

} // namespace

// Runs inside the one SorvaneApplication of this program (see the registration below).
class SorvaneApplicationTest : public QObject {
  Q_OBJECT

private:
  SorvaneApplication& Application() { return *SorvaneApplication::instance(); }

  // A fresh application-data folder and a prompting helper for each case.
  void Prepare(QTemporaryDir& dir) {
    // A case that fails midway returns before its own EventClose, so the application may still be
    // open here.
    Application().EventClose();
    Application().SetAppDataFolder(dir.path());
    Application().SetQsigtoolPath(WriteHelper(dir, kPromptingHelper));
    // Clears the updater's settings, so a feed address seen later can only come from the start
    // under test.
    Application().GetApp().updater.Init("", "");
    // A feed on the loopback where nothing listens: no start-up search leaves the machine.
    Application().SetUpdateFeedUrl("https://127.0.0.1:1/updates/appcast.xml");
  }

private slots:
  void agreementRunsBeforeTheRestAndAcceptIsKept() {
    QTemporaryDir dir;
    Prepare(dir);
    int shown = 0;
    // EventOpen calls this when the agreement has not been accepted yet, and gives up the start if
    // it returns false.
    const bool opened = Application().EventOpen([&](sorvane::Preferences& prefs) {
      ++shown;
      // Start-up waits here: no updater, no helper yet.
      if (!Application().GetApp().updater.FeedUrl().empty() || Application().CmdShell())
        return false;
      prefs.SetBoolean("EulaAccepted", true);
      return prefs.Save();
    });
    QVERIFY(opened);
    QCOMPARE(shown, 1);
    QVERIFY(Application().GetApp().updater.FeedUrl().ends_with("/updates/appcast.xml"));
    QCOMPARE(Application().GetApp().updater.AppName(), std::string("Sorvane"));
    QVERIFY(Application().GetApp().qsigtoolAvailable);
    QVERIFY(Application().CmdShell()->state() == QProcess::Running);
    QVERIFY(Application().GetApp().qsigDecoder != nullptr);
    QCOMPARE(Application().GetApp().cliArgs.front(),
             ToStdString(QCoreApplication::arguments().front()));
    QVERIFY(QFile::exists(dir.filePath("Sorvane/Sorvane.pref")));

    // Accepted once: the next start shows no agreement.
    Application().EventClose();
    QCOMPARE(Application().CmdShell()->state(), QProcess::NotRunning);
    // This callback would decline, so a successful start with `shown` still at 1 proves that it
    // was not called.
    QVERIFY(Application().EventOpen([&](sorvane::Preferences&) {
      ++shown;
      return false;
    }));
    QCOMPARE(shown, 1);
    Application().EventClose();
  }

  void declineEndsStartup() {
    QTemporaryDir dir;
    Prepare(dir);
    // An earlier case may have left its finished process here, so the test compares with the old
    // pointer instead of expecting null.
    QProcess* before = Application().CmdShell();
    QVERIFY(!Application().EventOpen([](sorvane::Preferences&) { return false; }));
    QVERIFY(Application().GetApp().updater.FeedUrl().empty());
    QCOMPARE(Application().CmdShell(), before); // no helper started
    QVERIFY(!QFile::exists(dir.filePath("Sorvane/Sorvane.pref")));
    // The App is the one in which an earlier case accepted, so false here also shows that the old
    // value did not survive into a start with a new folder.
    QVERIFY(!Application().GetApp().prefs.GetBoolean("EulaAccepted"));
  }

  void checkForUpdatesFollowsTheFeedAddress() {
    QTemporaryDir dir;
    Prepare(dir);
    const auto accept = [](sorvane::Preferences& prefs) {
      prefs.SetBoolean("EulaAccepted", true);
      return prefs.Save();
    };
    // Replaces the address set by Prepare. It is set before EventOpen, because the item's state is
    // checked for the start that follows.
    Application().SetUpdateFeedUrl("");
    QVERIFY(Application().EventOpen(accept));
    QVERIFY(!Application().MenuAction("CheckForUpdates")->isEnabled());
    QVERIFY(!sorvane::ApplicationRouter().IsEnabled(nullptr, "CheckForUpdates"));
    Application().EventClose();

    Application().SetUpdateFeedUrl("https://127.0.0.1:1/updates/appcast.xml");
    // The first start saved the acceptance in this same folder, so this one does not need to ask
    // again.
    QVERIFY(Application().EventOpen(accept));
    QVERIFY(Application().MenuAction("CheckForUpdates")->isEnabled());
    QVERIFY(sorvane::ApplicationRouter().IsEnabled(nullptr, "CheckForUpdates"));
    // The first start wrote its flag where the settings live on this platform.
    QVERIFY(QFile::exists(dir.filePath("Sorvane/Updater.ini")));
    Application().EventClose();
    Application().SetUpdateFeedUrl("https://127.0.0.1:1/updates/appcast.xml");
  }

  void showDebugLogTwice() {
    auto* window = Application().DebugLogDefaultInstance();
    // The window must still be hidden at this point. menuActionsOpenTheirWindows shows it and does
    // not close it, so this case has to run before that one.
    QVERIFY(!window->isVisible());
    QVERIFY(Application()._ShowDebugLog_Action());
    QVERIFY(window->isVisible());
    QVERIFY(Application()._ShowDebugLog_Action());
    QCOMPARE(Application().DebugLogDefaultInstance(), window);
    window->close(); // only hides
    QVERIFY(!window->isVisible());
    QCOMPARE(Application().DebugLogDefaultInstance(), window);
  }

  void menuActionsOpenTheirWindows() {
    QStringList ran;
    // Stands in for running the dialog: it notes the title and answers at once, where a real modal
    // dialog would block the test.
    Application().SetDialogRunner([&](QDialog& d) {
      ran << d.windowTitle();
      return int(QDialog::Rejected);
    });
    QUrl opened;
    Application().SetUrlOpener([&](const QUrl& u) { opened = u; });
    // The About handler gives false even though its dialog runs; the list of titles below is what
    // proves that it ran.
    QVERIFY(!Application()._About_Action());
    QVERIFY(Application()._PreferencesMenu_Action());
    QCOMPARE(ran, QStringList({"About Sorvane", "Sorvane Preferences"}));
    Application().MenuAction("SorvaneWebsiteMenu")->trigger();
    QVERIFY(opened.isValid());
    QVERIFY(sorvane::ApplicationRouter().Dispatch(nullptr, "ShowDebugLog"));
    // No menu bar holds Connect to Server; its handler opens the one window modally.
    QVERIFY(Application().MenuAction("ConnectToServer")->isEnabled());
    QVERIFY(sorvane::ApplicationRouter().Dispatch(nullptr, "ConnectToServer"));
    auto* server = sorvane::ConnectToServerWindow::ExistingInstance();
    QVERIFY(server);
    QVERIFY(server->isVisible());
    QCOMPARE(server->windowModality(), Qt::ApplicationModal);
    QVERIFY(Application()._ConnectToServer_Action());
    QCOMPARE(sorvane::ConnectToServerWindow::ExistingInstance(), server);
    server->close();
    // The instance may go away only after control returns to the event loop, so the check is
    // retried while events are processed.
    QTRY_VERIFY(!sorvane::ConnectToServerWindow::ExistingInstance());
    QCOMPARE(Application().MenuAction("ShowDebugLog")->text(), QString("Show Debug Log"));
  }

  void openMainWindowTakesTheRetimedList() {
    sorvane::SorvaneWindow window;
    QCOMPARE(sorvane::SorvaneWindow::ExistingInstance(), &window);
    auto list = std::make_shared<sorvane::MessageList>();
    emit Application().MessageListRetimed(list);
    // Compares shared pointers: the window must hold the very same list, and must have taken it by
    // the time the emit returns.
    QCOMPARE(window.GetAllMessagesMsgList(), list);
  }
};

} // namespace sorvane_application_test

// The class runs inside the program's own application object.
static const sorvane::uitest::Registration
    sorvane_application_test_registration("sorvane_application_test", [](int& argc, char** argv) {
      // A Qt application keeps referring to argc for its whole life, which is why the lambda takes
      // it by reference. The application is created before the test object and is therefore
      // destroyed after it.
      sorvane::SorvaneApplication application(argc, argv);
      sorvane_application_test::SorvaneApplicationTest test;
      return QTest::qExec(&test, argc, argv);
    });

#include "sorvane_application_test.moc"
