/*
 * Fetches a server's service description over HTTP and shows the service name found in it.
 * ConnectButton_Action checks the typed host and starts the request, ReadSome collects the body up
 * to a size cap, and Finished turns the outcome into a name or an error. A non-null reply_ means
 * that a fetch is running; it blocks a second one, and the signal handlers compare against it. The
 * flags oversized_ and overdue_ record why the window itself aborted a fetch. Closing or deleting
 * the window ends the fetch without a message.
 */
#include "ui/auxiliary/connect_to_server_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "views/auxiliary/log_collection_service.h"

namespace sorvane {

namespace {

// Set by the constructor and cleared by the destructor, so it is null again after the window has
// closed and deleted itself.
ConnectToServerWindow* gInstance = nullptr;

// Dividing by a double keeps fractions: 1500 gives "1.5 s" and 30000 gives "30 s".
QString Seconds(int ms) {
  return QString::number(ms / 1000.0) + " s";
}

} // namespace

ConnectToServerWindow::ConnectToServerWindow(QWidget* parent)
    : QMainWindow(parent), port_(LogCollectionService::kPort) {
  // The first window stays the default instance; a further one does not replace it.
  if (!gInstance)
    gInstance = this;
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Connect to Server");
  resize(716, 400);
  setMinimumSize(64, 64);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  SorvaneMenuBar::Install(MenuBarKind::kMenuBarOnlyCopyPaste, this);
  // Shown modally and often without a close box to click: File > Close
  // (Ctrl+W) and Escape close it.
  ApplicationRouter().Bind(static_cast<const QWidget*>(this), "FileClose", [this] {
    close();
    return true;
  });

  auto* central = new QWidget(this);
  auto* grid = new QGridLayout(central);
  grid->setContentsMargins(22, 13, 20, 20);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(12);
  label1_ = new QLabel("Unified CM Publisher IP Address / Hostname", central);
  label1_->setObjectName("Label1");
  label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Wider when the desktop's font needs it; the field and button move along.
  label1_->setMinimumWidth(std::max(290, label1_->sizeHint().width()));
  ucmIpAddr_ = new QLineEdit(central);
  ucmIpAddr_->setObjectName("UcmIpAddr");
  ucmIpAddr_->setFixedWidth(256);
  connect_ = new QPushButton("Connect", central);
  connect_->setObjectName("ConnectButton");
  connect_->setAutoDefault(false);
  connect_->setFixedWidth(104);
  // What the server said its service is called, shown after a good fetch.
  serviceName_ = new QLabel(central);
  serviceName_->setObjectName("ServiceName");
  serviceName_->setTextFormat(Qt::PlainText);
  serviceName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(label1_, 0, 0);
  grid->addWidget(ucmIpAddr_, 0, 1);
  grid->addWidget(connect_, 0, 2);
  grid->addWidget(serviceName_, 1, 1, 1, 2);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(2, 1);
  setCentralWidget(central);
  // Widens the window when the label needs more than the default 716 pixels; the height stays.
  resize(std::max(width(), sizeHint().width()), height());
  setTabOrder(ucmIpAddr_, connect_);

  overall_ = new QTimer(this);
  overall_->setSingleShot(true);
  connect(overall_, &QTimer::timeout, this, [this] {
    if (!reply_)
      return;
    // The flag must be set before the abort, because abort emits finished at once and Finished
    // reads the flag.
    overdue_ = true;
    reply_->abort();
  });

  network_ = new QNetworkAccessManager(this);
  network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  connect(connect_, &QPushButton::clicked, this, [this] { ConnectButton_Action(); });

  // A box that does not wait: the fetch's end runs inside an event.
  reportError_ = [](QWidget* p, const QString& text) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, "Connect to Server", text, QMessageBox::Ok, p);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  };
}

ConnectToServerWindow::~ConnectToServerWindow() {
  // Also needed here, since a window can be deleted without a close event.
  StopFetch();
  ApplicationRouter().UnbindAll(static_cast<const QWidget*>(this));
  if (gInstance == this)
    gInstance = nullptr;
}

// The constructor stores the new window in gInstance, so the result of new needs no variable.
ConnectToServerWindow* ConnectToServerWindow::DefaultInstance() {
  if (!gInstance)
    new ConnectToServerWindow();
  return gInstance;
}

ConnectToServerWindow* ConnectToServerWindow::ExistingInstance() {
  return gInstance;
}

ConnectToServerWindow* ConnectToServerWindow::Open() {
  ConnectToServerWindow* window = DefaultInstance();
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void ConnectToServerWindow::closeEvent(QCloseEvent* event) {
  StopFetch();
  QMainWindow::closeEvent(event);
}

void ConnectToServerWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// Drops a running fetch without reporting it and leaves the window ready for the next one. With no
// fetch running it just stops the timer, so calling it on close and again on deletion does no
// harm.
void ConnectToServerWindow::StopFetch() {
  overall_->stop();
  if (!reply_)
    return;
  QNetworkReply* reply = reply_;
  // Before the abort, or its finished signal would run Finished and show an error for a fetch the
  // user gave up.
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
  reply_ = nullptr;
  network_->clearConnectionCache();
  service_.reset();
  body_.clear();
  url_.clear();
  connect_->setEnabled(true);
}

void ConnectToServerWindow::ConnectButton_Action() {
  // One fetch at a time: body_, url_ and the flags are shared by the handlers.
  if (reply_)
    return;
  serviceName_->clear();
  const QByteArray typed = ucmIpAddr_->text().toUtf8();
  std::string reason;
  auto service = LogCollectionService::ForHost(
      std::string_view(typed.constData(), static_cast<size_t>(typed.size())), port_, &reason);
  if (!service) {
    Fail(ToQString(reason));
    return;
  }
  url_ = ToQString(service->DescriptionUrl());
  // Strict mode refuses a malformed address, where the default mode would try to repair it.
  const QUrl url(url_, QUrl::StrictMode);
  if (!url.isValid()) {
    Fail("The address " + url_ + " is not valid.");
    url_.clear();
    return;
  }
  // Kept until Finished has the body for it to read.
  service_ = std::make_unique<LogCollectionService>(std::move(*service));

  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setTransferTimeout(timeoutMs_);
  // Starts from the default configuration, so the certificates in extraCa_ are accepted in
  // addition to the usual ones and not in their place.
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!extraCa_.isEmpty())
    tls.addCaCertificates(extraCa_);
  request.setSslConfiguration(tls);

  // Left-overs of an earlier fetch would count toward the cap or give this one the wrong error.
  body_.clear();
  oversized_ = false;
  overdue_ = false;
  connect_->setEnabled(false);
  QNetworkReply* reply = network_->get(request);
  reply_ = reply;
  // The transfer time-out restarts at every byte; this one does not.
  overall_->start(overallMs_);
  // Stops early when the announced length is over the cap. Without a length the total is -1 and
  // passes; ReadSome then catches the excess as it arrives.
  connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64, qint64 total) {
    if (reply == reply_ && total > LogCollectionService::kMaxDescriptionBytes) {
      oversized_ = true;
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    if (reply == reply_ && !ReadSome(reply))
      reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    if (reply == reply_)
      Finished();
  });
}

bool ConnectToServerWindow::ReadSome(QNetworkReply* reply) {
  // Takes no more than one byte past the cap.
  const qint64 room = LogCollectionService::kMaxDescriptionBytes + 1 - body_.size();
  // The extra byte tells a full body from one too long. With a cap of 4 and 3 bytes held, the room
  // is 2; if both come, the size is 5 and the fetch counts as oversized, while exactly 4 bytes
  // still pass.
  body_ += reply->read(room);
  if (body_.size() > LogCollectionService::kMaxDescriptionBytes)
    oversized_ = true;
  return !oversized_;
}

// Runs once at the end of a fetch, good or bad. The state is put back first, so every return below
// leaves the window ready for another try.
void ConnectToServerWindow::Finished() {
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  overall_->stop();
  // The deletion waits for the event loop, so the reply can still be read to the end of this
  // method.
  reply->deleteLater();
  connect_->setEnabled(true);
  // Picks up bytes that came after the last readyRead. An aborted reply is already closed and is
  // not read; this last read can still set oversized_.
  if (!oversized_ && reply->isOpen())
    ReadSome(reply);
  // A fetch that timed out may still hold its connection (a handshake the
  // server never answered): every fetch ends with its connections.
  network_->clearConnectionCache();
  const QString lead = "WSDL could not be loaded from URL " + url_ + "\n\n";
  std::unique_ptr<LogCollectionService> service = std::move(service_);
  const QByteArray body = std::move(body_);
  body_.clear();
  url_.clear();

  // The window's own reasons are tested before the reply's error: an abort shows up there as a
  // cancelled operation and would be reported as a server that did not answer.
  if (oversized_) {
    // Shifting by 20 divides by 1048576, so 4194304 bytes would read as 4 MB.
    Fail(lead + "The description is larger than " +
         QString::number(LogCollectionService::kMaxDescriptionBytes >> 20) + " MB.");
    return;
  }
  if (overdue_) {
    Fail(lead + "The description did not arrive within " + Seconds(overallMs_) + ".");
    return;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (reply->error() == QNetworkReply::OperationCanceledError ||
      reply->error() == QNetworkReply::TimeoutError) {
    // Only the cap and the overall limit abort a fetch, so this is the time-out.
    Fail(lead + "The server did not answer within " + Seconds(timeoutMs_) + ".");
    return;
  }
  // No status means that no HTTP answer came, as with an unknown host, a refused connection or a
  // failed TLS handshake.
  if (!status.isValid()) {
    Fail(lead + reply->errorString());
    return;
  }
  const int code = status.toInt();
  const QString phrase = QString::fromLatin1(
      reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
  if (code >= 300 && code < 400) {
    // The target is named in the message, so the user can see where the server wanted to send the
    // request.
    const QByteArray location = reply->rawHeader("Location");
    Fail(lead + "The server answered " + QString::number(code) + " " + phrase +
         (location.isEmpty() ? QString() : " and points to " + QString::fromUtf8(location)) +
         "; redirects are not followed.");
    return;
  }
  if (code != 200) {
    Fail(lead + "The server answered " + QString::number(code) + " " + phrase + ".");
    return;
  }
  // A status of 200 comes with the headers; the transfer can still break off while the body is
  // under way.
  if (reply->error() != QNetworkReply::NoError) {
    Fail(lead + reply->errorString());
    return;
  }

  std::string reason;
  // A body that arrived whole may still not be a usable description; the reason then says why.
  if (!service->ReadDescription(std::string_view(body.constData(), size_t(body.size())), &reason)) {
    Fail(lead + ToQString(reason));
    return;
  }
  // Later calls would go to the typed server, not to the description's address.
  service->SetEndpoint(service->EndpointUrl());
  serviceName_->setText("Service: " + ToQString(service->ServiceName()));
}

// Single way out for errors, through a hook that the constructor fills with a message box.
void ConnectToServerWindow::Fail(const QString& text) {
  reportError_(this, text);
}

} // namespace sorvane
