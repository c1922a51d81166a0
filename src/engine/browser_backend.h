// What a browser engine instance must do for TWebBrowser. The program uses
// the WebKitGTK backend; tests use a scripted fake with the same contract.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orv {

enum class PageMouseCommand { kZoomIn, kZoomOut, kBack, kForward };

// A dialog a page's script opens: alert, confirm, prompt, or the question
// before the page is left (an onbeforeunload handler). The page's script
// waits for the answer.
enum class ScriptDialogKind { kAlert, kConfirm, kPrompt, kBeforeUnload };
struct ScriptDialogRequest {
  ScriptDialogKind kind = ScriptDialogKind::kAlert;
  // The page's text: untrusted, shown as plain text.
  std::string message;
  // What a prompt's field holds at first.
  std::string default_text;
};
// Answers the dialog, once, now or later: `accepted` is OK (confirm true,
// the prompt's `text`, leave the page), false is Cancel (confirm false,
// prompt null, stay). An answer destroyed without being called answers
// Cancel.
using ScriptDialogAnswer = std::function<void(bool accepted, const std::string& text)>;

// Events a backend reports, in the engine's order.
class BackendEvents {
 public:
  virtual ~BackendEvents() = default;
  // A navigation of the main frame is about to start; set cancel to stop it.
  virtual void BeforeNavigate(const std::string& uri, bool& cancel) = 0;
  virtual void TitleChanged(const std::string& title) = 0;
  virtual void StatusTextChanged(const std::string& text) = 0;
  virtual void ProgressChanged(int progress, int maximum) = 0;
  virtual void DownloadBegin() = 0;
  virtual void NavigateComplete() = 0;
  virtual void DocumentComplete() = 0;
  virtual void DownloadComplete() = 0;
  // The page asks for a new window at `uri`; `user_gesture` tells whether a
  // click or key of the user's asked for it (a script running by itself did
  // not). Answers the backend that will show it, already made related to
  // this one, or null to refuse.
  virtual class BrowserBackend* NewWindow(const std::string& uri, bool user_gesture) = 0;
  // The user asked for the link `uri` in another tab (a middle click, a
  // Ctrl+click, the context menu); `foreground` when that tab is to be shown.
  // The page itself stays where it is.
  virtual void OpenLinkInTab(const std::string& uri, bool foreground) = 0;
  // The user asked the page for a command with the mouse: Ctrl and the
  // wheel, the back and forward buttons. The page itself does nothing.
  virtual void MouseCommand(PageMouseCommand command) = 0;
  // The process that ran the page ended (it crashed or was killed): the view
  // shows nothing and loads nothing until it is asked to load again.
  virtual void PageProcessEnded() = 0;
  // The page's script opens a dialog; the page waits until `answer` is
  // called.
  virtual void ScriptDialog(const ScriptDialogRequest& request, ScriptDialogAnswer answer) = 0;
};

// Operations on the page's document. They answer asynchronously: the page
// runs in another process.
// kIsHtmlDocument answers "1" for an HTML document (text and images shown
// by the engine are HTML documents too), "" otherwise.
// kSetDesignMode takes "on" or "off" and answers the mode the document is in.
// kGetEditedDocument answers the whole document as it is now, as a file: its
// doctype and markup, declared UTF-8 whatever the page declared.
// kGetLinks answers the document's <link> elements in document order, at
// most kMaxPageLinks, in the text form of common/page_links.h, each href
// resolved against the document's base address.
enum class DocumentOp {
  kGetBodyHtml,
  kSetBodyHtml,
  kGetSelectionText,
  kGetLocationProtocol,
  kIsHtmlDocument,
  kSetDesignMode,
  kGetEditedDocument,
  // Remembers the document's selection, and puts it back: around a dialog
  // that takes the keyboard from the page, which may lose the selection.
  kKeepSelection,
  kRestoreSelection,
  kGetLinks,
};

// How far a page of untrusted markup (a feed's digest) reaches beyond
// itself.
struct PageReach {
  // Only the user moves the page: a navigation of the top page goes ahead
  // when the user started it (a click on a link, with its redirects) or the
  // shell asked for it (LoadUri, Reload, back and forward). Refreshes,
  // navigations without a user gesture and frames navigating the page are
  // refused.
  bool user_navigation_only = false;
  // Off, the page requests nothing from the network: no image, style sheet,
  // font, script, media or frame. A link the user follows still opens.
  bool remote_content = true;
  bool operator==(const PageReach&) const = default;
};

// ok is false when the page has no document (or no body) or the page
// refused; value holds the answer of a read.
using DocumentCallback = std::function<void(bool ok, const std::string& value)>;

// One request of the find dialog.
struct FindRequest {
  std::string text;
  bool match_case = false;
  bool whole_word = false;
  bool backwards = false;
};

// How a print ended.
enum class PrintOutcome { kPrinted, kCancelled, kFailed };

struct PrintJob {
  // The window the print dialog belongs to; may be null.
  GtkWindow* parent = nullptr;
  // Prints into this PDF file without asking anything; empty asks the user
  // with the print dialog.
  std::string pdf_path;
};

using PrintCallback = std::function<void(PrintOutcome outcome, const std::string& error)>;

// One file the engine fetches for the user, from the moment it asks where
// to put it until it ends. The engine owns it; it is valid until
// DownloadFinished or DownloadFailed has returned.
class EngineDownload {
 public:
  virtual ~EngineDownload() = default;
  // The address the file comes from.
  virtual std::string Uri() const = 0;
  // Stops the transfer; DownloadFailed follows with `cancelled` set.
  virtual void Cancel() = 0;
};

// What the engine tells about downloads, whichever page started them.
class DownloadEvents {
 public:
  virtual ~DownloadEvents() = default;
  // The engine offers a file under `suggested_name`, as the server or the
  // page named it (untrusted). Answers the path of a file that does not
  // exist yet, which the engine creates and writes, or empty to refuse;
  // nothing more is told about a refused one. (A path that exists makes
  // the download fail, and the engine may then remove that file.)
  virtual std::string DownloadDestination(EngineDownload& download,
                                          const std::string& suggested_name) = 0;
  // `received` bytes have arrived of `total` (0 when the server did not
  // say).
  virtual void DownloadProgress(EngineDownload& download, uint64_t received, uint64_t total) = 0;
  // Every byte is in the file.
  virtual void DownloadFinished(EngineDownload& download) = 0;
  // The transfer ended early: `cancelled` when Cancel ended it, otherwise
  // `error` says why. What was written may remain in the file.
  virtual void DownloadFailed(EngineDownload& download, const std::string& error,
                              bool cancelled) = 0;
};

class BrowserBackend {
 public:
  virtual ~BrowserBackend() = default;

  void SetEvents(BackendEvents* events) { events_ = events; }

  // The widget that shows the page.
  virtual GtkWidget* Widget() = 0;

  // `uri` is already normalised; never empty.
  virtual void LoadUri(const std::string& uri) = 0;
  // Loads the local file `uri`, which the shell has just written with
  // `bytes`, so that a page too long to lay out at once shows its first
  // screen at once and the rest as it is read, without holding the window.
  // The page ends as the document a load of `uri` gives; its load is
  // complete once the whole has been read. The bytes are shared, not
  // copied: a digest runs to megabytes.
  virtual void LoadWrittenFile(const std::string& uri,
                               std::shared_ptr<const std::string> bytes) = 0;
  // Starts the process that will run this view's pages, so that the first
  // load does not wait for it: right after the view's next paint (a view
  // never painted starts it with its first load). Loads nothing and reports
  // nothing: the view stays as it was, without a page. Does nothing once
  // the view has a process.
  virtual void StartPageProcess() = 0;
  virtual bool CanGoBack() const = 0;
  virtual bool CanGoForward() const = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Stop() = 0;
  virtual void Reload() = 0;
  // Loads the page again without anything from the cache.
  virtual void ReloadBypassingCache() = 0;
  // The page's zoom: 1.0 shows it at its own size.
  virtual double Zoom() const = 0;
  virtual void SetZoom(double factor) = 0;
  // The back/forward history with its current entry, as bytes the engine
  // can take back later; empty when there is no history yet.
  virtual std::string SessionState() const = 0;
  // Makes `state` (from SessionState) this view's history and loads its
  // current entry. False, with nothing changed, when the bytes are no state.
  virtual bool RestoreSessionState(const std::string& state) = 0;
  virtual std::string Uri() const = 0;
  virtual bool IsLoading() const = 0;
  // A page has been committed at least once.
  virtual bool HasDocument() const = 0;
  // The page shown came over TLS and its certificate passed the check: not
  // for a plain page, nor for the engine's page about a refused certificate.
  virtual bool VerifiedConnection() const = 0;
  // Empty restores the engine's own agent.
  virtual void SetUserAgent(const std::string& agent) = 0;
  // For pages made from untrusted markup (a feed's digest): no script in
  // them runs (no script element, no event handler, no javascript: link),
  // though the shell's own document operations still work; text that
  // declares no character set is read as UTF-8; and the page loads nothing
  // from local files besides itself.
  virtual void SetPassiveContent(bool passive) = 0;
  // See PageReach; a new backend reaches everywhere.
  virtual void SetPageReach(const PageReach& reach) = 0;
  // For a view that must stay idle out of sight (the pop-up catcher), from
  // its first page on, also after RecreateRelatedTo: no script runs in its
  // pages and every load they would make (images, frames, fetches, the page
  // itself) is refused, while navigations asked of it still reach
  // before-navigate. There is no way back; such a browser is replaced.
  virtual void HoldContent() = 0;
  // Ends the process that runs the page, as a crash would: for a page whose
  // script never lets it go. PageProcessEnded follows; the next load starts
  // a new process.
  virtual void EndPageProcess() = 0;
  virtual void RunDocumentOp(DocumentOp op, const std::string& argument, DocumentCallback done) = 0;
  // Cut, Copy, Paste, SelectAll and the other editing commands by name.
  virtual void ExecuteEditingCommand(const std::string& command) = 0;
  // Runs the document's own editing command `name` (execCommand) with
  // `value`. ok is false when there is no document or the document does not
  // know the command; whether the command changed anything is not told.
  virtual void RunEditCommand(const std::string& name, const std::string& value,
                              DocumentCallback done) = 0;
  // Puts the element `markup` describes where the caret is, replacing the
  // selection, or at the end of the body when the document has no caret;
  // the caret goes after it. A document that is not editable stays as it
  // is. ok is false when there is no body.
  virtual void InsertElement(const std::string& markup, DocumentCallback done) = 0;
  // A window a page opens must share its opener's engine process and
  // session: this backend drops its view and makes a new one related to
  // `opener`'s, keeping its settings. Answers the new view.
  virtual GtkWidget* RecreateRelatedTo(BrowserBackend& opener) = 0;
  // Finds and highlights the next match of `request` in the page, wrapping
  // around; `done` learns whether there was one.
  virtual void FindText(const FindRequest& request, std::function<void(bool found)> done) = 0;
  // Ends the search and takes its highlighting away.
  virtual void FindFinish() = 0;

  // The page's main resource has arrived and can be saved or shown.
  virtual bool HasMainResource() const = 0;
  // The main resource's bytes as the server sent them; ok is false when
  // there are none.
  virtual void MainResourceData(std::function<void(bool ok, const std::string& data)> done) = 0;
  // Writes the complete page, with its images and style sheets, as a web
  // archive (MHTML) into `path`. `done` gets the failure's text, or "".
  virtual void SaveWebArchive(const std::string& path,
                              std::function<void(const std::string& error)> done) = 0;
  // Prints the page as `job` says; `done` runs once, when the job has
  // been handed to the printer, was cancelled, or failed.
  virtual void Print(const PrintJob& job, PrintCallback done) = 0;

 protected:
  BackendEvents* events() const { return events_; }

 private:
  BackendEvents* events_ = nullptr;
};

}  // namespace orv
