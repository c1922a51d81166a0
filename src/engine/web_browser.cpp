/*
 * Wraps an engine view from BrowserBackend in a GTK box of its own, forwards navigation, editing,
 * saving and printing to the backend, and turns the backend's events into handler calls followed
 * by signal emissions. Document requests start an asynchronous backend call, then block in
 * WaitUntil until a shared result is filled or the timeout passes, and throw EngineError when
 * there is no answer or a refusal. Loads, history steps and reloads go through Leave, which
 * records the way out in leaving_by_; if a held page must be ended, EndHeldPage moves that way to
 * relaunch_, and PageProcessEnded runs it again in the new process. Otherwise PageProcessEnded
 * puts a notice in the view's place until the next load begins. Callbacks that may arrive after
 * destruction check a token from alive_.
 */
#include "engine/web_browser.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>

#include "common/navigate_address.h"
#include "common/text.h"
#include "engine/engine_service.h"
#include "engine/find_dialog.h"
#include "engine/print_preview.h"
#include "engine/source_window.h"
#include "platform/deferred.h"
#include "platform/error_report.h"
#include "platform/files.h"
#include "platform/main_loop.h"

namespace orv {

namespace {
// Expanding both ways and packing with expand and fill lets the view take the whole box; show_all
// also shows the newly packed view.
void PackView(GtkWidget* container, GtkWidget* view) {
  gtk_widget_set_hexpand(view, TRUE);
  gtk_widget_set_vexpand(view, TRUE);
  gtk_box_pack_start(GTK_BOX(container), view, TRUE, TRUE, 0);
  gtk_widget_show_all(container);
}
}  // namespace

TWebBrowser::TWebBrowser(std::unique_ptr<BrowserBackend> backend) : backend_(std::move(backend)) {
  // A box of our own around the engine's widget: the owner places this one,
  // and the engine may replace its view inside without the owner noticing.
  container_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // Sinking the floating reference keeps the box alive when it is later removed from its parent,
  // as the destructor does.
  g_object_ref_sink(container_);
  container_ref_.reset(container_);
  PackView(container_, backend_->Widget());
  // PageDialogs gets a getter rather than the widget, because BecomeRelatedTo can swap the view
  // later.
  dialogs_ = std::make_unique<PageDialogs>(container_, [this] { return backend_->Widget(); });
  // The work is deferred to an idle callback. Held carries an alive token, so if this browser is
  // destroyed before the idle runs, EndHeldPage is skipped.
  dialogs_->OnPageHeld = [this] {
    // Not from inside the engine's dialog signal; and not only once every
    // wait has ended: a wait may be for the page this frees.
    struct Held {
      TWebBrowser* browser;
      AliveGuard::Token alive;
    };
    g_idle_add(
        +[](gpointer data) -> gboolean {
          // Taking ownership here frees Held whether or not the browser is still alive.
          const std::unique_ptr<Held> held(static_cast<Held*>(data));
          if (held->alive) held->browser->EndHeldPage();
          return G_SOURCE_REMOVE;
        },
        new Held{this, Watch()});
  };

  // From here on, backend events arrive in the private overrides below. The destructor clears this
  // before the backend goes.
  backend_->SetEvents(this);
}

TWebBrowser::~TWebBrowser() {
  // Revoked first, so pending print callbacks and idle Held records see this browser as gone from
  // now on.
  alive_.Revoke();
  find_dialog_.reset();
  source_window_.reset();
  preview_.reset();
  // The page's open question is answered before its view goes.
  dialogs_.reset();
  // Unhooked before the view is removed and the engine freed, so that no event reaches this
  // half-destroyed object.
  backend_->SetEvents(nullptr);
  if (GtkWidget* parent = gtk_widget_get_parent(container_)) {
    gtk_container_remove(GTK_CONTAINER(parent), container_);
  }
  backend_.reset();
  gtk_widget_destroy(container_);
}

void TWebBrowser::Navigate(const std::string& address) {
  // An empty result means there is nothing to load, such as blank text, so no pending state is
  // set.
  const std::string uri = NormalizeNavigateAddress(address, FileExists);
  if (uri.empty()) return;
  // Marks the navigation pending before the engine answers. It is cleared by DownloadBegin,
  // DownloadComplete, Stop, a cancelled BeforeNavigate or an ended process.
  pending_since_ = g_get_monotonic_time();
  // The uri is captured by value, so the same lambda can run again later from relaunch_.
  Leave([this, uri] { backend_->LoadUri(uri); });
}

void TWebBrowser::NavigateWritten(const std::string& path, std::string bytes) {
  // g_filename_to_uri fails for a relative path, and then nothing is loaded.
  const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return;
  pending_since_ = g_get_monotonic_time();
  // Shared with the way back into the page, which may load it again, and
  // with the engine, which reads it a slice at a time.
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  // Each run of this lambda, including a rerun from relaunch_, hands the engine the same shared
  // bytes without copying them.
  Leave([this, address = std::string(uri.get()), shared] {
    backend_->LoadWrittenFile(address, shared);
  });
}

void TWebBrowser::GoBack() {
  if (!backend_->CanGoBack()) throw EngineError("Unspecified error");
  Leave([this] { backend_->GoBack(); });
}

void TWebBrowser::GoForward() {
  if (!backend_->CanGoForward()) throw EngineError("Unspecified error");
  Leave([this] { backend_->GoForward(); });
}

void TWebBrowser::EndHeldPage() {
  // Nothing is being left any more once NavigateComplete or DownloadComplete has cleared
  // leaving_by_.
  if (!leaving_by_) return;
  // PageProcessEnded finds relaunch_ set and runs this way out again, rather than showing the
  // ended notice.
  relaunch_ = std::move(leaving_by_);
  leaving_by_ = nullptr;
  backend_->EndPageProcess();
}

void TWebBrowser::Leave(std::function<void()> go) {
  // The way out is stored before the dialogs end, so an idle EndHeldPage caused by that ending can
  // find it.
  leaving_by_ = go;
  dialogs_->Leave();
  go();
}

void TWebBrowser::Stop() {
  pending_since_ = 0;
  backend_->Stop();
}

bool TWebBrowser::NavigationPending() const {
  // With kPendingLimitUs at 30,000,000 µs, a navigation started at time t counts as pending until
  // t+30 s. After that, ReadyState stops waiting for an engine that never answered.
  return pending_since_ != 0 && g_get_monotonic_time() - pending_since_ < kPendingLimitUs;
}
void TWebBrowser::Refresh() {
  // A view whose process ended has no page to reload: the address it had
  // is loaded again, in a new process.
  if (notice_) {
    const std::string address = ended_address_;
    Navigate(address);
    return;
  }
  Leave([this] { backend_->Reload(); });
}

std::string TWebBrowser::LocationURL() const {
  if (notice_) return ended_address_;
  return backend_->Uri();
}

int TWebBrowser::ReadyState() const {
  // For example, idle with nothing pending gives 4. Loading with a document gives 3. Loading, or
  // still pending, without a document gives 1.
  if (!backend_->IsLoading() && !NavigationPending()) return kReadyStateComplete;
  return backend_->HasDocument() ? kReadyStateInteractive : kReadyStateLoading;
}

bool TWebBrowser::HasDocument() const { return backend_->HasDocument(); }

void TWebBrowser::WaitUntilComplete() const {
  WaitUntil([this] { return ReadyState() == kReadyStateComplete; });
}

std::string TWebBrowser::AwaitDocument(const std::function<void(DocumentCallback)>& start,
                                       const std::string& refusal) {
  struct Result {
    bool done = false;
    bool ok = false;
    std::string value;
  };
  // Shared with the callback, so an answer that arrives after the timeout writes into a live
  // Result rather than a gone stack frame.
  auto result = std::make_shared<Result>();
  start([result](bool ok, const std::string& value) {
    result->done = true;
    result->ok = ok;
    result->value = value;
  });
  WaitUntil([&] { return result->done; }, kDocumentTimeoutMs);
  // done is false when the wait ended by timeout, and that counts as a refusal just as ok being
  // false does.
  if (!result->done || !result->ok) throw EngineError(refusal);
  return result->value;
}

std::string TWebBrowser::RunDocumentOp(DocumentOp op, const std::string& argument) {
  // Checked before asking, so a page without a document fails at once instead of after the
  // timeout.
  if (!backend_->HasDocument()) throw EngineError("The page has no document");
  return AwaitDocument(
      [&](DocumentCallback done) { backend_->RunDocumentOp(op, argument, std::move(done)); },
      "The page has no document");
}

std::string TWebBrowser::BodyHtml() { return RunDocumentOp(DocumentOp::kGetBodyHtml, {}); }
void TWebBrowser::SetBodyHtml(const std::string& html) {
  RunDocumentOp(DocumentOp::kSetBodyHtml, html);
}
std::string TWebBrowser::SelectionText() {
  return RunDocumentOp(DocumentOp::kGetSelectionText, {});
}
std::string TWebBrowser::LocationProtocol() {
  return RunDocumentOp(DocumentOp::kGetLocationProtocol, {});
}
std::vector<PageLink> TWebBrowser::Links() {
  return ParsePageLinks(RunDocumentOp(DocumentOp::kGetLinks, {}));
}

void TWebBrowser::ExecuteEditingCommand(const std::string& command) {
  if (!backend_->HasDocument()) return;
  backend_->ExecuteEditingCommand(command);
}

void TWebBrowser::KeepingSelection(const std::function<void()>& ask) {
  // The keep and restore steps run under RunGuarded, so a page that cannot keep its selection
  // still has ask run.
  RunGuarded([&] { RunDocumentOp(DocumentOp::kKeepSelection, {}); });
  ask();
  RunGuarded([&] { RunDocumentOp(DocumentOp::kRestoreSelection, {}); });
}

void TWebBrowser::SetDesignMode(bool on) {
  // The backend takes the mode as the text "on" or "off".
  RunDocumentOp(DocumentOp::kSetDesignMode, on ? "on" : "off");
}

std::string TWebBrowser::EditedDocument() {
  return RunDocumentOp(DocumentOp::kGetEditedDocument, {});
}

void TWebBrowser::ExecCommand(const std::string& name, bool show_ui, const EditValue& value,
                              EditCommandHost& host) {
  if (!backend_->HasDocument()) return;
  // PlanEditCommand chooses the action. Save As, print, reload and clipboard are handled here and
  // return; insert-element and document commands fall through to the page below.
  EditPlan plan = PlanEditCommand(name, show_ui, value);
  switch (plan.action) {
    case EditAction::kSaveAs: {
      const std::string path = host.AskSavePath(LocationURL());
      // An empty path means the user cancelled the save dialog.
      if (!path.empty()) WriteFileAtomic(path, EditedDocument());
      return;
    }
    case EditAction::kPrint: {
      PrintJob job;
      job.parent = host.DialogParent();
      EditCommandHost* asked = &host;
      // Print only calls this back while the browser is alive. host is reached through a pointer,
      // so the lambda copies no reference.
      Print(job, [asked](PrintOutcome outcome, const std::string& error) {
        if (outcome == PrintOutcome::kFailed) asked->PrintFailed(error);
      });
      return;
    }
    case EditAction::kReload:
      Refresh();
      return;
    case EditAction::kClipboard:
      backend_->ExecuteEditingCommand(plan.name);
      return;
    case EditAction::kInsertElement:
    case EditAction::kDocumentCommand:
      break;
  }
  if (plan.asks_address) {
    // The selection the link is for outlives the dialog.
    std::optional<std::string> address;
    KeepingSelection([&] { address = host.AskAddress(name); });
    // A cancelled dialog (nullopt) or a blank answer runs nothing. Otherwise the trimmed address
    // becomes the value, so "  a  " becomes "a".
    if (!address || TrimBlanks(*address).empty()) return;
    plan.value = TrimBlanks(*address);
  }
  AwaitDocument(
      [&](DocumentCallback done) {
        // Element insertion passes only the value; every other page command passes its planned
        // name with the value.
        if (plan.action == EditAction::kInsertElement) {
          backend_->InsertElement(plan.value, std::move(done));
        } else {
          backend_->RunEditCommand(plan.name, plan.value, std::move(done));
        }
      },
      "The page refused the command " + name);
}

FindDialog& TWebBrowser::ShowFindDialog() {
  // Made on first use and reused, so repeated Ctrl+F keeps one dialog per browser.
  if (!find_dialog_) find_dialog_ = std::make_unique<FindDialog>(*this);
  find_dialog_->Show();
  return *find_dialog_;
}

bool TWebBrowser::HoldsHtmlDocument() {
  if (!backend_->HasDocument()) return false;
  std::string answer;
  // A page that cannot answer holds no document we could print.
  try {
    answer = RunDocumentOp(DocumentOp::kIsHtmlDocument, {});
  } catch (const EngineError&) {
    return false;
  }
  // Only the exact answer "1" means an HTML document.
  return answer == "1";
}

bool TWebBrowser::CanSave() const { return backend_->HasDocument() && backend_->HasMainResource(); }

std::string TWebBrowser::MainResourceBytes() {
  if (!CanSave()) throw EngineError("The page has nothing to save");
  struct Result {
    bool done = false;
    bool ok = false;
    std::string data;
  };
  // Waits in the same way and with the same timeout as AwaitDocument, but keeps the raw bytes of
  // the answer.
  auto result = std::make_shared<Result>();
  backend_->MainResourceData([result](bool ok, const std::string& data) {
    result->done = true;
    result->ok = ok;
    result->data = data;
  });
  WaitUntil([&] { return result->done; }, kDocumentTimeoutMs);
  if (!result->done || !result->ok) throw EngineError("The page has nothing to save");
  return result->data;
}

std::string TWebBrowser::SourceText() { return DecodeFileText(MainResourceBytes()); }

void TWebBrowser::SaveAs(const std::string& path, SaveFormat format) {
  if (format == SaveFormat::kHtmlOnly) {
    WriteFileAtomic(path, MainResourceBytes());
    return;
  }
  // Web archives need the main resource too; the HTML-only branch checks this inside
  // MainResourceBytes.
  if (!CanSave()) throw EngineError("The page has nothing to save");
  // The engine writes the archive into a new file beside the target, which
  // replaces the target only once it is complete.
  const GCharPtr folder(g_path_get_dirname(path.c_str()));
  const GCharPtr base(g_path_get_basename(path.c_str()));
  // For a target "dir/page.mht" this gives "dir/.page.mht.XXXXXX". The temp file sits in the same
  // folder, so the rename below stays on one filesystem.
  std::string temp = std::string(folder.get()) + G_DIR_SEPARATOR_S "." + base.get() + ".XXXXXX";
  // g_mkstemp replaces the six X's in place and creates the file. The descriptor is closed because
  // the engine writes by name.
  const int fd = g_mkstemp(temp.data());
  if (fd < 0) throw FileError("Cannot write " + path + ": " + g_strerror(errno));
  close(fd);
  struct Result {
    bool done = false;
    std::string error;
  };
  auto result = std::make_shared<Result>();
  backend_->SaveWebArchive(temp, [result](const std::string& error) {
    result->done = true;
    result->error = error;
  });
  WaitUntil([&] { return result->done; });
  // A failed or unfinished save removes the temp file, leaving the old target untouched.
  if (!result->done || !result->error.empty()) {
    g_unlink(temp.c_str());
    throw EngineError("Cannot save " + path + (result->error.empty() ? "" : ": " + result->error));
  }
  // g_mkstemp creates the file readable only by its owner; the saved page gets ordinary
  // permissions.
  g_chmod(temp.c_str(), 0644);
  if (g_rename(temp.c_str(), path.c_str()) != 0) {
    // errno is read before g_unlink, which could change it.
    const std::string why = g_strerror(errno);
    g_unlink(temp.c_str());
    throw FileError("Cannot write " + path + ": " + why);
  }
}

SourceWindow& TWebBrowser::ShowSource() {
  // Read first, so a page with nothing to save throws before any window is made.
  const std::string text = SourceText();
  if (!source_window_) source_window_ = std::make_unique<SourceWindow>();
  // gtk_widget_get_toplevel returns the widget itself when it is in no window. In that case the
  // source window gets no parent.
  GtkWidget* top = gtk_widget_get_toplevel(container_);
  source_window_->Show(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, LocationURL(), text);
  return *source_window_;
}

void TWebBrowser::Print(const PrintJob& job, PrintCallback done) {
  backend_->Print(job,
                  [alive = alive_.Watch(), done](PrintOutcome outcome, const std::string& error) {
                    // RunReported keeps an exception of `done` out of the engine's callback; an
                    // empty `done` is skipped.
                    if (alive && done) RunReported([&] { done(outcome, error); });
                  });
}

void TWebBrowser::PrintPreview(EngineService& engine) {
  const std::string folder = MakePreviewFolder();
  // An empty folder name means no folder could be made, so nothing is printed.
  if (folder.empty()) return;
  const std::string pdf = folder + "/preview.pdf";
  PrintJob job;
  job.pdf_path = pdf;
  EngineService* viewer_engine = &engine;
  // this is used inside only after Print's alive check has passed.
  Print(job, [this, pdf, folder, viewer_engine](PrintOutcome outcome, const std::string&) {
    bool shown = false;
    if (outcome == PrintOutcome::kPrinted && FileExists(pdf)) {
      RunGuarded([&] {
        if (!preview_) preview_ = std::make_unique<PrintPreviewWindow>(viewer_engine->NewBackend());
        GtkWidget* top = gtk_widget_get_toplevel(container_);
        const std::string title = TabTitle.empty() ? LocationURL() : TabTitle;
        preview_->Show(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, "Print Preview - " + title,
                       pdf);
        shown = true;
      });
    }
    // Whenever nothing was shown, whether the print failed, was cancelled, or the window threw,
    // the PDF and its folder are removed. Once shown, they are left in place.
    if (!shown) {
      g_unlink(pdf.c_str());
      g_rmdir(folder.c_str());
    }
  });
}

bool TWebBrowser::SetUserAgent(const std::string& agent) {
  // The stored agent and the engine's agent both stay as they were on refusal.
  if (agent.find_first_of("\r\n") != std::string::npos) return false;
  user_agent_ = agent;
  backend_->SetUserAgent(agent);
  return true;
}

void TWebBrowser::SetVisible(bool visible) { gtk_widget_set_visible(container_, visible); }
bool TWebBrowser::Visible() const { return gtk_widget_get_visible(container_); }

// Every event runs its handler under the application-wide report: the
// backend calls us from engine callbacks that an exception must not cross.
// The handler scope keeps this browser and its engine alive until the
// handler and the engine code around it have returned, whatever the
// handler asks to destroy meanwhile.
void TWebBrowser::BeforeNavigate(const std::string& uri, bool& cancel) {
  HandlerScope scope;
  if (OnBeforeNavigate) RunReported([&] { OnBeforeNavigate(*this, uri, cancel); });
  SignalBeforeNavigate.Emit(*this, uri, cancel);
  // A cancel from the handler or any listener means no load follows, so ReadyState must stop
  // waiting for one.
  if (cancel) pending_since_ = 0;
}
void TWebBrowser::TitleChanged(const std::string& title) {
  HandlerScope scope;
  if (OnTitleChange) RunReported([&] { OnTitleChange(*this, title); });
  SignalTitleChange.Emit(*this, title);
}
void TWebBrowser::StatusTextChanged(const std::string& text) {
  HandlerScope scope;
  if (OnStatusTextChange) RunReported([&] { OnStatusTextChange(*this, text); });
  SignalStatusTextChange.Emit(*this, text);
}
void TWebBrowser::ProgressChanged(int progress, int maximum) {
  HandlerScope scope;
  if (OnProgressChange) RunReported([&] { OnProgressChange(*this, progress, maximum); });
  SignalProgressChange.Emit(*this, progress, maximum);
}
void TWebBrowser::PageProcessEnded() {
  HandlerScope scope;
  // The page that asked is gone.
  dialogs_->Leave();
  dialogs_->NewPage();
  if (relaunch_) {
    // Ended on purpose: the way out runs again, in a new process.
    const std::function<void()> go = std::move(relaunch_);
    relaunch_ = nullptr;
    RunReported([&] { go(); });
    return;
  }
  pending_since_ = 0;
  // If a notice already shows, the process ended again; the address from the first end is kept.
  const std::string address = notice_ ? ended_address_ : backend_->Uri();
  ShowEndedNotice(address);
  if (OnPageEnded) RunReported([&] { OnPageEnded(*this); });
  SignalPageEnded.Emit(*this);
}

void TWebBrowser::ShowEndedNotice(const std::string& address) {
  // Set before the old notice is dropped, so Refresh from the new notice's button reloads this
  // address.
  ended_address_ = address;
  DropEndedNotice();
  notice_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(notice_, "page-ended");
  gtk_widget_set_valign(notice_, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(notice_, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(notice_, TRUE);
  gtk_widget_set_vexpand(notice_, TRUE);
  // Plain text, never markup: the address comes from the page.
  GtkWidget* title = gtk_label_new("This page stopped working");
  PangoAttrList* bold = pango_attr_list_new();
  pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  pango_attr_list_insert(bold, pango_attr_scale_new(PANGO_SCALE_LARGE));
  gtk_label_set_attributes(GTK_LABEL(title), bold);
  pango_attr_list_unref(bold);
  GtkWidget* where = gtk_label_new(address.c_str());
  gtk_label_set_selectable(GTK_LABEL(where), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(where), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(where), 80);
  GtkWidget* reload = gtk_button_new_with_mnemonic("_Reload");
  gtk_widget_set_name(reload, "page-ended-reload");
  gtk_widget_set_halign(reload, GTK_ALIGN_CENTER);
  // Reload calls Refresh, which sees notice_ set and navigates to ended_address_ in a new process.
  g_signal_connect(reload, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     auto* self = static_cast<TWebBrowser*>(data);
                     RunReported([&] { self->Refresh(); });
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(notice_), title, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(notice_), where, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(notice_), reload, FALSE, FALSE, 0);
  // The view is hidden rather than removed, so DropEndedNotice can show it again in place.
  gtk_widget_hide(backend_->Widget());
  gtk_box_pack_start(GTK_BOX(container_), notice_, TRUE, TRUE, 0);
  gtk_widget_show_all(notice_);
}

void TWebBrowser::DropEndedNotice() {
  if (!notice_) return;
  GtkWidget* notice = notice_;
  // Cleared before destroying, so PageEnded reports false once the notice starts to go.
  notice_ = nullptr;
  gtk_widget_destroy(notice);
  gtk_widget_show(backend_->Widget());
}

void TWebBrowser::DownloadBegin() {
  HandlerScope scope;
  // The engine has answered, so the pending timer is no longer needed.
  pending_since_ = 0;
  // A new load brings a page back in the view's place.
  DropEndedNotice();
  if (OnDownloadBegin) RunReported([&] { OnDownloadBegin(*this); });
  SignalDownloadBegin.Emit(*this);
}
void TWebBrowser::NavigateComplete() {
  HandlerScope scope;
  // Dialogs of the page before are over; the new one's count from nothing.
  dialogs_->Leave();
  dialogs_->NewPage();
  // The page has been left, so a later OnPageHeld finds no way out to rerun.
  leaving_by_ = nullptr;
  if (OnNavigateComplete) RunReported([&] { OnNavigateComplete(*this); });
  SignalNavigateComplete.Emit(*this);
}
void TWebBrowser::DocumentComplete() {
  HandlerScope scope;
  if (OnDocumentComplete) RunReported([&] { OnDocumentComplete(*this); });
  SignalDocumentComplete.Emit(*this);
}
void TWebBrowser::DownloadComplete() {
  HandlerScope scope;
  pending_since_ = 0;
  // The page's dialogs are told the load has ended.
  dialogs_->LoadEnded();
  // Clearing leaving_by_ here as well as in NavigateComplete means an OnPageHeld after a finished
  // load finds nothing to end.
  leaving_by_ = nullptr;
  if (OnDownloadComplete) RunReported([&] { OnDownloadComplete(*this); });
  SignalDownloadComplete.Emit(*this);
}

}  // namespace orv

namespace orv {

BrowserBackend* TWebBrowser::NewWindow(const std::string& uri, bool user_gesture) {
  HandlerScope scope;
  TWebBrowser* window = nullptr;
  bool cancel = false;
  // Handlers may destroy this browser. When they do, the code returns before touching any member.
  const AliveGuard::Token alive = Watch();
  // True only while the handlers and listeners run; NewWindowAskedByUser reads it.
  new_window_by_user_ = user_gesture;
  if (OnNewWindow) RunReported([&] { OnNewWindow(*this, uri, window, cancel); });
  SignalNewWindow.Emit(*this, uri, window, cancel);
  if (!alive) return nullptr;
  new_window_by_user_ = false;
  // This browser is refused as its own new window, as are a cancel and no window at all.
  if (cancel || !window || window == this) return nullptr;
  // The chosen browser's view is replaced by one related to this page's backend, and that backend
  // goes back to the engine.
  window->BecomeRelatedTo(*backend_);
  return &window->Backend();
}

void TWebBrowser::ScriptDialog(const ScriptDialogRequest& request, ScriptDialogAnswer answer) {
  HandlerScope scope;
  // Under RunReported, an exception from the dialog code cannot cross the engine callback.
  RunReported([&] { dialogs_->Ask(request, std::move(answer)); });
}

void TWebBrowser::OpenLinkInTab(const std::string& uri, bool foreground) {
  HandlerScope scope;
  SignalOpenLinkInTab.Emit(*this, uri, foreground);
}

void TWebBrowser::MouseCommand(PageMouseCommand command) {
  HandlerScope scope;
  SignalMouseCommand.Emit(*this, command);
}

void TWebBrowser::BecomeRelatedTo(BrowserBackend& opener) {
  GtkWidget* old_view = backend_->Widget();
  // The old view is removed only if it is still in this box.
  if (gtk_widget_get_parent(old_view) == container_) {
    gtk_container_remove(GTK_CONTAINER(container_), old_view);
  }
  // The new view is packed in place and shown as the first one was.
  PackView(container_, backend_->RecreateRelatedTo(opener));
}

void TWebBrowser::GrabFocus() { gtk_widget_grab_focus(backend_->Widget()); }

}  // namespace orv
