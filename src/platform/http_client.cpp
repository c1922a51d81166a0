#include "platform/http_client.h"

#include <utility>

namespace orv {

HttpClient::~HttpClient() {
  if (session_) soup_session_abort(session_.get());
}

SoupSession* HttpClient::session() {
  if (!session_) {
    // GIO's default proxy resolver is the system proxy; it is named here so
    // that nobody has to know libsoup's default. The session has no cache,
    // no agent of its own (each request names itself) and no I/O time-out:
    // every exchange watches for its own stall and cancels itself, so a long
    // time-out one request asks for is not cut short by a shorter one meant
    // for another.
    session_.reset(soup_session_new_with_options(
        "proxy-resolver", g_proxy_resolver_get_default(), "max-conns", kHttpMaxConnections,
        "max-conns-per-host", kHttpMaxConnectionsPerHost, "idle-timeout", kHttpIdleTimeoutS,
        "timeout", 0u, nullptr));
  }
  return session_.get();
}

GObjectPtr<SoupMessage> NewGet(const std::string& url, const std::string& user_agent) {
  GlibPtr<GUri, g_uri_unref> uri(
      g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr));
  if (!uri) return nullptr;
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  // GLib hands the scheme over in lower case, however it was typed.
  if ((g_strcmp0(scheme, "http") != 0 && g_strcmp0(scheme, "https") != 0) || !host || !*host) {
    return nullptr;
  }
  GObjectPtr<SoupMessage> message(soup_message_new_from_uri(SOUP_METHOD_GET, uri.get()));
  if (message) {
    soup_message_headers_replace(soup_message_get_request_headers(message.get()), "User-Agent",
                                 user_agent.c_str());
  }
  return message;
}

void CloseBody(GObjectPtr<GInputStream> body, GCancellable* cancellable, bool complete) {
  if (!body) return;
  if (!complete) g_cancellable_cancel(cancellable);
  g_input_stream_close(body.get(), complete ? nullptr : cancellable, nullptr);
}

StallWatch::StallWatch(int stall_ms, std::function<void()> on_stall)
    : stall_us_(static_cast<gint64>(stall_ms) * 1000),
      last_us_(g_get_monotonic_time()),
      on_stall_(std::move(on_stall)) {
  if (stall_us_ > 0) Arm(stall_us_);
}

StallWatch::~StallWatch() {
  if (source_) g_source_remove(source_);
}

void StallWatch::Touch() { last_us_ = g_get_monotonic_time(); }

void StallWatch::Arm(gint64 delay_us) {
  const auto delay_ms = static_cast<guint>((delay_us + 999) / 1000);
  source_ = g_timeout_add_full(G_PRIORITY_DEFAULT, delay_ms, Fire, this, nullptr);
}

gboolean StallWatch::Fire(gpointer data) {
  auto* self = static_cast<StallWatch*>(data);
  self->source_ = 0;
  // Restarting the timer at every sign of life would cost a timer per piece
  // of body; instead the timer wakes when the exchange could first have gone
  // quiet and looks at when it last heard something.
  const gint64 quiet_us = g_get_monotonic_time() - self->last_us_;
  if (quiet_us < self->stall_us_) {
    self->Arm(self->stall_us_ - quiet_us);
    return G_SOURCE_REMOVE;
  }
  // Nothing of the watch is touched after this: it may be gone.
  auto on_stall = std::move(self->on_stall_);
  if (on_stall) on_stall();
  return G_SOURCE_REMOVE;
}

}  // namespace orv
