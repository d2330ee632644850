// "Connect to Server": the user types the Unified CM publisher's host name
// or address, and "Connect" loads the log-collection service's description
// from it over HTTPS (port 8443) without blocking the GUI, then shows the
// service's name. Certificates are verified, redirects are not followed, the
// body is capped and the transfer times out; every failure is reported with
// its reason. Nothing typed or fetched is kept after the fetch ends. Escape,
// Ctrl+W and File > Close close it (a modal window must close without a
// window manager's close box).
#pragma once

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QTimer;

namespace sorvane {

class LogCollectionService;

class ConnectToServerWindow : public QMainWindow {
  Q_OBJECT

public:
  using ErrorReporter = std::function<void(QWidget* parent, const QString& text)>;

  // A fetch fails when the server stays silent this long...
  static constexpr int kDefaultTimeoutMs = 30'000;
  // ...and when the whole description has not come by this time.
  static constexpr int kDefaultOverallTimeoutMs = 60'000;

  explicit ConnectToServerWindow(QWidget* parent = nullptr);
  ~ConnectToServerWindow() override;

  // The one window, created hidden when none exists; closing ends it.
  static ConnectToServerWindow* DefaultInstance();
  static ConnectToServerWindow* ExistingInstance();
  // Takes the one window and shows it application-modal (without waiting).
  static ConnectToServerWindow* Open();

  // For tests: another port than 8443, shorter time-outs, more trusted CAs,
  // and where failures are reported (a message box unless set).
  void SetPort(int port) { port_ = port; }
  void SetTransferTimeout(int ms) { timeoutMs_ = ms; }
  void SetOverallTimeout(int ms) { overallMs_ = ms; }
  void SetExtraCaCertificates(QList<QSslCertificate> certificates) {
    extraCa_ = std::move(certificates);
  }
  void SetErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }

  void ConnectButton_Action();
  bool FetchRunning() const { return reply_ != nullptr; }

  QLabel* Label1() const { return label1_; }
  QLineEdit* UcmIpAddr() const { return ucmIpAddr_; }
  QPushButton* ConnectButton() const { return connect_; }
  QLabel* ServiceNameLabel() const { return serviceName_; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // Adds what has arrived to the body; false once it passes the cap.
  bool ReadSome(QNetworkReply* reply);
  void Finished();
  void Fail(const QString& text);
  // Stops a running fetch without reporting it.
  void StopFetch();

  QLabel* label1_ = nullptr;
  QLineEdit* ucmIpAddr_ = nullptr;
  QPushButton* connect_ = nullptr;
  QLabel* serviceName_ = nullptr;
  QNetworkAccessManager* network_ = nullptr;

  // One fetch at a time.
  QPointer<QNetworkReply> reply_;
  std::unique_ptr<LogCollectionService> service_;
  QString url_;
  QByteArray body_;
  bool oversized_ = false;
  bool overdue_ = false;
  QTimer* overall_ = nullptr;

  int port_;
  int timeoutMs_ = kDefaultTimeoutMs;
  int overallMs_ = kDefaultOverallTimeoutMs;
  QList<QSslCertificate> extraCa_;
  ErrorReporter reportError_;
};

} // namespace sorvane
