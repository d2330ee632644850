/*
 * Connects the updater engine to Qt: a timer drives UpdaterEngine::Tick, and the engine's
 * messages, offers and quit request come back through QtUpdaterHost. The settings, launcher and
 * proxy lookup stand apart from the host and share no state with it. Message, link and quit
 * behaviour sits in replaceable functions.
 */
#include "ui/app/qt_updater_host.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QSettings>
#include <QUrl>

#include <memory>

#include "ui/shared/qt_text.h"
#include "updater/updater_engine.h"

namespace sorvane {

namespace {

// An empty file name selects the registry on Windows; otherwise the ini format is used. The group
// is opened here, so callers pass bare value names that resolve below `key`.
std::unique_ptr<QSettings> OpenSettings(const QString& file, std::string_view key) {
  std::unique_ptr<QSettings> settings;
#ifdef Q_OS_WIN
  if (file.isEmpty())
    settings = std::make_unique<QSettings>("HKEY_CURRENT_USER\\Software", QSettings::NativeFormat);
#endif
  if (!settings)
    settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
  settings->beginGroup(ToQString(key));
  return settings;
}

} // namespace

QtUpdaterHost::QtUpdaterHost(UpdaterEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {
  timer_.setInterval(20);
  connect(&timer_, &QTimer::timeout, this, [this] { engine_.Tick(); });
  showMessage_ = [](QWidget* owner, const QString& text) {
    QMessageBox::information(owner, UpdateWindow::kUpdateWindowTitle, text);
  };
  quit_ = [] { QCoreApplication::quit(); };
}

void QtUpdaterHost::StartTicking() {
  if (!timer_.isActive())
    timer_.start();
}

void QtUpdaterHost::ShowMessage(const std::string& text) {
  if (showMessage_)
    showMessage_(window_, ToQString(text));
}

UpdateWindow* QtUpdaterHost::DefaultInstance() {
  // window_ is a QPointer and turns null when the window is deleted, so the next call builds a new
  // one. The message runner and link opener are handed over only at that moment.
  if (!window_) {
    window_ = new UpdateWindow(engine_);
    window_->SetMessageRunner(showMessage_);
    if (openUrl_)
      window_->SetUrlOpener(openUrl_);
  }
  return window_;
}

void QtUpdaterHost::OfferUpdate(const UpdateOffer& offer) {
  DefaultInstance()->Init(offer);
}

void QtUpdaterHost::Quit() {
  if (window_)
    window_->close();
  if (quit_)
    quit_();
}

std::optional<std::string> QtUpdaterSettings::Read(std::string_view key, std::string_view name) {
  std::unique_ptr<QSettings> settings = OpenSettings(file_, key);
  if (settings->status() != QSettings::NoError)
    return std::nullopt;
  const QVariant value = settings->value(ToQString(name));
  if (!value.isValid())
    return std::nullopt;
  return ToStdString(value.toString());
}

bool QtUpdaterSettings::Write(std::string_view key, std::string_view name, std::string_view value) {
  std::unique_ptr<QSettings> settings = OpenSettings(file_, key);
  settings->setValue(ToQString(name), ToQString(value));
  // setValue alone only changes the value in memory; sync writes it out, and the status after it
  // tells whether that worked.
  settings->sync();
  return settings->status() == QSettings::NoError;
}

bool DesktopInstallerLauncher::Launch(const std::filesystem::path& installer, std::string& error) {
  // True means the system took the request, not that the installer has finished.
  if (QDesktopServices::openUrl(
          QUrl::fromLocalFile(QString::fromStdU16String(installer.u16string()))))
    return true;
  error = "the system did not open " + installer.string();
  return false;
}

std::string SystemProxyFor(const QString& url) {
  const QList<QNetworkProxy> proxies =
      QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(url)));
  // The list is in order of preference. Other kinds are skipped, and a direct connection ends the
  // search: SOCKS, HTTP, none gives the HTTP proxy, while none, HTTP gives an empty text.
  for (const QNetworkProxy& proxy : proxies) {
    if (proxy.type() == QNetworkProxy::HttpProxy)
      return UpdaterEngine::ProxyText(ToStdString(proxy.hostName()), proxy.port());
    if (proxy.type() == QNetworkProxy::NoProxy)
      break;
  }
  return {};
}

} // namespace sorvane
