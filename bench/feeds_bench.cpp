// The feed reader's path measured with a large feed, and the ticker's cost.
//
//   1. A feed of 10,000 items (about 4 MB) from an in-process server on
//      127.0.0.1, downloaded and read as it arrives, turned into the digest
//      and written, as the reader does it; next to a bare libxml2 parse of
//      the same file from disk. The ratio of the medians is the figure.
//   2. While that runs, a 2 ms timer records when it fires; the largest gap
//      between two ticks is the longest time the window would have been
//      frozen.
//   3. The ticker (TALScrollingText, 1280 x 16, the program's settings) with
//      a long line scrolling for ten seconds: the process CPU time over that
//      span, as a share of one core.
//   4. The digest written and shown as the reader does it, in a browser
//      made and set up, with its page process started, before the download,
//      as the reader's is at its opening: from the end of the download to
//      the page's first contentful paint (the engine's paint timing), and to
//      document complete (the whole digest read); whether the last item is
//      there; the longest main-loop stall from the end of the download until
//      two seconds after document complete.
//
// Needs an X display with a window manager, as a desktop has:
//   tests/support/with_x_server --window-manager build/feeds_bench [items]
// Without one, GTK asks the X server for a window manager at every frame
// and waits for the answer, which a server busy with the page's frames gives
// late; the stalls measured then are the bare display's. Exit status 0 when
// the measurements ran; the figures are for reading. With FEEDS_BENCH_STALLS
// set, every gap over 16 ms (or over its value, in ms) is printed with its
// monotonic time.

#include <glib/gstdio.h>
#include <gtkmm.h>
// After gtkmm: X11's macros would break its headers.
#include <gdk/gdkx.h>
#include <libsoup/soup.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <sys/resource.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/web_browser.h"
#include "engine/webkit_backend.h"
#include "feeds/feed_digest.h"
#include "feeds/feed_fetch.h"
#include "feeds/feed_parser.h"
#include "platform/files.h"
#include "platform/glib_ptr.h"
#include "platform/http_service.h"
#include "platform/main_loop.h"
#include "widgets/scrolling_text_widget.h"

namespace {

int kItems = 10000;
constexpr int kRuns = 7;

double NowMs() { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::string BigFeed() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>"
      "<title>Bench</title>\n";
  for (int i = 0; i < kItems; ++i) {
    const std::string n = std::to_string(i);
    xml += "<item>\n  <title>Headline number " + n +
           " of the bench feed</title>\n"
           "  <link>http://example.test/articles/" +
           n +
           "</link>\n"
           "  <description><![CDATA[<p>Paragraph <b>" +
           n +
           "</b> with some markup, a link "
           "<a href=\"http://example.test/" +
           n +
           "\">here</a> and enough words to look like a "
           "real summary of a real article.</p>]]></description>\n"
           "  <pubDate>Mon, 01 Jan 2024 12:00:00 GMT</pubDate>\n"
           "  <category>Bench</category>\n</item>\n";
  }
  return xml + "</channel></rss>\n";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// With FEEDS_BENCH_STALLS set, the gaps longer than its value in
// milliseconds (16 when it is not a number) are printed as they happen.
double StallsShownOver() {
  static const double over = [] {
    const char* value = getenv("FEEDS_BENCH_STALLS");
    if (!value) return 1e9;
    const double ms = atof(value);
    return ms > 0 ? ms : 16.0;
  }();
  return over;
}

// The largest gap between ticks of a 2 ms timer while it lives.
class StallMeter {
 public:
  StallMeter() : last_(NowMs()) { id_ = g_timeout_add(2, Tick, this); }
  ~StallMeter() { g_source_remove(id_); }
  double Worst() {
    Tick(this);
    return worst_;
  }
  // How many gaps were longer than a frame (16 ms), and how many ticks
  // there were.
  int Long() const { return long_; }
  int Ticks() const { return ticks_; }

 private:
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<StallMeter*>(data);
    const double now = NowMs();
    self->worst_ = std::max(self->worst_, now - self->last_);
    if (now - self->last_ > 16) ++self->long_;
    if (now - self->last_ > StallsShownOver()) {
      std::printf("  stall %.1f ms ending at %.1f ms\n", now - self->last_, now);
    }
    ++self->ticks_;
    self->last_ = now;
    return G_SOURCE_CONTINUE;
  }
  double last_;
  double worst_ = 0;
  int long_ = 0;
  int ticks_ = 0;
  guint id_;
};

// The value of `script` in the page of `view`, as a number; -1 when there is
// none.
double PageNumber(WebKitWebView* view, const std::string& script) {
  struct Answer {
    double value = -1;
    bool done = false;
  } answer;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Answer*>(data);
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value) {
          out->value = jsc_value_to_double(value);
          g_object_unref(value);
        }
        out->done = true;
      },
      &answer);
  orv::WaitUntil([&] { return answer.done; }, 10000);
  return answer.value;
}

// The digest of `items` built and written to `path` as the reader does it,
// between the window's events; answers its bytes.
std::string WriteDigest(const std::vector<orv::FeedItem>& items, const std::string& path) {
  orv::DigestLines lines;
  orv::AddDigestHeader(lines);
  orv::AddDigestItems(lines, items, "Bench", [] { orv::ProcessPendingEvents(); });
  orv::AddDigestFooter(lines);
  std::string bytes = orv::JoinDigestLines(std::move(lines));
  orv::WriteFileInPieces(path, bytes, orv::kDigestPieceBytes, [] { orv::ProcessPendingEvents(); });
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  // feeds_bench [items]: another feed size.
  if (argc > 1) kItems = std::max(1, std::atoi(argv[1]));
  argc = 1;
  auto app =
      Gtk::Application::create(argc, argv, "org.orvindel.FeedsBench", Gio::APPLICATION_NON_UNIQUE);
  (void)app;
  GdkScreen* screen = gdk_screen_get_default();
  if (GDK_IS_X11_SCREEN(screen)) {
    const std::string manager = gdk_x11_screen_get_window_manager_name(screen);
    std::printf("window manager: %s\n", manager.c_str());
    if (manager == "unknown") {
      std::printf("  none: the stalls below include a round trip to the X server per frame\n");
    }
  }
  const std::string feed = BigFeed();
  const orv::GCharPtr tmp(g_dir_make_tmp("orvindel-feeds-bench-XXXXXX", nullptr));
  const std::string folder = std::string(tmp.get()) + "/";
  const std::string feed_path = folder + "feed.xml";
  std::ofstream(feed_path, std::ios::binary) << feed;

  const orv::GObjectPtr<SoupServer> server(soup_server_new(nullptr, nullptr));
  soup_server_add_handler(
      server.get(), nullptr,
      [](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
        const auto* body = static_cast<const std::string*>(data);
        soup_server_message_set_status(msg, 200, nullptr);
        soup_server_message_set_response(msg, "application/rss+xml", SOUP_MEMORY_STATIC,
                                         body->data(), body->size());
      },
      const_cast<std::string*>(&feed), nullptr);
  if (!soup_server_listen_local(server.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr)) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
    return 1;
  }
  const orv::GSListPtr<GUri, g_uri_unref> uris(soup_server_get_uris(server.get()));
  const std::string url =
      "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data))) +
      "/feed.xml";

  orv::SoupHttpService http;
  std::vector<double> bare, push, ours, stalls;
  size_t items_read = 0;
  // FEEDS_BENCH_QUICK: one run of part 1 and a second of the ticker, for
  // looking at the digest on show again and again.
  const bool quick = getenv("FEEDS_BENCH_QUICK") != nullptr;
  for (int run = 0; run < (quick ? 1 : kRuns); ++run) {
    // Each stage starts from a heap the stage before has settled: the cost
    // of what one stage freed is not the next one's.
    malloc_trim(0);
    double t0 = NowMs();
    xmlDoc* doc = xmlReadFile(feed_path.c_str(), nullptr, XML_PARSE_NONET);
    bare.push_back(NowMs() - t0);
    if (!doc) return 1;
    xmlFreeDoc(doc);

    malloc_trim(0);
    t0 = NowMs();
    {
      orv::FeedParser parser;
      for (size_t at = 0; at < feed.size(); at += 65536) {
        parser.Feed(std::string_view(feed).substr(at, 65536));
      }
      parser.Finish();
    }
    push.push_back(NowMs() - t0);

    malloc_trim(0);
    StallMeter meter;
    t0 = NowMs();
    const auto items = orv::FetchFeed(http, url, folder + "ovrss.xml");
    // A new file each time, and the last one let go, as the reader does.
    WriteDigest(items, folder + "rsss" + std::to_string(run) + ".html");
    if (run > 0) g_unlink((folder + "rsss" + std::to_string(run - 1) + ".html").c_str());
    ours.push_back(NowMs() - t0);
    stalls.push_back(meter.Worst());
    items_read = items.size();
  }
  std::printf("feed: %d items, %.1f MB, read %zu items\n", kItems, feed.size() / 1e6, items_read);
  std::printf("bare libxml2 parse of the file:           median %7.1f ms\n", Median(bare));
  std::printf("push parser alone, 64 KiB pieces, items:  median %7.1f ms\n", Median(push));
  std::printf("download + read as it arrives + digest:   median %7.1f ms\n", Median(ours));
  std::printf("ratio (ours / bare):                             %7.2f  (aim <= 1.5)\n",
              Median(ours) / Median(bare));
  std::printf(
      "longest main-loop stall during a refresh: worst  %7.1f ms, median %.1f ms "
      "(aim <= 16)\n",
      *std::max_element(stalls.begin(), stalls.end()), Median(stalls));

  // The ticker.
  Gtk::Window strip;
  strip.set_default_size(1280, 16);
  orv::TALScrollingText ticker;
  ticker.SetSpeed(10);
  ticker.SetBackgroundColor({0, 128, 192});
  ticker.SetFontColor({255, 255, 255});
  Pango::FontDescription font("Sans Bold");
  font.set_absolute_size(13 * PANGO_SCALE);
  ticker.SetFont(font);
  ticker.SetTextDirection(orv::TextDirection::kRightToLeft);
  std::string text = "   Bench ::: ";
  for (int i = 0; i < 40; ++i)
    text += "Mon, 01 Jan 2024:  Headline number " + std::to_string(i) + " :::    ";
  ticker.SetText(text);
  strip.add(ticker);
  strip.show_all();
  orv::WaitUntil([] { return false; }, 1000);
  const int start_offset = ticker.Model().Offset();
  const double cpu0 = CpuMs();
  const double wall0 = NowMs();
  orv::WaitUntil([] { return false; }, quick ? 1000 : 10000);
  const double cpu = CpuMs() - cpu0;
  const double wall = NowMs() - wall0;
  std::printf(
      "ticker 1280 x 16, Speed 10, %d px strip: CPU %.1f ms over %.0f ms = %.2f %% of one "
      "core (aim <= 3); moved %d px\n",
      ticker.Model().StripWidth(), cpu, wall, 100.0 * cpu / wall,
      start_offset - ticker.Model().Offset());
  // The digest on show in WebKitGTK.
  orv::ConfigureWebEngine("");
  Gtk::Window window;
  window.set_default_size(1000, 700);
  std::unique_ptr<orv::BrowserBackend> backend = orv::WebKitEngine().NewBackend();
  auto* view = WEBKIT_WEB_VIEW(backend->Widget());
  orv::TWebBrowser browser(std::move(backend));
  // Made and set up as the reader's browser is at the reader's opening,
  // its page process started there too.
  browser.SetPassiveContent(true);
  orv::PageReach reach;
  reach.user_navigation_only = true;
  browser.SetPageReach(reach);
  gtk_container_add(GTK_CONTAINER(window.gobj()), browser.Widget());
  window.show_all();
  browser.StartPageProcess();
  bool complete = false;
  browser.OnDocumentComplete = [&](orv::TWebBrowser&) { complete = true; };
  {
    const double t0 = NowMs();
    const auto items = orv::FetchFeed(http, url, folder + "ovrss.xml");
    // The download has ended: from here on the window must keep answering.
    StallMeter meter;
    const double downloaded = NowMs();
    if (getenv("FEEDS_BENCH_STALLS")) std::printf("  download ended at %.1f ms\n", downloaded);
    const double downloaded_epoch = static_cast<double>(g_get_real_time()) / 1000.0;
    std::string bytes = WriteDigest(items, folder + "rsss2.html");
    // As the reader shows it.
    browser.NavigateWritten(folder + "rsss2.html", std::move(bytes));
    orv::WaitUntil([&] { return complete; }, 120000);
    const double completed = NowMs();
    orv::WaitUntil([] { return false; }, 2000);
    const double stall = meter.Worst();
    // The paint timing of the page, as wall-clock milliseconds, and whether
    // the page holds the last item.
    const double painted_epoch =
        PageNumber(view,
                   "(() => { const p = performance.getEntriesByName('first-contentful-paint')[0];"
                   " return p ? performance.timeOrigin + p.startTime : -1; })()");
    const bool whole = PageNumber(view, "document.body.textContent.includes('Headline number " +
                                            std::to_string(kItems - 1) + " of') ? 1 : 0") == 1;
    std::printf(
        "digest shown: download %.1f ms; from its end, first contentful paint %s, document "
        "complete %.1f ms%s%s; longest stall until 2 s after %.1f ms (aims <= 500, <= 16); "
        "%d of %d gaps over 16 ms\n",
        downloaded - t0,
        painted_epoch > 0
            ? (std::to_string(painted_epoch - downloaded_epoch).substr(0, 7) + " ms").c_str()
            : "not reported",
        completed - downloaded, complete ? "" : " (not complete)",
        whole ? "" : " (the last item is missing)", stall, meter.Long(), meter.Ticks());
  }

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
