// The shell's own HTTP, behind one interface so that tests can answer for
// the network.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_fetch.h"
#include "platform/http_probe.h"

namespace orv {

// How long a download may go without receiving a byte before it gives up.
inline constexpr int kDownloadStallTimeoutMs = 30000;
// Far above any feed or language file; a body larger than this is refused.
inline constexpr size_t kDownloadMaxBytes = 64u * 1024 * 1024;

// What a server answered before the body: the HTTP status and its phrase,
// the media type and its charset parameter, and the length it announced
// (-1 when none). A file read from disk answers status 0.
struct DownloadResponse {
  int status = 0;
  std::string reason;
  std::string media_type;
  std::string charset;
  long long length = -1;
};

struct DownloadOptions {
  int stall_timeout_ms = kDownloadStallTimeoutMs;
  // The longest the whole download may take; 0 or less sets no limit.
  int total_timeout_ms = 0;
  // Sees the answer before its body; answering false stops the download,
  // which then fails.
  std::function<bool(const DownloadResponse& response)> on_response;
  // Where a failed download leaves a phrase saying why (the network's
  // reason, the stall, the size or the time limit); may be null.
  std::string* failure = nullptr;
  size_t max_bytes = kDownloadMaxBytes;
  // Sees every piece of the body as it arrives, before it is written.
  // Answering false stops the download, which then fails.
  std::function<bool(std::string_view chunk)> on_chunk;
  // Flush the file to disk before it is put in place. A scratch file that
  // is read once and deleted needs no such care.
  bool durable = true;
};

class HttpService {
 public:
  virtual ~HttpService() = default;
  // Whether the typed `text` is an address that answers over HTTP; see
  // SoupHttpService::Probe. Waits in the waiting loop, never throws.
  virtual bool Probe(const std::string& text) = 0;
  // Fetches `url` into memory without waiting; see SoupHttpService::Fetch.
  virtual void Fetch(const std::string& url, const FetchLimits& limits,
                     std::function<void(std::optional<std::string> body)> done) = 0;
  // Fetches `url` (http, https or file) into the file `destination`: see
  // SoupHttpService::DownloadToFile. Waits in the waiting loop, never
  // throws. A service without a network (a test's stand-in) downloads
  // nothing.
  virtual bool DownloadToFile(const std::string& url, const std::string& destination,
                              const DownloadOptions& options) {
    return false;
  }
  bool DownloadToFile(const std::string& url, const std::string& destination) {
    return DownloadToFile(url, destination, DownloadOptions{});
  }
};

class HttpClient;

// The real network through libsoup: one client with one session and one set
// of limits (the system proxy, connection limits, a ceiling on any body),
// shared by every request the program makes of its own. Each request carries
// its own agent, time-out and size cap. Every exchange runs on the main loop;
// none blocks it.
class SoupHttpService final : public HttpService {
 public:
  SoupHttpService();
  // Ends every exchange still running.
  ~SoupHttpService() override;
  SoupHttpService(const SoupHttpService&) = delete;
  SoupHttpService& operator=(const SoupHttpService&) = delete;
  using HttpService::DownloadToFile;

  // Sends a plain GET for ProbeUrl(text) with the user agent "InetURL:/1.0",
  // the system proxy, no cache and redirects followed, and answers whether
  // anything answered at that address. Any HTTP status counts (a 404 or a
  // 403 is the server's own answer, and the page will show it), and so does
  // a failed TLS check (the host is there; the page will say what is wrong
  // with it), except a gateway's 502 and 504, which say that nobody
  // answered behind it. Only the status is read, never the body, so a huge
  // or endless page costs nothing. An invalid address, a failed lookup or
  // connection, the time-out (`timeout_ms`; a value <= 0 means
  // kProbeTimeoutMs) and the application terminating all answer false.
  //
  // The request runs on the main loop and the call waits in the waiting
  // loop, so the window keeps painting and other events, even another probe,
  // run while it waits. Never throws.
  bool Probe(const std::string& text, int timeout_ms);
  bool Probe(const std::string& text) override;

  // Starts a GET of `url` with the program's own agent and returns at once.
  // `done` runs later on the main loop exactly once: with the body when the
  // server answered 200 within the limits, with nothing otherwise (an
  // invalid address, a failed connection, another status, too large a body,
  // a stall, the service going away).
  void Fetch(const std::string& url, const FetchLimits& limits,
             std::function<void(std::optional<std::string> body)> done) override;

  // Fetches `url` into `destination` and answers whether the whole body was
  // read and written. http and https are sent with DownloadUserAgent() and
  // redirects followed; file addresses are read from disk. The body is
  // written exactly as received, whatever the HTTP status: an error page is
  // a body like any other and counts as success.
  //
  // The body goes to a temporary file beside `destination`, which is renamed
  // over it only once the body is complete, so a failed download never
  // leaves half a file over a good one. It fails when no byte arrives for
  // `options.stall_timeout_ms`, when the body grows beyond
  // `options.max_bytes`, when `options.on_chunk` refuses a piece, when the
  // address cannot be fetched or the file cannot be written, and when the
  // application ends.
  //
  // The exchange runs on the main loop and the call waits in the waiting
  // loop, so the window keeps painting and answering meanwhile. Never throws.
  bool DownloadToFile(const std::string& url, const std::string& destination,
                      const DownloadOptions& options) override;

 private:
  std::unique_ptr<HttpClient> client_;
};

}  // namespace orv
