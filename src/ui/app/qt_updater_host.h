// The updater's host in the Qt program: the 20 ms transfer timer, message
// boxes, the one update window, the settings (QSettings: the registry on
// Windows, an ini file elsewhere) and starting the installer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

#include "ui/app/update_window.h"
#include "updater/updater_host.h"

namespace sorvane {

class UpdaterEngine;

class QtUpdaterHost : public QObject, public UpdaterHost {
  Q_OBJECT

public:
  using MessageRunner = std::function<void(QWidget* parent, const QString& text)>;

  explicit QtUpdaterHost(UpdaterEngine& engine, QObject* parent = nullptr);

  void StartTicking() override;
  void ShowMessage(const std::string& text) override;
  void OfferUpdate(const UpdateOffer& offer) override;
  void Quit() override;

  // The one update window, created hidden on first use; none once closed.
  UpdateWindow* DefaultInstance();
  UpdateWindow* Window() const { return window_; }
  const QTimer& TickTimer() const { return timer_; }

  void SetMessageRunner(MessageRunner runner) { showMessage_ = std::move(runner); }
  void SetUrlOpener(UpdateWindow::UrlOpener opener) { openUrl_ = std::move(opener); }
  void SetQuitter(std::function<void()> quit) { quit_ = std::move(quit); }

private:
  UpdaterEngine& engine_;
  QTimer timer_;
  QPointer<UpdateWindow> window_;
  MessageRunner showMessage_;
  UpdateWindow::UrlOpener openUrl_;
  std::function<void()> quit_;
};

// Values under HKEY_CURRENT_USER\Software\<key> on Windows; elsewhere (and
// when a file is set) in groups of an ini file.
// The system's proxy for a transfer to `url` as the updater's proxy text;
// empty when the system names none.
std::string SystemProxyFor(const QString& url);

class QtUpdaterSettings : public UpdaterSettings {
public:
  void SetFile(const QString& iniFile) { file_ = iniFile; }
  std::optional<std::string> Read(std::string_view key, std::string_view name) override;
  bool Write(std::string_view key, std::string_view name, std::string_view value) override;

private:
  QString file_;
};

// Asks the system to open the installer (on Windows: run it).
class DesktopInstallerLauncher : public InstallerLauncher {
public:
  bool Launch(const std::filesystem::path& installer, std::string& error) override;
};

} // namespace sorvane
