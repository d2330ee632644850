#include "updater/https_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace sorvane::test_support {

namespace {

EVP_PKEY* NewKey() {
  return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext)
    throw std::runtime_error("extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* NewCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, bool ca) {
  static long serial = 1;
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600 * 24);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert;
  if (ca) {
    AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert, signer, NID_subject_key_identifier, "hash");
  } else {
    AddExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    AddExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
  }
  X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
  return cert;
}

void WritePem(const std::filesystem::path& file, X509* cert) {
  std::FILE* f = std::fopen(file.string().c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);
}

std::string Reason(int status) {
  switch (status) {
  case 200:
    return "OK";
  case 301:
    return "Moved Permanently";
  case 302:
    return "Found";
  case 404:
    return "Not Found";
  default:
    return "Status";
  }
}

} // namespace

HttpsTestServer::HttpsTestServer() {
  // A client that drops the connection mid-answer (a size cap, a timeout)
  // must not end the test run with SIGPIPE on the server's next write.
  std::signal(SIGPIPE, SIG_IGN);
  std::random_device random;
  folder_ = std::filesystem::temp_directory_path() /
            ("sorvane-https-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(folder_);

  EVP_PKEY* caKey = NewKey();
  X509* ca = NewCert(caKey, "Sorvane Test CA", nullptr, nullptr, true);
  EVP_PKEY* otherKey = NewKey();
  X509* other = NewCert(otherKey, "Sorvane Other CA", nullptr, nullptr, true);
  EVP_PKEY* serverKey = NewKey();
  X509* server = NewCert(serverKey, "127.0.0.1", ca, caKey, false);
  caFile_ = (folder_ / "ca.pem").string();
  otherCaFile_ = (folder_ / "other-ca.pem").string();
  WritePem(caFile_, ca);
  WritePem(otherCaFile_, other);

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx, server);
  SSL_CTX_use_PrivateKey(ctx, serverKey);
  ctx_ = ctx;
  X509_free(ca);
  X509_free(other);
  X509_free(server);
  EVP_PKEY_free(caKey);
  EVP_PKEY_free(otherKey);
  EVP_PKEY_free(serverKey);

  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 16) != 0)
    throw std::runtime_error("listen");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { Serve(); });
}

HttpsTestServer::~HttpsTestServer() {
  stop_ = true;
  acceptor_.join();
  for (std::thread& t : workers_)
    t.join();
  ::close(listenFd_);
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void HttpsTestServer::Set(const std::string& path, HttpsAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

int HttpsTestServer::Requests(const std::string& path) {
  std::lock_guard lock(mutex_);
  return requests_[path];
}

void HttpsTestServer::Serve() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0)
      continue;
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0)
      continue;
    workers_.emplace_back([this, fd] { Answer(fd); });
  }
}

void HttpsTestServer::Answer(int fd) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, fd);
  std::string request;
  if (SSL_accept(ssl) == 1) {
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0)
        break;
      request.append(buffer, static_cast<size_t>(n));
    }
  }
  const size_t sp1 = request.find(' ');
  const size_t sp2 = request.find(' ', sp1 + 1);
  if (sp1 != std::string::npos && sp2 != std::string::npos) {
    const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    HttpsAnswer answer;
    answer.status = 404;
    answer.body = "<html>not here</html>";
    {
      std::lock_guard lock(mutex_);
      ++requests_[path];
      if (auto it = answers_.find(path); it != answers_.end())
        answer = it->second;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
    while (!stop_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
                       "\r\nConnection: close\r\n";
    if (!answer.location.empty())
      head += "Location: " + answer.location + "\r\n";
    if (answer.sendLength)
      head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    head += "\r\n";
    const std::string reply = head + answer.body;
    size_t sent = 0;
    while (!stop_ && sent < reply.size()) {
      const int n = SSL_write(ssl, reply.data() + sent,
                              static_cast<int>(std::min<size_t>(reply.size() - sent, 16384)));
      if (n <= 0)
        break;
      sent += static_cast<size_t>(n);
    }
    SSL_shutdown(ssl);
  }
  SSL_free(ssl);
  ::close(fd);
}

} // namespace sorvane::test_support
