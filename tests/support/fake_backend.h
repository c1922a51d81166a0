// A scripted engine: pages come from a table, navigations complete on later
// main-loop turns with the events in WebKit's order, every command is logged.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/page_links.h"
#include "engine/browser_backend.h"
#include "engine/engine_service.h"
#include "platform/glib_ptr.h"

namespace orv::test {

struct FakePage {
  std::string title;
  std::string body;
  std::string protocol = "http:";
  // Not an HTML document (the engine shows something else).
  bool html = true;
  // Nothing arrived that could be saved.
  bool savable = true;
  // The text the page selects as it loads.
  std::string selection;
  // The <link> elements of its document, each href as the engine resolves it.
  std::vector<PageLink> links;
  // Addresses the page's script opens windows for as it loads.
  std::vector<std::string> opens;
  // The host refuses the connection: the load fails.
  bool unreachable = false;
  // The host's certificate fails the check: the load fails as well.
  bool untrusted_certificate = false;
  // The server takes the request and never answers it.
  bool stalls = false;
};

class FakeBackend;
struct FakeWeb;

// A download the test drives step by step. Its bytes go into the file the
// program chose, which is created new as the engine creates it.
class FakeDownload final : public EngineDownload {
 public:
  FakeDownload(FakeWeb& web, std::string uri) : web_(web), uri_(std::move(uri)) {}
  std::string Uri() const override { return uri_; }
  // Logs "download cancel <uri>" and reports the end at once.
  void Cancel() override;

  // Asks for the destination; answers whether the program took the file.
  bool Offer(const std::string& suggested_name);
  void Receive(const std::string& bytes, uint64_t total);
  void Finish();
  void Fail(const std::string& error);
  const std::string& destination() const { return destination_; }
  bool ended() const { return ended_; }

 private:
  FakeWeb& web_;
  std::string uri_;
  std::string destination_;
  uint64_t received_ = 0;
  bool ended_ = false;
};

// The scripted web every fake backend of a test shares.
struct FakeWeb final : EngineService {
  std::map<std::string, FakePage> pages;
  std::vector<std::string> log;  // "load <uri>", "agent <text>", "stop", ...
  std::vector<FakeBackend*> backends;
  // Every address a load asked the web for, after its navigation was allowed.
  std::vector<std::string> fetched;
  // How the next prints end; "print <pdf file, or dialog>" goes to the log.
  PrintOutcome print_outcome = PrintOutcome::kPrinted;
  std::string print_error;
  // What the next web archive save answers; "" succeeds.
  std::string save_error;
  // Editing commands the documents refuse.
  std::set<std::string> rejected_commands;

  std::unique_ptr<BrowserBackend> NewBackend() override;
  std::string Version() const override { return "0.0.0"; }
  void ClearCache() override { log.push_back("clear cache"); }
  // Logs "clear site data <cookies|-> <cache|-> <span_us>".
  bool ClearSiteData(SiteData kinds, int64_t span_us) override {
    log.push_back(std::string("clear site data ") + (kinds.cookies ? "cookies " : "- ") +
                  (kinds.cache ? "cache " : "- ") + std::to_string(span_us));
    return true;
  }
  void SetDownloadEvents(DownloadEvents* events) override { download_events = events; }
  DownloadEvents* download_events = nullptr;
  // The engine offers the file at `uri` under `suggested_name`: the
  // download when the program took it, null when it was refused.
  std::unique_ptr<FakeDownload> OfferDownload(const std::string& uri,
                                              const std::string& suggested_name);
};

class FakeBackend final : public BrowserBackend {
 public:
  explicit FakeBackend(FakeWeb& web);
  ~FakeBackend() override;

  GtkWidget* Widget() override { return widget_.get(); }
  void LoadUri(const std::string& uri) override;
  // Logs "load <uri>" as LoadUri does and loads the same way, with the
  // bytes as the page's body and its <title> as the title.
  void LoadWrittenFile(const std::string& uri, std::shared_ptr<const std::string> bytes) override;
  // Logs "start process" the first time, for a view that has had no page;
  // reports nothing.
  void StartPageProcess() override;
  bool CanGoBack() const override { return index_ > 0; }
  bool CanGoForward() const override { return index_ + 1 < static_cast<int>(history_.size()); }
  void GoBack() override;
  void GoForward() override;
  void Stop() override;
  void Reload() override;
  void ReloadBypassingCache() override;
  double Zoom() const override { return zoom_; }
  void SetZoom(double factor) override { zoom_ = factor; }
  std::string SessionState() const override;
  bool RestoreSessionState(const std::string& state) override;
  std::string Uri() const override { return uri_; }
  bool IsLoading() const override { return loading_; }
  bool HasDocument() const override { return committed_; }
  bool VerifiedConnection() const override { return verified_; }
  void SetUserAgent(const std::string& agent) override;
  void SetPassiveContent(bool passive) override {
    passive_ = passive;
    web_.log.push_back(passive ? "passive on" : "passive off");
  }
  bool passive() const { return passive_; }
  void SetPageReach(const PageReach& reach) override {
    reach_ = reach;
    web_.log.push_back(std::string("reach") + (reach.user_navigation_only ? " user-only" : "") +
                       (reach.remote_content ? "" : " local"));
  }
  const PageReach& reach() const { return reach_; }
  void HoldContent() override {
    held_ = true;
    web_.log.push_back("held");
  }
  bool held() const { return held_; }
  // The page's script opens a dialog. Its answer, when it comes, goes to
  // the log: "answer alert", "answer confirm true", "answer prompt <text>"
  // or "answer prompt null", "answer leave" or "answer stay".
  void OpenScriptDialog(ScriptDialogKind kind, const std::string& message,
                        const std::string& default_text = {});
  // The page's process ends, as a crash or a kill ends it: nothing loads.
  void EndPageProcess() override;
  void RunDocumentOp(DocumentOp op, const std::string& argument, DocumentCallback done) override;
  void ExecuteEditingCommand(const std::string& command) override;
  void RunEditCommand(const std::string& name, const std::string& value,
                      DocumentCallback done) override;
  void InsertElement(const std::string& markup, DocumentCallback done) override;
  bool design_mode() const { return design_mode_; }
  GtkWidget* RecreateRelatedTo(BrowserBackend& opener) override;
  void FindText(const FindRequest& request, std::function<void(bool found)> done) override;
  void FindFinish() override { web_.log.push_back("find finish"); }
  bool HasMainResource() const override { return committed_ && !loading_ && savable_; }
  void MainResourceData(std::function<void(bool ok, const std::string& data)> done) override;
  void SaveWebArchive(const std::string& path,
                      std::function<void(const std::string& error)> done) override;
  void Print(const PrintJob& job, PrintCallback done) override;

  const std::string& user_agent() const { return user_agent_; }
  const std::string& body() const { return body_; }
  std::string selection;
  // Fires a status text change as the engine does when the pointer is on a link.
  void HoverLink(const std::string& uri);
  // Reports the load's estimated progress, as the engine does while data
  // arrives.
  void ReportProgress(int percent);
  // The page runs window.open(uri): the window, if one is given, loads it.
  // Answers whether a window was given.
  bool OpenWindow(const std::string& uri, bool user_gesture = false);
  // The user clicks the link `uri` with `button` (1 left, 2 middle) and
  // the modifiers: it loads here or goes to another tab as the engine sends it.
  void ClickLink(const std::string& uri, unsigned button = 1, bool ctrl = false,
                 bool shift = false);
  // The link menu's "Open Link in New Tab" (or "... New Window", shown).
  void OpenLinkFromMenu(const std::string& uri, bool foreground);
  const std::vector<std::string>& history() const { return history_; }
  // The user turns the wheel with Ctrl held, or presses a thumb button.
  void UseMouse(PageMouseCommand command) {
    if (events()) events()->MouseCommand(command);
  }

 private:
  void Start(const std::string& uri, bool add_to_history);
  void Finish(unsigned generation, const std::string& uri);
  // The page arrives: its document replaces the last one.
  void Commit();
  // The load in progress ends, complete, failed or stopped.
  void EndLoad();
  void ShowErrorPage(unsigned generation, const std::string& uri);

  FakeWeb& web_;
  GObjectPtr<GtkWidget> widget_;
  std::string uri_;
  // The address of the document shown.
  std::string committed_uri_;
  std::string body_;
  std::string protocol_;
  bool html_ = true;
  std::vector<PageLink> links_;
  bool savable_ = true;
  std::string user_agent_;
  std::vector<std::string> history_;
  int index_ = -1;
  bool loading_ = false;
  bool passive_ = false;
  PageReach reach_;
  bool held_ = false;
  bool process_started_ = false;
  bool design_mode_ = false;
  bool committed_ = false;
  bool verified_ = false;
  std::string kept_selection_;
  // The load in progress has shown its page.
  bool load_committed_ = false;
  unsigned generation_ = 0;
  double zoom_ = 1.0;
  std::shared_ptr<bool> alive_;
};

}  // namespace orv::test
