// The update window: names the offered and the running version, shows the
// release notes, and offers Install, Remind Me Later and Skip This Version.
// Install downloads the installer with progress, checks it and starts it.
// Feed texts are shown as plain text; release notes come only from https,
// without external resources, and their links open in the system browser.
#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

#include "updater/updater_engine.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace sorvane {

// A text view that loads nothing by itself: no images, style sheets or files.
class ReleaseNotesView : public QTextBrowser {
  Q_OBJECT

public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl& name) override;
};

class UpdateWindow : public QWidget {
  Q_OBJECT

public:
  using UrlOpener = std::function<void(const QUrl&)>;
  using MessageRunner = std::function<void(QWidget* parent, const QString& text)>;

  static constexpr const char* kCancel = "Cancel";
  static constexpr const char* kDownloadingDots = "Downloading...";
  static constexpr const char* kInstallUpdate = "Install Update";
  static constexpr const char* kNewUpdateAvailable = "A new version of % is available!";
  static constexpr const char* kReleaseNotesLabel = "Release notes:";
  static constexpr const char* kRemindMeLater = "Remind Me Later";
  static constexpr const char* kSkipThisVersion = "Skip This Version";
  static constexpr const char* kUpdateWindowTitle = "Software Update";
  static constexpr const char* kXIsAvailable =
      "%1 %2 is now available\u2014you have %3. Would you like to download it now?";
  static constexpr const char* kXIsAvailableForDownload =
      "%1 %2 is now available for download\u2014you have %3.";

  explicit UpdateWindow(UpdaterEngine& engine, QWidget* parent = nullptr);
  ~UpdateWindow() override;

  // Fills the window for the offer and shows it (or brings it to the front).
  void Init(const UpdateOffer& offer);

  void SetUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }
  void SetMessageRunner(MessageRunner runner) { showMessage_ = std::move(runner); }

  QLabel* Info1() const { return info1_; }
  QLabel* Info2() const { return info2_; }
  ReleaseNotesView* Web() const { return web_; }
  QPushButton* SkipButton() const { return skipButton_; }
  QPushButton* LaterButton() const { return laterButton_; }
  QPushButton* InstallButton() const { return installButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }
  QProgressBar* Bar() const { return bar_; }
  QTimer* EnableCancelButtonTimer() { return &enableCancelTimer_; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void InstallButton_Action();
  void LaterButton_Action();
  void SkipButton_Action();
  void DownloadFinished(const DownloadOutcome& outcome);
  void StopTransfers();
  void ShowMessage(const std::string& text);

  UpdaterEngine& engine_;
  UpdateOffer offer_;
  QLabel* info1_ = nullptr;
  QLabel* info2_ = nullptr;
  QLabel* notesLabel_ = nullptr;
  ReleaseNotesView* web_ = nullptr;
  QPushButton* skipButton_ = nullptr;
  QPushButton* laterButton_ = nullptr;
  QPushButton* installButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QTimer enableCancelTimer_;
  UpdaterEngine::Id notesTransfer_ = 0;
  UpdaterEngine::Id downloadTransfer_ = 0;
  UrlOpener openUrl_;
  MessageRunner showMessage_;
};

} // namespace sorvane
