// The self-updater: decides at start-up whether to search, fetches the update
// feed, offers the first newer release through the host's update window, and
// downloads, checks and starts the installer. Qt-free: the host gives it a
// timer (which calls Tick), message boxes, the window, settings and a launcher.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/debug_log.h"
#include "updater/installer_file.h"
#include "updater/transfer_pool.h"
#include "updater/update_feed.h"
#include "updater/updater_host.h"

namespace sorvane {

// How a download ended.
struct DownloadOutcome {
  enum class Kind { Verified, Cancelled, Failed };
  Kind kind = Kind::Failed;
  std::string message;                      // for Failed: what the user is told
  std::shared_ptr<InstallerFile> installer; // for Verified
};

class UpdaterEngine {
public:
  static constexpr std::string_view kFailedToFindUpdate =
      "An error occurred in retrieving update information. Please try again later.";
  static constexpr std::string_view kLanguage = "?";
  static constexpr std::string_view kNoInternetConnection = "No Internet connection available.";
  static constexpr std::string_view kYouhavethecurrentversion =
      "You have the current version of %.";
  static constexpr std::string_view kNetworkError = "Download failed with a network error.";
  static constexpr std::string_view kFailedToDownloadFile =
      "Failed to download file. We got less bytes than we should.";
  static constexpr std::string_view kFailedToDownloadFileTooLarge =
      "Failed to download file. We got more bytes than we should.";
  static constexpr std::string_view kFailedToDownloadFile2 =
      "Failed to download file. The file does not match the checksum.";
  static constexpr std::string_view kFailedToWriteUpdater =
      "Failed to write the updater to disc. No update was installed. ";
  static constexpr std::string_view kFailedToLaunchUpdater =
      "Failed to launch the updater. Error %";
  // The line under "Result: … Response: …" of a failed download: known
  // libcurl results and HTTP statuses by name, else the transfer's own reason.
  static std::string DownloadDetailLine(int result, long status, std::string_view reason);
  // The one platform whose installer the feed names.
  static constexpr std::string_view kWin64 = "Win64";

  struct Limits {
    int64_t feedMaxBytes = 4 << 20;
    int64_t feedTimeoutMs = 60'000;
    int64_t notesMaxBytes = 2 << 20;
    int64_t installerMaxBytes = int64_t(1) << 30;
    int64_t installerTimeoutMs = 30 * 60'000;
    int64_t connectTimeoutMs = 10'000;
  };

  UpdaterEngine();
  ~UpdaterEngine();
  UpdaterEngine(const UpdaterEngine&) = delete;
  UpdaterEngine& operator=(const UpdaterEngine&) = delete;

  // --- wiring (before Init) ---
  void SetHost(UpdaterHost* host) { host_ = host; }
  void SetSettings(UpdaterSettings* settings) { settings_ = settings; }
  void SetLauncher(InstallerLauncher* launcher) { launcher_ = launcher; }
  void SetDebugLog(DebugLog* log) { debugLog_ = log; }
  // Where "Updater.log" (the trace of the last failed transfer) is written.
  void SetLogFolder(std::filesystem::path folder) { logFolder_ = std::move(folder); }
  // Where installers are downloaded to (the temporary folder unless set).
  void SetDownloadFolder(std::filesystem::path folder) { downloadFolder_ = std::move(folder); }
  // Whether a host name resolves to an address; the name service unless set.
  using HostResolver = std::function<bool(const std::string& host)>;
  void SetResolver(HostResolver resolver) { resolver_ = std::move(resolver); }
  // A CA bundle trusted instead of the system's store.
  void SetCaFile(std::string file) { caFile_ = std::move(file); }
  void SetProxy(std::string proxy) { proxy_ = std::move(proxy); }
  // The proxy text of a proxy host and port: the host alone for a port of 0
  // or less, else "host:port"; nothing for no host.
  static std::string ProxyText(std::string_view host, int port);
  void SetLimits(const Limits& limits) { limits_ = limits; }
  void SetRunningVersion(std::string_view version) { runningVersion_.assign(version); }
  // "Win64" on 64-bit Windows, empty elsewhere: only there is an installer started.
  void SetPlatform(std::string_view platform) { platform_.assign(platform); }

  // --- start-up ---
  // Stores the feed and the application name; from the second start on, and
  // while automatic checks are on, starts a silent search. An empty or
  // non-https feed address leaves the updater off.
  void Init(std::string_view feedUrl, std::string_view appName);
  bool Enabled() const;
  const std::string& FeedUrl() const { return feedUrl_; }
  const std::string& AppName() const { return appName_; }
  const std::string& RegKeyName() const { return regkeyname_; }
  const std::string& DomainName() const { return domainName_; }
  const std::string& Platform() const { return platform_; }

  // --- searches ---
  // Whether the feed's host name resolves (nothing is connected): a search
  // without it starts no transfer.
  bool HasInternetConnection() const;
  // The system's name service: whether `host` resolves to an address.
  static bool NameResolves(const std::string& host);
  // The menu's check: outcomes and failures are reported to the user.
  void CheckForUpdates() { SearchUpdate(true); }
  // A silent search reports only an offer; failures become debug-log rows.
  void SearchUpdate(bool manual);
  // Advances every transfer; the host's timer calls it.
  void Tick();
  size_t TransfersRunning() const { return pool_ ? pool_->Running() : 0; }

  // --- settings ---
  bool AutomaticallyCheckForUpdates();
  bool SecondLaunchFlag();
  void SetSecondLaunchFlag(bool value);
  std::string LastUpdateVersion();
  void SetLastUpdateVersion(std::string_view version);
  // Written only by "Skip This Version": silent searches pass that version over.
  std::string SkippedVersion();
  void SkipVersion(std::string_view version);

  static std::string MakeRegkeyname(std::string_view address);
  // The host of an address as the URL parser reads it (no port); empty when none.
  static std::string FindDomainName(std::string_view address);

  // --- the update window's transfers ---
  using Id = TransferPool::Id;
  // Fetches release notes (https only, capped); `done` gets the page or,
  // when `ok` is false, the reason.
  Id FetchReleaseNotes(const std::string& url,
                       std::function<void(bool ok, const std::string& text)> done);
  // Downloads the offer's installer and checks its length and digest. None
  // (0) when the offer cannot be installed here. `progress` gets per cent
  // and returns true to stop.
  Id StartDownload(const FeedItem& item, std::function<bool(int percent)> progress,
                   std::function<void(const DownloadOutcome&)> done);
  void Cancel(Id id);
  // Starts a verified installer on the platform the feed names, then quits
  // the program. False, with the message for the user, when it did not start.
  bool LaunchInstaller(const std::shared_ptr<InstallerFile>& installer, std::string& message);

private:
  TransferPool& Pool();
  TransferRequest Request(const std::string& url, int64_t maxBytes, int64_t timeoutMs) const;
  void FeedFinished(bool manual, const TransferResult& result);
  void DownloadFinished(const FeedItem& item, const TransferResult& result,
                        const std::function<void(const DownloadOutcome&)>& done);
  void Report(bool manual, const std::string& message, const std::string& logRow);
  void Log(const std::string& row);
  void WriteFailureLog(const std::string& trace);
  std::optional<std::string> Read(std::string_view name);
  void Write(std::string_view name, std::string_view value);

  UpdaterHost* host_ = nullptr;
  UpdaterSettings* settings_ = nullptr;
  InstallerLauncher* launcher_ = nullptr;
  DebugLog* debugLog_ = nullptr;
  std::filesystem::path logFolder_;
  std::filesystem::path downloadFolder_;
  std::string caFile_;
  std::string proxy_;
  HostResolver resolver_;
  Limits limits_;
  std::string runningVersion_ = "0";
  std::string platform_;

  std::string feedUrl_;
  std::string appName_;
  std::string regkeyname_;
  std::string domainName_;
  // Last: transfers end (and drop their handlers) before the rest goes.
  std::unique_ptr<TransferPool> pool_;
};

} // namespace sorvane
