// One set of cases over both engines: the scripted fake every window test
// runs on, and the WebKitGTK backend the program runs on. The window tests
// are only as good as the fake is true to the engine, so whatever the shell
// relies on is asserted here in the same words for both.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/web_browser.h"
#include "engine/webkit_backend.h"
#include "local_server.h"
#include "platform/glib_ptr.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

// A page as the cases describe it; each engine serves it its own way.
struct Page {
  std::string title;
  std::string body;
  // The page selects its element with the id "picked" as it loads; this is
  // that element's text.
  std::string selection;
  // Addresses the page's script opens windows for as it loads.
  std::vector<std::string> opens;
};

// What a case needs from the world an engine loads from.
class World {
 public:
  virtual ~World() = default;
  virtual std::unique_ptr<BrowserBackend> NewBackend() = 0;
  // Serves `page` at `path` ("/..."); answers its address.
  virtual std::string Serve(const std::string& path, const Page& page) = 0;
  // An address whose host refuses the connection.
  virtual std::string Refused() = 0;
  // An address whose server takes the request and never answers it.
  virtual std::string Stalled() = 0;
  // Whether a load has asked for `address`.
  virtual bool Fetched(const std::string& address) const = 0;
};

class FakeWorld final : public World {
 public:
  explicit FakeWorld(FakeWeb& web) : web_(web) {}
  std::unique_ptr<BrowserBackend> NewBackend() override { return web_.NewBackend(); }
  std::string Serve(const std::string& path, const Page& page) override {
    FakePage& shown = web_.pages[kHost + path];
    shown.title = page.title;
    shown.body = page.body;
    shown.selection = page.selection;
    shown.opens = page.opens;
    return kHost + path;
  }
  std::string Refused() override {
    web_.pages[kRefused].unreachable = true;
    return kRefused;
  }
  std::string Stalled() override {
    web_.pages[kHost + "/stalled"].stalls = true;
    return kHost + "/stalled";
  }
  bool Fetched(const std::string& address) const override {
    return std::count(web_.fetched.begin(), web_.fetched.end(), address) > 0;
  }

 private:
  inline static const std::string kHost = "http://contract.test";
  inline static const std::string kRefused = "http://refused.test/";
  FakeWeb& web_;
};

// A title as HTML text: a '<' or '&' in it stays text.
std::string EscapeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '&') {
      out += "&amp;";
    } else {
      out += c;
    }
  }
  return out;
}

class WebKitWorld final : public World {
 public:
  WebKitWorld()
      : server_([this](SoupServerMessage* message, const std::string& path) {
          fetched_.insert(server_.Url(path));
          if (path == "/stalled") {
            // Held until the server goes away: the load never gets an answer.
            soup_server_message_pause(message);
            return;
          }
          const auto page = pages_.find(path);
          if (page == pages_.end()) {
            soup_server_message_set_status(message, 404, nullptr);
            return;
          }
          soup_server_message_set_status(message, 200, nullptr);
          soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                           page->second.data(), page->second.size());
        }) {
    ConfigureWebEngine("");
  }

  std::unique_ptr<BrowserBackend> NewBackend() override { return WebKitEngine().NewBackend(); }

  std::string Serve(const std::string& path, const Page& page) override {
    // Everything the page does runs from its head, so that the body holds
    // exactly the markup the case gave.
    std::string head = "<title>" + EscapeText(page.title) + "</title>";
    if (!page.selection.empty()) {
      head +=
          "<script>addEventListener('DOMContentLoaded', () => "
          "getSelection().selectAllChildren(document.getElementById('picked')));</script>";
    }
    for (const std::string& address : page.opens) {
      head += "<script>window.open('" + address + "');</script>";
    }
    pages_[path] =
        "<!DOCTYPE html><html><head>" + head + "</head><body>" + page.body + "</body></html>";
    return server_.Url(path);
  }

  std::string Refused() override {
    // A port that was free a moment ago: nothing listens there.
    const GObjectPtr<GSocket> socket(
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr));
    const GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    const GObjectPtr<GSocketAddress> any(g_inet_socket_address_new(loopback.get(), 0));
    g_socket_bind(socket.get(), any.get(), FALSE, nullptr);
    const GObjectPtr<GSocketAddress> bound(g_socket_get_local_address(socket.get(), nullptr));
    const int port = bound ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get())) : 1;
    g_socket_close(socket.get(), nullptr);
    return "http://127.0.0.1:" + std::to_string(port) + "/refused";
  }

  std::string Stalled() override { return server_.Url("/stalled"); }

  bool Fetched(const std::string& address) const override { return fetched_.contains(address); }

 private:
  LocalServer server_;
  std::map<std::string, std::string> pages_;
  std::set<std::string> fetched_;
};

struct EngineParam {
  const char* name;
  std::unique_ptr<World> (*make)(FakeWeb& web);
};

// A page of `lines` numbered paragraphs, titled "Written", as the shell
// writes a long one.
std::string LongPage(int lines) {
  std::string bytes = "<html><head><title>Written</title></head><body>\r\n";
  for (int i = 0; i < lines; ++i) bytes += "<p>line " + std::to_string(i) + "</p>\r\n";
  return bytes + "</body></html>\r\n";
}

// What a browser told its handlers, one line an event.
struct Recorder {
  std::vector<std::string> events;
  // The ready state the browser answered inside each kind of event.
  std::map<std::string, std::set<int>> ready_in;

  void Watch(TWebBrowser& browser) {
    auto note = [this, &browser](const std::string& kind, const std::string& line) {
      events.push_back(line);
      ready_in[kind].insert(browser.ReadyState());
    };
    browser.OnBeforeNavigate = [note](TWebBrowser&, const std::string& uri, bool& cancel) {
      note("before", "before " + uri);
      cancel = uri.find("blocked") != std::string::npos;
    };
    browser.OnDownloadBegin = [note](TWebBrowser&) { note("begin", "begin"); };
    browser.OnNavigateComplete = [note](TWebBrowser&) { note("navigated", "navigated"); };
    browser.OnTitleChange = [note](TWebBrowser&, const std::string& t) {
      note("title", "title " + t);
    };
    browser.OnProgressChange = [note](TWebBrowser&, int progress, int maximum) {
      note("progress", "progress " + std::to_string(progress) + "/" + std::to_string(maximum));
    };
    browser.OnDocumentComplete = [note](TWebBrowser&) { note("document", "document"); };
    browser.OnDownloadComplete = [note](TWebBrowser&) { note("complete", "complete"); };
  }
  bool Saw(const std::string& line) const {
    return std::find(events.begin(), events.end(), line) != events.end();
  }
  void Clear() {
    events.clear();
    ready_in.clear();
  }
  // The events without the progress reports and titles, which the cases
  // look at on their own.
  std::vector<std::string> Milestones() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e.rfind("progress ", 0) != 0 && e.rfind("title ", 0) != 0) out.push_back(e);
    }
    return out;
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e.rfind("title ", 0) == 0) out.push_back(e.substr(6));
    }
    return out;
  }
  // The engine learns a page's title while the page arrives, but tells it
  // when it gets round to it: before the document is complete or after the
  // download is. Either way once, and never before the page is there.
  void ExpectTitle(const std::string& title) const {
    EXPECT_EQ(Titles(), std::vector<std::string>{title}) << Dump();
    const auto navigated = std::find(events.begin(), events.end(), "navigated");
    const auto shown = std::find(events.begin(), events.end(), "title " + title);
    EXPECT_TRUE(navigated < shown) << Dump();
  }
  std::string Dump() const {
    std::string out;
    for (const auto& e : events) out += "\n  " + e;
    return out;
  }
};

class EngineContract : public WindowTest, public ::testing::WithParamInterface<EngineParam> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    world_ = GetParam().make(web_);
    window_ = std::make_unique<Gtk::Window>();
    window_->set_default_size(640, 480);
    browser_ = std::make_unique<TWebBrowser>(world_->NewBackend());
    gtk_container_add(GTK_CONTAINER(window_->gobj()), browser_->Widget());
    window_->show_all();
    recorder_.Watch(*browser_);
  }
  void TearDown() override {
    browser_.reset();
    window_.reset();
    world_.reset();
    WindowTest::TearDown();
  }

  // Navigates and waits until the load has ended, and a little longer, so
  // that an event the engine sends late is seen too.
  bool Load(const std::string& address) {
    recorder_.Clear();
    browser_->Navigate(address);
    const bool ended = Pump([&] { return recorder_.Saw("complete"); }, 30000);
    Linger();
    return ended;
  }
  void Linger() {
    Pump([] { return false; }, 300);
  }

  // Progress is reported as (p, 100) while a load runs, from the moment it
  // is asked for; every load that ends reports 0 just before its document
  // is complete, and nothing after the last one.
  void ExpectProgressShape() const {
    const auto& events = recorder_.events;
    const auto last = std::find(events.rbegin(), events.rend(), "document");
    ASSERT_NE(last, events.rend()) << recorder_.Dump();
    for (auto it = events.begin(); it != events.end(); ++it) {
      if (*it == "document") {
        EXPECT_TRUE(it != events.begin() && *(it - 1) == "progress 0/100") << recorder_.Dump();
      }
      if (it->rfind("progress ", 0) != 0) continue;
      EXPECT_EQ(it->substr(it->find('/')), "/100") << *it;
      EXPECT_LT(it, last.base()) << *it << " after the load" << recorder_.Dump();
    }
  }

  std::unique_ptr<World> world_;
  std::unique_ptr<Gtk::Window> window_;
  std::unique_ptr<TWebBrowser> browser_;
  Recorder recorder_;
};

TEST_P(EngineContract, AGoodPageDeliversItsEventsInEngineOrder) {
  const std::string address = world_->Serve("/good", {"Good page", "<p>good</p>"});
  ASSERT_TRUE(Load(address)) << recorder_.Dump();
  const std::vector<std::string> expected = {"before " + address, "begin", "navigated", "document",
                                             "complete"};
  EXPECT_EQ(recorder_.Milestones(), expected) << recorder_.Dump();
  recorder_.ExpectTitle("Good page");
  ExpectProgressShape();
  EXPECT_EQ(browser_->LocationURL(), address);
  EXPECT_TRUE(world_->Fetched(address));
}

// The failed load ends as any load does; then the engine's own page about
// the failure loads at that address as a load of its own, which nobody is
// asked about and which has no title.
TEST_P(EngineContract, AFailedLoadEndsAndThenShowsTheEnginesErrorPage) {
  const std::string address = world_->Refused();
  ASSERT_TRUE(Load(address)) << recorder_.Dump();
  ASSERT_TRUE(Pump([&] { return recorder_.Milestones().size() >= 8; }, 30000)) << recorder_.Dump();
  Linger();
  const std::vector<std::string> expected = {"before " + address, "begin",   "document",
                                             "complete",          "begin",   "navigated",
                                             "document",          "complete"};
  EXPECT_EQ(recorder_.Milestones(), expected) << recorder_.Dump();
  EXPECT_TRUE(recorder_.Titles().empty()) << recorder_.Dump();
  ExpectProgressShape();
  EXPECT_EQ(browser_->ReadyState(), TWebBrowser::kReadyStateComplete);
  EXPECT_EQ(browser_->LocationURL(), address);
  EXPECT_TRUE(browser_->HasDocument());
}

TEST_P(EngineContract, StopWhileLoadingEndsTheLoad) {
  const std::string first = world_->Serve("/first", {"First", "<p>first</p>"});
  ASSERT_TRUE(Load(first));
  const std::string stalled = world_->Stalled();
  recorder_.Clear();
  browser_->Navigate(stalled);
  ASSERT_TRUE(Pump([&] { return recorder_.Saw("begin"); }, 30000)) << recorder_.Dump();
  ASSERT_TRUE(Pump([&] { return world_->Fetched(stalled); }, 30000));
  EXPECT_NE(browser_->ReadyState(), TWebBrowser::kReadyStateComplete);
  EXPECT_EQ(browser_->LocationURL(), stalled) << "the address shows the page being loaded";
  browser_->Stop();
  ASSERT_TRUE(Pump([&] { return recorder_.Saw("complete"); }, 30000)) << recorder_.Dump();
  Linger();
  const std::vector<std::string> expected = {"before " + stalled, "begin", "document", "complete"};
  EXPECT_EQ(recorder_.Milestones(), expected) << recorder_.Dump();
  EXPECT_TRUE(recorder_.Titles().empty()) << recorder_.Dump();
  ExpectProgressShape();
  EXPECT_EQ(browser_->ReadyState(), TWebBrowser::kReadyStateComplete);
  EXPECT_EQ(browser_->LocationURL(), first);
}

TEST_P(EngineContract, ANavigationReplacedBeforeItCompletes) {
  const std::string stalled = world_->Stalled();
  const std::string next = world_->Serve("/next", {"Next", "<p>next</p>"});
  browser_->Navigate(stalled);
  ASSERT_TRUE(Pump([&] { return world_->Fetched(stalled) && recorder_.Saw("begin"); }, 30000))
      << recorder_.Dump();
  recorder_.Clear();
  browser_->Navigate(next);
  ASSERT_TRUE(Pump([&] { return recorder_.Milestones().size() >= 7; }, 30000)) << recorder_.Dump();
  Linger();
  // The load it replaces ends first, as a stopped one does.
  const std::vector<std::string> expected = {"document",  "complete", "before " + next, "begin",
                                             "navigated", "document", "complete"};
  EXPECT_EQ(recorder_.Milestones(), expected) << recorder_.Dump();
  recorder_.ExpectTitle("Next");
  ExpectProgressShape();
  EXPECT_EQ(browser_->LocationURL(), next);
  EXPECT_EQ(browser_->ReadyState(), TWebBrowser::kReadyStateComplete);
}

// A long page the shell has just written shows early, but it is one load,
// and its document is complete only once the whole is in.
TEST_P(EngineContract, ALongWrittenFileLoadsOnceAndWhole) {
  constexpr int kLines = 20000;
  const std::string bytes = LongPage(kLines);
  const std::string path = root_ + "/written.html";
  WriteFile(path, bytes);
  const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  browser_->NavigateWritten(path, bytes);
  EXPECT_NE(browser_->ReadyState(), TWebBrowser::kReadyStateComplete);
  ASSERT_TRUE(Pump([&] { return recorder_.Saw("complete"); }, 30000)) << recorder_.Dump();
  Linger();
  const std::vector<std::string> expected = {"before " + std::string(uri.get()), "begin",
                                             "navigated", "document", "complete"};
  EXPECT_EQ(recorder_.Milestones(), expected) << recorder_.Dump();
  recorder_.ExpectTitle("Written");
  ExpectProgressShape();
  EXPECT_EQ(recorder_.ready_in["document"], std::set<int>{TWebBrowser::kReadyStateComplete});
  EXPECT_EQ(browser_->LocationURL(), uri.get());
  const std::string last = "<p>line " + std::to_string(kLines - 1) + "</p>";
  EXPECT_NE(browser_->BodyHtml().find(last), std::string::npos);
  // Loaded again, it is the whole file again.
  recorder_.Clear();
  browser_->Refresh();
  ASSERT_TRUE(Pump([&] { return recorder_.Saw("complete"); }, 30000)) << recorder_.Dump();
  EXPECT_EQ(browser_->LocationURL(), uri.get()) << recorder_.Dump();
  EXPECT_NE(browser_->BodyHtml().find(last), std::string::npos);
}

// A browser may start its page's process before its first page, so that
// the page shows without holding the window. The start tells nobody
// anything and leaves no page behind; the first page, asked for at once or
// later, arrives with every event it would have had without it.
TEST_P(EngineContract, AStartedPageProcessShowsNothingAndTheFirstPageLosesNoEvent) {
  const std::string bytes = LongPage(5000);
  const std::string path = root_ + "/written.html";
  WriteFile(path, bytes);
  const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  for (const bool at_once : {false, true}) {
    SCOPED_TRACE(at_once ? "the page asked for at once" : "the page asked for later");
    browser_.reset();
    browser_ = std::make_unique<TWebBrowser>(world_->NewBackend());
    gtk_container_add(GTK_CONTAINER(window_->gobj()), browser_->Widget());
    gtk_widget_show_all(browser_->Widget());
    recorder_.Clear();
    recorder_.Watch(*browser_);
    browser_->StartPageProcess();
    if (!at_once) {
      Linger();
      EXPECT_TRUE(recorder_.events.empty()) << recorder_.Dump();
      EXPECT_EQ(browser_->LocationURL(), "");
      EXPECT_FALSE(browser_->HasDocument());
      EXPECT_EQ(browser_->ReadyState(), TWebBrowser::kReadyStateComplete);
      // Once is enough.
      browser_->StartPageProcess();
    }
    browser_->NavigateWritten(path, bytes);
    ASSERT_TRUE(Pump([&] { return recorder_.Saw("complete"); }, 30000)) << recorder_.Dump();
    Linger();
    const std::vector<std::string> expected = {"before " + std::string(uri.get()), "begin",
                                               "navigated", "document", "complete"};
    EXPECT_EQ(recorder_.Milestones(), expected) << recorder_.Dump();
    recorder_.ExpectTitle("Written");
    ExpectProgressShape();
    EXPECT_EQ(browser_->LocationURL(), uri.get());
    EXPECT_NE(browser_->BodyHtml().find("<p>line 4999</p>"), std::string::npos);
  }
}

TEST_P(EngineContract, ReadyStateIsCompleteOnlyWhileNothingLoads) {
  EXPECT_EQ(browser_->ReadyState(), TWebBrowser::kReadyStateComplete) << "before any navigation";
  const std::string address = world_->Serve("/ready", {"Ready", "<p>ready</p>"});
  browser_->Navigate(address);
  EXPECT_NE(browser_->ReadyState(), TWebBrowser::kReadyStateComplete) << "right after Navigate";
  ASSERT_TRUE(Pump([&] { return recorder_.Saw("complete"); }, 30000)) << recorder_.Dump();
  for (const char* kind : {"before", "begin", "navigated"}) {
    EXPECT_FALSE(recorder_.ready_in[kind].contains(TWebBrowser::kReadyStateComplete)) << kind;
  }
  for (const char* kind : {"document", "complete"}) {
    EXPECT_EQ(recorder_.ready_in[kind], std::set<int>{TWebBrowser::kReadyStateComplete}) << kind;
  }
  EXPECT_EQ(browser_->ReadyState(), TWebBrowser::kReadyStateComplete);
}

TEST_P(EngineContract, DocumentOperationsReadAndReplaceThePage) {
  EXPECT_EQ(browser_->LocationURL(), "");
  EXPECT_FALSE(browser_->HasDocument());
  EXPECT_THROW(browser_->BodyHtml(), EngineError) << "no document before a navigation";
  const std::string picked = "He said \"don't\" in C:\\dir </script>";
  const std::string address = world_->Serve(
      "/doc",
      {"Doc", "<p>before <b id=\"picked\">He said \"don't\" in C:\\dir &lt;/script&gt;</b></p>",
       picked});
  ASSERT_TRUE(Load(address));
  EXPECT_EQ(browser_->LocationURL(), address);
  EXPECT_EQ(browser_->BodyHtml(),
            "<p>before <b id=\"picked\">He said \"don't\" in C:\\dir &lt;/script&gt;</b></p>");
  EXPECT_EQ(browser_->SelectionText(), picked);
  EXPECT_EQ(browser_->LocationProtocol(), "http:");
  // Markup that would end a script's string, or the script element, if it
  // were spliced into one comes back as it went in.
  const char* markups[] = {
      "<p>\"double\" 'single' `back` ${x}</p>",
      "<p>a\\b \\' \\\" \\\\</p>",
      "<!-- </script><script>alert(1)</script> -->",
      "<p>&lt;/script&gt;</p><!-- ' \" -->",
      "",
  };
  for (const char* markup : markups) {
    browser_->SetBodyHtml(markup);
    EXPECT_EQ(browser_->BodyHtml(), markup);
  }
  // Another page has a document of its own: nothing selected, nothing of
  // what was written into the last one.
  const std::string plain = world_->Serve("/plain", {"Plain", "<p>plain</p>"});
  ASSERT_TRUE(Load(plain));
  EXPECT_EQ(browser_->SelectionText(), "");
  EXPECT_EQ(browser_->BodyHtml(), "<p>plain</p>");
}

TEST_P(EngineContract, CancelInBeforeNavigateKeepsThePage) {
  const std::string first = world_->Serve("/first", {"First", "<p>first</p>"});
  const std::string blocked = world_->Serve("/blocked", {"Blocked", "<p>blocked</p>"});
  ASSERT_TRUE(Load(first));
  recorder_.Clear();
  browser_->Navigate(blocked);
  ASSERT_TRUE(Pump([&] { return recorder_.Saw("before " + blocked); }, 30000));
  // Time enough for a load that should not happen to show.
  Pump([] { return false; }, 500);
  EXPECT_EQ(recorder_.Milestones(), std::vector<std::string>{"before " + blocked})
      << recorder_.Dump();
  if (recorder_.events.size() > 1) {
    EXPECT_EQ(recorder_.events.back(), "progress 0/100") << recorder_.Dump();
  }
  EXPECT_FALSE(world_->Fetched(blocked));
  EXPECT_EQ(browser_->ReadyState(), TWebBrowser::kReadyStateComplete);
  EXPECT_EQ(browser_->LocationURL(), first);
  EXPECT_EQ(browser_->BodyHtml(), "<p>first</p>");
}

TEST_P(EngineContract, NewWindowsAreShownInTheGivenBrowserOrRefused) {
  const std::string refused = world_->Serve("/refused-window", {"Refused", "<p>refused</p>"});
  const std::string shown = world_->Serve("/shown-window", {"Shown", "<p>shown</p>"});
  const std::string cancelled = world_->Serve("/cancelled-window", {"Cancelled", "<p>c</p>"});
  const std::string opener =
      world_->Serve("/opener", {"Opener", "<p>opener</p>", "", {refused, shown, cancelled}});
  auto popup_window = std::make_unique<Gtk::Window>();
  auto popup_box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto popup = std::make_unique<TWebBrowser>(world_->NewBackend());
  auto spare = std::make_unique<TWebBrowser>(world_->NewBackend());
  gtk_box_pack_start(GTK_BOX(popup_box->gobj()), popup->Widget(), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(popup_box->gobj()), spare->Widget(), TRUE, TRUE, 0);
  popup_window->add(*popup_box);
  popup_window->show_all();
  Recorder in_popup;
  in_popup.Watch(*popup);
  std::vector<std::string> asked;
  browser_->OnNewWindow = [&](TWebBrowser&, const std::string& uri, TWebBrowser*& window,
                              bool& cancel) {
    asked.push_back(uri);
    recorder_.events.push_back("window " + uri);
    if (uri == shown) window = popup.get();
    if (uri == cancelled) {
      window = spare.get();
      cancel = true;
    }
  };
  ASSERT_TRUE(Load(opener)) << recorder_.Dump();
  ASSERT_TRUE(Pump([&] { return in_popup.Saw("complete"); }, 30000)) << in_popup.Dump();
  Linger();
  EXPECT_EQ(asked, (std::vector<std::string>{refused, shown, cancelled}));
  const std::vector<std::string> opener_expected = {
      "before " + opener,    "begin",    "navigated", "window " + refused, "window " + shown,
      "window " + cancelled, "document", "complete"};
  EXPECT_EQ(recorder_.Milestones(), opener_expected) << recorder_.Dump();
  recorder_.ExpectTitle("Opener");
  const std::vector<std::string> popup_expected = {"before " + shown, "begin", "navigated",
                                                   "document", "complete"};
  EXPECT_EQ(in_popup.Milestones(), popup_expected) << in_popup.Dump();
  in_popup.ExpectTitle("Shown");
  EXPECT_EQ(popup->LocationURL(), shown);
  EXPECT_EQ(popup->BodyHtml(), "<p>shown</p>");
  EXPECT_FALSE(world_->Fetched(refused));
  EXPECT_FALSE(world_->Fetched(cancelled));
  EXPECT_EQ(spare->LocationURL(), "") << "a cancelled window loads nothing";
  EXPECT_FALSE(spare->HasDocument());
  popup.reset();
  spare.reset();
}

[[maybe_unused]] std::unique_ptr<World> MakeFakeWorld(FakeWeb& web) {
  return std::make_unique<FakeWorld>(web);
}
[[maybe_unused]] std::unique_ptr<World> MakeWebKitWorld(FakeWeb&) {
  return std::make_unique<WebKitWorld>();
}

std::string EngineName(const ::testing::TestParamInfo<EngineParam>& info) {
  return info.param.name;
}

// The window tests' binary runs the cases over the fake, the engine tests'
// binary over WebKit: each under the label of the other tests it sits with.
#ifdef ORV_ENGINE_CONTRACT_WEBKIT
INSTANTIATE_TEST_SUITE_P(Engine, EngineContract,
                         ::testing::Values(EngineParam{"WebKit", MakeWebKitWorld}), EngineName);
#else
INSTANTIATE_TEST_SUITE_P(Engine, EngineContract,
                         ::testing::Values(EngineParam{"Fake", MakeFakeWorld}), EngineName);
#endif

}  // namespace
}  // namespace orv::test
