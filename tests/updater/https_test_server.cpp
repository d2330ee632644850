/*
 * Serves HTTPS on a free loopback port with certificates made at start. The constructor writes the
 * CA files, builds the TLS context, listens and starts the acceptor thread, which hands each
 * connection to a worker; the worker reads one request, looks up its path, sends one answer and
 * closes. The table of answers and the request counts are shared with the test's thread under
 * mutex_. stop_ ends the accept, delay and send loops, so that the destructor can join the threads
 * before it frees what they use.
 */
#include "updater/https_test_server.h"

#include "updater/test_certificates.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace sorvane::test_support {

namespace {

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::FILE* f = std::fopen(file.string().c_str(), "w");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The BIO reads straight from the text without copying it, so pem must outlive the call. The
// caller owns the object returned.
template <typename T, typename Read> T* FromPem(const std::string& pem, Read read) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  T* object = read(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return object;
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
  // Two random numbers in the name keep test programs that run side by side out of each other's
  // folder.
  folder_ = std::filesystem::temp_directory_path() /
            ("sorvane-https-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(folder_);

  const TestCertificates certs = MakeTestCertificates();
  caFile_ = (folder_ / "ca.pem").string();
  otherCaFile_ = (folder_ / "other-ca.pem").string();
  WriteText(caFile_, certs.caPem);
  WriteText(otherCaFile_, certs.otherCaPem);

  X509* server = FromPem<X509>(certs.serverCertPem, PEM_read_bio_X509);
  EVP_PKEY* serverKey = FromPem<EVP_PKEY>(certs.serverKeyPem, PEM_read_bio_PrivateKey);
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx, server);
  SSL_CTX_use_PrivateKey(ctx, serverKey);
  // Held as void* so that users of the header need no OpenSSL headers. The context keeps its own
  // references to certificate and key, which is why both are freed next.
  ctx_ = ctx;
  X509_free(server);
  EVP_PKEY_free(serverKey);

  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname then reads the choice back for Url.
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 16) != 0)
    throw std::runtime_error("listen");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because the thread uses the socket and the context without a lock.
  acceptor_ = std::thread([this] { Serve(); });
}

HttpsTestServer::~HttpsTestServer() {
  stop_ = true;
  // Only the acceptor adds to workers_, so once it is joined the vector can be walked without a
  // lock.
  acceptor_.join();
  for (std::thread& t : workers_)
    t.join();
  ::close(listenFd_);
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
  // With an error code a failed removal is ignored instead of throwing out of the destructor.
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
    // Waiting 20 ms at a time lets the loop notice stop_; a blocking accept would hold up the
    // destructor's join.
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
  // For "GET /feed HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters from 4.
  // After a failed handshake the request is empty, both searches give npos, and nothing is sent.
  const size_t sp1 = request.find(' ');
  const size_t sp2 = request.find(' ', sp1 + 1);
  if (sp1 != std::string::npos && sp2 != std::string::npos) {
    const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    HttpsAnswer answer;
    answer.status = 404;
    answer.body = "<html>not here</html>";
    {
      // Held only for the count and the copy of the answer; a slow answer would otherwise block
      // other requests and Set. Unknown paths are counted too.
      std::lock_guard lock(mutex_);
      ++requests_[path];
      if (auto it = answers_.find(path); it != answers_.end())
        answer = it->second;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
    // Sleeps in 5 ms steps so that a delay of seconds does not hold up the destructor.
    while (!stop_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
                       "\r\nConnection: close\r\n";
    if (!answer.location.empty())
      head += "Location: " + answer.location + "\r\n";
    // Without this header the client learns the end of the body only from the closing connection.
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
