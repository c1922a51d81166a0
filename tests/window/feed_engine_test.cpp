// The reader over the real engine: a feed's markup renders, but nothing in
// it runs, and nothing in it reaches outside through the parser.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <list>
#include <map>
#include <mutex>
#include <set>

#include "engine/webkit_backend.h"
#include "favorites/list_file.h"
#include "feeds/add_rss_dialog.h"
#include "feeds/manage_feeds_window.h"
#include "feeds/rss_window.h"
#include "local_server.h"
#include "platform/glib_ptr.h"
#include "platform/main_loop.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

// Serves `bodies` and remembers every path that was asked for.
class RecordingServer {
 public:
  // Every path is recorded in `seen`, then answered at once unless it appears in `delays`. A
  // delayed message is paused and given its own reference so it outlives the handler. A timer then
  // answers it. `held` points into a list, so the pointer stays valid as more messages are held.
  RecordingServer()
      : server_([this](SoupServerMessage* msg, const std::string& path) {
          seen.insert(path);
          const auto delay = delays.find(path);
          if (delay == delays.end()) {
            Answer(msg, path);
            return;
          }
          soup_server_message_pause(msg);
          held_.push_back({this,
                           GObjectPtr<SoupServerMessage>(SOUP_SERVER_MESSAGE(g_object_ref(msg))),
                           path, 0});
          Held* held = &held_.back();
          held->source = g_timeout_add(delay->second, AnswerHeld, held);
        }) {}
  // Pending timers are removed so that none of them fires with a Held that is gone. A timer that
  // has already fired has a source of 0 and is skipped.
  ~RecordingServer() {
    for (const Held& held : held_) {
      if (held.source) g_source_remove(held.source);
    }
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  // Maps a path to its content type and body.
  std::map<std::string, std::pair<std::string, std::string>> bodies;  // path -> type, body
  // Maps a path to the path it redirects to with a 302.
  std::map<std::string, std::string> redirects;                       // path -> path
  // Paths answered only after so many milliseconds.
  std::map<std::string, int> delays;
  // Holds every requested path, including paths answered with a redirect or a 404.
  std::set<std::string> seen;
  // Paths whose answer has gone out.
  std::set<std::string> answered;

 private:
  struct Held {
    RecordingServer* server;
    GObjectPtr<SoupServerMessage> message;
    std::string path;
    guint source;
  };
  // A redirect is checked before a body, so a path listed in both redirects. A path in neither
  // gets 404. The body is copied into the response, so the map may change afterwards.
  void Answer(SoupServerMessage* msg, const std::string& path) {
    answered.insert(path);
    const auto redirect = redirects.find(path);
    if (redirect != redirects.end()) {
      soup_server_message_set_redirect(msg, 302, Url(redirect->second).c_str());
      return;
    }
    const auto it = bodies.find(path);
    if (it == bodies.end()) {
      soup_server_message_set_status(msg, 404, nullptr);
      return;
    }
    soup_server_message_set_status(msg, 200, nullptr);
    soup_server_message_set_response(msg, it->second.first.c_str(), SOUP_MEMORY_COPY,
                                     it->second.second.data(), it->second.second.size());
  }
  // The source is cleared first so the destructor won't remove a finished timer. The response is
  // set before unpausing, so the paused message resumes with its answer in place.
  static gboolean AnswerHeld(gpointer data) {
    auto* held = static_cast<Held*>(data);
    held->source = 0;
    held->server->Answer(held->message.get(), held->path);
    soup_server_message_unpause(held->message.get());
    return G_SOURCE_REMOVE;
  }

  // A list, so that a held answer stays where its timer finds it.
  std::list<Held> held_;
  // Declared last, so the maps and the list its handler uses exist before it takes any request.
  // Members are destroyed in reverse order, so it is destroyed before them.
  LocalServer server_;
};

std::string PngBytes() {
  // A 4 by 4 image, so a loaded copy reports a natural width of "4". Any failure to save it is not
  // checked.
  const GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 4));
  gdk_pixbuf_fill(pixbuf.get(), 0xff0000ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr);
  // Frees the buffer after the returned string has copied it.
  const GCharPtr owned(buffer);
  return std::string(buffer, size);
}

// Calls `step` every `ms` on the main loop while it lives.
class Every {
 public:
  // The step runs only while the main loop runs, for example inside a modal window or a wait. The
  // timer repeats until the destructor removes it.
  Every(int ms, std::function<void()> step) : step_(std::move(step)) {
    id_ = g_timeout_add(ms, Fire, this);
  }
  ~Every() { g_source_remove(id_); }

 private:
  static gboolean Fire(gpointer data) {
    static_cast<Every*>(data)->step_();
    return G_SOURCE_CONTINUE;
  }
  std::function<void()> step_;
  guint id_;
};

class FeedEngineTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ConfigureWebEngine("");
    // The real engine must be in place before a test starts the app.
    services_.engine = &engine_;
  }

  // Opens the reader on the only feed and runs `while_open` once its digest
  // has loaded.
  void ReadFeed(const std::string& xml, const std::function<void(TWebBrowser&)>& while_open,
                bool remote_content = true) {
    // Serves the feed and writes a one-entry feed list pointing at it before start-up, so the
    // reader finds exactly that feed.
    server_.bodies["/feed.xml"] = {"application/rss+xml", xml};
    WriteFile(OrvindelDir() + "2rss.ovf",
              SerializeListFile({{"Local", 0, {server_.Url("/feed.xml")}}}));
    StartApp();
    app_->MainForm().Settings.FeedRemoteContent = remote_content;
    bool ran = false;
    // Every 50 ms the check looks at the open reader. It runs `while_open` once the digest (a URL
    // containing "rsss") has fully loaded. It gives up without running it if an error box appeared
    // instead. In both cases it closes the reader.
    Every check(50, [&] {
      Tfrss& reader = app_->frss();
      if (ran || !reader.Showing()) return;
      TWebBrowser* wb = reader.Browser();
      const bool shown = wb && !reader.DigestPath().empty() &&
                         wb->LocationURL().find("rsss") != std::string::npos &&
                         wb->ReadyState() == TWebBrowser::kReadyStateComplete;
      if (!shown && dialogs_.shown.empty()) return;
      // Set before `while_open` runs, so ticks that fire during its waits do nothing.
      ran = true;
      if (shown) while_open(*wb);
      reader.BitBtn1Click();
    });
    // Returns only after the check has closed the reader.
    app_->MainForm().RSSReader1Click();
    EXPECT_TRUE(ran);
  }

  WebKitEngine engine_;
  RecordingServer server_;
};

TEST_F(FeedEngineTest, MarkupRendersButNothingInAFeedRuns) {
  const std::string local_png = root_ + "/data/local.png";
  WriteFile(local_png, PngBytes());
  server_.bodies["/image.png"] = {"image/png", PngBytes()};
  const std::string base = server_.Url("");
  const std::string description = "<img id=\"remote\" src=\"" + base +
                                  "/image.png\">"
                                  "<script>new Image().src = '" +
                                  base +
                                  "/script';</script>"
                                  "<img id=\"broken\" src=\"" +
                                  base + "/missing.png\" onerror=\"new Image().src = '" + base +
                                  "/onerror'\">"
                                  "<a id=\"link\" href=\"javascript:new Image().src = '" +
                                  base +
                                  "/javascript-link'\">go</a>"
                                  "<img id=\"local\" src=\"file://" +
                                  local_png +
                                  "\">"
                                  "<p id=\"text\">Новости 新闻</p>";
  std::string remote_width, local_width, text, title;
  ReadFeed(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel><item><title>Заголовок</title>"
      "<description><![CDATA[" +
          description + "]]></description></item></channel></rss>",
      [&](TWebBrowser& wb) {
        // The page's link is clicked; a javascript: link must not be followed.
        EvaluateInPage(wb, "document.getElementById('link').click(); ''");
        // Waits up to 10 s for the remote image.
        WaitUntil([&] { return server_.seen.count("/image.png") > 0; }, 10000);
        // A condition that is never true just runs the loop for 1.5 s, so any request made by
        // script would reach the server first.
        WaitUntil([] { return false; }, 1500);
        remote_width = EvaluateInPage(wb, "String(document.getElementById('remote').naturalWidth)");
        local_width = EvaluateInPage(wb, "String(document.getElementById('local').naturalWidth)");
        text = EvaluateInPage(wb, "document.getElementById('text').textContent");
        // The first link in the digest carries the item's title.
        title = EvaluateInPage(wb, "document.querySelector('a').textContent");
      });
  // The first message is read only when the assertion fails, and at that point the list is not
  // empty.
  ASSERT_TRUE(dialogs_.shown.empty()) << dialogs_.shown.front().text;
  EXPECT_EQ(server_.seen.count("/image.png"), 1u);
  EXPECT_EQ(remote_width, "4");
  EXPECT_EQ(server_.seen.count("/script"), 0u);
  EXPECT_EQ(server_.seen.count("/onerror"), 0u);
  EXPECT_EQ(server_.seen.count("/javascript-link"), 0u);
  // A natural width of 0 means the image was never loaded.
  EXPECT_EQ(local_width, "0") << "a local file was read into the digest";
  EXPECT_EQ(text, "Новости 新闻");
  EXPECT_EQ(title, "Заголовок");
}

// Waits until the server has seen `path`, or a while.
void WaitForRequest(const RecordingServer& server, const std::string& path, int ms) {
  // Returns after the request or after `ms`, without saying which.
  WaitUntil([&] { return server.seen.count(path) > 0; }, ms);
}

TEST_F(FeedEngineTest, OnlyTheUserMovesTheReaderAwayFromItsDigest) {
  const std::string base = server_.Url("");
  // The frame tries three ways to move the top page: a base target, a refresh and a script.
  server_.bodies["/frame.html"] = {
      "text/html", "<base target=\"_top\"><meta http-equiv=\"refresh\" content=\"0;url=" + base +
                       "/frame-target\"><script>top.location = '" + base +
                       "/frame-script-target';</script>"};
  server_.bodies["/image.png"] = {"image/png", PngBytes()};
  // The picture arrives through a redirect, so its request marks the digest's content as loaded.
  server_.redirects["/redirecting.png"] = "/image.png";
  server_.bodies["/clicked"] = {"text/html", "<title>clicked</title>followed"};
  const std::string escaped_refresh =
      "&lt;meta http-equiv=\"refresh\" content=\"0;url=" + base + "/title-target\"&gt;";
  // The title and the content are escaped HTML, so their refreshes take effect only if the reader
  // puts the markup into the page. One refresh points at a file on the local disk.
  const std::string xml =
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">"
      "<entry><title type=\"html\">" +
      escaped_refresh +
      "Escaped</title>"
      "<content type=\"html\">&lt;meta http-equiv=\"refresh\" content=\"0;url=" +
      base +
      "/refresh-target\"&gt;&lt;meta http-equiv=\"refresh\" "
      "content=\"1;url=file:///etc/passwd\"&gt;"
      "&lt;iframe src=\"" +
      base +
      "/frame.html\"&gt;&lt;/iframe&gt;"
      "&lt;img id=\"pic\" src=\"" +
      base +
      "/redirecting.png\"&gt;"
      "&lt;a id=\"go\" href=\"" +
      base + "/clicked\"&gt;go&lt;/a&gt;</content></entry></feed>";
  std::string digest, stayed, followed;
  ReadFeed(xml, [&](TWebBrowser& wb) {
    digest = wb.LocationURL();
    // The image request shows that the content has loaded.
    WaitForRequest(server_, "/redirecting.png", 10000);
    // The refreshes wait a second at most.
    WaitUntil([] { return false; }, 2500);
    stayed = wb.LocationURL();
    // The user's click is the one navigation the reader must follow.
    EvaluateInPage(wb, "document.getElementById('go').click(); ''");
    WaitUntil([&] { return wb.LocationURL() != stayed; }, 10000);
    WaitUntil([&] { return wb.ReadyState() == TWebBrowser::kReadyStateComplete; }, 10000);
    followed = wb.LocationURL();
  });
  ASSERT_TRUE(dialogs_.shown.empty()) << dialogs_.shown.front().text;
  EXPECT_NE(digest.find("rsss"), std::string::npos);
  // The refreshes and the frame left the reader on its digest.
  EXPECT_EQ(stayed, digest);
  for (const char* target :
       {"/refresh-target", "/title-target", "/frame-target", "/frame-script-target"}) {
    EXPECT_EQ(server_.seen.count(target), 0u) << target;
  }
  EXPECT_EQ(followed, base + "/clicked");
}

// A long digest is shown a screen at a time; it must still end as the whole
// file, parsed as one, and keep the reader where it is.
TEST_F(FeedEngineTest, ALongDigestShowsItsFirstItemsFirstAndEndsAsTheWholeFile) {
  // 2000 items give a digest longer than one screen, so it arrives in slices.
  constexpr int kItems = 2000;
  const std::string base = server_.Url("");
  std::string xml = "<rss><channel>";
  for (int i = 0; i < kItems; ++i) {
    std::string description = "<p>Summary <b>" + std::to_string(i) + "</b> of the item.</p>";
    // Markup that changes how everything after it nests, and a refresh far
    // past the first screen.
    if (i == 700) description += "<div class=\"open\"><table><tr><td>cell";
    if (i == 1200) {
      description += "<script>new Image().src = '" + base + "/late-script';</script><img src=\"" +
                     base + "/missing.png\" onerror=\"new Image().src = '" + base +
                     "/late-onerror'\">";
    }
    if (i == 1500) {
      description += "<meta http-equiv=\"refresh\" content=\"0;url=" + base + "/late\">";
    }
    xml += "<item><title>Item " + std::to_string(i) + " headline</title><link>" + base + "/" +
           std::to_string(i) + "</link><description><![CDATA[" + description +
           "]]></description></item>";
  }
  xml += "</channel></rss>";
  // Evaluates to "true false" while only the first item is in the body, and to "true true" once
  // the last has arrived.
  const std::string has_first_and_last =
      "(document.body ? document.body.textContent : '').includes('Item 0 headline') + ' ' + "
      "(document.body ? document.body.textContent : '').includes('Item " +
      std::to_string(kItems - 1) + " headline')";
  bool first_without_last = false;
  bool sampling = false;
  // Samples every 10 ms only while the digest is still loading. It stops after the first "true
  // false". The `sampling` flag keeps a tick from starting a second evaluation while one is
  // running.
  Every sample(10, [&] {
    if (sampling || first_without_last || !app_ || !app_->MainForm().StartupFinished ||
        !app_->frss().Showing()) {
      return;
    }
    TWebBrowser* wb = app_->frss().Browser();
    if (!wb || wb->LocationURL().find("rsss") == std::string::npos ||
        wb->ReadyState() == TWebBrowser::kReadyStateComplete) {
      return;
    }
    sampling = true;
    first_without_last = EvaluateInPage(*wb, has_first_and_last) == "true false";
    sampling = false;
  });
  std::string shown, at_end, whole, digest, stayed;
  ReadFeed(xml, [&](TWebBrowser& wb) {
    digest = wb.LocationURL();
    at_end = EvaluateInPage(wb, has_first_and_last);
    // The body as assembled from the slices.
    shown = wb.BodyHtml();
    WaitUntil([] { return false; }, 1500);
    stayed = wb.LocationURL();
    // The same file, read whole by the engine.
    wb.Navigate(digest);
    WaitUntil([&] { return wb.ReadyState() == TWebBrowser::kReadyStateComplete; }, 30000);
    whole = wb.BodyHtml();
  });
  ASSERT_TRUE(dialogs_.shown.empty()) << dialogs_.shown.front().text;
  EXPECT_TRUE(first_without_last) << "the first items never showed before the last";
  EXPECT_EQ(at_end, "true true");
  EXPECT_GT(shown.size(), 100000u);
  EXPECT_TRUE(shown == whole) << "the digest shown in slices differs from the file read whole";
  EXPECT_EQ(stayed, digest);
  for (const char* target : {"/late", "/late-script", "/late-onerror"}) {
    EXPECT_EQ(server_.seen.count(target), 0u) << target;
  }
  // The broken image is requested exactly once, and its onerror makes no request.
  EXPECT_EQ(server_.seen.count("/missing.png"), 1u);
}

// The reader starts its page's process as it opens, while the feed is still
// on its way: the reader sees nothing of that, and its digest, the first
// page it shows, arrives whole with every event of its load.
TEST_F(FeedEngineTest, TheReaderShowsNothingBeforeItsDigestAndTheWholeDigestAfter) {
  constexpr int kItems = 800;
  std::string xml = "<rss><channel>";
  for (int i = 0; i < kItems; ++i) {
    xml += "<item><title>Item " + std::to_string(i) + " headline</title><description>Summary " +
           std::to_string(i) + " of the item.</description></item>";
  }
  xml += "</channel></rss>";
  // Holding the feed 1.5 s leaves time to watch the reader before its digest exists.
  server_.delays["/feed.xml"] = 1500;
  std::vector<std::string> events;
  bool watching = false;
  bool early_page = false;
  bool early_open = false;
  // Until the feed is answered, any document, address or enabled Open button counts as early. On
  // the first tick that finds a browser, the browser's load signals are connected so every event
  // from then on is recorded.
  Every watch(5, [&] {
    if (!app_ || !app_->MainForm().StartupFinished || !app_->frss().Showing() ||
        !app_->frss().Browser()) {
      return;
    }
    Tfrss& reader = app_->frss();
    TWebBrowser& wb = *reader.Browser();
    if (!server_.answered.contains("/feed.xml")) {
      early_page = early_page || wb.HasDocument() || !wb.LocationURL().empty();
      early_open = early_open || reader.sb1.get_sensitive();
    }
    if (watching) return;
    watching = true;
    auto note = [&events](const std::string& line) { events.push_back(line); };
    wb.SignalBeforeNavigate.Connect(
        [note](TWebBrowser&, const std::string& uri, bool&) { note("before " + uri); });
    wb.SignalDownloadBegin.Connect([note](TWebBrowser&) { note("begin"); });
    wb.SignalNavigateComplete.Connect([note](TWebBrowser&) { note("navigated"); });
    wb.SignalDocumentComplete.Connect([note](TWebBrowser&) { note("document"); });
    wb.SignalDownloadComplete.Connect([note](TWebBrowser&) { note("complete"); });
  });
  std::string digest;
  bool whole = false;
  bool open_after = false;
  ReadFeed(xml, [&](TWebBrowser& wb) {
    // A short wait lets the last load events arrive.
    WaitUntil([] { return false; }, 300);
    digest = wb.LocationURL();
    whole = EvaluateInPage(wb, "document.body.textContent.includes('Item " +
                                   std::to_string(kItems - 1) + " headline')") == "true";
    open_after = app_->frss().sb1.get_sensitive();
  });
  ASSERT_TRUE(dialogs_.shown.empty()) << dialogs_.shown.front().text;
  EXPECT_TRUE(watching);
  EXPECT_FALSE(early_page) << "the reader showed a page before its digest";
  EXPECT_FALSE(early_open) << "Open in Browser was offered before the digest";
  // Exactly one load, the digest's, with each event once and in this order.
  const std::vector<std::string> expected = {"before " + digest, "begin", "navigated", "document",
                                             "complete"};
  EXPECT_EQ(events, expected);
  EXPECT_NE(digest.find("rsss"), std::string::npos);
  EXPECT_TRUE(whole);
  EXPECT_TRUE(open_after);
}

TEST_F(FeedEngineTest, WithoutRemoteContentTheDigestAsksTheServerForNothing) {
  const std::string base = server_.Url("");
  server_.bodies["/image.png"] = {"image/png", PngBytes()};
  server_.bodies["/clicked"] = {"text/html", "followed"};
  // Each element type names a separate remote resource. With remote content off, none of them may
  // be requested, and only the link stays usable.
  const std::string xml =
      "<rss><channel><item><title>Pictures</title><description><![CDATA["
      "<link rel=\"stylesheet\" href=\"" +
      base +
      "/style.css\">"
      "<img src=\"" +
      base +
      "/image.png\"><img src=\"/relative.png\">"
      "<div style=\"background: url(" +
      base +
      "/background.png)\">x</div>"
      "<iframe src=\"" +
      base +
      "/frame.html\"></iframe>"
      "<video src=\"" +
      base +
      "/video.webm\" autoplay></video>"
      "<object data=\"" +
      base +
      "/object.svg\"></object>"
      "<a id=\"go\" href=\"" +
      base + "/clicked\">go</a>]]></description></item></channel></rss>";
  std::set<std::string> before_click;
  std::string followed;
  ReadFeed(
      xml,
      [&](TWebBrowser& wb) {
        WaitUntil([] { return false; }, 1500);
        before_click = server_.seen;
        EvaluateInPage(wb, "document.getElementById('go').click(); ''");
        WaitForRequest(server_, "/clicked", 10000);
        WaitUntil([&] { return wb.LocationURL() == base + "/clicked"; }, 10000);
        followed = wb.LocationURL();
      },
      false);
  ASSERT_TRUE(dialogs_.shown.empty()) << dialogs_.shown.front().text;
  // Before the click, the feed is the only request the server has seen.
  EXPECT_EQ(before_click, std::set<std::string>{"/feed.xml"});
  EXPECT_EQ(followed, base + "/clicked");
}

TEST_F(FeedEngineTest, AnExternalEntityIsNeverFetched) {
  // An external general entity and an external parameter entity, each pointing at the local
  // server.
  const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY remote SYSTEM \"" +
                          server_.Url("/entity") + "\"><!ENTITY % dtd SYSTEM \"" +
                          server_.Url("/dtd") +
                          "\"> %dtd;]><rss><channel><item><title>&remote;"
                          "</title></item></channel></rss>";
  ReadFeed(xml, [](TWebBrowser&) {});
  // The wait after the reader closes gives a late fetch time to show up.
  WaitUntil([] { return false; }, 500);
  EXPECT_EQ(server_.seen.count("/entity"), 0u);
  EXPECT_EQ(server_.seen.count("/dtd"), 0u);
  // The feed itself is fetched exactly once.
  EXPECT_EQ(server_.seen.count("/feed.xml"), 1u);
}

TEST_F(FeedEngineTest, AddRssOffersTheFeedsThePageDeclaresResolvedAgainstThePage) {
  // The stylesheet link must be ignored. The RSS link is relative and its title holds a tab. The
  // Atom link has no title and a root-relative address.
  server_.bodies["/news/today.html"] = {
      "text/html",
      "<html><head><title>Site news</title>"
      "<link rel=\"stylesheet\" href=\"style.css\">"
      "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"rss.xml\" "
      "title=\"Head&#9;lines\">"
      "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"/comments.atom\">"
      "</head><body>news</body></html>"};
  StartApp();
  TMainForm& main = app_->MainForm();
  main.GetCurrentWB()->Navigate(server_.Url("/news/today.html"));
  // Waits up to 15 s for the page to finish loading and give its title.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return main.CurrentPageTitle == "Site news" &&
               main.GetCurrentWB()->ReadyState() == TWebBrowser::kReadyStateComplete;
      },
      15000));
  Tfslide& slide = app_->fslide();
  Tfmanage& manage = app_->fmanage();
  std::string name, url;
  std::vector<PageFeed> offered;
  int step = 0;
  // Drives the windows that open one after another. It reads and cancels the Add dialog, closes
  // the manage window when it appears, then closes the reader. Reaching step 3 shows each window
  // appeared in that order.
  Every pilot(50, [&] {
    if (step == 0 && slide.Showing()) {
      name = slide.ename.get_text();
      url = slide.eurl.get_text();
      offered = slide.OfferedFeeds();
      slide.EndModal(ModalResult::kCancel);
      step = 1;
    } else if (step == 1 && !slide.Showing() && manage.Showing()) {
      manage.close();
      step = 2;
    } else if (step == 2 && !manage.Showing() && app_->frss().Showing()) {
      app_->frss().BitBtn1Click();
      step = 3;
    }
  });
  // Returns only after the pilot has closed the last window.
  main.RunCommand("AddRSS2");
  EXPECT_EQ(step, 3);
  // The tab in the title became a space.
  EXPECT_EQ(name, "Head lines");
  EXPECT_EQ(url, server_.Url("/news/rss.xml"));
  // rss.xml resolves against /news/. The untitled Atom feed takes the page title, and its address
  // resolves from the server root.
  EXPECT_EQ(offered, (std::vector<PageFeed>{{"Head lines", server_.Url("/news/rss.xml")},
                                            {"Site news", server_.Url("/comments.atom")}}));
}

}  // namespace
}  // namespace orv::test
