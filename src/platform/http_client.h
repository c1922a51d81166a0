// The program's one HTTP client: a single libsoup session with one set of
// limits, through which the address probe, the site-icon fetches and the
// downloads of feeds and language files all travel. What differs from one
// request to the next (its user agent, its time-outs, its size cap) goes with
// the request, never into the session.
//
// The exchanges themselves live beside their callers' concerns:
// http_probe.cpp, http_fetch.cpp and http_download.cpp. SoupHttpService is
// the face the rest of the program sees; this is the body behind it.
#pragma once

#include <gio/gio.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/glib_ptr.h"
#include "platform/http_service.h"

namespace orv {

// Connections open at once, to one host and in all. A probe, a site icon and
// a feed may go to the same host together, and one stalled exchange must not
// hold the others in the queue, so a host gets more than libsoup's two.
inline constexpr int kHttpMaxConnectionsPerHost = 6;
inline constexpr int kHttpMaxConnections = 24;
// How long a kept-alive connection waits unused for the next request before
// it is closed.
inline constexpr unsigned kHttpIdleTimeoutS = 60;
// No body is read beyond this, whatever a request allows; a request's own
// cap can only lower it.
inline constexpr size_t kHttpMaxBodyBytes = kDownloadMaxBytes;

class HttpClient {
 public:
  HttpClient() = default;
  // Ends every exchange still running; their completions still arrive, as
  // failures, on later main-loop turns.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // See SoupHttpService for what each answers.
  bool Probe(const std::string& text, int timeout_ms);
  void Fetch(const std::string& url, const std::string& user_agent, const FetchLimits& limits,
             std::function<void(std::optional<std::string> body)> done);
  bool Download(const std::string& url, const std::string& destination,
                const DownloadOptions& options);

  // The session, made on first use so that a run that never goes to the
  // network never resolves a proxy.
  SoupSession* session();

 private:
  GObjectPtr<SoupSession> session_;
};

// A GET of `url` carrying `user_agent`, or nothing when `url` is not an http
// or https address with a host: libsoup takes nothing else, and complains
// loudly about anything else, so addresses are checked first.
GObjectPtr<SoupMessage> NewGet(const std::string& url, const std::string& user_agent);

// Lets go of a response body. One read to its end is closed as it is, which
// hands its connection back for the next request. One given up early is
// closed with `cancellable` cancelled first: a body stream closed before its
// end would otherwise be drained, synchronously, here on the window's thread,
// and cancelling makes the close drop the connection at once instead.
void CloseBody(GObjectPtr<GInputStream> body, GCancellable* cancellable, bool complete);

// Gives up an exchange that has gone quiet: `on_stall` runs once, on the main
// loop, when Touch has not been called for `stall_ms`; a `stall_ms` of 0 or
// less never runs it. The exchange may end, and the watch with it, inside
// `on_stall`.
class StallWatch {
 public:
  StallWatch(int stall_ms, std::function<void()> on_stall);
  ~StallWatch();
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;

  // A sign of life from the other end: the clock starts again.
  void Touch();

 private:
  static gboolean Fire(gpointer data);
  void Arm(gint64 delay_us);

  gint64 stall_us_;
  gint64 last_us_;
  guint source_ = 0;
  std::function<void()> on_stall_;
};

}  // namespace orv
