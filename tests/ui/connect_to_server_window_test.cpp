/*
 * Exercises the window that fetches a service description over HTTPS from a typed host, against a
 * small TLS server on the loopback. A test stores canned answers by request target, aims the
 * window at the server's port, gives it a CA to trust, starts a fetch and then compares the
 * service label, the collected error texts and the server's counters. Client and server live in
 * the same thread and share one event loop, so waits have to spin that loop; a blocking wait would
 * keep the server from answering. Windows that delete themselves on close are watched through
 * QPointer, and a closed one should be gone before the next is opened.
 */
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include "app/app.h"
#include "ui/auxiliary/connect_to_server_window.h"
#include "ui/auxiliary/debug_log_window.h"
#include "ui/shared/application_router.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "ui/text_fit_check.h"
#include "ui/ui_tests.h"
#include "updater/test_certificates.h"
#include "views/auxiliary/log_collection_service.h"
#include "views/shared/command_router.h"

using sorvane::ConnectToServerWindow;
using sorvane::LogCollectionService;
using sorvane::test_support::MakeTestCertificates;
using sorvane::test_support::TestCertificates;

namespace {

// Has to equal the window's request target byte for byte, query included, since the server looks
// answers up by the exact text. The expected error texts are built from it too.
const QByteArray kTarget = "/logcollectionservice/services/LogCollectionPort?wsdl";

// The text starts right after the opening parenthesis because an XML declaration is only legal as
// the very first bytes. The tests look for the name of wsdl:service in the label; the address
// inside names a host that the loopback server does not serve.
const QByteArray kDescription =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
    xmlns:wsdlsoap="http://schemas.xmlsoap.org/wsdl/soap/">
  <wsdl:service name="LogCollectionPortTypeService">
    <wsdl:port binding="impl:LogCollectionPortSoapBinding" name="LogCollectionPort">
      <wsdlsoap:address location="https://elsewhere:8443/logcollectionservice/services/LogCollectionPort"/>
    </wsdl:port>
  </wsdl:service>
</wsdl:definitions>
)";

// Made on the first call and kept for the whole run, so the server's certificate, its key and the
// CA handed to the window come from the same set. The handshake succeeds only if they belong
// together.
const TestCertificates& Certificates() {
  static const TestCertificates made = MakeTestCertificates();
  return made;
}

QSslCertificate Pem(const std::string& pem) {
  return QSslCertificate(QByteArray::fromStdString(pem), QSsl::Pem);
}

// An HTTPS server on the loopback, answering from the test's own event loop
// from a table of request targets (404 for others).
class LoopbackHttpsServer : public QObject {
public:
  // The constructor's defaults allow short forms such as {200, body} or {301, "", url}, and give
  // the default construction that answers_[target] needs in Set.
  struct Answer {
    Answer(int code = 200, QByteArray content = {}, QByteArray redirect = {})
        : status(code), body(std::move(content)), location(std::move(redirect)) {}
    int status = 200;
    QByteArray body;
    QByteArray location;
    // When false, no Content-Length goes out and the end of the body is marked by closing the
    // connection, so the client learns the size only by reading.
    bool sendLength = true;
    bool silent = false; // reads the request and never answers
    int trickleMs = 0;   // sends the body one byte at a time, this far apart
  };

  // Port 0 lets the system pick a free port, which Port() reads back, so servers of several tests
  // cannot collide. If listening fails, the object still exists and Listening() is false.
  explicit LoopbackHttpsServer(const QHostAddress& address = QHostAddress::LocalHost) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(Pem(Certificates().serverCertPem));
    // The algorithm has to match the PEM: a key of another kind would load as a null key and the
    // handshakes would fail.
    tls.setPrivateKey(QSslKey(QByteArray::fromStdString(Certificates().serverKeyPem), QSsl::Ec,
                              QSsl::Pem, QSsl::PrivateKey));
    // The server asks the client for no certificate; only the client's check of the server is
    // under test.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    // Counted when a client begins its TLS handshake, not when it succeeds, so connections refused
    // over the certificate are included in both counters. Tests use OpenConnections() to see that
    // the window really dropped its connection.
    connect(&server_, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket* socket) {
      ++connections_;
      ++open_;
      connect(socket, &QSslSocket::disconnected, this, [this] { --open_; });
    });
    // Sockets are queued here once encrypted, so Serve deals with plain HTTP text. The loop drains
    // the queue in case more than one connection is waiting.
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection())
        Serve(static_cast<QSslSocket*>(socket));
    });
    server_.listen(address, 0);
  }

  bool Listening() const { return server_.isListening(); }
  int Port() const { return server_.serverPort(); }
  // The table is read when a request arrives, so an answer has to be stored before the fetch
  // starts; a second call for the same target replaces the first.
  void Set(const QByteArray& target, Answer answer) { answers_[target] = std::move(answer); }
  // value() gives 0 for a target that was not asked for, without adding an entry.
  int Requests(const QByteArray& target) const { return requests_.value(target); }
  int Connections() const { return connections_; }
  int OpenConnections() const { return open_; }

private:
  void Serve(QSslSocket* socket) {
    // Shared between the copies of the lambda, the one called directly below and the one held by
    // the signal connection, so that both append to the same buffer.
    auto request = std::make_shared<QByteArray>();
    auto read = [this, socket, request] {
      // A complete header was already handled; later data on this connection is ignored, which
      // keeps it to one answer and one count.
      if (request->contains("\r\n\r\n"))
        return;
      *request += socket->readAll();
      // The header may come in pieces. Nothing is answered until the blank line that ends it has
      // arrived.
      if (!request->contains("\r\n\r\n"))
        return;
      // "GET /x HTTP/1.1" splits into three words and word 1 is "/x". value(1) gives an empty
      // target for a malformed line, where an index would assert.
      const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
      const QByteArray target = words.value(1);
      // Counted before the answer is chosen, so silent and 404 requests count as well. Tests wait
      // on this number to know that a request has arrived.
      ++requests_[target];
      Answer answer{404, "<html>not here</html>"};
      if (auto it = answers_.find(target); it != answers_.end())
        answer = *it;
      // The connection stays open with nothing sent, so it is up to the client to end it.
      if (answer.silent)
        return;
      QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " " +
                        Phrase(answer.status) + "\r\nConnection: close\r\n";
      if (!answer.location.isEmpty())
        head += "Location: " + answer.location + "\r\n";
      if (answer.sendLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
      if (answer.trickleMs > 0) {
        // The header goes out complete and at once; only the body is slowed down.
        socket->write(head + "\r\n");
        Trickle(socket, answer.body, answer.trickleMs);
        return;
      }
      socket->write(head + "\r\n" + answer.body);
      // Closes only after the pending bytes are written, so a large body is not cut short.
      socket->disconnectFromHost();
    };
    connect(socket, &QSslSocket::readyRead, this, read);
    // Data may have arrived before the signal was connected, and no new readyRead would announce
    // it. The direct call picks it up, and does no harm if there is none yet.
    read();
  }

  // One byte per tick until the body is sent or the client has gone.
  static void Trickle(QSslSocket* socket, const QByteArray& body, int ms) {
    // A child of the socket, so the timer cannot outlive the socket it writes to.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
      // The close comes one tick after the last byte: a body of 3 bytes is written on ticks 1 to 3
      // and the connection is closed on tick 4.
      if (*sent >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
        timer->stop();
        socket->disconnectFromHost();
        return;
      }
      socket->write(body.mid((*sent)++, 1));
    });
    connect(socket, &QSslSocket::disconnected, timer, &QTimer::stop);
    timer->start(ms);
  }

  // The window quotes this phrase in its report. A status without a case gives "Status", which is
  // why the 500 row below expects "500 Status."
  static QByteArray Phrase(int status) {
    switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 404:
      return "Not Found";
    default:
      return "Status";
    }
  }

  QSslServer server_;
  QHash<QByteArray, Answer> answers_;
  QHash<QByteArray, int> requests_;
  int connections_ = 0;
  int open_ = 0;
};

// A window aimed at the server, trusting the test CA, its reports collected.
struct Rig {
  LoopbackHttpsServer& server;
  // Becomes null when the window deletes itself after a close, so tests can wait for that and the
  // destructor does not delete it twice.
  QPointer<ConnectToServerWindow> window = new ConnectToServerWindow();
  QStringList errors;

  // The port and CA have to be set before the first fetch. The server is held by reference and
  // must outlive the rig, so tests declare it first.
  explicit Rig(LoopbackHttpsServer& answering, const std::string& caPem = Certificates().caPem)
      : server(answering) {
    window->SetPort(server.Port());
    window->SetExtraCaCertificates({Pem(caPem)});
    // Takes the place of the message box. The lambda writes into this rig's list, so the window
    // must not outlive it; the destructor deletes the window before the list goes away.
    window->SetErrorReporter([this](QWidget*, const QString& text) { errors << text; });
  }
  ~Rig() { delete window.data(); }

  // Types the text, presses Connect and waits for the fetch to end.
  bool Connect(const QString& host, int waitMs = 15000) {
    // Returns false if the fetch still runs after waitMs. True means only that no fetch is
    // running, also when the text was refused and none was started, so callers check the errors as
    // well.
    window->UcmIpAddr()->setText(host);
    QTest::mouseClick(window->ConnectButton(), Qt::LeftButton);
    return QTest::qWaitFor([&] { return !window->FetchRunning(); }, waitMs);
  }
  // The part of a report that precedes the reason: the URL and an empty line. It uses the rig
  // server's port and the host without brackets, so it fits neither a window given another port
  // nor an IPv6 address.
  QString Lead(const QString& host) const {
    return "WSDL could not be loaded from URL https://" + host + ":" +
           QString::number(server.Port()) + QString::fromLatin1(kTarget) + "\n\n";
  }
};

} // namespace

class ConnectToServerWindowTest : public QObject {
  Q_OBJECT

private slots:
  void layoutAsGiven() {
    ConnectToServerWindow window;
    // The window is on the stack here; deleting itself on close would free memory that was not
    // allocated with new.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(window.windowTitle(), QString("Connect to Server"));
    QVERIFY(!window.isVisible());
    QCOMPARE(window.size(), QSize(716, 400));
    QCOMPARE(window.Label1()->text(), QString("Unified CM Publisher IP Address / Hostname"));
    QVERIFY(window.Label1()->alignment() & Qt::AlignRight);
    QVERIFY(window.UcmIpAddr()->text().isEmpty());
    QCOMPARE(window.ConnectButton()->text(), QString("Connect"));
    // As a default button it would be pressed by Enter in the address field;
    // otherKeysKeepTheWindowAndFileCloseClosesIt checks that from the keyboard.
    QVERIFY(!window.ConnectButton()->isDefault());
    QVERIFY(window.ServiceNameLabel()->text().isEmpty());
    auto* bar = qobject_cast<sorvane::SorvaneMenuBar*>(window.menuBar());
    QVERIFY(bar);
    QCOMPARE(bar->Kind(), sorvane::MenuBarKind::kMenuBarOnlyCopyPaste);
  }

  // The label keeps its 290 px unless the desktop's font needs more.
  void textsAreNotCutOnAnyDesktopFont_data() { sorvane::test_support::AddDesktopFontRows(); }
  void textsAreNotCutOnAnyDesktopFont() {
    QFETCH(QFont, font);
    // Put in place before the window is built, so that its layout is worked out with this row's
    // font.
    sorvane::test_support::ApplicationFont applied(font);
    ConnectToServerWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    // Sizes are reliable only after the window is shown and laid out, so this wait comes before
    // the measuring.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList cut = sorvane::test_support::CutTexts(&window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    QVERIFY(window.Label1()->width() >= 290);
    QCOMPARE(window.Label1()->x(), 22);
    // A label widened for a large font has to push the field to the right and not run under it,
    // while its own left edge stays at 22.
    QVERIFY(window.UcmIpAddr()->x() > window.Label1()->geometry().right());
  }

  // The window is application-modal and may have no close box to click
  // (no window manager): Escape, Ctrl+W and File > Close close it, and a
  // running fetch stops with it, without a report.
  void keyboardClosesTheModalWindowAndStopsItsFetch_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("fetching");
    QTest::addColumn<bool>("onField");
    QTest::newRow("Escape in the field") << int(Qt::Key_Escape) << 0 << false << true;
    QTest::newRow("Escape on Connect") << int(Qt::Key_Escape) << 0 << false << false;
    QTest::newRow("Escape while fetching") << int(Qt::Key_Escape) << 0 << true << true;
    QTest::newRow("Ctrl+W in the field")
        << int(Qt::Key_W) << int(Qt::ControlModifier) << false << true;
    QTest::newRow("Ctrl+W while fetching")
        << int(Qt::Key_W) << int(Qt::ControlModifier) << true << true;
  }
  void keyboardClosesTheModalWindowAndStopsItsFetch() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, fetching);
    QFETCH(bool, onField);
    LoopbackHttpsServer server;
    LoopbackHttpsServer::Answer silent;
    silent.silent = true;
    // With no answer coming, the fetch is certain to be still running when the key is pressed.
    server.Set(kTarget, silent);
    QStringList errors;
    QPointer<ConnectToServerWindow> window = ConnectToServerWindow::Open();
    window->SetPort(server.Port());
    window->SetExtraCaCertificates({Pem(Certificates().caPem)});
    window->SetErrorReporter([&](QWidget*, const QString& text) { errors << text; });
    QCOMPARE(window->windowModality(), Qt::ApplicationModal);
    // Key handling depends on the active window and the focus, so the test waits for activation
    // before setting the focus.
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* bar = qobject_cast<sorvane::SorvaneMenuBar*>(window->menuBar());
    QVERIFY(bar->Item("FileClose")->isEnabled());
    QWidget* target =
        onField ? static_cast<QWidget*>(window->UcmIpAddr()) : window->ConnectButton();
    target->setFocus();
    if (fetching) {
      window->UcmIpAddr()->setText("127.0.0.1");
      window->ConnectButton_Action();
      // Waits until the request has reached the server, so the key interrupts a fetch that is
      // under way and not one still connecting.
      QTRY_COMPARE_WITH_TIMEOUT(server.Requests(kTarget), 1, 15000);
      QCOMPARE(server.OpenConnections(), 1);
    }
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The deletion happens in the event loop after the close, hence the retrying check.
    QTRY_VERIFY(window.isNull());
    QVERIFY(!ConnectToServerWindow::ExistingInstance());
    // Shows that the connection itself was dropped, not just the window. In rows without a fetch
    // the count is 0 from the start.
    QTRY_COMPARE_WITH_TIMEOUT(server.OpenConnections(), 0, 5000);
    QVERIFY(errors.isEmpty());
  }

  // Other keys keep it open; File > Close closes it like its close box.
  void otherKeysKeepTheWindowAndFileCloseClosesIt() {
    QPointer<ConnectToServerWindow> window = ConnectToServerWindow::Open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->UcmIpAddr()->setFocus();
    QTest::keyClicks(window->UcmIpAddr(), "cucm");
    QTest::keyClick(window->UcmIpAddr(), Qt::Key_Return);
    QVERIFY(window->isVisible());
    QCOMPARE(window->UcmIpAddr()->text(), QString("cucm"));
    QVERIFY(!window->FetchRunning()); // Connect is not the default button
    auto* bar = qobject_cast<sorvane::SorvaneMenuBar*>(window->menuBar());
    bar->Item("FileClose")->trigger();
    QTRY_VERIFY(window.isNull());
  }

  // A good description shows the service's name (the window itself showed
  // nothing before); Connect is off while the fetch runs.
  void goodDescriptionShowsTheServiceNameInsteadOfNothing_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("body");
    // Pads the description to exactly the cap with a comment, which XML allows after the root
    // element. With n bytes so far, the fill is cap - n - 3, and the closing "-->" adds the last
    // 3: n + (cap - n - 3) + 3 = cap.
    QByteArray atCap = kDescription + "<!--";
    atCap += QByteArray(LogCollectionService::kMaxDescriptionBytes - atCap.size() - 3, 'x');
    atCap += "-->";
    QTest::newRow("IPv4 address") << QString("127.0.0.1") << kDescription;
    // The same server is reached by name, so its certificate has to be valid for "localhost" as
    // well as for 127.0.0.1.
    QTest::newRow("host name") << QString("localhost") << kDescription;
    QTest::newRow("body just at the cap") << QString("127.0.0.1") << atCap;
  }
  void goodDescriptionShowsTheServiceNameInsteadOfNothing() {
    QFETCH(QString, host);
    QFETCH(QByteArray, body);
    QCOMPARE(body.size() <= LogCollectionService::kMaxDescriptionBytes, true);
    LoopbackHttpsServer server;
    QVERIFY(server.Listening());
    server.Set(kTarget, {200, body});
    Rig rig(server);
    rig.window->UcmIpAddr()->setText(host);
    QTest::mouseClick(rig.window->ConnectButton(), Qt::LeftButton);
    // Checked without running the event loop in between: the press has to mark the fetch as
    // running and disable the button before it returns.
    QVERIFY(rig.window->FetchRunning());
    QVERIFY(!rig.window->ConnectButton()->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !rig.window->FetchRunning(); }, 15000));
    QVERIFY2(rig.errors.isEmpty(), qPrintable(rig.errors.join('\n')));
    QCOMPARE(rig.window->ServiceNameLabel()->text(),
             QString("Service: LogCollectionPortTypeService"));
    QVERIFY(rig.window->ConnectButton()->isEnabled());
    QCOMPARE(server.Requests(kTarget), 1);
    // Each press fetches again.
    QVERIFY(rig.Connect(host));
    QCOMPARE(server.Requests(kTarget), 2);
    QVERIFY(rig.errors.isEmpty());
  }

  void ipv6AddressIsBracketedInsteadOfPastedBare() {
    LoopbackHttpsServer server(QHostAddress::LocalHostIPv6);
    // Listening fails on a machine without an IPv6 loopback, which says nothing about the window.
    if (!server.Listening())
      QSKIP("no IPv6 loopback here");
    server.Set(kTarget, {200, kDescription});
    Rig rig(server);
    // Typed without brackets. In a URL the address needs them, because its colons could not be
    // told from the one before the port.
    QVERIFY(rig.Connect("::1"));
    QVERIFY2(rig.errors.isEmpty(), qPrintable(rig.errors.join('\n')));
    QCOMPARE(rig.window->ServiceNameLabel()->text(),
             QString("Service: LogCollectionPortTypeService"));
  }

  // Each failure reaches the user with its reason; nothing is shown as a
  // success and Connect is usable again.
  void fetchFailuresAreReportedWithTheirReason_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("sendLength");
    QTest::addColumn<QString>("reason");
    // One byte over the cap, and not XML either: the expected reason is the size, so the size has
    // to be judged before the parsing. The two rows using it differ in whether the header
    // announces the size or it shows only while reading.
    const QByteArray big(LogCollectionService::kMaxDescriptionBytes + 1, 'x');
    QTest::newRow("404") << 404 << QByteArray("<html>not here</html>") << true
                         << QString("The server answered 404 Not Found.");
    QTest::newRow("500") << 500 << QByteArray("<html>oops</html>") << true
                         << QString("The server answered 500 Status.");
    QTest::newRow("oversized, length given")
        << 200 << big << true << QString("The description is larger than 4 MB.");
    QTest::newRow("oversized, no length")
        << 200 << big << false << QString("The description is larger than 4 MB.");
    // Ends at the colon because the parser's own message follows; the test compares only the start
    // of the report.
    QTest::newRow("not XML") << 200 << QByteArray("this is no description") << true
                             << QString("The reply is not valid XML: ");
    QTest::newRow("empty body") << 200 << QByteArray() << true
                                << QString("The reply is not valid XML: ");
    QTest::newRow("XML but no WSDL") << 200 << QByteArray("<html><body/></html>") << true
                                     << QString("The reply is not a service description (WSDL).");
  }
  void fetchFailuresAreReportedWithTheirReason() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, sendLength);
    QFETCH(QString, reason);
    LoopbackHttpsServer server;
    LoopbackHttpsServer::Answer answer{status, body};
    answer.sendLength = sendLength;
    server.Set(kTarget, answer);
    Rig rig(server);
    QVERIFY(rig.Connect("127.0.0.1"));
    // Exactly one report: a failure must not be announced twice, for instance once for the network
    // error and once for the body.
    QCOMPARE(rig.errors.size(), 1);
    QVERIFY2(rig.errors[0].startsWith(rig.Lead("127.0.0.1") + reason), qPrintable(rig.errors[0]));
    QVERIFY(rig.window->ServiceNameLabel()->text().isEmpty());
    QVERIFY(rig.window->ConnectButton()->isEnabled());
  }

  void redirectIsReportedInsteadOfFollowed() {
    LoopbackHttpsServer server;
    // Points back to this same server, where /x holds a good description. A followed redirect
    // would therefore succeed, and would show in the label and in the count for /x.
    const QByteArray elsewhere = "https://127.0.0.1:" + QByteArray::number(server.Port()) + "/x";
    server.Set(kTarget, {301, "", elsewhere});
    server.Set("/x", {200, kDescription});
    Rig rig(server);
    QVERIFY(rig.Connect("127.0.0.1"));
    QCOMPARE(rig.errors, QStringList(rig.Lead("127.0.0.1") +
                                     "The server answered 301 Moved Permanently and "
                                     "points to " +
                                     elsewhere + "; redirects are not followed."));
    QCOMPARE(server.Requests("/x"), 0);
    QVERIFY(rig.window->ServiceNameLabel()->text().isEmpty());
  }

  // Certificates are verified: a server that the trusted CAs did not sign
  // is refused before anything is asked of it.
  void untrustedCertificateIsRefused_data() {
    QTest::addColumn<bool>("otherCa");
    QTest::newRow("another CA injected") << true;
    QTest::newRow("system store only") << false;
  }
  void untrustedCertificateIsRefused() {
    QFETCH(bool, otherCa);
    LoopbackHttpsServer server;
    server.Set(kTarget, {200, kDescription});
    Rig rig(server, Certificates().otherCaPem);
    // An empty list takes the injected CA away again, leaving a server certificate whose issuer is
    // the test CA and not one given to the window.
    if (!otherCa)
      rig.window->SetExtraCaCertificates({});
    QVERIFY(rig.Connect("127.0.0.1"));
    QCOMPARE(rig.errors.size(), 1);
    // Only the start is compared, as the rest of the text comes from the TLS library.
    QVERIFY2(rig.errors[0].startsWith(rig.Lead("127.0.0.1") + "SSL handshake failed"),
             qPrintable(rig.errors[0]));
    // The handshake fails before any HTTP is sent, so the request count stays at 0 although a
    // connection was made.
    QCOMPARE(server.Requests(kTarget), 0);
    QVERIFY(rig.window->ServiceNameLabel()->text().isEmpty());
  }

  void silentServerTimesOut() {
    LoopbackHttpsServer server;
    LoopbackHttpsServer::Answer silent;
    silent.silent = true;
    server.Set(kTarget, silent);
    Rig rig(server);
    // In milliseconds; the report gives it in seconds, 300 as "0.3 s".
    rig.window->SetTransferTimeout(300);
    QVERIFY(rig.Connect("127.0.0.1"));
    QCOMPARE(rig.errors,
             QStringList(rig.Lead("127.0.0.1") + "The server did not answer within 0.3 s."));
    // The request did arrive, so the time-out struck while waiting for the answer and not while
    // connecting.
    QCOMPARE(server.Requests(kTarget), 1);
    QVERIFY(rig.window->ConnectButton()->isEnabled());
  }

  // A byte now and then keeps restarting the transfer time-out; the overall
  // limit ends the fetch all the same and drops the connection.
  void tricklingServerIsStoppedByTheOverallLimit() {
    LoopbackHttpsServer server;
    LoopbackHttpsServer::Answer trickle{200, kDescription};
    trickle.trickleMs = 200; // the whole body would take some 90 s
    server.Set(kTarget, trickle);
    Rig rig(server);
    // Each byte comes well within the transfer time-out, which so never runs out.
    rig.window->SetTransferTimeout(1500);
    // At one byte every 200 ms, about 12 of the body's more than 400 bytes have arrived when this
    // limit strikes.
    rig.window->SetOverallTimeout(2500);
    // The wait is far shorter than the full body would take, so the test fails if the overall
    // limit does not end the fetch.
    QVERIFY(rig.Connect("127.0.0.1", 10000));
    QCOMPARE(rig.errors,
             QStringList(rig.Lead("127.0.0.1") + "The description did not arrive within 2.5 s."));
    QVERIFY(rig.window->ConnectButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(server.OpenConnections(), 0, 5000);
  }

  // A server that takes the connection and never starts the secure
  // handshake: the time-out ends the fetch and the connection with it, while
  // the window stays open.
  void silentPeerIsDroppedAtTheTimeOut() {
    // Plain TCP: it accepts the connection but does not reply to the client's TLS greeting, so the
    // fetch hangs in the handshake, earlier than with a silent HTTPS answer.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    int open = 0;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
      while (QTcpSocket* socket = silent.nextPendingConnection()) {
        ++open;
        connect(socket, &QTcpSocket::disconnected, this, [&open] { --open; });
      }
    });
    LoopbackHttpsServer server; // only for the rig
    Rig rig(server);
    // Replaces the port that the rig took from its own server.
    rig.window->SetPort(silent.serverPort());
    rig.window->SetTransferTimeout(300);
    QVERIFY(rig.Connect("127.0.0.1"));
    QCOMPARE(rig.errors.size(), 1);
    // Only the end is compared, because Lead() would name the port of the rig's server and not
    // this one.
    QVERIFY2(rig.errors[0].endsWith("The server did not answer within 0.3 s."),
             qPrintable(rig.errors[0]));
    QTRY_COMPARE_WITH_TIMEOUT(open, 0, 5000);
    QVERIFY(!rig.window.isNull());
  }

  void refusedConnectionIsReported() {
    // The rig's server listens first, so the port freed below is not the
    // one it is given.
    LoopbackHttpsServer server; // only for the rig
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    // Nobody listens on the port any more, so the system refuses the connection at once.
    probe.close();
    Rig rig(server);
    rig.window->SetPort(port);
    QVERIFY(rig.Connect("127.0.0.1"));
    QCOMPARE(rig.errors.size(), 1);
    QVERIFY2(rig.errors[0].startsWith("WSDL could not be loaded from URL https://127.0.0.1:" +
                                      QString::number(port)),
             qPrintable(rig.errors[0]));
    QVERIFY2(rig.errors[0].contains("refused", Qt::CaseInsensitive), qPrintable(rig.errors[0]));
  }

  // Text that would reach the server if it were taken as typed is refused
  // before any connection is made.
  void badHostTextIsRefusedBeforeAnyNetworkUseInsteadOfFetched() {
    LoopbackHttpsServer server;
    server.Set(kTarget, {200, kDescription});
    Rig rig(server);
    const QString port = QString::number(server.Port());
    // The entries with this server's port, and those that merely wrap a loopback address, would
    // lead to a real host if parsed leniently as a URL. The last entry matters for the final
    // comparison below.
    const QStringList texts = {"",
                               " 127.0.0.1",
                               "127.0.0.1 ",
                               "127.0.0.1:" + port,
                               "https://127.0.0.1",
                               "https://127.0.0.1:" + port + "/",
                               "admin@127.0.0.1",
                               "admin:pw@localhost",
                               "127.0.0.1/logcollectionservice",
                               "localhost?wsdl",
                               "[127.0.0.1]"};
    for (const QString& text : texts) {
      rig.errors.clear();
      rig.window->UcmIpAddr()->setText(text);
      rig.window->ConnectButton_Action();
      // Refusal happens inside the call, so no wait is needed. The list is cleared in each round,
      // which makes one report per text the expected count.
      QVERIFY2(!rig.window->FetchRunning(), qPrintable(text));
      QCOMPARE(rig.errors.size(), 1);
      QVERIFY(rig.window->ConnectButton()->isEnabled());
    }
    // Gives the event loop time to deliver a connection that was started by mistake; without it
    // the count could be 0 merely because nothing had been processed yet.
    QTest::qWait(200);
    QCOMPARE(server.Connections(), 0);
    QCOMPARE(rig.errors.last(),
             QString("\"[127.0.0.1]\" is not a host name or an IP address. Type only the host "
                     "name or the IPv4 or IPv6 address of the Unified CM publisher, without a "
                     "scheme, port, path, user name or spaces."));
  }

  // Unless a test takes the reports, they open a message box that does not
  // wait, and shows the text as plain text.
  void reportsOpenAPlainTextMessageBox() {
    // Built without a Rig, whose error reporter would take the place of the message box.
    QPointer<ConnectToServerWindow> window = new ConnectToServerWindow();
    window->show();
    // Refused as a host name and also valid markup: shown as rich text, the tags would vanish from
    // the message.
    window->UcmIpAddr()->setText("<b>x</b>");
    window->ConnectButton_Action();
    // Reached only if the action has returned with the box still open; a box that waited for its
    // answer would hold the test up in the line above.
    auto* box = window->findChild<QMessageBox*>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY(box->text().startsWith("\"<b>x</b>\" is not a host name"));
    QCOMPARE(box->windowTitle(), QString("Connect to Server"));
    box->close();
    delete window.data();
  }

  void fetchDoesNotBlockInsteadOfWaitingAndClosingStopsIt() {
    LoopbackHttpsServer server;
    LoopbackHttpsServer::Answer silent;
    silent.silent = true;
    server.Set(kTarget, silent);
    Rig rig(server);
    rig.window->show();
    rig.window->UcmIpAddr()->setText("127.0.0.1");
    // The press returns at once; the fetch goes on in the event loop.
    rig.window->ConnectButton_Action();
    QVERIFY(rig.window->FetchRunning());
    QVERIFY(!rig.window->ConnectButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(server.Requests(kTarget), 1, 15000);
    // The request has arrived and the fetch still runs, so the close below interrupts a live
    // transfer.
    QVERIFY(rig.window->FetchRunning());
    QCOMPARE(server.OpenConnections(), 1);
    rig.window->close();
    QTRY_COMPARE_WITH_TIMEOUT(server.OpenConnections(), 0, 5000);
    QTRY_VERIFY(rig.window.isNull());
    QVERIFY(rig.errors.isEmpty());
  }

  // No menu bar reaches the window; the debug-log window's button opens the
  // one window modally, and a closed window is followed by a fresh one.
  void debugLogButtonOpensTheOneWindowThatNoMenuReaches() {
    for (auto kind :
         {sorvane::MenuBarKind::kMenuBar1, sorvane::MenuBarKind::kMenuBar2,
          sorvane::MenuBarKind::kMenuBarOnlyCopy, sorvane::MenuBarKind::kMenuBarOnlyCopyPaste}) {
      QMainWindow holder;
      // Item() has to give null for this name in each of the four menu bars, which means there is
      // no such entry.
      QVERIFY(!sorvane::SorvaneMenuBar::Install(kind, &holder)->Item("ConnectToServer"));
    }
    sorvane::App app;
    sorvane::DebugLogWindow log(app.debugLog);
    QCOMPARE(log.ConnectToServerButton()->text(), QString("Connect to Server..."));
    QVERIFY(log.ConnectToServerButton()->isEnabled());
    // The one window is shared by the whole process, so a test that left its window open would
    // make this fail.
    QVERIFY(!ConnectToServerWindow::ExistingInstance());
    QTest::mouseClick(log.ConnectToServerButton(), Qt::LeftButton);
    QPointer<ConnectToServerWindow> first = ConnectToServerWindow::ExistingInstance();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowModality(), Qt::ApplicationModal);
    first->UcmIpAddr()->setText("cucm-pub");
    // Pressing again while the window is open returns the same window and not a second one.
    QCOMPARE(log.ConnectToServerButton_Action(), first.data());
    first->close();
    // The old window has to be deleted before the next press, which could otherwise be given the
    // one that is closing.
    QTRY_VERIFY(first.isNull());
    ConnectToServerWindow* second = log.ConnectToServerButton_Action();
    QVERIFY(second);
    // An empty field shows that this is a new window, as the first one had "cucm-pub" typed into
    // it.
    QVERIFY(second->UcmIpAddr()->text().isEmpty());
    second->close();
    // Leaves no window behind for whatever runs next in the process.
    QTRY_VERIFY(!ConnectToServerWindow::ExistingInstance());
  }
};

// Not inside a namespace of its own like the other test classes: moc loses
// that namespace in this file. The helpers above are in an unnamed one.
SORVANE_UI_TEST(connect_to_server_window_test, ConnectToServerWindowTest);
#include "connect_to_server_window_test.moc"
