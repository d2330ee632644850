// HTTPS transfers on one libcurl multi handle, advanced only by Tick() (the
// ui calls it from a repeating timer). Only https:// is fetched, redirects
// included; certificates and host names are verified; each transfer has an
// overall time limit and a cap on its body.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

struct TransferRequest {
  std::string url;
  int64_t maxBytes = 4 << 20;
  int64_t timeoutMs = 60000;
  int64_t connectTimeoutMs = 10000;
  // A CA bundle to trust instead of the system's store (tests).
  std::string caFile;
  // "host:port"; empty leaves libcurl's own choice (the environment's proxy).
  std::string proxy;
  // Bytes so far and expected (0 when unknown); true stops the transfer.
  std::function<bool(int64_t done, int64_t total)> progress;
};

struct TransferResult {
  int code = 0;    // libcurl's result, 0 for success
  long status = 0; // HTTP status of the last response, 0 when none came
  std::string body;
  std::string trace;     // libcurl's verbose text (headers and notes, no body)
  std::string error;     // why it failed, empty when Ok()
  bool tooLarge = false; // the body went past the request's cap
  bool Ok() const { return code == 0 && status == 200; }
  // The host or proxy name did not resolve.
  bool NameNotResolved() const;
  bool Cancelled() const;
};

// The scheme and host of an address as libcurl's URL parser reads them;
// empty when it cannot be parsed. The host carries no port.
struct UrlParts {
  std::string scheme;
  std::string host;
};
UrlParts ParseUrl(std::string_view url);

class TransferPool {
public:
  using Id = uint64_t;
  using Done = std::function<void(const TransferResult&)>;

  TransferPool();
  ~TransferPool();
  TransferPool(const TransferPool&) = delete;
  TransferPool& operator=(const TransferPool&) = delete;

  // Starts a transfer; `done` runs once, from a later Tick(). An address
  // that is not https:// fails at that Tick without touching the network.
  Id Start(TransferRequest request, Done done);
  // Stops a transfer; its `done` runs at the next Tick() with Cancelled().
  void Cancel(Id id);
  // Advances every transfer without blocking and reports those that ended.
  // A Tick() made while reports run (a modal dialog's event loop) does nothing.
  void Tick();
  size_t Running() const { return transfers_.size(); }

private:
  struct Transfer;
  void Finish(Transfer& t, int code);

  void* multi_ = nullptr;
  Id nextId_ = 1;
  std::map<Id, std::unique_ptr<Transfer>> transfers_;
  bool inTick_ = false;
};

} // namespace sorvane
