/*
 * Runs HTTPS fetches as libcurl easy handles attached to one multi handle. Start() checks the
 * address, sets up the handle and stores the Transfer under its id, keeping any refusal as text.
 * Tick() finishes refused and cancelled entries, lets libcurl move data through the static
 * callbacks, and calls each done last. Finish() is the one place where libcurl's code, the flags
 * set by the callbacks and the HTTP status become a TransferResult.
 */
#include "updater/transfer_pool.h"

#include <curl/curl.h>

#include <cstring>
#include <utility>

#include "core/text.h"

namespace sorvane {

namespace {

constexpr size_t kMaxTrace = 256 * 1024;
constexpr long kMaxRedirects = 3;

// The static local makes libcurl's global setup run once per process. ParseUrl() calls this as
// well as the constructor because an address may be parsed before any pool exists.
void GlobalInit() {
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

} // namespace

// One fetch from Start() to its report. libcurl holds raw pointers to this object and to
// errorBuffer, so it lives behind a unique_ptr and its address must not change while the handle
// exists.
struct TransferPool::Transfer {
  Id id = 0;
  CURL* easy = nullptr;
  TransferRequest request;
  TransferResult result;
  Done done;
  bool inMulti = false;
  bool finished = false;
  bool cancelled = false;
  bool tooLarge = false;
  std::string refusal; // set when the address was refused before starting
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // The body of a destructor runs before the members go, so the buffers libcurl points to still
  // exist during cleanup.
  ~Transfer() {
    if (easy)
      curl_easy_cleanup(easy);
  }

  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    // Checked before appending, so the body never passes the cap: with maxBytes 100 and 90 bytes
    // held, 10 more fit, while 11 are refused whole. The flag lets Finish() tell this from other
    // write errors.
    if (static_cast<int64_t>(t->result.body.size() + n) > t->request.maxBytes) {
      t->tooLarge = true;
      return 0; // ends the transfer with a write error
    }
    t->result.body.append(data, n);
    return n;
  }

  static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* t = static_cast<Transfer*>(self);
    // Body bytes and raw TLS data also arrive here and are left out of the trace.
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
      return 0;
    std::string& trace = t->result.trace;
    if (trace.size() >= kMaxTrace)
      return 0;
    if (type == CURLINFO_HEADER_IN)
      trace += "< ";
    else if (type == CURLINFO_HEADER_OUT)
      trace += "> ";
    else
      trace += "* ";
    trace.append(data, std::min(size, kMaxTrace - trace.size()));
    return 0;
  }

  // A nonzero return makes libcurl abort the transfer. libcurl passes the total first, while the
  // request's own callback takes the bytes so far first.
  static int Progress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(self);
    if (t->cancelled)
      return 1;
    if (t->request.progress && t->request.progress(now, total)) {
      t->cancelled = true;
      return 1;
    }
    return 0;
  }
};

bool TransferResult::NameNotResolved() const {
  return code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY;
}

bool TransferResult::Cancelled() const {
  return code == CURLE_ABORTED_BY_CALLBACK;
}

// Uses the parser of the library that does the fetching, so the scheme check in Start() reads an
// address as the transfer will. Both fields are set together or stay empty; with flags 0 an
// address without a scheme is an error.
UrlParts ParseUrl(std::string_view url) {
  GlobalInit();
  UrlParts parts;
  CURLU* u = curl_url();
  if (!u)
    return parts;
  // A string_view need not end in a null character, which libcurl requires.
  const std::string text(url);
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      parts.scheme = scheme;
      parts.host = host;
    }
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(u);
  return parts;
}

TransferPool::TransferPool() {
  GlobalInit();
  multi_ = curl_multi_init();
}

// libcurl wants easy handles detached, then cleaned up, then the multi handle closed. Transfers
// still pending are dropped without their done being called.
TransferPool::~TransferPool() {
  for (auto& [id, t] : transfers_)
    if (t->inMulti)
      curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  transfers_.clear();
  if (multi_)
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

TransferPool::Id TransferPool::Start(TransferRequest request, Done done) {
  auto t = std::make_unique<Transfer>();
  // Ids begin at 1, which leaves 0 free for callers to mean that nothing was started.
  t->id = nextId_++;
  t->request = std::move(request);
  t->done = std::move(done);

  const UrlParts parts = ParseUrl(t->request.url);
  if (parts.host.empty())
    t->refusal = "The address \"" + t->request.url + "\" cannot be read.";
  else if (!EqualsNoCase(parts.scheme, "https"))
    t->refusal = "Only https addresses are fetched, not \"" + t->request.url + "\".";
  else if (!multi_ || !(t->easy = curl_easy_init()))
    t->refusal = "The transfer could not be set up.";

  if (t->refusal.empty()) {
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    // The check above sees only the first address; this applies the same rule to every redirect
    // target.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
    curl_easy_setopt(e, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    if (!t->request.caFile.empty())
      curl_easy_setopt(e, CURLOPT_CAINFO, t->request.caFile.c_str());
    if (!t->request.proxy.empty())
      curl_easy_setopt(e, CURLOPT_PROXY, t->request.proxy.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t->request.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t->request.timeoutMs));
    // Ends a transfer early when the server declares too large a size. Write() covers bodies whose
    // length is not declared.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->request.maxBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // Without verbose mode libcurl does not call the debug function and the trace stays empty.
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Transfer::Debug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, t.get());
    // Progress() is called only with this switched off, and both the request's progress callback
    // and its stop signal depend on it.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) == CURLM_OK)
      t->inMulti = true;
    else
      t->refusal = "The transfer could not be started.";
  }
  const Id id = t->id;
  transfers_.emplace(id, std::move(t));
  return id;
}

// Only sets a mark, so it may be called from inside a callback. An id that is unknown or already
// reported is ignored.
void TransferPool::Cancel(Id id) {
  auto it = transfers_.find(id);
  if (it != transfers_.end())
    it->second->cancelled = true;
}

void TransferPool::Finish(Transfer& t, int code) {
  t.finished = true;
  t.result.code = code;
  if (t.easy)
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.result.status);
  if (t.inMulti) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    t.inMulti = false;
  }
  TransferResult& r = t.result;
  // The order matters: Tick() passes the abort code for refused transfers too, so the refusal is
  // tested first and given its own code, or Cancelled() would be true for it.
  if (!t.refusal.empty()) {
    r.code = CURLE_UNSUPPORTED_PROTOCOL;
    r.error = t.refusal;
  } else if (t.cancelled) {
    r.code = CURLE_ABORTED_BY_CALLBACK;
    r.error = "The transfer was cancelled.";
  } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.tooLarge = true;
    r.error = "The answer is larger than " + std::to_string(t.request.maxBytes) + " bytes.";
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
    r.error = "A redirect to an address that is not https was refused.";
  } else if (code != CURLE_OK) {
    r.error = curl_easy_strerror(static_cast<CURLcode>(code));
    if (t.errorBuffer[0])
      r.error += std::string(": ") + t.errorBuffer;
  } else if (r.status != 200) {
    // The code stays 0 here, so a 404 is a failure only through the status that Ok() also tests.
    r.error = "The server answered with HTTP status " + std::to_string(r.status) + ".";
  }
  // A failed transfer hands out no partial body or error page.
  if (!r.error.empty())
    r.body.clear();
}

void TransferPool::Tick() {
  if (inTick_ || !multi_)
    return;
  inTick_ = true;
  // Clears the flag on every way out, including an exception thrown by a done.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inTick_};

  // Cancelled transfers end now even when no data moves.
  for (auto& [id, t] : transfers_)
    if (!t->refusal.empty() || (t->cancelled && !t->finished))
      Finish(*t, CURLE_ABORTED_BY_CALLBACK);

  int running = 0;
  curl_multi_perform(static_cast<CURLM*>(multi_), &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE)
      continue;
    for (auto& [id, t] : transfers_)
      if (t->easy == msg->easy_handle && !t->finished)
        Finish(*t, msg->data.result);
  }

  // Reports run last, with the transfer already out of the pool: they may
  // start new transfers or open modal dialogs.
  std::vector<std::unique_ptr<Transfer>> ended;
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if (it->second->finished) {
      ended.push_back(std::move(it->second));
      it = transfers_.erase(it);
    } else {
      ++it;
    }
  }
  // Reports follow id order, which is the order of starting. A done must not destroy the pool,
  // because Reset still writes to inTick_ afterwards.
  for (auto& t : ended)
    if (t->done)
      t->done(t->result);
}

} // namespace sorvane
