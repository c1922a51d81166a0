/*
 * Stands in for the browser engine in tests: FakeWeb holds what a test scripts and inspects
 * (pages, log, fetched addresses, live backends, canned outcomes), and FakeBackend and
 * FakeDownload act on it and report through the events interface. Like the engine, most answers
 * come on a later main-loop turn through Later. An alive flag drops steps queued for a destroyed
 * backend, and a generation counter drops steps of a superseded load. A load runs Start, then
 * BeforeNavigate, Commit, Finish and EndLoad on successive turns; an unreachable page instead ends
 * the load and chains an error page as a load of its own.
 */
#include "fake_backend.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/link_opening.h"

namespace orv::test {

namespace {

// Runs `step` on a later main-loop turn unless the backend is gone.
void Later(const std::shared_ptr<bool>& alive, std::function<void()> step) {
  // The idle source owns this record and deletes it through the destroy notify after its single
  // run. The weak pointer lets it see that the backend has gone without keeping the flag alive.
  struct Pending {
    std::weak_ptr<bool> alive;
    std::function<void()> step;
  };
  auto* pending = new Pending{alive, std::move(step)};
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        if (auto alive = p->alive.lock(); alive && *alive) p->step();
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<Pending*>(data); });
}

}  // namespace

std::unique_ptr<FakeDownload> FakeWeb::OfferDownload(const std::string& uri,
                                                     const std::string& suggested_name) {
  auto download = std::make_unique<FakeDownload>(*this, uri);
  // A null result means nobody chose a destination. A download whose file could not be created is
  // still returned, already ended as failed.
  if (!download->Offer(suggested_name)) return nullptr;
  return download;
}

bool FakeDownload::Offer(const std::string& suggested_name) {
  // With no events handler or an empty destination, the offer is declined and no file is touched.
  if (!web_.download_events) return false;
  destination_ = web_.download_events->DownloadDestination(*this, suggested_name);
  if (destination_.empty()) return false;
  // The engine never replaces a file: it fails instead.
  FILE* file = std::fopen(destination_.c_str(), "wbx");
  if (!file) {
    Fail("cannot create " + destination_);
    // The offer counts as taken even though the failure has already been reported through
    // DownloadFailed.
    return true;
  }
  std::fclose(file);
  return true;
}

void FakeDownload::Receive(const std::string& bytes, uint64_t total) {
  if (ended_) return;
  // Each chunk reopens the file and appends to it. received_ counts every byte handed in, and
  // total is passed through unchanged.
  if (FILE* file = std::fopen(destination_.c_str(), "ab")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  received_ += bytes.size();
  if (web_.download_events) web_.download_events->DownloadProgress(*this, received_, total);
}

void FakeDownload::Finish() {
  if (ended_) return;
  ended_ = true;
  if (web_.download_events) web_.download_events->DownloadFinished(*this);
}

void FakeDownload::Fail(const std::string& error) {
  if (ended_) return;
  ended_ = true;
  if (web_.download_events) web_.download_events->DownloadFailed(*this, error, false);
}

void FakeDownload::Cancel() {
  // Logged before the ended_ check, so a test sees every cancel request, even one on a download
  // that has finished.
  web_.log.push_back("download cancel " + uri_);
  // ended_ makes Finish, Fail and Cancel report at most one ending between them.
  if (ended_) return;
  ended_ = true;
  if (web_.download_events) web_.download_events->DownloadFailed(*this, "cancelled", true);
}

std::unique_ptr<BrowserBackend> FakeWeb::NewBackend() {
  return std::unique_ptr<BrowserBackend>(new FakeBackend(*this));
}

// Sinking the floating reference means the backend holds the drawing area's only full reference
// from the start.
FakeBackend::FakeBackend(FakeWeb& web)
    : web_(web),
      widget_(GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new()))),
      alive_(std::make_shared<bool>(true)) {
  // A page takes the keyboard, as the engine's view does.
  gtk_widget_set_can_focus(widget_.get(), TRUE);
  web_.backends.push_back(this);
}

FakeBackend::~FakeBackend() {
  *alive_ = false;
  web_.backends.erase(std::remove(web_.backends.begin(), web_.backends.end(), this),
                      web_.backends.end());
}

void FakeBackend::LoadUri(const std::string& uri) {
  web_.log.push_back("load " + uri);
  Start(uri, true);
}

void FakeBackend::LoadWrittenFile(const std::string& uri,
                                  std::shared_ptr<const std::string> bytes) {
  // The file's title and markup as the page's.
  FakePage& page = web_.pages[uri];
  const size_t title = bytes->find("<title>");
  const size_t title_end = bytes->find("</title>");
  // 7 is the length of "<title>". For example, "<title>Hi</title>" gives title 0 and title_end 9,
  // so substr(7, 2) is "Hi".
  if (title != std::string::npos && title_end > title) {
    page.title = bytes->substr(title + 7, title_end - title - 7);
  }
  page.body = *bytes;
  LoadUri(uri);
}

void FakeBackend::StartPageProcess() {
  // The process starts at most once, and not at all once a page has committed or while a load
  // runs.
  if (process_started_ || committed_ || loading_) return;
  process_started_ = true;
  web_.log.push_back("start process");
}

void FakeBackend::GoBack() {
  web_.log.push_back("back");
  // The index moves before the load starts, and false keeps the history list as it is.
  --index_;
  Start(history_[index_], false);
}

void FakeBackend::GoForward() {
  web_.log.push_back("forward");
  ++index_;
  Start(history_[index_], false);
}

void FakeBackend::Reload() {
  web_.log.push_back("reload");
  if (!uri_.empty()) Start(uri_, false);
}

// The engine answers a stop on a later turn, as it does everything else.
void FakeBackend::Stop() {
  web_.log.push_back("stop");
  if (!loading_) return;
  // Bumping the generation drops the current load's pending Finish or error-page step. The load
  // then ends only if no newer request arrives before this step runs.
  const unsigned generation = ++generation_;
  Later(alive_, [this, generation] {
    if (generation == generation_) EndLoad();
  });
}

void FakeBackend::Start(const std::string& uri, bool add_to_history) {
  // Only the newest request runs. After two LoadUri calls the generations are 1 and 2, and when
  // the first step runs generation_ is already 2, so it returns.
  const unsigned generation = ++generation_;
  Later(alive_, [this, uri, add_to_history, generation] {
    if (generation != generation_) return;
    // A load still running when the next one is asked for ends first, as
    // if stopped.
    if (loading_) EndLoad();
    // The engine shows a little progress as soon as a load is asked for,
    // before it asks whether the navigation may happen.
    if (events()) events()->ProgressChanged(10, 100);
    bool cancel = false;
    // The handler may set cancel to refuse the navigation.
    if (events()) events()->BeforeNavigate(uri, cancel);
    if (cancel) {
      web_.log.push_back("cancelled " + uri);
      // Nothing loads, and the progress shown goes back.
      if (events()) events()->ProgressChanged(0, 100);
      return;
    }
    // Only navigations that were allowed are recorded as fetched.
    web_.fetched.push_back(uri);
    if (add_to_history) {
      // Forward entries are dropped before appending. For example, history [a,b,c] at index 0
      // becomes [a], then [a,d] at index 1.
      history_.resize(index_ + 1);
      history_.push_back(uri);
      index_ = static_cast<int>(history_.size()) - 1;
    }
    const auto page = web_.pages.find(uri);
    // An address with no scripted page loads as a default FakePage.
    const FakePage shown = page != web_.pages.end() ? page->second : FakePage{};
    loading_ = true;
    load_committed_ = false;
    // The address shows the page being loaded from the start.
    uri_ = uri;
    if (events()) events()->DownloadBegin();
    // A stalling page stays loading until a Stop or a newer load ends it.
    if (shown.stalls) return;
    if (shown.unreachable || shown.untrusted_certificate) {
      // The failed load ends uncommitted, so EndLoad puts the address back to the last committed
      // one before the error page loads.
      Later(alive_, [this, generation, uri] {
        if (generation != generation_) return;
        EndLoad();
        ShowErrorPage(generation, uri);
      });
      return;
    }
    Commit();
    // Finish checks the generation itself, so this step needs no check.
    Later(alive_, [this, generation, uri] { Finish(generation, uri); });
  });
}

void FakeBackend::Commit() {
  load_committed_ = true;
  committed_ = true;
  // The page shown is the one asked for; an error page says otherwise below.
  const auto page = web_.pages.find(uri_);
  // Only an https address counts as verified, and only when its scripted page does not have an
  // untrusted certificate; an unscripted https address counts as verified.
  verified_ = uri_.rfind("https:", 0) == 0 &&
              (page == web_.pages.end() || !page->second.untrusted_certificate);
  committed_uri_ = uri_;
  design_mode_ = false;  // a new document is not editable
  selection.clear();
  if (events()) events()->NavigateComplete();
}

void FakeBackend::EndLoad() {
  loading_ = false;
  // A load that never showed its page leaves the last one's address.
  if (!load_committed_) uri_ = committed_uri_;
  if (events()) {
    // Progress goes back to 0 first, then the document and the download report complete, in that
    // order.
    events()->ProgressChanged(0, 100);
    events()->DocumentComplete();
    events()->DownloadComplete();
  }
}

// The engine's own page about the failure loads at the failed address as a
// load of its own, asked of nobody, with no title.
void FakeBackend::ShowErrorPage(unsigned generation, const std::string& uri) {
  Later(alive_, [this, generation, uri] {
    if (generation != generation_) return;
    loading_ = true;
    load_committed_ = false;
    uri_ = uri;
    if (events()) events()->DownloadBegin();
    Commit();
    // The error page is never verified, even at an https address.
    verified_ = false;
    Later(alive_, [this, generation] {
      if (generation != generation_) return;
      // The body, protocol and links are set one turn after the commit, so a test can observe the
      // committed error page before its content arrives.
      body_ = "<p>Could not connect to " + uri_ + "</p>";
      protocol_ = "http:";
      html_ = true;
      links_.clear();
      savable_ = false;
      if (events()) events()->ProgressChanged(100, 100);
      EndLoad();
    });
  });
}

void FakeBackend::Finish(unsigned generation, const std::string& uri) {
  if (generation != generation_) return;
  const auto page = web_.pages.find(uri);
  const FakePage shown = page != web_.pages.end() ? page->second : FakePage{};
  // The page's content becomes visible to the document operations only at this point, not at
  // commit.
  body_ = shown.body;
  protocol_ = shown.protocol;
  html_ = shown.html;
  links_ = shown.links;
  savable_ = shown.savable;
  selection = shown.selection;
  if (events()) events()->TitleChanged(shown.title);
  // The page's script opens its windows while the page is still loading.
  const std::weak_ptr<bool> alive = alive_;
  for (const std::string& opened : shown.opens) {
    OpenWindow(opened);
    const auto still = alive.lock();
    if (!still || !*still || generation != generation_) return;
  }
  if (events()) events()->ProgressChanged(100, 100);
  EndLoad();
}

void FakeBackend::SetUserAgent(const std::string& agent) {
  user_agent_ = agent;
  web_.log.push_back("agent " + agent);
}

void FakeBackend::RunDocumentOp(DocumentOp op, const std::string& argument, DocumentCallback done) {
  // Every operation is answered on a later turn, and every answer reports success.
  Later(alive_, [this, op, argument, done] {
    switch (op) {
      case DocumentOp::kGetBodyHtml:
        done(true, body_);
        break;
      case DocumentOp::kSetBodyHtml:
        body_ = argument;
        done(true, "");
        break;
      case DocumentOp::kGetSelectionText:
        done(true, selection);
        break;
      case DocumentOp::kGetLocationProtocol:
        done(true, protocol_);
        break;
      case DocumentOp::kIsHtmlDocument:
        done(true, html_ ? "1" : "");
        break;
      case DocumentOp::kSetDesignMode:
        // Only the exact argument "on" makes the document editable; any other value turns editing
        // off.
        design_mode_ = argument == "on";
        web_.log.push_back("design " + argument);
        done(true, argument);
        break;
      case DocumentOp::kGetEditedDocument:
        done(true, "<html><body>" + body_ + "</body></html>");
        break;
      case DocumentOp::kKeepSelection:
        kept_selection_ = selection;
        done(true, "");
        break;
      case DocumentOp::kRestoreSelection:
        selection = kept_selection_;
        done(true, "");
        break;
      case DocumentOp::kGetLinks:
        done(true, PageLinksText(links_));
        break;
    }
  });
}

void FakeBackend::RunEditCommand(const std::string& name, const std::string& value,
                                 DocumentCallback done) {
  // Logged at the call rather than on the later turn. A name listed in rejected_commands is
  // answered with false.
  web_.log.push_back("command " + name + (value.empty() ? "" : " " + value));
  Later(alive_, [this, name, value, done] {
    if (web_.rejected_commands.contains(name)) {
      done(false, "");
      return;
    }
    // An editable document shows each command it ran.
    if (design_mode_) body_ += "{" + name + (value.empty() ? "" : ":" + value) + "}";
    done(true, "");
  });
}

void FakeBackend::ExecuteEditingCommand(const std::string& command) {
  web_.log.push_back("edit " + command);
}

void FakeBackend::InsertElement(const std::string& markup, DocumentCallback done) {
  web_.log.push_back("insert " + markup);
  Later(alive_, [this, markup, done] {
    // The markup is added only to an editable document, yet the insert is always answered as done.
    if (design_mode_) body_ += markup;
    done(true, "");
  });
}

GtkWidget* FakeBackend::RecreateRelatedTo(BrowserBackend&) {
  web_.log.push_back("related");
  // The bump drops every step still queued for the old view before the state is cleared.
  ++generation_;
  // It runs in its opener's process.
  process_started_ = true;
  // The new view starts empty: no page, no history.
  uri_.clear();
  committed_uri_.clear();
  body_.clear();
  selection.clear();
  history_.clear();
  index_ = -1;
  committed_ = false;
  load_committed_ = false;
  loading_ = false;
  widget_.reset(GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new())));
  gtk_widget_set_can_focus(widget_.get(), TRUE);
  return widget_.get();
}

void FakeBackend::FindText(const FindRequest& request, std::function<void(bool found)> done) {
  // For example, text "foo" with match_case and backwards set logs "find foo case up".
  web_.log.push_back(std::string("find ") + request.text + (request.match_case ? " case" : "") +
                     (request.whole_word ? " word" : "") + (request.backwards ? " up" : ""));
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  // whole_word and backwards are only logged, not used in the search. The search runs now against
  // the current body, byte by byte, and its result is delivered later.
  const bool found = request.match_case
                         ? body_.find(request.text) != std::string::npos
                         : lower(body_).find(lower(request.text)) != std::string::npos;
  Later(alive_, [done, found] { done(found); });
}

void FakeBackend::MainResourceData(std::function<void(bool ok, const std::string& data)> done) {
  const bool ok = HasMainResource();
  // The body is copied now, so changes made before the answer arrives are not seen.
  const std::string data = body_;
  Later(alive_, [done, ok, data] { done(ok, data); });
}

// The archive holds the body, so that a test can see what was saved.
void FakeBackend::SaveWebArchive(const std::string& path,
                                 std::function<void(const std::string& error)> done) {
  web_.log.push_back("save archive");
  // A non-empty save_error writes no file and is passed to done as it stands.
  const std::string error = web_.save_error;
  if (error.empty()) {
    if (FILE* f = fopen(path.c_str(), "wb")) {
      fwrite(body_.data(), 1, body_.size(), f);
      fclose(f);
    }
  }
  Later(alive_, [done, error] { done(error); });
}

void FakeBackend::Print(const PrintJob& job, PrintCallback done) {
  web_.log.push_back("print " + (job.pdf_path.empty() ? std::string("dialog") : job.pdf_path));
  const PrintOutcome outcome = web_.print_outcome;
  const std::string error = web_.print_error;
  const std::string pdf = job.pdf_path;
  Later(alive_, [done, outcome, error, pdf] {
    // A printed job with a path gets a file holding only a PDF header line.
    if (outcome == PrintOutcome::kPrinted && !pdf.empty()) {
      if (FILE* f = fopen(pdf.c_str(), "wb")) {
        fputs("%PDF-1.4\n", f);
        fclose(f);
      }
    }
    done(outcome, error);
  });
}

void FakeBackend::OpenScriptDialog(ScriptDialogKind kind, const std::string& message,
                                   const std::string& default_text) {
  // With no events handler there is no dialog, and no answer is logged.
  if (!events()) return;
  // The web outlives the page, whose answer may come as it closes.
  events()->ScriptDialog({kind, message, default_text},
                         [web = &web_, kind](bool accepted, const std::string& text) {
                           std::string answer;
                           switch (kind) {
                             case ScriptDialogKind::kAlert:
                               answer = "alert";
                               break;
                             case ScriptDialogKind::kConfirm:
                               // The answer is logged as, for example, "answer confirm true" or
                               // "answer prompt null".
                               answer = accepted ? "confirm true" : "confirm false";
                               break;
                             case ScriptDialogKind::kPrompt:
                               answer = accepted ? "prompt " + text : "prompt null";
                               break;
                             case ScriptDialogKind::kBeforeUnload:
                               answer = accepted ? "leave" : "stay";
                               break;
                           }
                           web->log.push_back("answer " + answer);
                         });
}

void FakeBackend::EndPageProcess() {
  web_.log.push_back("process ended " + uri_);
  // The generation is left unchanged, so a step already queued for the current load still runs.
  loading_ = false;
  body_.clear();
  if (events()) events()->PageProcessEnded();
}

bool FakeBackend::OpenWindow(const std::string& uri, bool user_gesture) {
  // The new backend loads through its own LoadUri, so the address also appears in the log as a
  // load.
  BrowserBackend* target = events() ? events()->NewWindow(uri, user_gesture) : nullptr;
  if (!target) return false;
  target->LoadUri(uri);
  return true;
}

void FakeBackend::ClickLink(const std::string& uri, unsigned button, bool ctrl, bool shift) {
  const LinkOpening opening = LinkOpeningFor(button, ctrl, shift);
  // Only a link opening in the current view loads here; any other opening asks the handler for a
  // tab, brought to the foreground for kForegroundTab.
  if (opening == LinkOpening::kHere) {
    LoadUri(uri);
  } else if (events()) {
    events()->OpenLinkInTab(uri, opening == LinkOpening::kForegroundTab);
  }
}

void FakeBackend::OpenLinkFromMenu(const std::string& uri, bool foreground) {
  if (events()) events()->OpenLinkInTab(uri, foreground);
}

void FakeBackend::ReloadBypassingCache() {
  web_.log.push_back("reload bypassing cache");
  // Behaves exactly like Reload; only the log line differs.
  if (!uri_.empty()) Start(uri_, false);
}

// The fake's state is its history as text: the current index, then one
// address a line.
std::string FakeBackend::SessionState() const {
  if (history_.empty()) return "";
  // For example, index 1 with history [a,b] gives "fake-session 1\na\nb\n"; an empty history gives
  // an empty state.
  std::string state = "fake-session " + std::to_string(index_) + "\n";
  for (const std::string& uri : history_) state += uri + "\n";
  return state;
}

bool FakeBackend::RestoreSessionState(const std::string& state) {
  constexpr std::string_view kHead = "fake-session ";
  if (!state.starts_with(kHead)) return false;
  std::vector<std::string> history;
  size_t line_end = state.find('\n');
  if (line_end == std::string::npos) return false;
  // atoi returns 0 for a header that does not start with a number.
  const int index = std::atoi(state.substr(kHead.size(), line_end - kHead.size()).c_str());
  for (size_t start = line_end + 1; start < state.size(); start = line_end + 1) {
    line_end = state.find('\n', start);
    // A last line with no newline after it is dropped, which can push the index out of range.
    if (line_end == std::string::npos) break;
    history.push_back(state.substr(start, line_end - start));
  }
  // An out-of-range index rejects the state, leaving the current history untouched.
  if (index < 0 || index >= static_cast<int>(history.size())) return false;
  web_.log.push_back("restore " + history[index]);
  history_ = std::move(history);
  index_ = index;
  // The restored address is loaded without being added to the history again.
  Start(history_[index_], false);
  return true;
}

void FakeBackend::HoverLink(const std::string& uri) {
  if (events()) events()->StatusTextChanged(uri);
}

void FakeBackend::ReportProgress(int percent) {
  if (events()) events()->ProgressChanged(percent, 100);
}

}  // namespace orv::test
