// The HTTP client against an in-process server on 127.0.0.1: the address
// probe, fetches into memory, and the one session they share with downloads.
#include "platform/http_probe.h"

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "local_server.h"
#include "platform/glib_ptr.h"
#include "platform/http_download.h"
#include "platform/http_service.h"
#include "platform/main_loop.h"

namespace orv {
namespace {

using test::LocalServer;

using Clock = std::chrono::steady_clock;

long MillisecondsSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Runs the main loop for `ms`, so completions that arrive after a probe gave
// up are delivered while the test still runs.
void RunLoopFor(int ms) {
  WaitUntil([] { return false; }, ms);
}

// Calls `step` every `interval_ms` on the main loop while it lives.
class Repeating {
 public:
  Repeating(int interval_ms, std::function<void()> step) : step_(std::move(step)) {
    id_ = g_timeout_add(interval_ms, Fire, this);
  }
  ~Repeating() { g_source_remove(id_); }

 private:
  static gboolean Fire(gpointer data) {
    static_cast<Repeating*>(data)->step_();
    return G_SOURCE_CONTINUE;
  }
  std::function<void()> step_;
  guint id_;
};

struct Request {
  std::string path;
  std::string user_agent;
  std::string cache_control;
  std::string pragma;
  // The client's end of the connection the request came over.
  int client_port;
};

int ClientPort(SoupServerMessage* msg) {
  GSocketAddress* remote = soup_server_message_get_remote_address(msg);
  return remote && G_IS_INET_SOCKET_ADDRESS(remote)
             ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(remote))
             : 0;
}

// Pages by path: /ok answers 200, /broken 500, /found redirects to /ok,
// /found-nowhere is a 302 without a Location, /moved-missing a 301 to a 404,
// /temporary a 307 and /permanent a 308 to /ok, /forbidden 403, /bad-gateway
// 502 and /gateway-timeout 504, /stall never answers, /slow answers 200
// after 200 ms, /huge declares a 100 MB body. Everything else is 404.
class ProbeServer {
 public:
  explicit ProbeServer(LocalServer::Scheme scheme = LocalServer::Scheme::kHttp)
      : server_([this](SoupServerMessage* msg, const std::string& path) { Handle(msg, path); },
                scheme) {}

  // The address without a scheme, "127.0.0.1:PORT/path".
  std::string HostPath(const std::string& path) const {
    return "127.0.0.1:" + std::to_string(server_.port()) + path;
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  int port() const { return server_.port(); }

  std::vector<Request> requests;
  bool huge_body_written = false;

 private:
  void Handle(SoupServerMessage* msg, const std::string& p) {
    auto* self = this;
    auto header = [msg](const char* name) { return LocalServer::Header(msg, name); };
    requests.push_back(
        {p, header("User-Agent"), header("Cache-Control"), header("Pragma"), ClientPort(msg)});

    if (p == "/ok") {
      soup_server_message_set_status(msg, 200, nullptr);
      soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "ok", 2);
    } else if (p == "/broken") {
      soup_server_message_set_status(msg, 500, nullptr);
    } else if (p == "/found") {
      soup_server_message_set_redirect(msg, 302, "/ok");
    } else if (p == "/found-nowhere") {
      soup_server_message_set_status(msg, 302, nullptr);
    } else if (p == "/moved-missing") {
      soup_server_message_set_redirect(msg, 301, "/missing");
    } else if (p == "/temporary" || p == "/permanent") {
      soup_server_message_set_redirect(msg, p == "/temporary" ? 307 : 308, "/ok");
    } else if (p == "/forbidden") {
      soup_server_message_set_status(msg, 403, nullptr);
    } else if (p == "/bad-gateway") {
      soup_server_message_set_status(msg, 502, nullptr);
    } else if (p == "/gateway-timeout") {
      soup_server_message_set_status(msg, 504, nullptr);
    } else if (p == "/stall") {
      soup_server_message_pause(msg);
    } else if (p == "/slow") {
      soup_server_message_pause(msg);
      g_timeout_add_full(
          G_PRIORITY_DEFAULT, 200,
          [](gpointer m) -> gboolean {
            auto* held = static_cast<SoupServerMessage*>(m);
            soup_server_message_set_status(held, 200, nullptr);
            soup_server_message_unpause(held);
            return G_SOURCE_REMOVE;
          },
          g_object_ref(msg), g_object_unref);
    } else if (p == "/huge") {
      constexpr gsize kSize = 100 * 1024 * 1024;
      soup_server_message_set_status(msg, 200, nullptr);
      soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_TAKE,
                                       static_cast<char*>(g_malloc0(kSize)), kSize);
      g_signal_connect(msg, "wrote-body", G_CALLBACK(+[](SoupServerMessage*, gpointer d) {
                         static_cast<ProbeServer*>(d)->huge_body_written = true;
                       }),
                       self);
    } else {
      soup_server_message_set_status(msg, 404, nullptr);
    }
  }

  LocalServer server_;
};

// A plain TCP listener that answers every connection with an HTTP 200 and
// keeps the first byte the client sent: 0x16 opens a TLS handshake, 'G' a
// plain GET. A probe that spoke plain HTTP to it would answer true.
class PlainListener {
 public:
  PlainListener() {
    service_.reset(g_socket_service_new());
    GErrorSlot error;
    const GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    const GObjectPtr<GSocketAddress> address(g_inet_socket_address_new(loopback.get(), 0));
    GSocketAddress* bound = nullptr;
    g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), address.get(),
                                  G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr, &bound,
                                  error.out());
    const GObjectPtr<GSocketAddress> owned_bound(bound);
    if (error) {
      ADD_FAILURE() << error.message();
    } else {
      port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    }
    g_signal_connect(service_.get(), "incoming", G_CALLBACK(Incoming), this);
  }
  ~PlainListener() {
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
  }

  std::string HostPath(const std::string& path) const {
    return "127.0.0.1:" + std::to_string(port_) + path;
  }

  int connections = 0;
  std::optional<unsigned char> first_byte;

 private:
  static gboolean Incoming(GSocketService*, GSocketConnection* connection, GObject*,
                           gpointer data) {
    auto* self = static_cast<PlainListener*>(data);
    ++self->connections;
    static const char kAnswer[] = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), kAnswer,
                              sizeof(kAnswer) - 1, nullptr, nullptr, nullptr);
    // Read without blocking: the client runs on this same main loop. The
    // read's callback takes over the reference passed to it.
    g_object_ref(connection);
    g_object_set_data(G_OBJECT(connection), "listener", self);
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(connection)), &self->buffer_,
                              1, G_PRIORITY_DEFAULT, nullptr, Read, connection);
    return TRUE;
  }
  static void Read(GObject* stream, GAsyncResult* result, gpointer data) {
    const GObjectPtr<GSocketConnection> connection(static_cast<GSocketConnection*>(data));
    auto* self =
        static_cast<PlainListener*>(g_object_get_data(G_OBJECT(connection.get()), "listener"));
    if (g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr) == 1) {
      self->first_byte = self->buffer_;
    }
    g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
  }

  GObjectPtr<GSocketService> service_;
  int port_ = 0;
  unsigned char buffer_ = 0;
};

class HttpProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // libsoup and GIO report misuse (a bad URI, an object used after it was
    // freed) as criticals and go on; here they fail the test.
    for (const char* domain : {"libsoup", "GLib-GIO", "GLib-GObject", "GLib"}) {
      log_handlers_.push_back(
          {domain,
           g_log_set_handler(
               domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
               CountWarning, &warnings_)});
    }
  }
  void TearDown() override {
    // A probe that gave up leaves a cancelled completion behind; deliver it
    // here so a fault in it shows in this test, not a later one. The waiting
    // loop would not run while the program counts as terminating.
    SetTerminating(false);
    RunLoopFor(100);
    for (const auto& [domain, id] : log_handlers_) g_log_remove_handler(domain, id);
    EXPECT_EQ(warnings_, 0);
  }

  ProbeServer server_;
  SoupHttpService http_;

 private:
  static void CountWarning(const char* domain, GLogLevelFlags, const char* message,
                           gpointer count) {
    ADD_FAILURE() << domain << ": " << message;
    ++*static_cast<int*>(count);
  }
  std::vector<std::pair<const char*, guint>> log_handlers_;
  int warnings_ = 0;
};

TEST(HttpProbeUrlTest, PutsHttpInFrontUnlessTheTextStartsWithHttpOrHttps) {
  const struct {
    const char* text;
    const char* url;
  } cases[] = {
      {"127.0.0.1:8080/ok", "http://127.0.0.1:8080/ok"},
      {"example.org", "http://example.org"},
      {"http://example.org/", "http://example.org/"},
      {"HTTP://Example.org/", "HTTP://Example.org/"},
      {"https://example.org/", "https://example.org/"},
      {"HTTPS://example.org/", "HTTPS://example.org/"},
      // An address further on names no scheme for the text.
      {"example.org/?next=http://x", "http://example.org/?next=http://x"},
      // Other schemes are not recognised and end up as a host name.
      {"ftp://example.org/", "http://ftp://example.org/"},
      {"", "http://"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProbeUrl(c.text), c.url) << c.text;
}

TEST_F(HttpProbeTest, AnyAnswerButAGatewaysFailureCountsAfterRedirects) {
  const struct {
    const char* path;
    bool reachable;
  } cases[] = {
      {"/ok", true},
      {"/found", true},          // 302 to a 200 page
      {"/found-nowhere", true},  // a 302 that cannot be followed stays a 302
      {"/missing", true},        // the server's own answer: the page shows it
      {"/broken", true},
      {"/moved-missing", true},  // 301 to a 404
      {"/temporary", true},
      {"/permanent", true},
      {"/forbidden", true},
      {"/bad-gateway", false},  // nobody answered behind the gateway
      {"/gateway-timeout", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http_.Probe(server_.Url(c.path), 5000), c.reachable) << c.path;
  }
  // The redirect was followed: /found led to a request for /ok.
  ASSERT_GE(server_.requests.size(), 3u);
  EXPECT_EQ(server_.requests[1].path, "/found");
  EXPECT_EQ(server_.requests[2].path, "/ok");
}

TEST_F(HttpProbeTest, SendsItsUserAgentAndAsksForNoCachedAnswer) {
  ASSERT_TRUE(http_.Probe(server_.Url("/ok"), 5000));
  ASSERT_EQ(server_.requests.size(), 1u);
  EXPECT_EQ(server_.requests[0].user_agent, "InetURL:/1.0");
  EXPECT_EQ(server_.requests[0].cache_control, "no-cache");
  EXPECT_EQ(server_.requests[0].pragma, "no-cache");
}

TEST_F(HttpProbeTest, TextWithoutASchemeIsProbedOverHttp) {
  EXPECT_TRUE(http_.Probe(server_.HostPath("/ok"), 5000));
  ASSERT_EQ(server_.requests.size(), 1u);
  EXPECT_EQ(server_.requests[0].path, "/ok");
}

TEST_F(HttpProbeTest, HttpsTextIsProbedOverTls) {
  for (const char* scheme : {"https://", "HTTPS://"}) {
    PlainListener plain;
    const auto start = Clock::now();
    http_.Probe(scheme + plain.HostPath("/ok"), 5000);
    EXPECT_LT(MillisecondsSince(start), 2000) << scheme;
    RunLoopFor(50);
    EXPECT_EQ(plain.connections, 1) << scheme;
    // A TLS handshake record, not "GET /https://...".
    EXPECT_EQ(plain.first_byte, 0x16) << scheme;
  }
}

TEST_F(HttpProbeTest, ACertificateNobodyTrustsStillMeansTheAddressIsThere) {
  ProbeServer secure(LocalServer::Scheme::kHttps);
  for (const char* path : {"/ok", "/missing"}) {
    EXPECT_TRUE(http_.Probe(secure.Url(path), 5000)) << path;
  }
  // The check failed before any request was sent.
  EXPECT_TRUE(secure.requests.empty());
}

TEST_F(HttpProbeTest, InvalidOrUnreachableAddressesAnswerFalseQuickly) {
  int refused_port = 0;
  {
    ProbeServer gone;
    refused_port = gone.port();
  }
  const std::string cases[] = {
      "http://127.0.0.1:" + std::to_string(refused_port) + "/",
      "http://",
      "http://[::1/",
      "",
  };
  for (const auto& text : cases) {
    const auto start = Clock::now();
    EXPECT_FALSE(http_.Probe(text, 5000)) << text;
    EXPECT_LT(MillisecondsSince(start), 2000) << text;
  }
}

TEST_F(HttpProbeTest, AServerThatNeverAnswersTimesOutWhileTheLoopKeepsRunning) {
  int ticks = 0;
  Repeating ticker(20, [&ticks] { ++ticks; });
  const auto start = Clock::now();
  EXPECT_FALSE(http_.Probe(server_.Url("/stall"), 300));
  const long elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, 290);
  EXPECT_LT(elapsed, 2000);
  EXPECT_GE(ticks, 5) << "the main loop did not run during the wait";
  ASSERT_EQ(server_.requests.size(), 1u);
}

TEST_F(HttpProbeTest, AHugeBodyIsNotRead) {
  const auto start = Clock::now();
  EXPECT_TRUE(http_.Probe(server_.Url("/huge"), 5000));
  EXPECT_LT(MillisecondsSince(start), 2000);
  RunLoopFor(200);
  EXPECT_FALSE(server_.huge_body_written) << "the probe read the whole body";
}

TEST_F(HttpProbeTest, TerminatingTheApplicationEndsTheWait) {
  g_timeout_add(
      50,
      [](gpointer) -> gboolean {
        SetTerminating(true);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  const auto start = Clock::now();
  EXPECT_FALSE(http_.Probe(server_.Url("/stall"), 5000));
  EXPECT_LT(MillisecondsSince(start), 2000);
  EXPECT_TRUE(IsTerminating());
  EXPECT_EQ(server_.requests.size(), 1u);
}

TEST_F(HttpProbeTest, AProbeStartedDuringAnotherRunsIndependently) {
  struct Inner {
    const ProbeServer* server;
    SoupHttpService* http;
    std::optional<bool> reachable;
  } inner{&server_, &http_, std::nullopt};
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* in = static_cast<Inner*>(data);
        in->reachable = in->http->Probe(in->server->Url("/bad-gateway"), 5000);
        return G_SOURCE_REMOVE;
      },
      &inner);
  EXPECT_TRUE(http_.Probe(server_.Url("/slow"), 5000));
  ASSERT_TRUE(inner.reachable.has_value()) << "the second probe did not run during the first";
  EXPECT_FALSE(*inner.reachable);
}

TEST_F(HttpProbeTest, FetchAnswersLaterWithTheBodyOnlyFor200WithinItsLimits) {
  FetchLimits tiny;
  tiny.max_bytes = 1024;
  FetchLimits impatient;
  impatient.stall_timeout_s = 1;
  const struct {
    std::string url;
    FetchLimits limits;
    std::optional<std::string> body;
  } cases[] = {
      {server_.Url("/ok"), {}, "ok"},
      {server_.Url("/found"), {}, "ok"},
      {server_.Url("/missing"), {}, std::nullopt},
      {server_.Url("/broken"), {}, std::nullopt},
      {server_.Url("/huge"), tiny, std::nullopt},
      {server_.Url("/stall"), impatient, std::nullopt},
      {"http://", {}, std::nullopt},
      {"ftp://127.0.0.1/x", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    int answers = 0;
    std::optional<std::string> body;
    const auto start = Clock::now();
    http_.Fetch(c.url, c.limits, [&](std::optional<std::string> b) {
      ++answers;
      body = std::move(b);
    });
    EXPECT_EQ(answers, 0) << c.url << ": answered inside the call";
    EXPECT_TRUE(WaitUntil([&] { return answers > 0; }, 5000)) << c.url;
    EXPECT_LT(MillisecondsSince(start), 3000) << c.url;
    RunLoopFor(50);
    EXPECT_EQ(answers, 1) << c.url;
    EXPECT_EQ(body, c.body) << c.url;
  }
}

TEST_F(HttpProbeTest, AFetchADownloadAndAProbeShareOneKeptAliveConnection) {
  GCharPtr folder(g_dir_make_tmp("orv-http-XXXXXX", nullptr));
  ASSERT_TRUE(folder);
  std::optional<std::string> fetched;
  http_.Fetch(server_.Url("/ok"), FetchLimits{},
              [&](std::optional<std::string> body) { fetched = std::move(body); });
  EXPECT_TRUE(WaitUntil([&] { return fetched.has_value(); }, 5000));
  EXPECT_TRUE(http_.DownloadToFile(server_.Url("/ok"), folder.get() + std::string("/ok")));
  // The probe goes last: it gives its body up unread, which closes its
  // connection.
  EXPECT_TRUE(http_.Probe(server_.Url("/ok"), 5000));
  std::filesystem::remove_all(folder.get());

  ASSERT_EQ(server_.requests.size(), 3u);
  // One session, yet each request names itself.
  EXPECT_EQ(server_.requests[0].user_agent, "orvindel");
  EXPECT_EQ(server_.requests[1].user_agent, DownloadUserAgent());
  EXPECT_EQ(server_.requests[2].user_agent, "InetURL:/1.0");
  EXPECT_NE(server_.requests[0].client_port, 0);
  EXPECT_EQ(server_.requests[1].client_port, server_.requests[0].client_port);
  EXPECT_EQ(server_.requests[2].client_port, server_.requests[0].client_port);

  // Another service is another session, with connections of its own.
  SoupHttpService other;
  EXPECT_TRUE(other.Probe(server_.Url("/ok"), 5000));
  ASSERT_EQ(server_.requests.size(), 4u);
  EXPECT_NE(server_.requests[3].client_port, server_.requests[0].client_port);
}

}  // namespace
}  // namespace orv
