#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/app/qt_updater_host.h"
#include "ui/app/update_window.h"
#include "ui/shared/qt_text.h"
#include "ui/ui_tests.h"
#include "updater/https_test_server.h"
#include "updater/installer_file.h"
#include "updater/updater_engine.h"
#include "updater/updater_test_util.h"

namespace update_window_test {

using namespace sorvane;
using test_support::HttpsAnswer;
using test_support::HttpsTestServer;
using test_support::MemorySettings;
using test_support::RecordingLauncher;

namespace {

// Serves as the body, the announced length and the source of the digest, so the three agree unless
// a test passes another digest. At 300000 bytes it takes the server at least 19 writes of 16384.
const std::string kInstaller(300000, 'i');

// Builds a feed of one item whose notes and installer live on the same server. The version goes
// into the attribute unescaped, so markup in it reaches the feed reader as written.
std::string Feed(const HttpsTestServer& server, const std::string& version,
                 const std::string& md5) {
  return "<rss xmlns:sparkle=\"http://x\"><channel><item><releaseNotesLink>" +
         server.Url("/notes.html") + "</releaseNotesLink><enclosure sparkle:version=\"" + version +
         "\" urlWin64=\"" + server.Url("/setup.exe") + "\" lengthWin64=\"" +
         std::to_string(kInstaller.size()) + "\" MD5Win64=\"" + md5 + "\"/></item></channel></rss>";
}

} // namespace

class UpdateWindowTest : public QObject {
  Q_OBJECT

  // One engine wired to a Qt host, a recording launcher and a loopback server.
  struct Rig {
    // Members are destroyed in reverse order, and the order matters: the host, built from the
    // engine, goes first, then the engine, and only then the launcher, settings, folder and server
    // that the engine was pointed at.
    HttpsTestServer server;
    QTemporaryDir dir;
    MemorySettings settings;
    RecordingLauncher launcher;
    UpdaterEngine engine;
    QtUpdaterHost host{engine};
    QStringList messages;
    QList<QUrl> opened;
    int quits = 0;

    Rig(const std::string& version, const std::string& md5, const char* platform = "Win64") {
      server.Set("/feed", {200, Feed(server, version, md5)});
      server.Set("/setup.exe", {200, kInstaller});
      // A local image and a local link sit beside the web link, so the window gets addresses it
      // must not pass to the browser.
      server.Set("/notes.html",
                 {200, "<h1>What is new</h1><p>Faster.</p><img src=\"file:///etc/hostname\">"
                       "<a href=\"https://www.example.com/more\">more</a>"
                       "<a href=\"file:///etc/passwd\">local</a>"});
      engine.SetHost(&host);
      engine.SetSettings(&settings);
      engine.SetLauncher(&launcher);
      engine.SetCaFile(server.CaFile());
      engine.SetDownloadFolder(ToStdString(dir.path()));
      engine.SetRunningVersion("4.0.3");
      engine.SetPlatform(platform);
      // A real message box would hold the test until someone closed it, and a real quit would end
      // the program; the three recorders only note that they were called.
      host.SetMessageRunner([this](QWidget*, const QString& text) { messages << text; });
      host.SetUrlOpener([this](const QUrl& url) { opened << url; });
      host.SetQuitter([this] { ++quits; });
      // Comes last because it already uses the settings given above. With an empty store it counts
      // as a first launch and starts no search, so the check in Offer is the first one.
      engine.Init(server.Url("/feed"), "Sorvane");
    }
    // Runs before the members are destroyed, so the window goes while its host and engine still
    // exist. If it has already closed, the pointer is null and the delete does nothing.
    ~Rig() { delete host.Window(); }

    // Runs a manual check and returns the window once it is visible, or null after 10 seconds, so
    // callers test the result first. The pointer is good only until the window closes.
    UpdateWindow* Offer() {
      engine.CheckForUpdates();
      if (!QTest::qWaitFor([&] { return host.Window() && host.Window()->isVisible(); }, 10000))
        return nullptr;
      return host.Window();
    }
  };

private slots:
  // Qt reads the proxy environment variables on this platform and the
  // system's setting on Windows.
  void transfersTakeTheSystemProxy() {
    qputenv("http_proxy", "http://proxy.example:3128");
    qputenv("https_proxy", "http://proxy.example:3128");
    // Cleared so that a value inherited from the shell can neither exempt the address nor supply a
    // proxy once the other two are unset.
    qunsetenv("no_proxy");
    qunsetenv("all_proxy");
    QCOMPARE(SystemProxyFor("https://updates.example/appcast.xml"),
             std::string("proxy.example:3128"));
    qunsetenv("http_proxy");
    qunsetenv("https_proxy");
    QCOMPARE(SystemProxyFor("https://updates.example/appcast.xml"), std::string());
  }

  void checkOfferDownloadVerifyInstall() {
    Rig rig("5.0", Md5Hex(kInstaller));
    UpdateWindow* window = rig.Offer();
    QVERIFY(window);
    QVERIFY(rig.host.TickTimer().isActive());
    QCOMPARE(rig.host.TickTimer().interval(), 20);
    QCOMPARE(window->windowTitle(), QString("Software Update"));
    QCOMPARE(window->Info1()->text(), QString("A new version of Sorvane is available!"));
    QCOMPARE(window->Info2()->text(),
             QString("Sorvane 5.0 is now available\u2014you have 4.0.3. Would you like to "
                     "download it now?"));
    // The notes come by a transfer of their own, which may end after the window is shown.
    QTRY_VERIFY(window->Web()->toPlainText().contains("What is new"));
    QVERIFY(window->InstallButton()->isVisible());
    QVERIFY(!window->Bar()->isVisible());
    QVERIFY(rig.launcher.launched.empty());

    // Links go to the system browser, web links only.
    emit window->Web()->anchorClicked(QUrl("https://www.example.com/more"));
    emit window->Web()->anchorClicked(QUrl("file:///etc/passwd"));
    QCOMPARE(rig.opened, QList<QUrl>({QUrl("https://www.example.com/more")}));

    QList<int> barValues;
    // Connected before the click so that no value is missed. The signal fires on changes only, so
    // a last entry of 100 means that the bar ended full.
    connect(window->Bar(), &QProgressBar::valueChanged, [&](int v) { barValues << v; });
    // The click is handled before mouseClick returns, so the switch to the downloading look can be
    // checked at once.
    QTest::mouseClick(window->InstallButton(), Qt::LeftButton);
    QVERIFY(!window->InstallButton()->isVisible());
    QCOMPARE(window->InstallButton()->text(), QString("Downloading..."));
    QVERIFY(!window->LaterButton()->isVisible());
    QVERIFY(!window->SkipButton()->isVisible());
    QVERIFY(window->Bar()->isVisible());
    QVERIFY(window->CancelButton()->isVisible());
    // Cancel is shown from the start but stays disabled until the 2000 ms timer fires.
    QVERIFY(!window->CancelButton()->isEnabled());
    QVERIFY(window->EnableCancelButtonTimer()->isActive());
    QCOMPARE(window->EnableCancelButtonTimer()->interval(), 2000);

    // A launch is recorded only after the length and digest have matched, so one entry here stands
    // for the whole path from download to start.
    QTRY_COMPARE_WITH_TIMEOUT(rig.launcher.launched.size(), size_t(1), 10000);
    QVERIFY(!barValues.isEmpty());
    QCOMPARE(barValues.last(), 100);
    QCOMPARE(rig.quits, 1);
    QVERIFY(rig.messages.isEmpty());
    const auto launched = rig.launcher.launched[0];
    QCOMPARE(launched.filename().string(), std::string("install.exe"));
    QCOMPARE(std::filesystem::file_size(launched), kInstaller.size());
    QTRY_VERIFY(!rig.host.Window()); // the window closed as the program quits
  }

  void feedTextsArePlainAndOtherPlatformsGetNoInstall() {
    // With an empty platform name the item is still offered, but without Install, and the text
    // drops its question.
    Rig rig("<b>6</b>", Md5Hex(kInstaller), "");
    UpdateWindow* window = rig.Offer();
    QVERIFY(window);
    // A QLabel left at its default format would guess that <b>6</b> is rich text and show a bold
    // 6.
    QCOMPARE(window->Info1()->textFormat(), Qt::PlainText);
    QCOMPARE(window->Info2()->textFormat(), Qt::PlainText);
    QCOMPARE(window->Info2()->text(),
             QString("Sorvane <b>6</b> is now available for download\u2014you have 4.0.3."));
    QVERIFY(!window->InstallButton()->isVisible());
    QVERIFY(window->LaterButton()->isVisible());
    // Later forgets the offered version.
    QCOMPARE(rig.engine.LastUpdateVersion(), std::string("<b>6</b>"));
    QTest::mouseClick(window->LaterButton(), Qt::LeftButton);
    QTRY_VERIFY(!rig.host.Window());
    QCOMPARE(rig.engine.LastUpdateVersion(), std::string());
    QVERIFY(rig.launcher.launched.empty());
  }

  void aWrongDigestFailsAndTheWindowStaysInItsDownloadingLook() {
    // 32 letters b have the shape of an MD5 digest, so the item counts as installable and the
    // download runs; only the comparison at the end fails.
    Rig rig("5.0", std::string(32, 'b'));
    UpdateWindow* window = rig.Offer();
    QVERIFY(window);
    QTest::mouseClick(window->InstallButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(rig.messages.size(), qsizetype(1), 10000);
    QCOMPARE(ToStdString(rig.messages[0]), UpdaterEngine::kFailedToDownloadFile2);
    QVERIFY(window->Bar()->isVisible());
    QVERIFY(window->CancelButton()->isVisible());
    QVERIFY(!window->InstallButton()->isVisible());
    QVERIFY(rig.launcher.launched.empty());
    QCOMPARE(rig.quits, 0);
    QVERIFY(QDir(rig.dir.path()).isEmpty()); // nothing kept on disk
  }

  // A plain window has no default or cancel button of its own: Return
  // presses Install and Escape Later; while downloading, Escape presses
  // Cancel once it is enabled. The keys reach the window from the notes.
  void returnPressesInstallAndEscapeLaterThenCancel() {
    Rig rig("5.0", Md5Hex(kInstaller));
    UpdateWindow* window = rig.Offer();
    QVERIFY(window);
    QTest::keyClick(window->Web(), Qt::Key_Escape);
    QTRY_VERIFY(!rig.host.Window());
    QCOMPARE(rig.engine.LastUpdateVersion(), std::string()); // Later, not Skip
    QVERIFY(!rig.settings.values.contains(rig.engine.RegKeyName() + "/SkippedVersion"));

    HttpsAnswer slow{200, kInstaller};
    // The answer is held back 4000 ms, twice the time until Cancel is enabled, so the download is
    // still running when Escape can press it.
    slow.delayMs = 4000;
    rig.server.Set("/setup.exe", slow);
    window = rig.Offer();
    QVERIFY(window);
    // Turns null by itself when the window is deleted, so the checks after Escape need not touch a
    // dead pointer.
    QPointer<UpdateWindow> guard(window);
    // Once the notes are in, their transfer has ended, and the count of 1 below is the installer's
    // alone.
    QTRY_VERIFY(window->Web()->toPlainText().contains("What is new"));
    QTest::keyClick(window->Web(), Qt::Key_Return);
    QVERIFY(window->Bar()->isVisible());
    QVERIFY(window->CancelButton()->isVisible());
    QVERIFY(!window->InstallButton()->isVisible());
    QCOMPARE(rig.engine.TransfersRunning(), size_t(1));
    // Return does not start a second download; Escape waits for Cancel.
    QTest::keyClick(window->Web(), Qt::Key_Return);
    QTest::keyClick(window->Web(), Qt::Key_Escape);
    QVERIFY(guard);
    QCOMPARE(rig.engine.TransfersRunning(), size_t(1));
    QTRY_VERIFY_WITH_TIMEOUT(window->CancelButton()->isEnabled(), 5000);
    QTest::keyClick(window->Web(), Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    QTRY_COMPARE(rig.engine.TransfersRunning(), size_t(0));
    QVERIFY(rig.messages.isEmpty());
    QVERIFY(rig.launcher.launched.empty());
  }

  // As in a dialog, Return on a focused button presses that button.
  void returnOnAFocusedButtonPressesThatButton() {
    Rig rig("5.0", Md5Hex(kInstaller));
    UpdateWindow* window = rig.Offer();
    QVERIFY(window);
    // From the notes Return would press Install; with the focus on Skip it must reach Skip, which
    // the stored version proves.
    window->SkipButton()->setFocus();
    QTest::keyClick(window->SkipButton(), Qt::Key_Return);
    QTRY_VERIFY(!rig.host.Window());
    QCOMPARE(rig.settings.values[rig.engine.RegKeyName() + "/SkippedVersion"], std::string("5.0"));
    // The notes may still be on their way when the window closes, so their transfer is given time
    // to end.
    QTRY_COMPARE(rig.engine.TransfersRunning(), size_t(0));
  }

  void skipKeepsTheVersionAndClosingStopsADownloadQuietly() {
    Rig rig("5.0", Md5Hex(kInstaller));
    UpdateWindow* window = rig.Offer();
    QVERIFY(window);
    QTest::mouseClick(window->SkipButton(), Qt::LeftButton);
    QTRY_VERIFY(!rig.host.Window());
    QCOMPARE(rig.settings.values[rig.engine.RegKeyName() + "/SkippedVersion"], std::string("5.0"));
    // Unlike Later, Skip leaves the last offered version in place.
    QCOMPARE(rig.engine.LastUpdateVersion(), std::string("5.0"));

    HttpsAnswer slow{200, kInstaller};
    slow.delayMs = 3000;
    rig.server.Set("/setup.exe", slow);
    window = rig.Offer(); // a manual check offers the skipped version
    QVERIFY(window);
    QTest::mouseClick(window->InstallButton(), Qt::LeftButton);
    // Closed right after the click, while Cancel is still disabled: closing has to stop the
    // download without that button, and without a message.
    window->close();
    QTRY_COMPARE(rig.engine.TransfersRunning(), size_t(0));
    QVERIFY(rig.messages.isEmpty());
    QVERIFY(rig.launcher.launched.empty());
  }
};

} // namespace update_window_test

// Q_OBJECT on a class declared in a .cpp needs the .moc include below; without it the meta-object
// functions have no definition and linking fails.
SORVANE_UI_TEST(update_window_test, update_window_test::UpdateWindowTest);
#include "update_window_test.moc"
