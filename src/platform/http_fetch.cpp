/*
 * Fetches a URL into memory without blocking, through libsoup. Fetch builds a shared FetchState
 * and starts the send. OnSent requires a 200 and starts reading, and OnRead appends chunks through
 * ReadNext until the end of the stream, the size cap, an error or the stall watch ends the fetch.
 * Each pending async step holds a heap-allocated shared_ptr copy that its callback takes back, so
 * the state outlives every outstanding step. Every ending goes through FetchState::Finish, and
 * steps that arrive afterwards find `done` empty and only close the stream.
 */
#include "platform/http_fetch.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <memory>

#include "platform/glib_ptr.h"
#include "platform/http_client.h"

namespace orv {

namespace {

// Each read asks for at most this many bytes, so a 1 MiB body takes at least 64 reads.
constexpr gsize kChunk = 16 * 1024;

// What the steps of one fetch share. Nobody waits for a fetch, so its own
// stall watch is what ends a quiet one; its steps may arrive after that, and
// find `done` already spent.
struct FetchState {
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  GObjectPtr<GInputStream> stream;
  std::unique_ptr<StallWatch> watch;
  size_t max_bytes = 0;
  bool reading = false;
  std::string body;
  std::function<void(std::optional<std::string>)> done;

  // Answers once; an early end gives the rest of the body up unread.
  void Finish(std::optional<std::string> result) {
    if (!done) return;
    // `done` is emptied before anything else runs, so a second call, even a re-entrant one from
    // the callback, returns at once.
    auto callback = std::move(done);
    done = nullptr;
    watch.reset();
    const bool complete = result.has_value();
    if (!complete) g_cancellable_cancel(cancellable.get());
    // While a read is pending the stream stays open for OnRead to close, because closing it here
    // would pull it out from under that read.
    if (!reading) CloseBody(std::move(stream), cancellable.get(), complete);
    callback(std::move(result));
  }
};

using StatePtr = std::shared_ptr<FetchState>;

void ReadNext(const StatePtr& state);

void OnRead(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the StatePtr copy ReadNext allocated, so the state lives until this callback ends;
  // ReadNext allocates a fresh copy for the next read.
  std::unique_ptr<StatePtr> owner(static_cast<StatePtr*>(data));
  FetchState& state = **owner;
  state.reading = false;
  GlibPtr<GBytes, g_bytes_unref> bytes(
      g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr));
  if (!state.done) {
    // Given up while this read was under way.
    CloseBody(std::move(state.stream), state.cancellable.get(), false);
    return;
  }
  // A null result means the read failed or was cancelled.
  if (!bytes) return state.Finish(std::nullopt);
  gsize size = 0;
  const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  // A read of zero bytes is the end of the stream.
  if (size == 0) {
    std::string body = std::move(state.body);
    return state.Finish(std::move(body));
  }
  // A body of exactly max_bytes passes. With the default 1 MiB (1,048,576), a body at 1,040,000
  // bytes plus a 16,384-byte chunk gives 1,056,384, so the fetch is refused without appending.
  if (state.body.size() + size > state.max_bytes) return state.Finish(std::nullopt);
  state.watch->Touch();
  state.body.append(chunk, size);
  ReadNext(*owner);
}

void ReadNext(const StatePtr& state) {
  // Set before the read starts so that Finish, run meanwhile, leaves the stream alone; OnRead
  // clears it.
  state->reading = true;
  g_input_stream_read_bytes_async(state->stream.get(), kChunk, G_PRIORITY_LOW,
                                  state->cancellable.get(), OnRead, new StatePtr(state));
}

void OnSent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<StatePtr> owner(static_cast<StatePtr*>(data));
  FetchState& state = **owner;
  GObjectPtr<GInputStream> stream(soup_session_send_finish(SOUP_SESSION(source), result, nullptr));
  // The fetch ended while the send was pending; nothing else owns this stream, so it is closed
  // here.
  if (!state.done) {
    CloseBody(std::move(stream), state.cancellable.get(), false);
    return;
  }
  state.stream = std::move(stream);
  // Only a 200 counts; any other status answers nothing.
  if (!state.stream || soup_message_get_status(state.message.get()) != SOUP_STATUS_OK) {
    return state.Finish(std::nullopt);
  }
  state.watch->Touch();
  ReadNext(*owner);
}

}  // namespace

void HttpClient::Fetch(const std::string& url, const std::string& user_agent,
                       const FetchLimits& limits,
                       std::function<void(std::optional<std::string>)> done) {
  auto state = std::make_shared<FetchState>();
  state->done = std::move(done);
  // The caller's cap can lower the client-wide ceiling but never raise it.
  state->max_bytes = std::min(limits.max_bytes, kHttpMaxBodyBytes);
  state->message = NewGet(url, user_agent);
  // Without a message nothing is sent, but `done` still runs on a later main-loop turn.
  if (!state->message) {
    // Always answered later, never from inside the call.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
          (*static_cast<StatePtr*>(data))->Finish(std::nullopt);
          return G_SOURCE_REMOVE;
        },
        new StatePtr(state), [](gpointer data) { delete static_cast<StatePtr*>(data); });
    return;
  }
  // The state owns the watch, so a strong capture would form a cycle that never frees the state.
  std::weak_ptr<FetchState> weak = state;
  state->watch = std::make_unique<StallWatch>(limits.stall_timeout_s * 1000, [weak] {
    if (StatePtr held = weak.lock()) held->Finish(std::nullopt);
  });
  // The session's copy of the StatePtr is reclaimed in OnSent.
  soup_session_send_async(session(), state->message.get(), G_PRIORITY_LOW, state->cancellable.get(),
                          OnSent, new StatePtr(state));
}

}  // namespace orv
