/*
 * Runs the updater engine against a loopback HTTPS server, with a host, settings store and
 * launcher that record what the engine asks of them. The fixture wires these up; a test then puts
 * answers on the server, calls Start to store the feed address as a first launch and Search to run
 * one check to its end. Transfers move only when Tick is called, so tests tick until a condition
 * holds and then look at offers, messages, log rows and request counts. The download tests reuse
 * the fixture and add helpers that fetch an installer and collect its outcome.
 */
#include "updater/updater_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "updater/https_test_server.h"
#include "updater/updater_test_util.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using test_support::HttpsAnswer;
using test_support::HttpsTestServer;
using test_support::MemorySettings;
using test_support::RecordingHost;
using test_support::RecordingLauncher;
using test_support::TickUntil;

// Has the shape of a digest but belongs to no body: enough for an offer, while downloads get
// theirs from Md5Hex.
constexpr char kDigest[] = "0123456789abcdef0123456789abcdef";

// The defaults make a complete item that can be installed, so a test passes only the parts it is
// about.
std::string Feed(const std::string& version, const std::string& url = "https://h/a.exe",
                 const std::string& length = "10", const std::string& md5 = kDigest) {
  return "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://x\"><channel><item>"
         "<releaseNotesLink>https://notes</releaseNotesLink>"
         "<enclosure sparkle:shortVersionString=\"" +
         version + "\" urlWin64=\"" + url + "\" lengthWin64=\"" + length + "\" MD5Win64=\"" + md5 +
         "\"/></item></channel></rss>";
}

class UpdaterEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device random;
    // A random name gives each test a folder of its own, which serves both the log and the
    // downloads.
    folder_ = fs::temp_directory_path() / ("sorvane-updater-test-" + std::to_string(random()));
    fs::create_directories(folder_);
    engine.SetHost(&host);
    engine.SetSettings(&settings);
    engine.SetLauncher(&launcher);
    engine.SetDebugLog(&log);
    engine.SetLogFolder(folder_);
    engine.SetDownloadFolder(folder_);
    // The server's CA is made afresh for each test and no system store knows it, so the engine has
    // to be told to trust it.
    engine.SetCaFile(server.CaFile());
    engine.SetRunningVersion("4.0.3");
    engine.SetPlatform(UpdaterEngine::kWin64);
    UpdaterEngine::Limits limits;
    // Short enough that an answer delayed by 4000 ms runs into it.
    limits.feedTimeoutMs = 1500;
    // 65536 bytes: small enough for a test to exceed with 100 KiB, large enough for the ordinary
    // feeds here.
    limits.feedMaxBytes = 64 * 1024;
    engine.SetLimits(limits);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // A first start on the feed path: stores the feed, searches nothing.
  void Start(const std::string& path) {
    // An empty store makes the Init below a first launch, which stores the address but does not
    // search. Without this, a second Start in the same test would begin a search of its own.
    settings.values.clear();
    engine.Init(server.Url(path), "Sorvane");
    ASSERT_EQ(engine.TransfersRunning(), 0u);
  }
  // Runs one search to its end.
  void Search(bool manual) {
    // Nothing moves between ticks, so the search is ticked until no transfer is left. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    engine.SearchUpdate(manual);
    ASSERT_TRUE(TickUntil(engine, [&] { return engine.TransfersRunning() == 0; }));
  }
  bool LogHas(const std::string& text) const {
    for (const std::string& row : log.Rows())
      if (row.find(text) != std::string::npos)
        return true;
    return false;
  }

  HttpsTestServer server;
  RecordingHost host;
  MemorySettings settings;
  RecordingLauncher launcher;
  DebugLog log;
  // Declared after the host, settings, launcher and log it points to, so it is destroyed before
  // them.
  UpdaterEngine engine;
  fs::path folder_;
};

TEST_F(UpdaterEngineTest, NewerVersionIsOfferedFromAFeedAddressWithAPort) {
  server.Set("/updates/appcast.xml", {200, Feed("5.0")});
  Start("/updates/appcast.xml");
  EXPECT_EQ(engine.DomainName(), "127.0.0.1"); // the port is not part of the host
  // Slashes become dashes and colons are dropped. With port 8443 the key would be
  // https--127.0.0.18443-updates-appcast.xml, so another port or path gives another key.
  EXPECT_EQ(engine.RegKeyName(),
            "https--127.0.0.1" + std::to_string(server.Port()) + "-updates-appcast.xml");
  Search(false);
  ASSERT_EQ(host.offers.size(), 1u);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.offers[0].item.version, "5.0");
  EXPECT_EQ(host.offers[0].item.releaseNotesUrl, "https://notes");
  EXPECT_EQ(host.offers[0].appName, "Sorvane");
  EXPECT_EQ(host.offers[0].runningVersion, "4.0.3");
  EXPECT_TRUE(host.offers[0].installHere);
  // An offer also stores its version, even when the check was automatic.
  EXPECT_EQ(engine.LastUpdateVersion(), "5.0");
  EXPECT_EQ(host.startTicking, 1);

  // Elsewhere than on the platform the feed names, the offer has no Install.
  engine.SetPlatform("");
  Search(true);
  ASSERT_EQ(host.offers.size(), 2u);
  EXPECT_FALSE(host.offers[1].installHere);
  EXPECT_EQ(host.startTicking, 1); // the timer is started once
}

TEST_F(UpdaterEngineTest, SameOrOlderVersionIsNotOffered) {
  for (const char* version : {"4.0.3", "4.0.1"}) {
    server.Set("/feed", {200, Feed(version)});
    Start("/feed");
    // The host lives for the whole test and Start does not clear it, so messages from the version
    // before are dropped here.
    host.messages.clear();
    // A silent check that finds nothing new says nothing; the manual one below must answer,
    // because the user is waiting for it.
    Search(false);
    EXPECT_TRUE(host.messages.empty()) << version;
    Search(true);
    ASSERT_EQ(host.messages.size(), 1u) << version;
    EXPECT_EQ(host.messages[0], "You have the current version of Sorvane.");
    EXPECT_TRUE(host.offers.empty());
  }
}

TEST_F(UpdaterEngineTest, SkippedVersionIsPassedOverBySilentChecksOnly) {
  server.Set("/feed", {200, Feed("5.0")});
  Start("/feed");
  engine.SkipVersion("5.0");
  Search(false);
  EXPECT_TRUE(host.offers.empty());
  EXPECT_TRUE(host.messages.empty());
  Search(true);
  ASSERT_EQ(host.offers.size(), 1u);
  EXPECT_EQ(host.offers[0].item.version, "5.0");
}

TEST_F(UpdaterEngineTest, FailedChecksAreShownWhenManualAndLoggedWhenAutomatic) {
  std::string big = Feed("5.0");
  // 100 KiB of blanks before <channel> leave the feed valid and offering 5.0, so its size is the
  // only thing that can make it fail.
  big.insert(big.find("<channel>"), std::string(100 * 1024, ' '));
  HttpsAnswer bigUnannounced{200, big};
  // With no announced length the limit can only be noticed while the bytes come in, which is a
  // different path from refusing by the header.
  bigUnannounced.sendLength = false;
  HttpsAnswer slow{200, Feed("5.0")};
  // Beyond the 1500 ms limit set in SetUp.
  slow.delayMs = 4000;
  struct Case {
    const char* name;
    HttpsAnswer answer;
    // A fragment, so the wording around it may change; "imeout" leaves out the first letter to
    // match either case.
    const char* reason; // part of the message and of the log row
  } const cases[] = {
      {"not found", {404, "<html/>"}, "HTTP status 404"},
      {"redirect to http", {302, "", "http://127.0.0.1:1/feed"}, "not https"},
      {"oversized body", {200, big}, "larger than"},
      {"oversized body without a length", bigUnannounced, "larger than"},
      {"timeout", slow, "imeout"},
      {"html page", {200, "<html><body>hello"}, "not valid XML"},
      {"no usable item", {200, "<rss><channel><item/></channel></rss>"}, "no release"},
  };
  for (const Case& c : cases) {
    server.Set("/feed", c.answer);
    Start("/feed");
    host.messages.clear();
    // Compared after the silent check to prove that this check added a row, and that the last row
    // is not left over from the case before.
    const size_t rows = log.Count();
    Search(false);
    EXPECT_TRUE(host.messages.empty()) << c.name;
    ASSERT_GT(log.Count(), rows) << c.name;
    EXPECT_NE(log.Rows().back().find(c.reason), std::string::npos)
        << c.name << ": " << log.Rows().back();
    Search(true);
    ASSERT_EQ(host.messages.size(), 1u) << c.name;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with that text.
    EXPECT_EQ(host.messages[0].rfind(UpdaterEngine::kFailedToFindUpdate, 0), 0u) << c.name;
    EXPECT_NE(host.messages[0].find(c.reason), std::string::npos)
        << c.name << ": " << host.messages[0];
    EXPECT_TRUE(host.offers.empty()) << c.name;
  }
}

TEST_F(UpdaterEngineTest, CertificatesAreVerified) {
  server.Set("/feed", {200, Feed("5.0")});
  engine.SetCaFile(server.OtherCaFile());
  Start("/feed");
  Search(true);
  EXPECT_TRUE(host.offers.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].rfind(UpdaterEngine::kFailedToFindUpdate, 0), 0u);
  // The trace of the failed transfer is kept for the user to send.
  std::ifstream trace(folder_ / "Updater.log");
  EXPECT_TRUE(trace.good());
}

TEST_F(UpdaterEngineTest, RedirectsAreFollowedOverHttpsUpToThree) {
  server.Set("/feed", {200, Feed("5.0")});
  server.Set("/r1", {302, "", server.Url("/r2")});
  server.Set("/r2", {301, "", server.Url("/r3")});
  server.Set("/r3", {302, "", server.Url("/feed")});
  // From /r1 it is three redirects to the feed, by way of /r2 and /r3. /r0 puts one more in front,
  // so the same chain becomes four.
  server.Set("/r0", {302, "", server.Url("/r1")});
  Start("/r1");
  Search(true);
  ASSERT_EQ(host.offers.size(), 1u);
  Start("/r0"); // a fourth redirect is too many
  Search(true);
  // Still the offer from the first search; the second one ends in a message instead.
  EXPECT_EQ(host.offers.size(), 1u);
  EXPECT_EQ(host.messages.size(), 1u);
}

// A host whose name does not resolve: the menu's check says so, the silent
// one only logs; neither starts a transfer, so an earlier failure's log stays.
TEST_F(UpdaterEngineTest, UnresolvableHostMeansNoInternetConnectionAndNoTransfer) {
  server.Set("/feed", {200, Feed("5.0")});
  std::vector<std::string> looked;
  bool resolves = false;
  // Takes the place of the name lookup. Both variables are captured by reference, so setting
  // resolves later changes the answer without a new resolver.
  engine.SetResolver([&](const std::string& name) {
    looked.push_back(name);
    return resolves;
  });
  // A marker: a transfer that failed would write its own trace here. The temporary stream closes
  // at the end of the statement, so the text is on disk before the engine runs.
  std::ofstream(folder_ / "Updater.log") << "earlier failure";
  Start("/feed");
  engine.SearchUpdate(true);
  // The lookup comes before the transfer, so there is nothing to tick and the message is there as
  // soon as the call returns.
  EXPECT_EQ(engine.TransfersRunning(), 0u);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], UpdaterEngine::kNoInternetConnection);
  engine.SearchUpdate(false);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(LogHas("automatic update check: the name 127.0.0.1 does not resolve"));
  // The search at start (second launch) as well.
  engine.Init(server.Url("/feed"), "Sorvane");
  EXPECT_EQ(engine.TransfersRunning(), 0u);
  // The timer is started for a transfer, and none has been started yet.
  EXPECT_EQ(host.startTicking, 0);
  EXPECT_EQ(server.Requests("/feed"), 0);
  // One lookup each for the manual, the silent and the start-up search. The first launch inside
  // Start does not search and so looks nothing up.
  EXPECT_EQ(looked, (std::vector<std::string>{"127.0.0.1", "127.0.0.1", "127.0.0.1"}));
  std::ifstream kept(folder_ / "Updater.log");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "earlier failure");
  // Once the name resolves, the search runs.
  resolves = true;
  Search(true);
  EXPECT_EQ(server.Requests("/feed"), 1);
  EXPECT_EQ(host.offers.size(), 1u);
}

TEST(UpdaterEngineNames, NameServiceResolvesAnAddressAndNoEmptyName) {
  EXPECT_TRUE(UpdaterEngine::NameResolves("127.0.0.1"));
  EXPECT_FALSE(UpdaterEngine::NameResolves(""));
}

TEST_F(UpdaterEngineTest, EachCheckReportsWithItsOwnManualFlag) {
  // A slow silent check and a quick manual one overlap: only the manual one
  // is shown, and the silent one still ends (in the log).
  HttpsAnswer slow{404, "x"};
  slow.delayMs = 300;
  server.Set("/slow", slow);
  server.Set("/quick", {404, "x"});
  Start("/slow");
  engine.SearchUpdate(false);
  // A new address has a new key, so this is a first launch and adds no search. The transfer
  // already running for /slow keeps its own address.
  engine.Init(server.Url("/quick"), "Sorvane");
  engine.SearchUpdate(true);
  engine.SearchUpdate(false);
  ASSERT_TRUE(TickUntil(engine, [&] { return engine.TransfersRunning() == 0; }));
  EXPECT_EQ(server.Requests("/slow"), 1);
  // One manual and one silent request; together with /slow that makes three checks running at
  // once.
  EXPECT_EQ(server.Requests("/quick"), 2);
  ASSERT_EQ(host.messages.size(), 1u);
  int silentRows = 0;
  for (const std::string& row : log.Rows())
    silentRows += row.find("automatic update check failed") != std::string::npos;
  // Both silent checks end in the log, the slow one and the quick one, while the manual one is
  // told to the user only.
  EXPECT_EQ(silentRows, 2);
}

TEST_F(UpdaterEngineTest, AMessageShownInsideATickDoesNotAdvanceTransfers) {
  // A modal message box runs an event loop whose timer ticks again: those
  // ticks must leave the other transfers alone until the box is closed.
  struct NestedHost : RecordingHost {
    UpdaterEngine* engine = nullptr;
    std::vector<size_t> runningDuringMessage;
    void ShowMessage(const std::string& text) override {
      // Recorded first, so the message is in the list before the nested ticks begin.
      RecordingHost::ShowMessage(text);
      // 50 ticks with 2 ms between them stand for a box that stays open for about 100 ms.
      for (int i = 0; i < 50; ++i) {
        engine->Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      runningDuringMessage.push_back(engine->TransfersRunning());
    }
  } nested;
  nested.engine = &engine;
  engine.SetHost(&nested);
  server.Set("/quick", {404, "x"});
  HttpsAnswer later{404, "x"};
  later.delayMs = 500; // well after the quick one, even on a busy machine
  server.Set("/later", later);
  Start("/later");
  engine.SearchUpdate(true);
  engine.Init(server.Url("/quick"), "Sorvane");
  engine.SearchUpdate(true);
  ASSERT_TRUE(TickUntil(engine, [&] { return engine.TransfersRunning() == 0; }));
  ASSERT_EQ(nested.messages.size(), 2u);
  // The transfer that brought the message is no longer counted while the message is shown; the 1
  // is the one to /later, still open.
  EXPECT_EQ(nested.runningDuringMessage[0], 1u);
}

TEST_F(UpdaterEngineTest, StartUpSearchesFromTheSecondLaunchWhileAutomaticChecksAreOn) {
  server.Set("/feed", {200, Feed("5.0")});
  engine.Init(server.Url("/feed"), "Sorvane");
  EXPECT_EQ(engine.TransfersRunning(), 0u); // first launch
  EXPECT_EQ(host.startTicking, 0);
  // The first Init sets this flag for the key, and it is what lets the next Init search.
  EXPECT_TRUE(engine.SecondLaunchFlag());

  engine.Init(server.Url("/feed"), "Sorvane");
  // Checked before any tick: Init itself started the search.
  EXPECT_EQ(engine.TransfersRunning(), 1u);
  ASSERT_TRUE(TickUntil(engine, [&] { return engine.TransfersRunning() == 0; }));
  EXPECT_EQ(host.offers.size(), 1u);

  // Stored as text under the feed's key, where the engine reads it at the next Init.
  settings.values[engine.RegKeyName() + "/automaticallyChecksForUpdates"] = "FALSE";
  engine.Init(server.Url("/feed"), "Sorvane");
  EXPECT_EQ(engine.TransfersRunning(), 0u);

  // A changed address is a new key: a first launch again.
  engine.Init(server.Url("/other/appcast.xml"), "Sorvane");
  EXPECT_EQ(engine.TransfersRunning(), 0u);

  // No feed address: the updater is off and touches nothing.
  const size_t values = settings.values.size();
  engine.Init("", "Sorvane");
  EXPECT_FALSE(engine.Enabled());
  EXPECT_EQ(settings.values.size(), values);
  // An address that is not https is treated like no address at all.
  engine.Init("http://plain/updates/appcast.xml", "Sorvane");
  EXPECT_FALSE(engine.Enabled());
}

TEST_F(UpdaterEngineTest, SettingsThatCannotBeReadGiveDefaultsAndFailedWritesAreLogged) {
  engine.Init(server.Url("/feed"), "Sorvane");
  // Set after Init, which has already stored the second-launch flag. The false below is therefore
  // the default for a failed read and not the stored value.
  settings.failReads = true;
  // Automatic checks default to on, so a store that cannot be read does not turn them off.
  EXPECT_TRUE(engine.AutomaticallyCheckForUpdates());
  EXPECT_FALSE(engine.SecondLaunchFlag());
  EXPECT_EQ(engine.LastUpdateVersion(), "");
  settings.failWrites = true;
  // A failed write is not reported to the caller; the log row is the only sign of it.
  engine.SetLastUpdateVersion("5.0");
  EXPECT_TRUE(LogHas("LastUpdateVersion could not be written"));
}

TEST(UpdaterEngineNames, KeyNameAndHostComeFromTheFeedAddress) {
  EXPECT_EQ(UpdaterEngine::MakeRegkeyname("https://updates.sorvane.com/updates/appcast.xml"),
            "https--updates.sorvane.com-updates-appcast.xml");
  EXPECT_EQ(UpdaterEngine::FindDomainName("https://h.example:8443/updates/appcast.xml"),
            "h.example");
  // The user part before @ is cut off just as the port is, and a text that is no address gives an
  // empty name.
  EXPECT_EQ(UpdaterEngine::FindDomainName("https://user@h.example/x"), "h.example");
  EXPECT_EQ(UpdaterEngine::FindDomainName("no address"), "");
}

// --- downloads ---

class UpdaterDownloadTest : public UpdaterEngineTest {
protected:
  // Length and digest are taken from the body passed in, so it must be the body that the server
  // holds at that path. Tests that want a mismatch change a field afterwards.
  FeedItem Item(const std::string& body, const std::string& path = "/setup.exe") {
    FeedItem item;
    item.version = "5.0";
    item.installerUrl = server.Url(path);
    item.length = static_cast<int64_t>(body.size());
    item.md5 = Md5Hex(body);
    return item;
  }
  // Starts a download and ticks until its end is reported. The callbacks write to locals of this
  // function, which works because it does not return before the outcome is in.
  DownloadOutcome Download(const FeedItem& item) {
    DownloadOutcome outcome;
    bool ended = false;
    const auto id = engine.StartDownload(
        item,
        [&](int percent) {
          progress.push_back(percent);
          // Returning false lets the download go on.
          return false;
        },
        [&](const DownloadOutcome& o) {
          outcome = o;
          ended = true;
        });
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(TickUntil(engine, [&] { return ended; }));
    return outcome;
  }
  // Not cleared between downloads, so a test with several of them sees all their values in one
  // row.
  std::vector<int> progress;
};

TEST_F(UpdaterDownloadTest, AVerifiedInstallerIsWrittenPrivatelyAndStartedOnlyWhenLaunched) {
  const std::string body(200000, 'x');
  server.Set("/setup.exe", {200, body});
  FeedItem item = Item(body);
  // Upper case on purpose: Md5Hex and the feed may differ in case, and the digest must still
  // match.
  for (char& c : item.md5)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  DownloadOutcome outcome = Download(item);
  ASSERT_EQ(outcome.kind, DownloadOutcome::Kind::Verified) << outcome.message;
  ASSERT_TRUE(outcome.installer);
  EXPECT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  // A verified download does not start anything; that takes the call to LaunchInstaller below.
  EXPECT_TRUE(launcher.launched.empty());
  const fs::path file = outcome.installer->Path();
  const fs::path privateFolder = outcome.installer->Folder();
  EXPECT_EQ(file.parent_path(), privateFolder);
  EXPECT_EQ(privateFolder.parent_path(), folder_);
  // Read, write and search for the owner, nothing for others, so no other ordinary user can swap
  // the file between check and start. The mask leaves out the special mode bits.
  EXPECT_EQ(fs::status(privateFolder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::file_size(file), body.size());

  std::string message;
  ASSERT_TRUE(engine.LaunchInstaller(outcome.installer, message));
  ASSERT_EQ(launcher.launched.size(), 1u);
  EXPECT_EQ(launcher.launched[0], file);
  EXPECT_EQ(host.quits, 1);
  // Dropping the installer object removes its file and folder unless it has been started, since a
  // running installer still needs them.
  outcome.installer.reset();
  EXPECT_TRUE(fs::exists(file)); // started installers stay

  // An installer that does not start is removed with its folder.
  outcome = Download(Item(body));
  ASSERT_EQ(outcome.kind, DownloadOutcome::Kind::Verified);
  launcher.succeed = false;
  // Copied while the installer object exists, because it is gone when the folder is looked for.
  const fs::path second = outcome.installer->Folder();
  EXPECT_FALSE(engine.LaunchInstaller(outcome.installer, message));
  EXPECT_EQ(message, "Failed to launch the updater. Error 193");
  outcome.installer.reset();
  EXPECT_FALSE(fs::exists(second));
  // Still 1, from the first launch: when the installer does not start, the program must keep
  // running.
  EXPECT_EQ(host.quits, 1);
}

TEST_F(UpdaterDownloadTest, BytesMustMatchTheAnnouncedLengthAndDigest) {
  const std::string body(5000, 'y');
  server.Set("/setup.exe", {200, body});
  struct Case {
    const char* name;
    // Added to the true length of 5000. With 10 more the feed announces 5010 and the body ends
    // early; with 10 less it announces 4990 and the body runs past it. Each has its own message,
    // and the digest is right in both.
    int64_t lengthDelta;
    std::string md5;
    std::string_view message;
  } const cases[] = {
      {"wrong digest", 0, std::string(32, 'a'), UpdaterEngine::kFailedToDownloadFile2},
      {"longer than the body", 10, Md5Hex(body), UpdaterEngine::kFailedToDownloadFile},
      {"shorter than the body", -10, Md5Hex(body), UpdaterEngine::kFailedToDownloadFileTooLarge},
  };
  for (const Case& c : cases) {
    FeedItem item = Item(body);
    item.length += c.lengthDelta;
    item.md5 = c.md5;
    const DownloadOutcome outcome = Download(item);
    EXPECT_EQ(outcome.kind, DownloadOutcome::Kind::Failed) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
    EXPECT_FALSE(outcome.installer) << c.name;
  }
  // Nothing was left in the download folder.
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename(), "Updater.log");
  EXPECT_TRUE(launcher.launched.empty());
}

TEST_F(UpdaterDownloadTest, OnlyACompleteItemOnThisPlatformIsDownloaded) {
  const std::string body = "installer";
  server.Set("/setup.exe", {200, body});
  // Fails the test when called, so a refused item must not be reported through the callback
  // either.
  const auto nothing = [](const DownloadOutcome&) { FAIL() << "no download expected"; };
  FeedItem noDigest = Item(body);
  noDigest.md5.clear();
  // A return of 0 means that no download was started; accepted ones have another number.
  EXPECT_EQ(engine.StartDownload(noDigest, {}, nothing), 0u);
  FeedItem noLength = Item(body);
  noLength.length = 0;
  EXPECT_EQ(engine.StartDownload(noLength, {}, nothing), 0u);
  FeedItem plain = Item(body);
  plain.installerUrl = "http://127.0.0.1/setup.exe";
  EXPECT_EQ(engine.StartDownload(plain, {}, nothing), 0u);
  engine.SetPlatform("");
  EXPECT_EQ(engine.StartDownload(Item(body), {}, nothing), 0u);
  EXPECT_EQ(engine.TransfersRunning(), 0u);
  // The refusals come before any contact with the server, although it has a good answer ready.
  EXPECT_EQ(server.Requests("/setup.exe"), 0);

  std::string message;
  // No installer is an ordinary refusal, with nothing launched.
  EXPECT_FALSE(engine.LaunchInstaller(nullptr, message));
  EXPECT_TRUE(launcher.launched.empty());
}

TEST_F(UpdaterDownloadTest, FailedAndCancelledDownloads) {
  const std::string body(3000, 'z');
  HttpsAnswer slow{200, body};
  // Keeps the answer back for 2000 ms, so the cancel arrives while the transfer is running.
  slow.delayMs = 2000;
  server.Set("/slow.exe", slow);
  server.Set("/redirect.exe", {302, "", "http://127.0.0.1:1/setup.exe"});
  // Put there so the two endings can be told apart: a cancelled download keeps the version, a
  // failed one clears it.
  engine.SetLastUpdateVersion("5.0");

  DownloadOutcome cancelled;
  bool ended = false;
  const auto id = engine.StartDownload(Item(body, "/slow.exe"), {}, [&](const DownloadOutcome& o) {
    cancelled = o;
    ended = true;
  });
  // One tick gets the transfer under way before it is cancelled.
  engine.Tick();
  engine.Cancel(id);
  // The end is waited for rather than expected at once, because a cancelled download still reports
  // through its callback.
  ASSERT_TRUE(TickUntil(engine, [&] { return ended; }));
  EXPECT_EQ(cancelled.kind, DownloadOutcome::Kind::Cancelled);
  // The user asked for this end, so there is no text to show.
  EXPECT_TRUE(cancelled.message.empty());
  EXPECT_EQ(engine.LastUpdateVersion(), "5.0");

  const DownloadOutcome refused = Download(Item(body, "/redirect.exe"));
  EXPECT_EQ(refused.kind, DownloadOutcome::Kind::Failed);
  EXPECT_EQ(refused.message.rfind(UpdaterEngine::kNetworkError, 0), 0u);
  EXPECT_NE(refused.message.find("not https"), std::string::npos);
  EXPECT_EQ(engine.LastUpdateVersion(), "");

  // This path was never set on the server, which answers such requests with 404. The message
  // carries the number and, on the next line, its explanation.
  const DownloadOutcome missing = Download(Item(body, "/missing.exe"));
  EXPECT_NE(missing.message.find("Response: 404\nFile not found on server."), std::string::npos)
      << missing.message;
}

// Results and statuses without a line of their own show the transfer's reason
// rather than an empty line.
TEST(UpdaterDownloadDetail, KnownResultsAndStatusesByNameOthersKeepTheReason) {
  struct Case {
    int result;
    long status;
    const char* detail;
  };
  static constexpr Case kCases[] = {
      {5, 0, "Failed to find IP for proxy server."},
      {6, 0, "Failed to find IP for update server."},
      {7, 0, "Failed to connect to server."},
      {27, 0, "Out of memory."},
      {0, 404, "File not found on server."},
      {0, 500, "Internal Server Error."},
      {6, 503, "Service Unavailable."},
      {0, 302, "why"},
      {28, 0, "why"},
  };
  // "why" stands for the transfer's own reason and comes back when neither number has a line. When
  // both are set the status decides: 6 with 503 gives "Service Unavailable." and not the line for
  // 6.
  for (const Case& c : kCases)
    EXPECT_EQ(UpdaterEngine::DownloadDetailLine(c.result, c.status, "why"), c.detail)
        << c.result << " " << c.status;
}

// A port of 0 or below counts as none and leaves the host alone. Without a host the result is
// empty even when there is a port, since ":3128" would name no proxy.
TEST(UpdaterProxy, HostAloneForNoPortElseHostColonPortAndNothingWithoutAHost) {
  EXPECT_EQ(UpdaterEngine::ProxyText("proxy.example", 8080), "proxy.example:8080");
  EXPECT_EQ(UpdaterEngine::ProxyText("proxy.example", 0), "proxy.example");
  EXPECT_EQ(UpdaterEngine::ProxyText("proxy.example", -1), "proxy.example");
  EXPECT_EQ(UpdaterEngine::ProxyText("", 3128), "");
}

} // namespace
} // namespace sorvane
