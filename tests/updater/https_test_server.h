// A small HTTPS server on the loopback for the updater's tests: a test CA and
// a server certificate for 127.0.0.1 and localhost are made when it starts,
// the CA written to a file that the client is told to trust. Each request is
// answered from a table of paths on a thread of its own.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sorvane::test_support {

struct HttpsAnswer {
  HttpsAnswer(int code = 200, std::string content = {}, std::string redirect = {})
      : status(code), body(std::move(content)), location(std::move(redirect)) {}
  int status = 200;
  std::string body;
  std::string location;   // a Location header when not empty
  int delayMs = 0;        // wait before answering
  bool sendLength = true; // a Content-Length header
};

class HttpsTestServer {
public:
  HttpsTestServer();
  ~HttpsTestServer();

  int Port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  const std::string& CaFile() const { return caFile_; }
  // A CA file that did not sign the server's certificate.
  const std::string& OtherCaFile() const { return otherCaFile_; }

  void Set(const std::string& path, HttpsAnswer answer);
  int Requests(const std::string& path);

private:
  void Serve();
  void Answer(int fd);

  void* ctx_ = nullptr;
  int listenFd_ = -1;
  int port_ = 0;
  std::filesystem::path folder_;
  std::string caFile_;
  std::string otherCaFile_;
  std::mutex mutex_;
  std::map<std::string, HttpsAnswer> answers_;
  std::map<std::string, int> requests_;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

} // namespace sorvane::test_support
