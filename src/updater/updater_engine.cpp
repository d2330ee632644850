/*
 * Carries an update check from the feed to a running installer. Init() sets the feed address, and
 * with it the settings key and host name that the other methods use. SearchUpdate() fetches the
 * feed through a pool made on first use, and FeedFinished() turns the reading into an offer or a
 * message for the host. StartDownload() and DownloadFinished() fetch the installer, check its size
 * and digest and write it out; LaunchInstaller() starts it and asks the host to quit. Transfer
 * callbacks capture this engine and run from Tick(), so nothing is reported unless Tick() is
 * called.
 */
#include "updater/updater_engine.h"

#include <fstream>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include "core/text.h"

namespace sorvane {

namespace {

// The text with its first "%" replaced.
std::string Fill(std::string_view text, std::string_view value) {
  // A "%" inside the value is kept as it is, and a text without "%" comes back unchanged.
  std::string out(text);
  const size_t at = out.find('%');
  if (at != std::string::npos)
    out.replace(at, 1, value);
  return out;
}

std::string WithReason(std::string_view message, std::string_view reason) {
  std::string out(message);
  if (!reason.empty())
    out.append("\n\n").append(reason);
  return out;
}

} // namespace

UpdaterEngine::UpdaterEngine() {
#if defined(_WIN64)
  // StartDownload() and LaunchInstaller() refuse any other platform, while feed checks do not
  // depend on it.
  platform_ = kWin64;
#endif
}

UpdaterEngine::~UpdaterEngine() = default;

bool UpdaterEngine::Enabled() const {
  // The same test as in TransferPool::Start(), so a feed address that passes here is not refused
  // there for its scheme.
  const UrlParts parts = ParseUrl(feedUrl_);
  return !parts.host.empty() && EqualsNoCase(parts.scheme, "https");
}

// The settings store must be in place before this call, because the launch flag and the
// automatic-check setting are read here.
void UpdaterEngine::Init(std::string_view feedUrl, std::string_view appName) {
  feedUrl_.assign(feedUrl);
  regkeyname_ = MakeRegkeyname(feedUrl);
  domainName_ = FindDomainName(feedUrl);
  appName_.assign(appName);
  if (!Enabled())
    return;
  // The first launch finds no flag and makes no check; the flag written below lets the next launch
  // make one. Reading must come before writing.
  if (SecondLaunchFlag() && AutomaticallyCheckForUpdates())
    SearchUpdate(false);
  SetSecondLaunchFlag(true);
}

std::string UpdaterEngine::MakeRegkeyname(std::string_view address) {
  std::string name;
  for (char c : address) {
    if (c == '/')
      name += '-';
    else if (c != ':')
      name += c;
  }
  return name;
}

std::string UpdaterEngine::FindDomainName(std::string_view address) {
  return ParseUrl(address).host;
}

// --- settings ---

std::optional<std::string> UpdaterEngine::Read(std::string_view name) {
  if (!settings_)
    return std::nullopt;
  std::optional<std::string> value = settings_->Read(regkeyname_, name);
  return value;
}

void UpdaterEngine::Write(std::string_view name, std::string_view value) {
  // A failed write is only logged; callers go on as if the value had been stored.
  if (!settings_ || !settings_->Write(regkeyname_, name, value))
    Log("Updater: the setting " + std::string(name) + " could not be written");
}

bool UpdaterEngine::AutomaticallyCheckForUpdates() {
  // Only the text "false" turns checks off, so a missing setting means on. SecondLaunchFlag() is
  // the other way round: missing means false.
  return !EqualsNoCase(Read("automaticallyChecksForUpdates").value_or(""), "false");
}

bool UpdaterEngine::SecondLaunchFlag() {
  return EqualsNoCase(Read("SecondLaunchFlag").value_or(""), "true");
}

void UpdaterEngine::SetSecondLaunchFlag(bool value) {
  Write("SecondLaunchFlag", value ? "true" : "false");
}

std::string UpdaterEngine::LastUpdateVersion() {
  return Read("LastUpdateVersion").value_or("");
}

void UpdaterEngine::SetLastUpdateVersion(std::string_view version) {
  Write("LastUpdateVersion", version);
}

std::string UpdaterEngine::SkippedVersion() {
  return Read("SkippedVersion").value_or("");
}

void UpdaterEngine::SkipVersion(std::string_view version) {
  Write("SkippedVersion", version);
}

// --- transfers ---

TransferPool& UpdaterEngine::Pool() {
  // The pool and the host's ticking begin with the first transfer. The host has to be set by then,
  // since StartTicking() is called only when the pool is created.
  if (!pool_) {
    pool_ = std::make_unique<TransferPool>();
    if (host_)
      host_->StartTicking();
  }
  return *pool_;
}

void UpdaterEngine::Tick() {
  if (pool_)
    pool_->Tick();
}

void UpdaterEngine::Cancel(Id id) {
  if (pool_)
    pool_->Cancel(id);
}

TransferRequest UpdaterEngine::Request(const std::string& url, int64_t maxBytes,
                                       int64_t timeoutMs) const {
  TransferRequest request;
  request.url = url;
  request.maxBytes = maxBytes;
  request.timeoutMs = timeoutMs;
  request.connectTimeoutMs = limits_.connectTimeoutMs;
  request.caFile = caFile_;
  request.proxy = proxy_;
  return request;
}

void UpdaterEngine::Log(const std::string& row) {
  if (debugLog_)
    debugLog_->Append(row);
}

// Automatic checks fail silently for the user and leave only the log row; a manual check also
// shows the message.
void UpdaterEngine::Report(bool manual, const std::string& message, const std::string& logRow) {
  Log(logRow);
  if (manual && host_)
    host_->ShowMessage(message);
}

void UpdaterEngine::WriteFailureLog(const std::string& trace) {
  if (logFolder_.empty())
    return;
  std::string text;
  for (char c : trace) {
#ifdef _WIN32
    // Adds a carriage return only where one is missing, so line ends that are already complete are
    // not doubled. The file is opened in binary mode for the same reason.
    if (c == '\n' && (text.empty() || text.back() != '\r'))
      text += '\r';
#endif
    text += c;
  }
  // Each failure replaces the log, so it holds the latest trace only.
  std::ofstream out(logFolder_ / "Updater.log", std::ios::binary | std::ios::trunc);
  out << text; // a log that cannot be written is no reason to stop
}

// Blocks the calling thread until the lookup ends. On Windows the lookup needs Winsock running,
// which libcurl's global setup starts; SearchUpdate() gets there first through Enabled() and
// ParseUrl().
bool UpdaterEngine::NameResolves(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
    return false;
  const bool any = found != nullptr;
  freeaddrinfo(found);
  return any;
}

bool UpdaterEngine::HasInternetConnection() const {
  return resolver_ ? resolver_(domainName_) : NameResolves(domainName_);
}

void UpdaterEngine::SearchUpdate(bool manual) {
  // A check asked for by the user forgets the version recorded by an earlier one.
  if (manual)
    SetLastUpdateVersion("");
  if (!Enabled()) {
    Report(manual, std::string(kFailedToFindUpdate), "Updater: no update feed is configured");
    return;
  }
  // Without a name service that knows the host no transfer starts, so the
  // log of an earlier failed transfer stays.
  if (!HasInternetConnection()) {
    Report(manual, std::string(kNoInternetConnection),
           std::string("Updater: ") + (manual ? "" : "automatic ") + "update check: the name " +
               domainName_ + " does not resolve");
    return;
  }
  // Each transfer carries its own manual flag to its report.
  Pool().Start(Request(feedUrl_, limits_.feedMaxBytes, limits_.feedTimeoutMs),
               [this, manual](const TransferResult& r) { FeedFinished(manual, r); });
}

void UpdaterEngine::FeedFinished(bool manual, const TransferResult& r) {
  if (!r.Ok()) {
    WriteFailureLog(r.trace);
    const std::string row =
        std::string("Updater: ") + (manual ? "" : "automatic ") + "update check failed: " + r.error;
    // The lookup before the transfer can succeed and this one still fail, for example on a proxy's
    // name, so the same message is used again.
    if (r.NameNotResolved())
      Report(manual, std::string(kNoInternetConnection), row);
    else
      Report(manual, WithReason(kFailedToFindUpdate, r.error), row);
    return;
  }
  // A manual check passes no skipped version, so a release the user once skipped is offered again.
  const FeedReading reading =
      ReadFeed(r.body, runningVersion_, manual ? std::string() : SkippedVersion(), kLanguage);
  switch (reading.outcome) {
  case FeedReading::Outcome::Offer: {
    // DownloadFinished() clears this record when the network or writing the file fails.
    SetLastUpdateVersion(reading.offer.version);
    UpdateOffer offer;
    offer.item = reading.offer;
    offer.appName = appName_;
    offer.runningVersion = runningVersion_;
    // Repeats the conditions of StartDownload(), which returns 0 when they do not hold. The update
    // is offered either way.
    offer.installHere = platform_ == kWin64 && reading.offer.Installable() &&
                        reading.offer.length <= limits_.installerMaxBytes;
    if (host_)
      host_->OfferUpdate(offer);
    return;
  }
  case FeedReading::Outcome::UpToDate:
    // An automatic check that finds nothing newer neither shows nor logs anything.
    if (manual && host_)
      host_->ShowMessage(Fill(kYouhavethecurrentversion, appName_));
    return;
  case FeedReading::Outcome::NoUsableItem:
  case FeedReading::Outcome::BadDocument:
    Report(manual, WithReason(kFailedToFindUpdate, reading.reason),
           std::string("Updater: ") + (manual ? "" : "automatic ") +
               "update check read no release: " + reading.reason);
    return;
  }
}

UpdaterEngine::Id
UpdaterEngine::FetchReleaseNotes(const std::string& url,
                                 std::function<void(bool ok, const std::string& text)> done) {
  // The text is the body on success and the error otherwise, so the receiver must look at ok
  // first.
  return Pool().Start(Request(url, limits_.notesMaxBytes, limits_.feedTimeoutMs),
                      [done = std::move(done)](const TransferResult& r) {
                        if (done)
                          done(r.Ok(), r.Ok() ? r.body : r.error);
                      });
}

UpdaterEngine::Id UpdaterEngine::StartDownload(const FeedItem& item,
                                               std::function<bool(int percent)> progress,
                                               std::function<void(const DownloadOutcome&)> done) {
  // Here 0 means refused: nothing was started and done will not run. Pool ids begin at 1, so the
  // two cannot be confused.
  if (platform_ != kWin64 || !item.Installable() || item.length > limits_.installerMaxBytes)
    return 0;
  // The length given by the feed is also the cap: for 1000 bytes, the 1001st ends the transfer as
  // too large, and a shorter file is caught in DownloadFinished().
  TransferRequest request = Request(item.installerUrl, item.length, limits_.installerTimeoutMs);
  const int64_t length = item.length;
  // The percentage uses the feed's length, not the server's total, which may be unknown.
  // Installable() has made sure it is above 0, so the division is defined: 500 of 2000 bytes gives
  // 25.
  request.progress = [progress = std::move(progress), length](int64_t now, int64_t) {
    return progress && progress(static_cast<int>(now * 100 / length));
  };
  // The item is captured by value because the caller's object may be gone when a later Tick()
  // reports.
  return Pool().Start(std::move(request),
                      [this, item, done = std::move(done)](const TransferResult& r) {
                        DownloadFinished(item, r, done);
                      });
}

std::string UpdaterEngine::ProxyText(std::string_view host, int port) {
  // An empty text leaves the choice of proxy to libcurl. A port of 0 or less is left out.
  if (host.empty())
    return {};
  std::string text(host);
  if (port > 0)
#pragma GCC diagnostic push
// GCC 12 at -O2 takes "literal" + std::string for an overlapping copy (a false positive).
#pragma GCC diagnostic ignored "-Wrestrict"
    text += ":" + std::to_string(port);
#pragma GCC diagnostic pop
  return text;
}

std::string UpdaterEngine::DownloadDetailLine(int result, long status, std::string_view reason) {
  // The HTTP status is looked at first because it says more: a 404 arrives with result 0. The
  // result numbers below are libcurl's own codes, and anything not listed falls back to the given
  // reason.
  switch (status) {
  case 404:
    return "File not found on server.";
  case 500:
    return "Internal Server Error.";
  case 503:
    return "Service Unavailable.";
  default:
    break;
  }
  switch (result) {
  case 5:
    return "Failed to find IP for proxy server.";
  case 6:
    return "Failed to find IP for update server.";
  case 7:
    return "Failed to connect to server.";
  case 27:
    return "Out of memory.";
  default:
    return std::string(reason);
  }
}

void UpdaterEngine::DownloadFinished(const FeedItem& item, const TransferResult& r,
                                     const std::function<void(const DownloadOutcome&)>& done) {
  DownloadOutcome outcome;
  // Tested first because such a transfer is not Ok() either and would otherwise be reported as a
  // network error.
  if (r.tooLarge) {
    outcome.message = std::string(kFailedToDownloadFileTooLarge);
  } else if (!r.Ok()) {
    // The trace is written for a cancelled download too, but only a real failure clears the
    // recorded version.
    WriteFailureLog(r.trace);
    if (r.Cancelled()) {
      outcome.kind = DownloadOutcome::Kind::Cancelled;
    } else {
      SetLastUpdateVersion("");
      outcome.message =
          WithReason(kNetworkError, "Result: " + std::to_string(r.code) +
                                        " Response: " + std::to_string(r.status) + "\n" +
                                        DownloadDetailLine(r.code, r.status, r.error));
    }
  } else if (static_cast<int64_t>(r.body.size()) != item.length) {
    outcome.message = std::string(kFailedToDownloadFile);
  } else if (!DigestMatches(r.body, item.md5)) {
    outcome.message = std::string(kFailedToDownloadFile2);
  } else {
    // The error code form does not throw. It is set only when no download folder is given and the
    // temporary folder cannot be found; the file is then not attempted and the message comes from
    // ec instead of error.
    std::error_code ec;
    std::filesystem::path parent = downloadFolder_;
    if (parent.empty())
      parent = std::filesystem::temp_directory_path(ec);
    std::string error;
    std::unique_ptr<InstallerFile> file =
        ec ? nullptr : InstallerFile::Write(parent, "install.exe", r.body, error);
    if (!file) {
      SetLastUpdateVersion("");
      outcome.message = WithReason(kFailedToWriteUpdater, ec ? ec.message() : error);
    } else {
      outcome.kind = DownloadOutcome::Kind::Verified;
      // Ownership passes to the outcome, and done receives the file with it.
      outcome.installer = std::move(file);
    }
  }
  if (outcome.kind == DownloadOutcome::Kind::Failed)
    Log("Updater: download of " + item.installerUrl + " failed: " + outcome.message);
  if (done)
    done(outcome);
}

bool UpdaterEngine::LaunchInstaller(const std::shared_ptr<InstallerFile>& installer,
                                    std::string& message) {
  std::string error = "no installer";
  // The launcher is called only after the other conditions hold, and Keep() and Quit() follow only
  // a successful launch.
  if (installer && platform_ == kWin64 && launcher_ &&
      launcher_->Launch(installer->Path(), error)) {
    installer->Keep();
    if (host_)
      host_->Quit();
    return true;
  }
  // Replaces the text set earlier, so "no installer" is reported only when the platform and
  // launcher are right but no file was given.
  if (platform_ != kWin64 || !launcher_)
    error = "the installer is for another platform";
  message = Fill(kFailedToLaunchUpdater, error);
  Log("Updater: " + message);
  return false;
}

} // namespace sorvane
