#include "platform/http_download.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/files.h"
#include "platform/glib_ptr.h"
#include "platform/http_client.h"
#include "platform/main_loop.h"

namespace orv {

namespace {

constexpr gsize kReadBlock = 64 * 1024;

// What the waiting call and the asynchronous steps share. A step may still
// arrive after the call has given up (its cancellation comes on a later
// main-loop turn), so each step holds a share and checks `finished` first.
struct DownloadState {
  ~DownloadState() {
    CloseFile();
    if (deadline) g_source_remove(deadline);
  }
  void CloseFile() {
    if (fd >= 0) close(fd);
    fd = -1;
  }

  GObjectPtr<SoupMessage> message;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  GObjectPtr<GInputStream> body;
  std::unique_ptr<StallWatch> watch;
  std::function<bool(std::string_view)> on_chunk;
  std::function<bool(const DownloadResponse&)> on_response;
  std::string* failure = nullptr;
  guint deadline = 0;
  size_t max_bytes = 0;
  bool durable = true;
  std::string temp_path;
  std::string destination;
  int fd = -1;
  size_t received = 0;
  // A read of the body is under way; the body is let go when it returns.
  bool reading = false;
  bool finished = false;
  bool ok = false;
};

using StatePtr = std::shared_ptr<DownloadState>;

// Ends the download once: a failure takes the partial file away, success
// (the whole body read) puts the complete one in place.
void Finish(DownloadState& state, bool ok, const std::string& why = "") {
  if (state.finished) return;
  state.finished = true;
  if (!ok && state.failure && state.failure->empty()) *state.failure = why;
  if (state.deadline) g_source_remove(state.deadline);
  state.deadline = 0;
  state.on_chunk = nullptr;
  state.on_response = nullptr;
  state.watch.reset();
  const bool complete = ok;
  if (ok && state.durable && fsync(state.fd) != 0) ok = false;
  state.CloseFile();
  if (ok && g_rename(state.temp_path.c_str(), state.destination.c_str()) != 0) ok = false;
  if (!ok) g_unlink(state.temp_path.c_str());
  state.ok = ok;
  if (!complete) g_cancellable_cancel(state.cancellable.get());
  if (!state.reading) CloseBody(std::move(state.body), state.cancellable.get(), complete);
}

void ReadNext(const StatePtr& state);

void OnRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<StatePtr> owner(static_cast<StatePtr*>(data));
  DownloadState& state = **owner;
  state.reading = false;
  GErrorSlot error;
  GlibPtr<GBytes, g_bytes_unref> bytes(
      g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, error.out()));
  if (state.finished) {
    // Given up while this read was under way.
    CloseBody(std::move(state.body), state.cancellable.get(), false);
    return;
  }
  if (!bytes) {
    Finish(state, false, error.message());
    return;
  }
  gsize size = 0;
  const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  if (size == 0) {
    Finish(state, true);
    return;
  }
  state.watch->Touch();
  state.received += size;
  bool keep_going = state.received <= state.max_bytes;
  if (!keep_going) {
    Finish(state, false, "the answer is larger than " + std::to_string(state.max_bytes) + " bytes");
    return;
  }
  if (keep_going && state.on_chunk) {
    try {
      keep_going = state.on_chunk(std::string_view(chunk, size));
    } catch (...) {
      keep_going = false;
    }
  }
  // The observer may have run the main loop; the call may have given up.
  if (state.finished) return;
  keep_going = keep_going && WriteAll(state.fd, chunk, size);
  if (!keep_going) {
    Finish(state, false);
    return;
  }
  ReadNext(*owner);
}

void ReadNext(const StatePtr& state) {
  state->reading = true;
  // Below the window's layout and painting: a body that arrives as fast as
  // it is read (a large file from a near server) would otherwise keep the
  // window from painting until the whole has arrived.
  g_input_stream_read_bytes_async(state->body.get(), kReadBlock, G_PRIORITY_LOW,
                                  state->cancellable.get(), OnRead, new StatePtr(state));
}

// The body of a response or a file has been opened (or not): reading starts.
void StartReading(const StatePtr& owner, GObjectPtr<GInputStream> body, const GError* error,
                  const DownloadResponse& response) {
  DownloadState& state = *owner;
  if (state.finished) {
    CloseBody(std::move(body), state.cancellable.get(), false);
    return;
  }
  if (!body) {
    Finish(state, false, error && error->message ? error->message : "");
    return;
  }
  if (state.on_response) {
    bool keep_going = false;
    try {
      keep_going = state.on_response(response);
    } catch (...) {
    }
    if (state.finished) {
      CloseBody(std::move(body), state.cancellable.get(), false);
      return;
    }
    if (!keep_going) {
      state.body = std::move(body);
      Finish(state, false);
      return;
    }
  }
  state.watch->Touch();
  state.body = std::move(body);
  ReadNext(owner);
}

void OnSent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<StatePtr> owner(static_cast<StatePtr*>(data));
  GErrorSlot error;
  GObjectPtr<GInputStream> body(
      soup_session_send_finish(SOUP_SESSION(source), result, error.out()));
  DownloadResponse response;
  if (body && (*owner)->message) {
    SoupMessage* message = (*owner)->message.get();
    response.status = static_cast<int>(soup_message_get_status(message));
    const char* reason = soup_message_get_reason_phrase(message);
    response.reason = reason ? reason : "";
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    GHashTable* params = nullptr;
    if (const char* type = soup_message_headers_get_content_type(headers, &params)) {
      response.media_type = type;
      const char* charset =
          params ? static_cast<const char*>(g_hash_table_lookup(params, "charset")) : nullptr;
      if (charset) response.charset = charset;
    }
    if (params) g_hash_table_destroy(params);
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
      response.length = soup_message_headers_get_content_length(headers);
    }
  }
  StartReading(*owner, std::move(body), error.get(), response);
}

void OnFileOpened(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<StatePtr> owner(static_cast<StatePtr*>(data));
  GErrorSlot error;
  GFileInputStream* body = g_file_read_finish(G_FILE(source), result, error.out());
  DownloadResponse response;
  if (body) {
    const GObjectPtr<GFileInfo> info(
        g_file_input_stream_query_info(body, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr));
    if (info) response.length = g_file_info_get_size(info.get());
  }
  StartReading(*owner, GObjectPtr<GInputStream>(body ? G_INPUT_STREAM(body) : nullptr), error.get(),
               response);
}

std::string Scheme(const std::string& url) {
  GCharPtr scheme(g_uri_parse_scheme(url.c_str()));
  std::string out = scheme ? scheme.get() : "";
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

}  // namespace

std::string DownloadUserAgent() {
  static const std::string agent = [] {
    std::string name = "orvindel";
    if (GCharPtr target{g_file_read_link("/proc/self/exe", nullptr)}) {
      GCharPtr base(g_path_get_basename(target.get()));
      if (base && *base) name = base.get();
    }
    return name;
  }();
  return agent;
}

bool HttpClient::Download(const std::string& url, const std::string& destination,
                          const DownloadOptions& options) {
  try {
    const std::string scheme = Scheme(url);
    if (scheme != "http" && scheme != "https" && scheme != "file") return false;
    if (destination.empty()) return false;

    auto state = std::make_shared<DownloadState>();
    state->on_chunk = options.on_chunk;
    state->on_response = options.on_response;
    state->failure = options.failure;
    state->max_bytes = std::min(options.max_bytes, kHttpMaxBodyBytes);
    state->durable = options.durable;
    state->destination = destination;
    {
      GCharPtr folder(g_path_get_dirname(destination.c_str()));
      GCharPtr name(g_path_get_basename(destination.c_str()));
      state->temp_path = std::string(folder.get()) + "/." + name.get() + ".XXXXXX";
    }
    state->fd = g_mkstemp_full(state->temp_path.data(), O_RDWR | O_CLOEXEC, 0644);
    if (state->fd < 0) return false;

    const int stall_ms =
        options.stall_timeout_ms > 0 ? options.stall_timeout_ms : kDownloadStallTimeoutMs;
    std::weak_ptr<DownloadState> weak = state;
    state->watch = std::make_unique<StallWatch>(stall_ms, [weak, stall_ms] {
      if (StatePtr held = weak.lock()) {
        Finish(*held, false, "no data arrived for " + std::to_string(stall_ms / 1000) + " seconds");
      }
    });
    if (options.total_timeout_ms > 0) {
      // The watch's weak share: the source goes with the state.
      struct Deadline {
        std::weak_ptr<DownloadState> state;
        int ms;
      };
      state->deadline = g_timeout_add_full(
          G_PRIORITY_DEFAULT, static_cast<guint>(options.total_timeout_ms),
          [](gpointer data) {
            auto* d = static_cast<Deadline*>(data);
            if (StatePtr held = d->state.lock()) {
              held->deadline = 0;
              Finish(*held, false,
                     "the download took longer than " + std::to_string(d->ms / 1000) + " seconds");
            }
            return G_SOURCE_REMOVE;
          },
          new Deadline{weak, options.total_timeout_ms},
          [](gpointer data) { delete static_cast<Deadline*>(data); });
    }

    if (scheme == "file") {
      GObjectPtr<GFile> file(g_file_new_for_uri(url.c_str()));
      g_file_read_async(file.get(), G_PRIORITY_DEFAULT, state->cancellable.get(), OnFileOpened,
                        new StatePtr(state));
    } else {
      state->message = NewGet(url, DownloadUserAgent());
      if (!state->message) {
        Finish(*state, false);
        return false;
      }
      soup_session_send_async(session(), state->message.get(), G_PRIORITY_DEFAULT,
                              state->cancellable.get(), OnSent, new StatePtr(state));
    }

    // A stall ends the download through its watch; the program closing ends
    // the wait, and the download with it. The cancelled steps still arrive
    // later and only touch their share.
    WaitUntil([&state] { return state->finished; });
    if (!state->finished) Finish(*state, false);
    return state->ok;
  } catch (...) {
    return false;
  }
}

}  // namespace orv
