// The page commands with the real engine under Xvfb, against a local server:
// print into a PDF, save as a web archive and as HTML, the source window,
// and the clipboard commands on the page and in the address bar.
#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <map>
#include <optional>

#include "engine/document_commands.h"
#include "engine/print_preview.h"
#include "engine/source_window.h"
#include "engine/web_browser.h"
#include "engine/webkit_backend.h"
#include "local_server.h"
#include "platform/glib_ptr.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

// Fixture with two setups: a standalone window holding one browser on the real engine, and on
// demand the main window over the same engine, with pages served from pages_ by a local server.
class PageCommandsEngineTest : public WindowTest {
 protected:
  PageCommandsEngineTest()
      : server_([this](SoupServerMessage* msg, const std::string& path) {
          const auto page = pages_.find(path);
          if (page == pages_.end()) {
            soup_server_message_set_status(msg, 404, nullptr);
            return;
          }
          soup_server_message_set_status(msg, 200, nullptr);
          // SOUP_MEMORY_COPY copies the body, so a later change to pages_ does not affect a
          // response already set.
          soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                           page->second.data(), page->second.size());
        }) {}

  void SetUp() override {
    WindowTest::SetUp();
    // The engine is configured before any backend is made from it.
    ConfigureWebEngine("");
    window_ = std::make_unique<Gtk::Window>();
    window_->set_default_size(800, 600);
    browser_ = std::make_unique<TWebBrowser>(engine_.NewBackend());
    gtk_container_add(GTK_CONTAINER(window_->gobj()), browser_->Widget());
    window_->show_all();
    // complete_ is what LoadAndWait waits on, and title_ records each new title for the tests that
    // check it.
    browser_->OnDownloadComplete = [this](TWebBrowser&) { complete_ = true; };
    browser_->OnTitleChange = [this](TWebBrowser&, const std::string& t) { title_ = t; };
  }
  void TearDown() override {
    // The browser goes before the window holding its widget, and both go before the base teardown.
    browser_.reset();
    window_.reset();
    WindowTest::TearDown();
  }
  // The main window over the real engine, its first tab showing a page of
  // words with its address in the address bar.
  TMainForm& StartMainWindowOnAPage() {
    pages_["/plain"] = "<html><body><p>Words of the page</p></body></html>";
    // The standalone browser is dropped and the fixture's services point at the real engine, so
    // the main window's tabs use it.
    browser_.reset();
    services_.engine = &engine_;
    StartApp({Url("/plain")});
    TMainForm& main = app_->MainForm();
    // Waits up to 30000 for a fully loaded document and an address bar showing the same address.
    EXPECT_TRUE(Pump(
        [&] {
          TWebBrowser* wb = main.GetCurrentWB();
          return wb && wb->HasDocument() && wb->ReadyState() == 4 &&
                 main.e3.get_text() == Url("/plain");
        },
        30000));
    return main;
  }
  bool LoadAndWait(const std::string& address) {
    // Cleared first, so the completion of an earlier load cannot end this wait.
    complete_ = false;
    browser_->Navigate(address);
    return Pump([&] { return complete_; }, 30000);
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  static std::string ClipboardText() {
    // wait_for_text blocks until the clipboard answers.
    const Glib::ustring text = Gtk::Clipboard::get()->wait_for_text();
    return text;
  }
  // The display's clipboard is shared with the tests that run beside this
  // one: `act` is repeated until `shows` holds, so that another test's copy
  // between ours and the check cannot fail it.
  bool Repeat(const std::function<void()>& act, const std::function<bool()>& shows) {
    // Each round runs act and then gives shows 300 to hold; rounds continue for up to 10000 in
    // all.
    return Pump(
        [&] {
          act();
          return Pump(shows, 300);
        },
        10000);
  }
  // The text of a PDF file as pdftotext reads it.
  static std::string PdfText(const std::string& path) {
    // With "-", pdftotext writes the text to standard output, which is captured below.
    const char* argv[] = {"pdftotext", path.c_str(), "-", nullptr};
    gchar* out = nullptr;
    gint status = 0;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, &out, nullptr, &status, nullptr)) {
      // No check looks for this text, so a missing tool fails the finds with a readable message.
      return "<pdftotext did not run>";
    }
    // Takes ownership of the captured output, so it is freed after its text is copied into the
    // returned string.
    const GCharPtr owned(out);
    return out ? out : "";
  }

  WebKitEngine engine_;
  std::map<std::string, std::string> pages_;
  LocalServer server_;
  std::unique_ptr<Gtk::Window> window_;
  std::unique_ptr<TWebBrowser> browser_;
  bool complete_ = false;
  std::string title_;
};

TEST_F(PageCommandsEngineTest, PrintingIntoAPdfFileKeepsThePageText) {
  pages_["/print"] =
      "<html><head><title>Ledger</title></head><body><h1>Orchard ledger</h1>"
      "<p>Seventeen pears and nine quinces</p></body></html>";
  ASSERT_TRUE(LoadAndWait(Url("/print")));
  EXPECT_TRUE(browser_->HoldsHtmlDocument());
  const std::string pdf = root_ + "/ledger.pdf";
  // Stays empty until the print callback runs, and the pump below waits for it.
  std::optional<PrintOutcome> outcome;
  std::string error;
  PrintJob job;
  job.pdf_path = pdf;
  browser_->Print(job, [&](PrintOutcome o, const std::string& e) {
    outcome = o;
    error = e;
  });
  ASSERT_TRUE(Pump([&] { return outcome.has_value(); }, 60000));
  ASSERT_EQ(*outcome, PrintOutcome::kPrinted) << error;
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Orchard ledger"), std::string::npos) << text;
  EXPECT_NE(text.find("Seventeen pears and nine quinces"), std::string::npos) << text;

  // A file that cannot be written is a failed print, not a silent one.
  outcome.reset();
  // A folder that does not exist cannot take the file.
  job.pdf_path = root_ + "/no such folder/ledger.pdf";
  browser_->Print(job, [&](PrintOutcome o, const std::string& e) {
    outcome = o;
    error = e;
  });
  ASSERT_TRUE(Pump([&] { return outcome.has_value(); }, 60000));
  EXPECT_EQ(*outcome, PrintOutcome::kFailed);
  // A failed print comes with a message.
  EXPECT_FALSE(error.empty());
}

TEST_F(PageCommandsEngineTest, PrintPreviewShowsTheEnginesPdfInAWindow) {
  pages_["/print"] = "<html><body><p>Preview of the pears</p></body></html>";
  ASSERT_TRUE(LoadAndWait(Url("/print")));
  // Counts each download offered and declines it with an empty destination.
  struct CountingDownloads final : DownloadEvents {
    int offered = 0;
    std::string DownloadDestination(EngineDownload&, const std::string&) override {
      ++offered;
      return "";
    }
    void DownloadProgress(EngineDownload&, uint64_t, uint64_t) override {}
    void DownloadFinished(EngineDownload&) override {}
    void DownloadFailed(EngineDownload&, const std::string&, bool) override {}
  } downloads;
  // The events object lives on the stack, so it is unset again at the end of the test.
  engine_.SetDownloadEvents(&downloads);
  browser_->PrintPreview(engine_);
  // The preview window appears only once the engine has made its PDF.
  ASSERT_TRUE(Pump([&] { return browser_->PrintPreviewIfAny() != nullptr; }, 60000));
  PrintPreviewWindow& preview = *browser_->PrintPreviewIfAny();
  EXPECT_TRUE(preview.Visible());
  // The PDF behind the preview holds the page's text.
  EXPECT_NE(PdfText(preview.PdfPath()).find("Preview of the pears"), std::string::npos);
  TWebBrowser& viewer = preview.Viewer();
  EXPECT_TRUE(Pump([&] { return viewer.HasDocument() && viewer.ReadyState() == 4; }, 30000));
  // The viewer shows the preview file itself, whose address contains preview.pdf.
  EXPECT_NE(viewer.LocationURL().find("preview.pdf"), std::string::npos) << viewer.LocationURL();
  EXPECT_EQ(downloads.offered, 0) << "the PDF is shown, not offered for download";
  // The engine's own PDF viewer shows the pages.
  EXPECT_NE(viewer.BodyHtml().find("pdf"), std::string::npos);
  engine_.SetDownloadEvents(nullptr);
}

TEST_F(PageCommandsEngineTest, SaveAsWritesAWebArchiveThatReopensAndTheHtmlAsServed) {
  const std::string page =
      "<html><head><title>Keep</title><style>p { color: teal }</style></head>"
      "<body><p>Saved words</p></body></html>";
  pages_["/keep"] = page;
  ASSERT_TRUE(LoadAndWait(Url("/keep")));
  ASSERT_TRUE(browser_->CanSave());
  const std::string html = root_ + "/keep.html";
  const std::string mht = root_ + "/keep.mht";
  // A file already at the archive's path checks that saving replaces it.
  WriteFile(mht, "an older file");
  browser_->SaveAs(html, SaveFormat::kHtmlOnly);
  browser_->SaveAs(mht, SaveFormat::kWebArchive);
  // The HTML-only save keeps the bytes exactly as served.
  EXPECT_EQ(ReadFile(html), page);
  const std::string archive = ReadFile(mht);
  EXPECT_NE(archive.find("multipart/related"), std::string::npos) << archive.substr(0, 300);
  // After both saves, no file whose name begins with .keep may be left in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".keep", 0), std::string::npos)
        << "a temporary file was left: " << entry.path();
  }
  // The archive opens as a page again, with its title and text.
  ASSERT_TRUE(LoadAndWait(mht));
  EXPECT_TRUE(Pump([&] { return title_ == "Keep"; }, 10000)) << title_;
  EXPECT_NE(browser_->BodyHtml().find("Saved words"), std::string::npos);
}

TEST_F(PageCommandsEngineTest, TheSourceWindowShowsTheServedMarkup) {
  const std::string page =
      "<!DOCTYPE html>\n<html><head><title>Src</title></head>\n"
      "<body><p class=\"x\">Source &amp; markup</p><script>document.body.append('added');</script>"
      "</body></html>\n";
  pages_["/src"] = page;
  ASSERT_TRUE(LoadAndWait(Url("/src")));
  RunDocumentCommand(browser_.get(), CommandGroup::kWebBrowser, kCmdViewSource);
  SourceWindow* source = browser_->SourceWindowIfAny();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Text(), page) << "as served, not as the script changed it";
  // The source window is titled with the page's address.
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(source->window())), Url("/src"));
  EXPECT_EQ(source->LanguageId(), "html");
}

TEST_F(PageCommandsEngineTest, SelectAllAndCopyPutThePageTextOnTheClipboard) {
  pages_["/plain"] = "<html><body><p>Plain words to copy</p></body></html>";
  ASSERT_TRUE(LoadAndWait(Url("/plain")));
  // A known stale text, so a copy that never happens cannot pass.
  Gtk::Clipboard::get()->set_text("stale");
  browser_->GrabFocus();
  EXPECT_TRUE(Repeat(
      [&] {
        // Select all and then copy, repeated until the clipboard holds the page's words.
        RunDocumentCommand(browser_.get(), CommandGroup::kNone, kCmdSelectAll);
        RunDocumentCommand(browser_.get(), CommandGroup::kNone, kCmdCopy);
      },
      [&] { return ClipboardText().find("Plain words to copy") != std::string::npos; }))
      << ClipboardText();
}

TEST_F(PageCommandsEngineTest, PasteGoesIntoThePagesTextField) {
  // On each input, the field sets the page title to "got " plus its value, which shows the test
  // what was pasted.
  pages_["/field"] =
      "<html><body><input id=f autofocus oninput=\"document.title = 'got ' + this.value\">"
      "</body></html>";
  ASSERT_TRUE(LoadAndWait(Url("/field")));
  browser_->GrabFocus();
  EXPECT_TRUE(Repeat(
      [&] {
        // Set again each round, since another test may have overwritten the shared clipboard.
        Gtk::Clipboard::get()->set_text("pasted words");
        // Select the field's text, so that a repeated paste replaces it.
        RunDocumentCommand(browser_.get(), CommandGroup::kNone, kCmdSelectAll);
        RunDocumentCommand(browser_.get(), CommandGroup::kNone, kCmdPaste);
      },
      [&] { return title_ == "got pasted words"; }))
      << title_;
}

// The main window with the real engine: Ctrl+C copies the address while the
// address bar has the keyboard, and the page's text otherwise.
TEST_F(PageCommandsEngineTest, CtrlCCopiesTheAddressInTheAddressBarAndThePageOtherwise) {
  TMainForm& main = StartMainWindowOnAPage();
  // Each key is a Ctrl chord sent to the main window, and PressKey's result is checked every time.
  auto key = [&](guint keyval) { return PressKey(main, keyval, GDK_CONTROL_MASK); };
  // The page has the keyboard first, so Ctrl+A and Ctrl+C act on the page.
  main.GetCurrentWB()->GrabFocus();
  EXPECT_TRUE(Repeat(
      [&] {
        EXPECT_TRUE(key(GDK_KEY_a));
        EXPECT_TRUE(key(GDK_KEY_c));
      },
      [&] { return ClipboardText().find("Words of the page") != std::string::npos; }))
      << ClipboardText();
  // With the address bar focused, Ctrl+C alone copies the address.
  main.FocusAddressBar();
  EXPECT_TRUE(Repeat([&] { EXPECT_TRUE(key(GDK_KEY_c)); },
                     [&] { return ClipboardText() == Url("/plain"); }))
      << ClipboardText();
}

// Print from the main window: the engine's print dialog, cancelled.
TEST_F(PageCommandsEngineTest, CancellingThePrintDialogSaysCanceledByUser) {
  TMainForm& main = StartMainWindowOnAPage();
  bool dialog_seen = false;
  // Every 100 ms, answers Cancel on any visible GTK print dialog; returning true keeps the poll
  // running until it is disconnected.
  auto cancel = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
          if (!GTK_IS_PRINT_UNIX_DIALOG(w->gobj()) || !w->get_visible()) continue;
          dialog_seen = true;
          gtk_dialog_response(GTK_DIALOG(w->gobj()), GTK_RESPONSE_CANCEL);
        }
        return true;
      },
      100);
  // The main window's print button.
  main.SpeedButton20Click();
  // The cancel is reported through the message box, and the poll is stopped once a message has
  // shown.
  EXPECT_TRUE(Pump([&] { return !dialogs_.shown.empty(); }, 30000));
  cancel.disconnect();
  EXPECT_TRUE(dialog_seen);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "Canceled by User");
}

}  // namespace
}  // namespace orv::test
