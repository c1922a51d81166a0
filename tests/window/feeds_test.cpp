// The feeds over the fake engine and a local feed server: the download
// routine, Manage Feeds and Add RSS, the reader's digests and the ticker.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "favorites/list_file.h"
#include "feeds/add_rss_dialog.h"
#include "feeds/manage_feeds_window.h"
#include "feeds/rss_window.h"
#include "local_server.h"
#include "platform/files.h"
#include "platform/glib_ptr.h"
#include "platform/http_download.h"
#include "platform/main_loop.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Wraps item markup in an RSS 2.0 channel whose title is always "T". Items are concatenated
// unchecked, so an empty string gives a channel with no items and broken item markup passes
// straight through.
std::string Rss(const std::string& items) {
  return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>" + items +
         "</channel></rss>";
}

std::string Item(const std::string& title, const std::string& date = "") {
  return "<item><title>" + title + "</title><link>http://example.test/" + title +
         "</link><pubDate>" + date + "</pubDate><description>About " + title +
         "</description></item>";
}

// Serves bodies by path, counts requests, and can hold a request unanswered.
class FeedServer {
 public:
  // The handler records the request count and User-Agent for every path before it branches, so
  // /stall and /drip are counted too. For other paths an entry in statuses wins. Otherwise the
  // status is 200 when a body is registered and 404 when none is.
  FeedServer()
      : server_([this](SoupServerMessage* msg, const std::string& path) {
          ++requests[path];
          agents[path] = LocalServer::Header(msg, "User-Agent");
          if (path == "/stall") {
            // Headers and a first piece, then nothing more.
            soup_server_message_set_status(msg, 200, nullptr);
            // Chunked encoding lets the answer go out with no declared length. Because nothing
            // ever completes the body, the client receives the 5 bytes of "<rss>" and then waits.
            soup_message_headers_set_encoding(soup_server_message_get_response_headers(msg),
                                              SOUP_ENCODING_CHUNKED);
            soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_STATIC,
                                     "<rss>", 5);
            return;
          }
          // The opening 14 bytes are "<rss><channel>". The channel is never closed, so the
          // document can never become complete however long the client reads.
          if (path == "/drip") {
            // A feed that never ends: one more item every 100 ms.
            soup_server_message_set_status(msg, 200, nullptr);
            soup_message_headers_set_encoding(soup_server_message_get_response_headers(msg),
                                              SOUP_ENCODING_CHUNKED);
            soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_STATIC,
                                     "<rss><channel>", 14);
            // The swapped connection passes the source id as the handler's first argument. When
            // the client drops the message, its "finished" signal removes the timer, so Drip never
            // appends to a finished message.
            const guint drip = g_timeout_add(100, Drip, msg);
            // The unary plus turns the captureless lambda into a plain function pointer that
            // G_CALLBACK can cast.
            g_signal_connect_swapped(msg, "finished", G_CALLBACK(+[](gpointer id) {
                                       g_source_remove(GPOINTER_TO_UINT(id));
                                     }),
                                     GUINT_TO_POINTER(drip));
            return;
          }
          const auto it = bodies.find(path);
          // Example: with statuses["/gone"] set to 410 and a body registered, the answer is 410
          // with that body. An unknown path gets 404 with "<html>not here</html>".
          const int status =
              statuses.count(path) ? statuses[path] : (it == bodies.end() ? 404 : 200);
          soup_server_message_set_status(msg, status, nullptr);
          const std::string body = it == bodies.end() ? "<html>not here</html>" : it->second;
          // SOUP_MEMORY_COPY is needed because body is a local string that is destroyed when the
          // handler returns.
          soup_server_message_set_response(msg, "application/xml", SOUP_MEMORY_COPY, body.data(),
                                           body.size());
        }) {}
  std::string Url(const std::string& path) const { return server_.Url(path); }

  // The timer callback appends one static item and unpauses the message so the chunk is written.
  // sizeof minus one drops the terminating NUL. It returns G_SOURCE_CONTINUE, so it keeps dripping
  // until the "finished" handler removes it.
  static gboolean Drip(gpointer data) {
    auto* msg = static_cast<SoupServerMessage*>(data);
    static const char kItem[] = "<item><title>drop</title></item>";
    soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_STATIC, kItem,
                             sizeof kItem - 1);
    soup_server_message_unpause(msg);
    return G_SOURCE_CONTINUE;
  }

  // Path to response body. Having an entry makes the default status 200.
  std::map<std::string, std::string> bodies;
  // Per-path status that overrides the default, even when a body exists.
  std::map<std::string, int> statuses;
  // Requests seen per path. Tests read 0 to prove a feed was never fetched.
  std::map<std::string, int> requests;
  // The User-Agent header of the last request for each path.
  std::map<std::string, std::string> agents;

 private:
  // Declared after the public maps, so the maps exist before the server starts serving and are
  // destroyed only after it.
  LocalServer server_;
};

// Runs each step once its condition holds, in order, on a short timer: the
// hand of a user working through modal windows.
class Autopilot {
 public:
  // ready is polled on every tick until it first returns true. act then runs exactly once.
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  // The timer starts at construction, so steps fire from inside whatever nested loop the caller
  // enters next, such as ShowModal. The object must outlive that loop because the timer holds
  // this.
  explicit Autopilot(std::vector<Step> steps) : steps_(std::move(steps)) {
    id_ = g_timeout_add(20, Fire, this);
  }
  // Removing the source keeps Fire from running with a dangling this once the scope ends.
  ~Autopilot() { g_source_remove(id_); }
  // Done means every step has acted. An empty step list is done at once.
  bool Done() const { return next_ == steps_.size(); }

 private:
  // At most one step runs per 20 ms tick, and only the next one in order. A later step's condition
  // is not checked until all earlier steps have acted.
  static gboolean Fire(gpointer data) {
    auto* self = static_cast<Autopilot*>(data);
    if (self->next_ < self->steps_.size() && self->steps_[self->next_].ready()) {
      // act is copied and next_ is advanced before the call. If the act opens a modal window and
      // its loop fires this timer again, the following step is considered instead of the same one
      // repeating.
      auto act = self->steps_[self->next_++].act;
      act();
    }
    // The timer always continues, even after the last step, until the destructor removes it.
    return G_SOURCE_CONTINUE;
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  guint id_;
};

// Returns bare file names, not paths, of the folder's direct entries. extension must include the
// dot, as path::extension() gives it (".html"), and an empty one matches everything. The
// error_code overload turns a missing folder into an empty list rather than an exception.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (extension.empty() || e.path().extension() == extension) {
      names.push_back(e.path().filename().string());
    }
  }
  return names;
}

class FeedsTest : public WindowTest {
 protected:
  // Writes the serialized list where the program keeps its feed list (2rss.ovf). Tests call it
  // before StartApp or before a reload, since the file is read at those points.
  void WriteFeeds(const ListEntries& feeds) {
    WriteFile(OrvindelDir() + "2rss.ovf", SerializeListFile(feeds));
  }
  Tfrss& Reader() { return app_->frss(); }
  Tfmanage& Manage() { return app_->fmanage(); }
  TMainForm& Main() { return app_->MainForm(); }

  // Opens the reader, lets `while_open` run once the first feed is on show
  // (or was reported), and closes it.
  void WithReader(std::function<void()> while_open = {}) {
    // The one step waits until the reader is showing and has either nothing to show (empty list),
    // a written digest, or a reported message. It then runs while_open and presses the reader's
    // close button.
    Autopilot pilot({{[&] {
                        return Reader().Showing() &&
                               (Manage().Empty() || !Reader().DigestPath().empty() ||
                                !dialogs_.shown.empty());
                      },
                      [&] {
                        if (while_open) while_open();
                        Reader().BitBtn1Click();
                      }}});
    // This call returns only after the reader has closed, which is why Done can be checked
    // straight after it.
    Main().RSSReader1Click();
    EXPECT_TRUE(pilot.Done());
  }

  // The digest that was last written, read back as the browser got it.
  std::string digest_;
  // Copies the digest while the file still exists. Several tests then check that the file is gone
  // once the reader has closed.
  void KeepDigest() {
    if (!Reader().DigestPath().empty()) digest_ = ReadFile(Reader().DigestPath());
  }

  // Each test gets its own server, so request counts start at zero.
  FeedServer server_;
};

// Each case first resets the destination to "old", so a failing download must leave exactly that
// content behind. After every call the data folder must hold exactly two entries, source.txt and
// out.bin, which shows that no temporary file outlives the download. An HTTP 410 with a body still
// returns true and stores the error page as received.
TEST_F(FeedsTest, DownloadToFileWritesTheBodyAsReceived) {
  server_.bodies["/ok"] = "body bytes";
  server_.bodies["/empty"] = "";
  server_.bodies["/gone"] = "<html>gone</html>";
  server_.statuses["/gone"] = 410;
  const std::string dest = root_ + "/data/out.bin";
  struct Case {
    const char* what;
    std::string url;
    bool ok;
    std::string file;
  };
  const GCharPtr file_uri(
      g_filename_to_uri((root_ + "/data/source.txt").c_str(), nullptr, nullptr));
  WriteFile(root_ + "/data/source.txt", "from disk");
  const Case cases[] = {
      {"a body replaces the old file", server_.Url("/ok"), true, "body bytes"},
      {"an empty body makes an empty file", server_.Url("/empty"), true, ""},
      {"an error page counts as success", server_.Url("/gone"), true, "<html>gone</html>"},
      {"a file address is copied", file_uri.get(), true, "from disk"},
      {"a refused connection fails and keeps the old file", "http://127.0.0.1:1/x", false, "old"},
      {"an address of another kind fails", "ftp://127.0.0.1/x", false, "old"},
      {"a missing file fails", "file:///nonexistent/feed.xml", false, "old"},
  };
  for (const Case& c : cases) {
    WriteFile(dest, "old");
    EXPECT_EQ(http_.DownloadToFile(c.url, dest), c.ok) << c.what;
    EXPECT_EQ(ReadFile(dest), c.file) << c.what;
    EXPECT_EQ(FilesIn(root_ + "/data", "").size(), 2u) << c.what << ": a temporary file is left";
  }
  // The header the server recorded equals DownloadUserAgent(), which in this test build is
  // "window_tests".
  EXPECT_EQ(server_.agents["/ok"], DownloadUserAgent());
  EXPECT_EQ(DownloadUserAgent(), "window_tests");
}

// A body that arrives as fast as it is read (a large feed from a near
// server) still leaves the window its turns to lay itself out and paint: a
// paint asked for as a piece arrives comes before the next piece.
TEST_F(FeedsTest, DownloadToFileLetsTheWindowPaintWhileABodyPoursIn) {
  // 24 << 20 is 25,165,824 bytes of 'x', enough to arrive as many pieces.
  server_.bodies["/large"] = std::string(24 << 20, 'x');
  // pending holds the id of a queued idle source at redraw priority that stands for a paint.
  // pieces counts chunk callbacks. overtaken counts chunks that arrived while that paint was still
  // queued.
  struct Paints {
    guint pending = 0;
    int pieces = 0;
    int overtaken = 0;
  } paints;
  DownloadOptions options;
  options.on_chunk = [&paints](std::string_view) {
    ++paints.pieces;
    if (paints.pending) {
      ++paints.overtaken;
      return true;
    }
    // The idle clears pending only when the main loop dispatches it. If the download read on
    // without letting the loop reach redraw priority, the next chunk would find pending set and
    // count as overtaken.
    paints.pending = g_idle_add_full(
        GDK_PRIORITY_REDRAW,
        [](gpointer data) -> gboolean {
          static_cast<Paints*>(data)->pending = 0;
          return G_SOURCE_REMOVE;
        },
        &paints, nullptr);
    return true;
  };
  EXPECT_TRUE(http_.DownloadToFile(server_.Url("/large"), root_ + "/data/large.bin", options));
  // A paint still queued at the end points at the stack struct, so it is removed before the struct
  // goes out of scope.
  if (paints.pending) g_source_remove(paints.pending);
  // More than one piece shows the body really streamed rather than arriving as a single chunk.
  EXPECT_GT(paints.pieces, 1);
  EXPECT_EQ(paints.overtaken, 0) << "of " << paints.pieces << " pieces";
}

TEST_F(FeedsTest, DownloadToFileGivesUpOnAStallAndOnTooMuch) {
  const std::string dest = root_ + "/data/out.bin";
  WriteFile(dest, "good");
  // The window keeps running while the server stalls.
  int ticks = 0;
  // Ticks every 50 ms. A count of at least 10 (about 500 ms of ticks) shows the main loop kept
  // dispatching while the download waited.
  const guint ticker = g_timeout_add(
      50,
      [](gpointer n) -> gboolean {
        ++*static_cast<int*>(n);
        return G_SOURCE_CONTINUE;
      },
      &ticks);
  DownloadOptions stall;
  stall.stall_timeout_ms = 1000;
  const gint64 start = g_get_monotonic_time();
  EXPECT_FALSE(http_.DownloadToFile(server_.Url("/stall"), dest, stall));
  // Monotonic time is in microseconds; dividing by 1000 gives milliseconds.
  const gint64 waited_ms = (g_get_monotonic_time() - start) / 1000;
  g_source_remove(ticker);
  // A 1000 ms stall limit must wait at least about 900 ms and must not hang; 5000 ms is the upper
  // bound.
  EXPECT_GE(waited_ms, 900);
  EXPECT_LT(waited_ms, 5000);
  EXPECT_GE(ticks, 10);
  EXPECT_EQ(ReadFile(dest), "good");

  // 300,000 bytes against a 100,000-byte cap fails. An on_chunk that returns false also aborts.
  // Neither may touch the old file.
  server_.bodies["/big"] = std::string(300000, 'x');
  DownloadOptions small;
  small.max_bytes = 100000;
  EXPECT_FALSE(http_.DownloadToFile(server_.Url("/big"), dest, small));
  DownloadOptions refuse;
  refuse.on_chunk = [](std::string_view) { return false; };
  EXPECT_FALSE(http_.DownloadToFile(server_.Url("/big"), dest, refuse));
  EXPECT_EQ(ReadFile(dest), "good");
  // Only out.bin remains, so no aborted download left a partial file.
  EXPECT_EQ(FilesIn(root_ + "/data", "").size(), 1u);
}

// A file in the old format is deleted at start-up, and the current list file is loaded into Manage
// Feeds.
TEST_F(FeedsTest, ObsoleteFeedFileGoesAtStartUpAndTheListIsRead) {
  WriteFile(OrvindelDir() + "rss.ovf", "old format");
  WriteFeeds({{"News", 0, {"http://n"}}});
  StartApp();
  EXPECT_FALSE(fs::exists(OrvindelDir() + "rss.ovf"));
  EXPECT_EQ(Manage().Entries(), (ListEntries{{"News", 0, {"http://n"}}}));
  EXPECT_TRUE(ListFileLoaded());
}

// Start-up removes leftover rsss*.html digests of any suffix and leaves unrelated files alone.
TEST_F(FeedsTest, DigestsGoWhenASignalClosesTheProgramAndLeftOversAtTheNextStart) {
  // A kill left these; a start takes them away, and nothing else.
  WriteFile(OrvindelDir() + "rsss123.html", "left by a kill");
  WriteFile(OrvindelDir() + "rsss.html", "left by an older run");
  WriteFile(OrvindelDir() + "notes.txt", "mine");
  server_.bodies["/a"] = Rss(Item("A1"));
  WriteFeeds({{"Alpha", 0, {server_.Url("/a")}}});
  StartApp();
  EXPECT_FALSE(fs::exists(OrvindelDir() + "rsss123.html"));
  EXPECT_FALSE(fs::exists(OrvindelDir() + "rsss.html"));
  EXPECT_TRUE(fs::exists(OrvindelDir() + "notes.txt"));

  // The session ends while the reader shows a digest: what a SIGTERM does.
  std::string digest;
  // Exit is requested while the digest file exists. The test then waits up to 10 seconds for the
  // reader to go away.
  Autopilot pilot({{[&] { return Reader().Showing() && !Reader().DigestPath().empty(); },
                    [&] {
                      digest = Reader().DigestPath();
                      EXPECT_TRUE(fs::exists(digest));
                      app_->RequestExit();
                    }}});
  Main().RSSReader1Click();
  WaitUntil([&] { return pilot.Done() && !Reader().Showing(); }, 10000);
  ASSERT_TRUE(pilot.Done());
  // The digest shown at exit is deleted, and no other .html file remains in the folder.
  EXPECT_FALSE(fs::exists(digest));
  EXPECT_TRUE(FilesIn(OrvindelDir(), ".html").empty());
}

// Two Autopilots run at once on separate timers. One presses sb1 in Manage Feeds. The other fills
// and accepts the dialog that opens, then closes Manage Feeds by close(), the close box path.
TEST_F(FeedsTest, CloseWritesTheListTheCloseBoxDoesNot) {
  StartApp();
  const std::string path = OrvindelDir() + "2rss.ovf";
  Tfslide& slide = app_->fslide();
  {
    Autopilot pilot({{[&] { return Manage().Showing(); }, [&] { Manage().sb1Click(); }}});
    Autopilot dialog({{[&] { return slide.Showing(); },
                       [&] {
                         slide.ename.set_text("Added");
                         slide.eurl.set_text("http://added/");
                         slide.EndModal(ModalResult::kOk);
                       }},
                      {[&] { return !slide.Showing(); }, [&] { Manage().close(); }}});
    Manage().ShowModal(&Main());
    EXPECT_TRUE(dialog.Done());
  }
  // The close box did not write the file, although the entry is in the list held in memory.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Manage().Entries().size(), 1u);
  {
    // BitBtn1Click is the Close button. It writes the in-memory list to the file.
    Autopilot pilot({{[&] { return Manage().Showing(); }, [&] { Manage().BitBtn1Click(); }}});
    Manage().ShowModal(&Main());
  }
  EXPECT_EQ(ParseListFile(ReadFile(path)).entries, (ListEntries{{"Added", 0, {"http://added/"}}}));
}

TEST_F(FeedsTest, ADamagedListAtStartUpIsToldOverTheShownMainWindow) {
  // Two records stored with the count 1, as a count past 65,535 would be.
  std::string bytes = SerializeListFile({{"One", 0, {"http://one/"}}, {"Two", 0, {"http://two/"}}});
  // The file is written with this inconsistency, so the loader meets it during StartApp.
  bytes[3] = 1;
  WriteFile(OrvindelDir() + "2rss.ovf", bytes);
  bool main_shown_under_box = false;
  // Records whether the main window was visible at the moment the message box is shown.
  dialogs_.while_message = [&] { main_shown_under_box = Main().get_visible(); };
  StartApp();
  // No box appears during StartApp itself. The report waits for the idle pass that PumpIdle runs.
  EXPECT_TRUE(dialogs_.shown.empty()) << "not in the middle of start-up";
  PumpIdle();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, "I/O Error");
  EXPECT_TRUE(main_shown_under_box) << "the box came before the main window";
}

TEST_F(FeedsTest, EscapeIsTheCloseButtonOfManageFeedsAndOfTheReader) {
  WriteFeeds({{"Kept", 0, {"http://kept/"}}});
  StartApp();
  const std::string path = OrvindelDir() + "2rss.ovf";
  // Selecting the only entry and pressing SB2 removes it, so the list in memory is empty before
  // Escape.
  Manage().Select(0);
  Manage().SB2Click();
  {
    // Escape saves, as Close does; the close box would not.
    Autopilot pilot(
        {{[&] { return Manage().Showing(); }, [&] { PressKey(Manage(), GDK_KEY_Escape); }}});
    Manage().ShowModal(&Main());
    EXPECT_TRUE(pilot.Done());
  }
  EXPECT_FALSE(Manage().get_visible());
  // Escape wrote the now empty list, as the Close button would.
  EXPECT_TRUE(ParseListFile(ReadFile(path)).entries.empty());
  {
    Autopilot pilot(
        {{[&] { return Reader().Showing(); }, [&] { PressKey(Reader(), GDK_KEY_Escape); }}});
    Reader().ShowModal();
    EXPECT_TRUE(pilot.Done());
  }
  EXPECT_FALSE(Reader().get_visible());
  // Escape on the reader leaves ReaderClosing set.
  EXPECT_TRUE(Reader().ReaderClosing);
  // A second opening works as the first: the first showing has fully ended.
  {
    // The third opening is closed through close(). Done confirms the reader showed again after an
    // Escape.
    Autopilot pilot({{[&] { return Reader().Showing(); }, [&] { Reader().close(); }}});
    Reader().ShowModal();
    EXPECT_TRUE(pilot.Done());
  }
  EXPECT_FALSE(Reader().get_visible());
}

TEST_F(FeedsTest, RemoveMoveAndEditActOnTheSelection) {
  WriteFeeds({{"A", 0, {"a"}}, {"B", 0, {"b"}}, {"C", 0, {"c"}}});
  StartApp();
  auto names = [&] {
    std::string out;
    for (const auto& e : Manage().Entries()) out += e.caption;
    return out;
  };
  // With nothing selected, SB2 changes nothing.
  Manage().SB2Click();
  EXPECT_EQ(names(), "ABC");
  Manage().Select(0);
  // SB3 on the first of A, B, C gives BCA, and the selection follows A to index 2.
  Manage().SB3Click();
  EXPECT_EQ(names(), "BCA");
  EXPECT_EQ(Manage().SelectedIndex(), 2);
  // sb4 with the selection on the last entry leaves the order as it is.
  Manage().sb4Click();
  EXPECT_EQ(names(), "BCA");
  // SB2 removes the selected entry, A, leaving BC.
  Manage().SB2Click();
  EXPECT_EQ(names(), "BC");
  // Edit with nothing selected takes the first entry; Cancel keeps it.
  Manage().Select(-1);
  Tfslide& slide = app_->fslide();
  Autopilot pilot({{[&] { return slide.Showing(); },
                    [&] {
                      EXPECT_EQ(slide.ename.get_text(), "B");
                      slide.ename.set_text("B2");
                      slide.EndModal(ModalResult::kOk);
                    }}});
  Manage().SB5Click();
  // Only the name changed. The URL "b" and the 0 field of the entry are kept.
  EXPECT_EQ(Manage().Entries().front(), (ListEntry{"B2", 0, {"b"}}));
  // Nothing stays selected after a removal: a second click removes nothing.
  // The row is chosen as a click chooses it, with the cursor, in the window
  // on the screen.
  Manage().show();
  PumpIdle();
  Manage().tabela.set_cursor(Gtk::TreePath("0"));
  ASSERT_EQ(Manage().SelectedIndex(), 0);
  Manage().SB2Click();
  // The removal left nothing selected, so the second SB2 below removes nothing and only C remains.
  EXPECT_EQ(Manage().SelectedIndex(), -1);
  Manage().SB2Click();
  EXPECT_EQ(names(), "C");
  Manage().hide();
}

TEST_F(FeedsTest, AddRssFromAnRssAddressChainsReaderManageFeedsAndAdd) {
  StartApp();
  // The address ends in ".RsS" in mixed case, and the current page title is expected to become the
  // name.
  Main().e3.set_text("http://example.test/Feed.RsS");
  Main().CurrentPageTitle = "Example feed";
  Tfslide& slide = app_->fslide();
  std::string name, url;
  // "Add RSS" chains three windows. The add dialog is accepted, Manage Feeds is then closed with
  // its saving Close button, and finally the reader is closed. Each step waits for the previous
  // window to be gone.
  Autopilot pilot(
      {{[&] { return slide.Showing(); },
        [&] {
          name = slide.ename.get_text();
          url = slide.eurl.get_text();
          slide.EndModal(ModalResult::kOk);
        }},
       {[&] { return !slide.Showing() && Manage().Showing(); }, [&] { Manage().BitBtn1Click(); }},
       {[&] { return !Manage().Showing(); }, [&] { Reader().BitBtn1Click(); }}});
  Main().RunCommand("AddRSS2");
  EXPECT_TRUE(pilot.Done());
  EXPECT_EQ(name, "Example feed");
  EXPECT_EQ(url, "http://example.test/Feed.RsS");
  // The request flag is cleared once the chain has run.
  EXPECT_FALSE(Main().AddFeedRequested);
  EXPECT_EQ(ParseListFile(ReadFile(OrvindelDir() + "2rss.ovf")).entries,
            (ListEntries{{"Example feed", 0, {"http://example.test/Feed.RsS"}}}));
}

TEST_F(FeedsTest, AddRssOnAPageThatDeclaresFeedsOffersThemInTheAddDialog) {
  const std::string page = "http://site.test/news/today.html";
  web_.pages[page].title = "Site news";
  // The stylesheet link is not offered. The RSS link brings its own title, and the Atom link has
  // an empty title.
  web_.pages[page].links = {
      {"stylesheet", "text/css", "http://site.test/style.css", ""},
      {"alternate", "application/rss+xml", "http://site.test/news/rss.xml", "Headlines"},
      {"alternate", "application/atom+xml", "http://site.test/comments.atom", ""}};
  StartApp();
  Main().GetCurrentWB()->Navigate(page);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(Main().CurrentPageTitle, "Site news");
  Tfslide& slide = app_->fslide();
  std::string name, url;
  std::vector<PageFeed> offered;
  Autopilot pilot(
      {{[&] { return slide.Showing(); },
        [&] {
          name = slide.ename.get_text();
          url = slide.eurl.get_text();
          offered = slide.OfferedFeeds();
          // The second feed, from the URL field's drop-down.
          slide.ChooseOfferedFeed(1);
          slide.EndModal(ModalResult::kOk);
        }},
       {[&] { return !slide.Showing() && Manage().Showing(); }, [&] { Manage().BitBtn1Click(); }},
       {[&] { return !Manage().Showing(); }, [&] { Reader().BitBtn1Click(); }}});
  Main().RunCommand("AddRSS2");
  EXPECT_TRUE(pilot.Done());
  // The dialog opens filled with the first offered feed.
  EXPECT_EQ(name, "Headlines");
  EXPECT_EQ(url, "http://site.test/news/rss.xml");
  // The Atom link with an empty title is offered under the page title, "Site news".
  EXPECT_EQ(offered, (std::vector<PageFeed>{{"Headlines", "http://site.test/news/rss.xml"},
                                            {"Site news", "http://site.test/comments.atom"}}));
  // Choosing the second offer set both the name and the URL that were saved.
  EXPECT_EQ(ParseListFile(ReadFile(OrvindelDir() + "2rss.ovf")).entries,
            (ListEntries{{"Site news", 0, {"http://site.test/comments.atom"}}}));
  // The offer went to the Add that "Add RSS" started, and to nothing after it.
  EXPECT_TRUE(Main().PageFeeds.empty());
  // A later edit through SB5 shows the saved name but offers no page feeds. Cancel leaves the
  // entry unchanged.
  Autopilot edit({{[&] { return slide.Showing(); },
                   [&] {
                     offered = slide.OfferedFeeds();
                     name = slide.ename.get_text();
                     slide.EndModal(ModalResult::kCancel);
                   }}});
  Manage().SB5Click();
  EXPECT_TRUE(edit.Done());
  EXPECT_TRUE(offered.empty());
  EXPECT_EQ(name, "Site news");
}

TEST_F(FeedsTest, OpmlImportAndExportRoundTripWithNestedOutlinesAndDuplicates) {
  WriteFeeds({{"Alpha", 0, {"http://a.test/rss"}}});
  StartApp();
  const std::string import = root_ + "/theirs.opml";
  WriteFile(import, R"(<?xml version="1.0"?>
<opml version="2.0"><head><title>Theirs</title></head><body>
  <outline text="Tech">
    <outline text="Alpha again" xmlUrl="http://a.test/rss"/>
    <outline text="Beta" xmlUrl="http://b.test/atom"/>
    <outline text="Deep"><outline title="Gamma" xmlUrl="http://c.test/feed?x=1&amp;y=2"/></outline>
  </outline>
  <outline text="Beta twice" xmlUrl="http://b.test/atom"/>
</body></opml>)");
  // Queues the answer that the file dialog opened by ImportClick will give.
  dialogs_.file_answers.push_back({import, 0});
  Manage().ImportClick();
  // Folders without xmlUrl are flattened away. Gamma takes its name from title because it has no
  // text, and &amp; is decoded. Duplicate URLs, whether already in the list or repeated in the
  // file, are skipped, so 2 are imported and 2 skipped.
  const ListEntries expected = {{"Alpha", 0, {"http://a.test/rss"}},
                                {"Beta", 0, {"http://b.test/atom"}},
                                {"Gamma", 0, {"http://c.test/feed?x=1&y=2"}}};
  EXPECT_EQ(Manage().Entries(), expected);
  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_EQ(dialogs_.shown.back().text, "2 feeds imported. 2 were already in the list.");

  const std::string exported = root_ + "/mine.opml";
  dialogs_.file_answers.push_back({exported, 0});
  Manage().ExportClick();
  ASSERT_EQ(dialogs_.file_requests.back().kind, "save");
  // Another reader sees the same feeds: a plain XML parse of the file.
  xmlDoc* doc = xmlReadFile(exported.c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  ListEntries seen;
  // Only direct children of body are read, so matching the expected list also shows that the
  // export is flat.
  for (xmlNode* body = xmlDocGetRootElement(doc)->children; body; body = body->next) {
    if (body->type != XML_ELEMENT_NODE || xmlStrcmp(body->name, BAD_CAST "body")) continue;
    for (xmlNode* outline = body->children; outline; outline = outline->next) {
      if (outline->type != XML_ELEMENT_NODE) continue;
      xmlChar* text = xmlGetProp(outline, BAD_CAST "text");
      xmlChar* url = xmlGetProp(outline, BAD_CAST "xmlUrl");
      seen.push_back({reinterpret_cast<char*>(text), 0, {reinterpret_cast<char*>(url)}});
      xmlFree(text);
      xmlFree(url);
    }
  }
  xmlFreeDoc(doc);
  EXPECT_EQ(seen, expected);

  // Back in: into an empty list everything, into the full one nothing.
  Manage().SetEntries({});
  dialogs_.file_answers.push_back({exported, 0});
  Manage().ImportClick();
  EXPECT_EQ(Manage().Entries(), expected);
  dialogs_.file_answers.push_back({exported, 0});
  Manage().ImportClick();
  EXPECT_EQ(Manage().Entries(), expected);
  EXPECT_EQ(dialogs_.shown.back().text, "0 feeds imported. 3 were already in the list.");

  // A file that is no OPML is reported and changes nothing; a cancel does nothing.
  WriteFile(import, "<rss><channel/></rss>");
  dialogs_.file_answers.push_back({import, 0});
  // A document that is not OPML makes ImportClick throw FileError. The following ImportClick has
  // no queued answer, which is the cancel the comment above names, and the list stays as it was.
  EXPECT_THROW(Manage().ImportClick(), FileError);
  Manage().ImportClick();
  EXPECT_EQ(Manage().Entries(), expected);
}

TEST_F(FeedsTest, ReaderShowsTheFirstFeedAndSelectsByNameIgnoringCase) {
  server_.bodies["/sport"] = Rss(Item("Goal"));
  server_.bodies["/news1"] = Rss(Item("Election") + Item("Weather"));
  server_.bodies["/news2"] = Rss(Item("Other"));
  WriteFeeds({{"Sport", 0, {server_.Url("/sport")}},
              {"News", 0, {server_.Url("/news1")}},
              {"News", 0, {server_.Url("/news2")}}});
  StartApp();
  std::string first;
  // The reader opens on the first feed, Sport. Typing "news" selects the first feed named News
  // without regard to case, so the second News feed is never requested.
  WithReader([&] {
    KeepDigest();
    first = digest_;
    EXPECT_EQ(Reader().FeedNames(), (std::vector<std::string>{"Sport", "News", "News"}));
    EXPECT_TRUE(Reader().Browser()->UserAgent() == Main().CurrentUserAgent);
    Reader().cbfeeds.get_entry()->set_text("news");
    KeepDigest();
    // Only one digest at a time, and no feed file left behind.
    EXPECT_EQ(FilesIn(OrvindelDir(), ".html").size(), 1u);
    EXPECT_EQ(FilesIn(services_.folders.TempDir(), ""), std::vector<std::string>{});
  });
  EXPECT_NE(first.find(">Goal</a>"), std::string::npos);
  EXPECT_NE(digest_.find(">Election</a>"), std::string::npos);
  EXPECT_NE(digest_.find(">Weather</a>"), std::string::npos);
  EXPECT_NE(digest_.find("<strong>News</strong>"), std::string::npos);
  EXPECT_EQ(digest_.find("Other"), std::string::npos);
  EXPECT_EQ(server_.requests["/news2"], 0);
  EXPECT_TRUE(FilesIn(OrvindelDir(), ".html").empty());
  // The reader's browser was switched to passive mode at some point, as the fake web's log
  // records.
  EXPECT_TRUE(web_.log.end() != std::find(web_.log.begin(), web_.log.end(), "passive on"));
}

TEST_F(FeedsTest, TheLargestListShowsItsFirstFeedAtOnce) {
  server_.bodies["/first"] = Rss(Item("Opening"));
  ListEntries feeds = {{"First", 0, {server_.Url("/first")}}};
  // The last name is "Feed 65534", so kMaxListEntries is 65535. Only /first has a body, and the
  // rest are never fetched.
  for (size_t i = 1; i < kMaxListEntries; ++i) {
    feeds.push_back({"Feed " + std::to_string(i), 0, {server_.Url("/f" + std::to_string(i))}});
  }
  WriteFeeds(feeds);
  StartApp();
  // The clock runs from just before the reader opens until its first feed is on show.
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration shown{};
  WithReader([&] {
    shown = std::chrono::steady_clock::now() - start;
    KeepDigest();
    EXPECT_EQ(Reader().FeedNames().size(), kMaxListEntries);
    EXPECT_EQ(Reader().FeedNames().back(), "Feed 65534");
  });
  EXPECT_NE(digest_.find(">Opening</a>"), std::string::npos);
  // A list that took time in proportion to its square took minutes here; a
  // loaded test machine still stays far below this. The address sanitizer
  // makes everything about ten times slower, and the square still minutes.
#if defined(__SANITIZE_ADDRESS__)
  constexpr auto kLimit = std::chrono::seconds(60);
#else
  constexpr auto kLimit = std::chrono::seconds(5);
#endif
  EXPECT_LT(shown, kLimit) << std::chrono::duration_cast<std::chrono::milliseconds>(shown).count()
                           << " ms";
  // The second feed was never requested: opening the reader fetches only the first.
  EXPECT_EQ(server_.requests["/f1"], 0);
}

TEST_F(FeedsTest, DownloadAllOverTwoFeedsAndOverNone) {
  server_.bodies["/a"] = Rss(Item("A1") + Item("A2"));
  server_.bodies["/b"] = Rss(Item("B1"));
  WriteFeeds({{"Alpha", 0, {server_.Url("/a")}}, {"Beta", 0, {server_.Url("/b")}}});
  WriteFile(OrvindelDir() + "rsss.html", "old");
  StartApp();
  WithReader([&] {
    // SpeedButton4Click downloads every feed into one digest. An older rsss.html is gone while the
    // reader is open.
    Reader().SpeedButton4Click();
    KeepDigest();
    EXPECT_FALSE(fs::exists(OrvindelDir() + "rsss.html"));
  });
  const size_t a1 = digest_.find(">A1</a>"), a2 = digest_.find(">A2</a>"),
               b1 = digest_.find(">B1</a>");
  ASSERT_NE(b1, std::string::npos);
  // Items keep feed order and item order: A1, then A2, then B1.
  EXPECT_LT(a1, a2);
  EXPECT_LT(a2, b1);
  EXPECT_NE(digest_.find("<strong>Beta</strong>", b1), std::string::npos);
  // The first Beta heading is found at or after B1, so the heading does not appear before its
  // items.
  EXPECT_EQ(digest_.find("<strong>Beta</strong>"), digest_.find("<strong>Beta</strong>", b1));

  WriteFeeds({});
  WithReader([&] {
    Reader().SpeedButton4Click();
    KeepDigest();
  });
  // With an empty list the digest is exactly this skeleton with CRLF line ends, and no temporary
  // file is left.
  EXPECT_EQ(digest_, "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n</BODY>\r\n</HTML>\r\n");
  EXPECT_TRUE(FilesIn(services_.folders.TempDir(), "").empty());
}

TEST_F(FeedsTest, DownloadAllShowsTheFeedsItCanReadAndOneLineForEachOther) {
  server_.bodies["/a"] = Rss(Item("A1"));
  server_.bodies["/broken"] = Rss("<item><title>x</item>");
  server_.bodies["/empty"] = "";
  server_.bodies["/page"] = "<!DOCTYPE html><html><body>a page</body></html>";
  server_.bodies["/b"] = Rss(Item("B1"));
  WriteFeeds({{"Alpha", 0, {server_.Url("/a")}},
              {"Broken <b>", 0, {server_.Url("/broken")}},
              {"Missing", 0, {server_.Url("/missing")}},
              {"Empty", 0, {server_.Url("/empty")}},
              {"Page", 0, {server_.Url("/page")}},
              {"Beta", 0, {server_.Url("/b")}}});
  StartApp();
  // Clears messages from start-up so the check below sees only the reader's.
  dialogs_.shown.clear();
  WithReader([&] {
    Reader().SpeedButton4Click();
    KeepDigest();
  });
  EXPECT_TRUE(dialogs_.shown.empty());
  const size_t a1 = digest_.find(">A1</a>"), b1 = digest_.find(">B1</a>");
  ASSERT_NE(a1, std::string::npos) << digest_;
  ASSERT_NE(b1, std::string::npos) << digest_;
  struct Line {
    const char* name;
    const char* reason;
  };
  size_t last = a1;
  // Each unreadable feed gets one line with its HTML-escaped name in strong, followed by the
  // reason. The lines appear in list order between Alpha's and Beta's items. The line is cut at
  // the next CRLF, so the reason must sit on the same line.
  for (const Line& line : {Line{"Broken &lt;b&gt;", "The feed is not well-formed XML: "},
                           Line{"Missing", "the server answered HTTP 404 Not Found."},
                           Line{"Empty", "the server sent an empty answer."},
                           Line{"Page", "The document is not a feed: it is a web page."}}) {
    const size_t at = digest_.find(std::string("<strong>") + line.name + "</strong>");
    ASSERT_NE(at, std::string::npos) << line.name;
    EXPECT_GT(at, last) << line.name;
    const size_t end = digest_.find("\r\n", at);
    EXPECT_NE(digest_.substr(at, end - at).find(line.reason), std::string::npos)
        << digest_.substr(at, end - at);
    last = at;
  }
  EXPECT_LT(last, b1);
}

TEST_F(FeedsTest, AFeedThatNeverEndsStopsAtTheTimeLimitWithItsProgressShown) {
  WriteFeeds({{"Drip", 0, {server_.Url("/drip")}}});
  StartApp();
  // 2000 ms is reported to the user as "2 seconds".
  Reader().FeedTimeLimitMs = 2000;
  bool progress_shown = false;
  // The pair on the stack carries the reader and the flag into the captureless timer callback,
  // which checks every 50 ms whether the progress bar is visible.
  std::pair<Tfrss*, bool*> probe(&Reader(), &progress_shown);
  const guint watch = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<std::pair<Tfrss*, bool*>*>(data);
        if (self->first->pb.get_visible()) *self->second = true;
        return G_SOURCE_CONTINUE;
      },
      &probe);
  const gint64 start = g_get_monotonic_time();
  WithReader();
  g_source_remove(watch);
  // The whole reader session must end well before 8 seconds even though the feed never ends.
  EXPECT_LT((g_get_monotonic_time() - start) / 1000, 8000);
  EXPECT_TRUE(progress_shown);
  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_NE(dialogs_.shown.back().text.find("took longer than 2 seconds"), std::string::npos)
      << dialogs_.shown.back().text;
}

TEST_F(FeedsTest, AFeedThatCannotBeReadIsReportedAndLeavesNoFile) {
  // The inner <b> is never closed before </title>, so the feed is not well-formed XML.
  server_.bodies["/mixed"] = Rss("<item><title>a<b>b</title></item>");
  WriteFeeds({{"Mixed", 0, {server_.Url("/mixed")}}});
  StartApp();
  WithReader();
  ASSERT_FALSE(dialogs_.shown.empty());
  // rfind at position 0 checks that the message starts with the prefix.
  EXPECT_EQ(dialogs_.shown.back().text.rfind("The feed is not well-formed XML: ", 0), 0u)
      << dialogs_.shown.back().text;
  EXPECT_TRUE(FilesIn(services_.folders.TempDir(), "").empty());
}

TEST_F(FeedsTest, ScrollingRssShowsTheFirstFeedAndRefreshesOnlyWhileShown) {
  StartApp();
  // An empty list: nothing happens.
  Main().RunCommand("ScrollingRSS1");
  EXPECT_FALSE(Main().ptop.get_visible());
  EXPECT_FALSE(Main().TickerTimerRunning());

  server_.bodies["/world"] = Rss(Item("A", "Mon") + Item("B", "Tue"));
  WriteFeeds({{"World", 0, {server_.Url("/world")}}});
  Manage().ReloadFromFile(&Main());
  Main().socialbar.show();
  Main().RunCommand("ScrollingRSS1");
  EXPECT_TRUE(Main().ptop.get_visible());
  EXPECT_TRUE(Main().TickerTimerRunning());
  // The ticker text is three spaces, the name and " ::: ", then for each item its date, ":  ", the
  // title and " :::    ".
  EXPECT_EQ(Main().als.Text(), "   World ::: Mon:  A :::    Tue:  B :::    ");
  EXPECT_EQ(server_.requests["/world"], 1);
  // The strip lies below the social bar.
  PumpIdle();
  // Waits up to 2000 ms for layout to give the strip a real height before positions are compared.
  Pump([&] { return Main().ptop.get_allocated_height() > 1; }, 2000);
  int sx = 0, sy = 0, px = 0, py = 0;
  Main().socialbar.translate_coordinates(Main(), 0, 0, sx, sy);
  Main().ptop.translate_coordinates(Main(), 0, 0, px, py);
  EXPECT_GT(py, sy);

  // A timer tick while the strip is shown fetches the feed again. After the strip is hidden a tick
  // fetches nothing, and the count stays at 2.
  Main().rsstimerTimer();
  EXPECT_EQ(server_.requests["/world"], 2);
  Main().RunCommand("ScrollingRSS1");
  EXPECT_FALSE(Main().ptop.get_visible());
  EXPECT_FALSE(Main().TickerTimerRunning());
  Main().rsstimerTimer();
  EXPECT_EQ(server_.requests["/world"], 2);

  // A list that became empty while shown: a single space.
  Main().RunCommand("ScrollingRSS1");
  // A list emptied while the strip is shown refreshes to a single space.
  Manage().SetEntries({});
  Main().alsrefreshClick();
  EXPECT_EQ(Main().als.Text(), " ");
  // A feed that cannot be fetched: a single space, silently.
  Manage().SetEntries({{"Down", 0, {"http://127.0.0.1:1/"}}});
  // An unreachable feed also refreshes to a single space, and the message count does not change.
  const size_t messages = dialogs_.shown.size();
  Main().alsrefreshClick();
  EXPECT_EQ(Main().als.Text(), " ");
  EXPECT_EQ(dialogs_.shown.size(), messages);
  // alszapriClick hides the strip and stops the timer.
  Main().alszapriClick();
  EXPECT_FALSE(Main().ptop.get_visible());
  EXPECT_FALSE(Main().TickerTimerRunning());
}

TEST_F(FeedsTest, OpenInBrowserMovesAFollowedPageIntoANewTab) {
  server_.bodies["/feed"] = Rss(Item("One"));
  server_.bodies["/article"] = "<p>the article</p>";
  const std::string article = server_.Url("/article");
  // The fake web serves this page, so the new tab must show the fake's body, not the server's.
  web_.pages[article] = {"Article", "<p>as the reader shows it</p>"};
  WriteFeeds({{"Feed", 0, {server_.Url("/feed")}}});
  StartApp();
  const int tabs = Main().nbook.PageCount();
  bool closed_on_digest = true;
  WithReader([&] {
    // On the digest, a local page, the button does nothing.
    Settle();
    // On the digest, sb1 leaves the reader open. After the reader navigates to the article, sb1
    // moves it into a new tab and closes the reader.
    Reader().sb1Click();
    closed_on_digest = !Reader().Showing();
    Reader().Browser()->Navigate(article);
    Settle();
    Reader().sb1Click();
  });
  EXPECT_FALSE(closed_on_digest);
  EXPECT_FALSE(Reader().Showing());
  // Exactly one tab was added. It holds the article's address, which also appears in the address
  // field e3.
  EXPECT_EQ(Main().nbook.PageCount(), tabs + 1);
  TWebBrowser* tab = Main().GetCurrentWB();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->LocationURL(), article);
  EXPECT_EQ(static_cast<FakeBackend&>(tab->Backend()).body(), "<p>as the reader shows it</p>");
  EXPECT_EQ(Main().e3.get_text(), article);
  // The reader's AlphaBlendValue is 200 after this session.
  EXPECT_EQ(Reader().AlphaBlendValue, 200);
}

TEST_F(FeedsTest, ClickOnTheTickerAndThePanelButtonOpenTheReader) {
  StartApp();
  int opened = 0;
  // Both steps wait for the reader to show, and each one closes it. The second step therefore
  // waits for the second opening, by alsClick.
  Autopilot pilot({{[&] { return Reader().Showing(); },
                    [&] {
                      ++opened;
                      Reader().BitBtn1Click();
                    }},
                   {[&] { return Reader().Showing(); },
                    [&] {
                      ++opened;
                      Reader().BitBtn1Click();
                    }}});
  Main().RedirectMode = true;
  // Clicking xq1 opens the reader and clears RedirectMode.
  Main().xq1.clicked();
  EXPECT_FALSE(Main().RedirectMode);
  Main().alsClick();
  EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace orv::test
