#include "platform/http_probe.h"

#include <gio/gio.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <memory>

#include "platform/glib_ptr.h"
#include "platform/http_client.h"
#include "platform/main_loop.h"

namespace orv {

namespace {

constexpr char kProbeUserAgent[] = "InetURL:/1.0";

std::string AsciiLower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = g_ascii_tolower(c);
  return lower;
}

// What the probe and its completion callback share. The callback may run
// after Probe has given up and returned (a time-out or the end of the
// program cancels the request, and the cancelled completion still arrives on
// a later main-loop turn), so both hold it through a shared_ptr and whichever
// lets go last frees it and the GObjects in it.
struct ProbeState {
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  bool done = false;
  bool reachable = false;
};

void OnSent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<ProbeState>> owner(
      static_cast<std::shared_ptr<ProbeState>*>(data));
  ProbeState& state = **owner;
  GErrorSlot error;
  GObjectPtr<GInputStream> body(
      soup_session_send_finish(SOUP_SESSION(source), result, error.out()));
  if (!body) {
    // A certificate the check refused still came from a host that is there.
    state.reachable = error && error.get()->domain == G_TLS_ERROR;
  } else {
    const guint status = soup_message_get_status(state.message.get());
    state.reachable = status != SOUP_STATUS_BAD_GATEWAY && status != SOUP_STATUS_GATEWAY_TIMEOUT;
    // The status is all we wanted, so the body is given up unread and a
    // huge or endless page costs nothing.
    CloseBody(std::move(body), state.cancellable.get(), false);
  }
  state.done = true;
}

}  // namespace

std::string ProbeUrl(const std::string& text) {
  const std::string lower = AsciiLower(text);
  if (lower.starts_with("http://") || lower.starts_with("https://")) return text;
  return "http://" + text;
}

bool HttpClient::Probe(const std::string& text, int timeout_ms) {
  try {
    if (timeout_ms <= 0) timeout_ms = kProbeTimeoutMs;
    auto state = std::make_shared<ProbeState>();
    state->message = NewGet(ProbeUrl(text), kProbeUserAgent);
    if (!state->message) return false;
    // The session has no cache; these ask any cache on the way, a proxy's
    // included, for a fresh answer.
    SoupMessageHeaders* headers = soup_message_get_request_headers(state->message.get());
    soup_message_headers_replace(headers, "Cache-Control", "no-cache");
    soup_message_headers_replace(headers, "Pragma", "no-cache");

    soup_session_send_async(session(), state->message.get(), G_PRIORITY_DEFAULT,
                            state->cancellable.get(), OnSent,
                            new std::shared_ptr<ProbeState>(state));
    WaitUntil([&state] { return state->done; }, timeout_ms);
    if (!state->done) {
      // A time-out or the program closing: the completion still arrives,
      // cancelled, on a later main-loop turn and only touches the state it
      // holds a share of.
      g_cancellable_cancel(state->cancellable.get());
      return false;
    }
    return state->reachable;
  } catch (...) {
    return false;
  }
}

}  // namespace orv
