#include "engine/webkit_backend.h"

#include <webkit2/webkit2.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/link_opening.h"
#include "platform/error_report.h"
#include "platform/glib_ptr.h"
#include "platform/main_loop.h"

namespace orv {

namespace {

DownloadEvents*& DownloadListener() {
  static DownloadEvents* events = nullptr;
  return events;
}

// One WebKitDownload as the program sees it. It lives from the engine's
// first word about the download until the download has ended (or been
// refused), holding a reference to it.
class WebKitEngineDownload final : public EngineDownload {
 public:
  explicit WebKitEngineDownload(WebKitDownload* download)
      : download_(WEBKIT_DOWNLOAD(g_object_ref(download))) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), this);
    g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), this);
    g_signal_connect(download, "failed", G_CALLBACK(OnFailed), this);
    g_signal_connect(download, "finished", G_CALLBACK(OnFinished), this);
  }
  ~WebKitEngineDownload() override { g_signal_handlers_disconnect_by_data(download_.get(), this); }

  std::string Uri() const override {
    WebKitURIRequest* request = webkit_download_get_request(download_.get());
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
  }
  void Cancel() override {
    cancelling_ = true;
    webkit_download_cancel(download_.get());
  }

 private:
  // A file a page offers goes where the user says, or nowhere: never into
  // a folder by itself, and never opened.
  static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto* self = static_cast<WebKitEngineDownload*>(data);
    std::string path;
    RunReported([&] {
      if (DownloadEvents* events = DownloadListener()) {
        path = events->DownloadDestination(*self, suggested ? suggested : "");
      }
    });
    const GCharPtr uri(path.empty() ? nullptr : g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) {
      webkit_download_cancel(download);
      return TRUE;
    }
    self->accepted_ = true;
    // The file must be new: the engine fails rather than replace one.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri.get());
    return TRUE;
  }
  static void OnReceivedData(WebKitDownload* download, guint64, gpointer data) {
    auto* self = static_cast<WebKitEngineDownload*>(data);
    DownloadEvents* events = DownloadListener();
    if (!self->accepted_ || !events) return;
    WebKitURIResponse* response = webkit_download_get_response(download);
    const uint64_t total = response ? webkit_uri_response_get_content_length(response) : 0;
    RunReported([&] {
      events->DownloadProgress(*self, webkit_download_get_received_data_length(download), total);
    });
  }
  static void OnFailed(WebKitDownload*, GError* error, gpointer data) {
    auto* self = static_cast<WebKitEngineDownload*>(data);
    self->failed_ = true;
    DownloadEvents* events = DownloadListener();
    if (!self->accepted_ || !events) return;
    const bool cancelled =
        self->cancelling_ || (error && g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                       WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER));
    const std::string text = error && error->message ? error->message : "The download failed";
    RunReported([&] { events->DownloadFailed(*self, text, cancelled); });
  }
  // Comes last, after a failure too.
  static void OnFinished(WebKitDownload*, gpointer data) {
    auto* self = static_cast<WebKitEngineDownload*>(data);
    DownloadEvents* events = DownloadListener();
    if (self->accepted_ && !self->failed_ && events) {
      RunReported([&] { events->DownloadFinished(*self); });
    }
    delete self;
  }

  GObjectPtr<WebKitDownload> download_;
  bool accepted_ = false;
  bool failed_ = false;
  bool cancelling_ = false;
};

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  new WebKitEngineDownload(download);
}

// A private instance's context keeps nothing on disk; set before the
// context is made.
struct PrivateEngine {
  bool on = false;
  std::string folder;  // its compiled content rules, ends in '/'
};
PrivateEngine& Private() {
  static PrivateEngine engine;
  return engine;
}

WebKitWebContext* SharedContext() {
  static WebKitWebContext* context = [] {
    // The ephemeral context is ours for the life of the process.
    WebKitWebContext* c =
        Private().on ? webkit_web_context_new_ephemeral() : webkit_web_context_get_default();
    g_signal_connect(c, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
    // Must happen before the first web process starts.
    webkit_web_context_set_sandbox_enabled(c, TRUE);
    webkit_web_context_set_cache_model(c, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    return c;
  }();
  return context;
}

// A written file longer than a screen's worth of markup shows that much
// first; the page then takes the whole in slices, the first of which covers
// that first screen again. A slice is what the engine reads and lays out
// in a few tens of milliseconds.
constexpr size_t kFirstScreenBytes = 32 * 1024;
constexpr size_t kFirstSliceBytes = 64 * 1024;
constexpr size_t kSliceBytes = 128 * 1024;

// Content rules for pages of untrusted markup: nothing the page refers to
// comes from a local file, neither as a part of it nor as a frame in it. The
// page itself, a file in the top frame, still loads.
constexpr char kLocalFileRules[] = R"([
  {"trigger": {"url-filter": "^file:", "resource-type": ["image", "style-sheet", "script",
     "font", "raw", "svg-document", "media", "popup"]}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^file:", "resource-type": ["document"],
     "load-context": ["child-frame"]}, "action": {"type": "block"}}
])";

// An engine that does not know frame rules still takes these.
constexpr char kLocalSubresourceRules[] = R"([
  {"trigger": {"url-filter": "^file:", "resource-type": ["image", "style-sheet", "script",
     "font", "raw", "svg-document", "media", "popup"]}, "action": {"type": "block"}}
])";

// Content rules for a page that may not reach the network: everything but
// the top document is refused from http, https, ws(s) and ftp addresses.
// Content rules know no alternation, so each scheme has its own rules.
constexpr char kRemoteRules[] = R"([
  {"trigger": {"url-filter": "^https?:", "resource-type": ["image", "style-sheet", "script",
     "font", "raw", "svg-document", "media", "popup", "ping"]}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^https?:", "resource-type": ["document"],
     "load-context": ["child-frame"]}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^wss?:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^ftp:", "resource-type": ["image", "style-sheet", "script",
     "font", "raw", "svg-document", "media", "popup", "ping"]}, "action": {"type": "block"}}
])";

// Every load of every kind, the page's own included.
constexpr char kBlockEverythingRules[] = R"([
  {"trigger": {"url-filter": ".*"}, "action": {"type": "block"}}
])";

// Compiles `rules`; null when the engine refuses them. Compiling is
// asynchronous and is waited for in the waiting loop.
WebKitUserContentFilter* CompileRules(const char* identifier, const char* rules) {
  struct Pending {
    bool done = false;
    WebKitUserContentFilter* filter = nullptr;
  };
  const GCharPtr folder(
      Private().on
          ? g_build_filename(Private().folder.c_str(), "content-rules", nullptr)
          : g_build_filename(g_get_user_cache_dir(), "Orvindel", "content-rules", nullptr));
  const GObjectPtr<WebKitUserContentFilterStore> store(
      webkit_user_content_filter_store_new(folder.get()));
  // Left to the callback if the wait gives up first.
  auto* pending = new Pending;
  const GlibPtr<GBytes, g_bytes_unref> source(g_bytes_new_static(rules, std::strlen(rules)));
  webkit_user_content_filter_store_save(
      store.get(), identifier, source.get(), nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        p->filter = webkit_user_content_filter_store_save_finish(
            WEBKIT_USER_CONTENT_FILTER_STORE(object), result, nullptr);
        p->done = true;
      },
      pending);
  WaitUntil([pending] { return pending->done; }, 15000);
  WebKitUserContentFilter* compiled = pending->done ? pending->filter : nullptr;
  if (pending->done) delete pending;
  return compiled;
}

// The rules, compiled once for the process.
WebKitUserContentFilter* LocalFileFilter() {
  static WebKitUserContentFilter* filter = [] {
    WebKitUserContentFilter* compiled = CompileRules("local-files", kLocalFileRules);
    return compiled ? compiled : CompileRules("local-files", kLocalSubresourceRules);
  }();
  return filter;
}

WebKitUserContentFilter* RemoteContentFilter() {
  static WebKitUserContentFilter* filter = CompileRules("remote-content", kRemoteRules);
  return filter;
}

WebKitUserContentFilter* BlockEverythingFilter() {
  static WebKitUserContentFilter* filter = CompileRules("block-everything", kBlockEverythingRules);
  return filter;
}

// Scripts the document operations run; page text always travels as an
// argument, never inside the source.
const char* ScriptFor(DocumentOp op) {
  switch (op) {
    case DocumentOp::kGetBodyHtml:
      return "return document.body ? document.body.innerHTML : null;";
    case DocumentOp::kSetBodyHtml:
      return "if (!document.body) return null; document.body.innerHTML = html; return '';";
    case DocumentOp::kGetSelectionText:
      return "const s = window.getSelection(); return s ? s.toString() : '';";
    case DocumentOp::kGetLocationProtocol:
      return "return document.location ? document.location.protocol : null;";
    case DocumentOp::kIsHtmlDocument:
      return "return document instanceof HTMLDocument ? '1' : '';";
    case DocumentOp::kSetDesignMode:
      return "document.designMode = mode; return document.designMode;";
    case DocumentOp::kKeepSelection:
      return R"(
        const s = window.getSelection();
        window.__orvindelKeptRange = s && s.rangeCount ? s.getRangeAt(0).cloneRange() : null;
        return '';)";
    case DocumentOp::kRestoreSelection:
      return R"(
        const r = window.__orvindelKeptRange;
        delete window.__orvindelKeptRange;
        const s = window.getSelection();
        if (r && s) { s.removeAllRanges(); s.addRange(r); }
        return '';)";
    case DocumentOp::kGetEditedDocument:
      // A copy is changed, never the page: the file is written as UTF-8 and
      // must say so, whatever the page declared.
      return R"(
        const root = document.documentElement;
        if (!root) return null;
        const copy = root.cloneNode(true);
        const head = copy.querySelector('head');
        if (head) {
          for (const meta of head.querySelectorAll('meta')) {
            const equiv = (meta.getAttribute('http-equiv') || '').toLowerCase();
            if (meta.hasAttribute('charset') || equiv === 'content-type') meta.remove();
          }
          const charset = document.createElement('meta');
          charset.setAttribute('charset', 'utf-8');
          head.insertBefore(charset, head.firstChild);
        }
        const doctype = document.doctype
            ? new XMLSerializer().serializeToString(document.doctype) + '\n' : '';
        return doctype + copy.outerHTML;)";
    case DocumentOp::kGetLinks:
      // The limit is kMaxPageLinks; the values lose their tabs and line
      // breaks, which separate them.
      return R"(
        const clean = (v) => (v || '').replace(/[\t\r\n]/g, ' ');
        const lines = [];
        for (const link of document.getElementsByTagName('link')) {
          if (lines.length >= 200) break;
          const href = link.hasAttribute('href') && link.href ? link.href : '';
          lines.push([link.getAttribute('rel'), link.getAttribute('type'), href,
                      link.getAttribute('title')].map(clean).join('\t'));
        }
        return lines.join('\n');)";
  }
  return "return null;";
}

using SessionStatePtr = GlibPtr<WebKitWebViewSessionState, webkit_web_view_session_state_unref>;

class WebKitBackend final : public BrowserBackend {
 public:
  WebKitBackend() : cancellable_(g_cancellable_new()) { MakeView(nullptr); }

  ~WebKitBackend() override {
    g_cancellable_cancel(cancellable_.get());
    DropView();
    // A menu still open may hold the actions; they must not find this.
    for (GSimpleAction* action : {open_behind_action_.get(), open_shown_action_.get()}) {
      if (action) g_signal_handlers_disconnect_by_data(action, this);
    }
  }

  GtkWidget* Widget() override { return view_.get(); }

  void LoadUri(const std::string& uri) override {
    DropWrittenFile();
    written_shown_.clear();
    shell_load_ = Normalized(uri);
    webkit_web_view_load_uri(web_view(), uri.c_str());
  }
  // WebKit lays out a file it reads whole before it paints any of it. So the
  // first screen comes first, as a page of its own at the file's address,
  // and then the whole is written anew into that page's document in slices,
  // through the same parser a load would use, each slice after the page has
  // taken the one before.
  void LoadWrittenFile(const std::string& uri, std::shared_ptr<const std::string> bytes) override {
    DropWrittenFile();
    // A byte order mark is the file's, not its text's; a NUL cannot go
    // through a script's argument.
    std::string_view text(*bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.size() <= kFirstScreenBytes || text.find('\0') != std::string_view::npos) {
      LoadUri(uri);
      return;
    }
    const std::string first(text.substr(0, SliceEnd(text, 0, kFirstScreenBytes)));
    written_ = std::make_unique<WrittenFile>();
    written_->uri = Normalized(uri);
    written_shown_ = written_->uri;
    written_->owner = std::move(bytes);
    written_->bytes = text;
    shell_load_ = written_->uri;
    webkit_web_view_load_html(web_view(), first.c_str(), uri.c_str());
  }
  // WebKit starts a view's process with the view's first load, inside the
  // call that asks for it, and holds the window for tens of milliseconds
  // while it does. A view related to this one must share its process, so
  // making one starts that process now, without a load here; the helper
  // loads nothing and goes at once, and the process stays with this view.
  // A view first painted a while after its process has started holds the
  // window in that paint for half a second, so the process starts only
  // once the view has been painted.
  void StartPageProcess() override {
    if (process_started_ || committed_ || webkit_web_view_is_loading(web_view())) return;
    process_started_ = true;
    painted_handler_ =
        g_signal_connect_after(view_.get(), "draw", G_CALLBACK(OnPaintedBeforeProcess), this);
    gtk_widget_queue_draw(view_.get());
  }
  bool CanGoBack() const override { return webkit_web_view_can_go_back(web_view()); }
  bool CanGoForward() const override { return webkit_web_view_can_go_forward(web_view()); }
  void GoBack() override {
    DropWrittenFile();
    shell_history_ = true;
    webkit_web_view_go_back(web_view());
  }
  void GoForward() override {
    DropWrittenFile();
    shell_history_ = true;
    webkit_web_view_go_forward(web_view());
  }
  void Stop() override {
    // A file being written stops where it is, as a load would.
    if (written_ && written_->writing) {
      DropWrittenFile();
      RunScript("document.close(); return '';", nullptr, [](bool, const std::string&) {});
      LoadEnded();
      return;
    }
    DropWrittenFile();
    webkit_web_view_stop_loading(web_view());
  }
  void Reload() override {
    // The engine's own reload would show the first screen alone.
    if (ReloadWrittenFile()) return;
    shell_reload_ = true;
    webkit_web_view_reload(web_view());
  }
  void ReloadBypassingCache() override {
    if (ReloadWrittenFile()) return;
    shell_reload_ = true;
    webkit_web_view_reload_bypass_cache(web_view());
  }
  double Zoom() const override { return webkit_web_view_get_zoom_level(web_view()); }
  void SetZoom(double factor) override { webkit_web_view_set_zoom_level(web_view(), factor); }

  std::string SessionState() const override {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(web_view());
    if (!webkit_back_forward_list_get_current_item(list)) return "";
    const SessionStatePtr state(webkit_web_view_get_session_state(web_view()));
    const GlibPtr<GBytes, g_bytes_unref> bytes(
        webkit_web_view_session_state_serialize(state.get()));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return data ? std::string(data, size) : std::string();
  }

  bool RestoreSessionState(const std::string& serialized) override {
    if (serialized.empty()) return false;
    const GlibPtr<GBytes, g_bytes_unref> bytes(g_bytes_new(serialized.data(), serialized.size()));
    const SessionStatePtr state(webkit_web_view_session_state_new(bytes.get()));
    if (!state) return false;
    DropWrittenFile();
    webkit_web_view_restore_session_state(web_view(), state.get());
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(web_view());
    WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(list);
    if (!current) return false;
    webkit_web_view_go_to_back_forward_list_item(web_view(), current);
    return true;
  }

  std::string Uri() const override {
    const char* uri = webkit_web_view_get_uri(web_view());
    return uri ? uri : "";
  }
  bool IsLoading() const override {
    return webkit_web_view_is_loading(web_view()) || (written_ && written_->writing);
  }
  bool HasDocument() const override { return committed_; }
  bool VerifiedConnection() const override {
    GTlsCertificate* certificate = nullptr;
    GTlsCertificateFlags errors = G_TLS_CERTIFICATE_NO_FLAGS;
    return webkit_web_view_get_tls_info(web_view(), &certificate, &errors) && certificate &&
           errors == G_TLS_CERTIFICATE_NO_FLAGS;
  }

  void SetUserAgent(const std::string& agent) override {
    user_agent_ = agent;
    WebKitSettings* settings = webkit_web_view_get_settings(web_view());
    webkit_settings_set_user_agent(settings, agent.empty() ? nullptr : agent.c_str());
  }

  void SetPassiveContent(bool passive) override {
    passive_ = passive;
    ApplyPassive(webkit_web_view_get_settings(web_view()));
    ApplyContentRules();
  }

  void SetPageReach(const PageReach& reach) override {
    reach_ = reach;
    ApplyContentRules();
  }

  void HoldContent() override {
    held_ = true;
    ApplyHeld();
  }

  void RunDocumentOp(DocumentOp op, const std::string& argument, DocumentCallback done) override {
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    if (op == DocumentOp::kSetBodyHtml) AddText(args, "html", argument);
    if (op == DocumentOp::kSetDesignMode) AddText(args, "mode", argument);
    RunScript(ScriptFor(op), g_variant_builder_end(&args), std::move(done));
  }

  void ExecuteEditingCommand(const std::string& command) override {
    webkit_web_view_execute_editing_command(web_view(), command.c_str());
  }

  void RunEditCommand(const std::string& name, const std::string& value,
                      DocumentCallback done) override {
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    AddText(args, "name", name);
    AddText(args, "value", value);
    RunScript(
        "if (!document.queryCommandSupported(name)) return null;"
        "document.execCommand(name, false, value); return '';",
        g_variant_builder_end(&args), std::move(done));
  }

  void InsertElement(const std::string& markup, DocumentCallback done) override {
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    AddText(args, "markup", markup);
    RunScript(R"(
        const body = document.body;
        if (!body) return null;
        // As with the document's own commands, a page not being edited
        // stays as it is.
        if (!body.isContentEditable) return '';
        const template = document.createElement('template');
        template.innerHTML = markup;
        const element = template.content.firstChild;
        if (!element) return null;
        const selection = getSelection();
        let range = selection && selection.rangeCount ? selection.getRangeAt(0) : null;
        if (range && body.contains(range.commonAncestorContainer)) {
          range.deleteContents();
        } else {
          range = document.createRange();
          range.selectNodeContents(body);
          range.collapse(false);
        }
        range.insertNode(document.adoptNode(element));
        range.setStartAfter(element);
        range.collapse(true);
        selection.removeAllRanges();
        selection.addRange(range);
        return '';)",
              g_variant_builder_end(&args), std::move(done));
  }

  void FindText(const FindRequest& request, std::function<void(bool found)> done) override {
    WebKitFindController* find = webkit_web_view_get_find_controller(web_view());
    guint32 options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (!request.match_case) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
    // WebKit has no whole-word search; matches at word starts come closest.
    if (request.whole_word) options |= WEBKIT_FIND_OPTIONS_AT_WORD_STARTS;
    if (request.backwards) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    find_done_ = std::move(done);
    const char* current = webkit_find_controller_get_search_text(find);
    if (current && request.text == current && options == webkit_find_controller_get_options(find)) {
      if (request.backwards) {
        webkit_find_controller_search_previous(find);
      } else {
        webkit_find_controller_search_next(find);
      }
    } else {
      webkit_find_controller_search(find, request.text.c_str(), options, G_MAXUINT);
    }
  }

  void FindFinish() override {
    find_done_ = nullptr;
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(web_view()));
  }

  bool HasMainResource() const override {
    return committed_ && webkit_web_view_get_main_resource(web_view()) != nullptr;
  }

  void MainResourceData(std::function<void(bool ok, const std::string& data)> done) override {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(web_view());
    if (!resource) {
      done(false, "");
      return;
    }
    using Done = std::function<void(bool, const std::string&)>;
    webkit_web_resource_get_data(
        resource, cancellable_.get(),
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Done> done(static_cast<Done*>(data));
          gsize length = 0;
          GErrorSlot error;
          const GlibPtr<guchar, g_free> bytes(webkit_web_resource_get_data_finish(
              WEBKIT_WEB_RESOURCE(source), result, &length, error.out()));
          const bool ok = bytes != nullptr;
          const std::string text =
              ok ? std::string(reinterpret_cast<char*>(bytes.get()), length) : "";
          RunReported([&] { (*done)(ok, text); });
        },
        new Done(std::move(done)));
  }

  void SaveWebArchive(const std::string& path,
                      std::function<void(const std::string& error)> done) override {
    using Done = std::function<void(const std::string&)>;
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    webkit_web_view_save_to_file(
        web_view(), file.get(), WEBKIT_SAVE_MODE_MHTML, cancellable_.get(),
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Done> done(static_cast<Done*>(data));
          GErrorSlot error;
          std::string message;
          if (!webkit_web_view_save_to_file_finish(WEBKIT_WEB_VIEW(source), result, error.out())) {
            message = error ? error.message() : "the engine could not save the page";
          }
          RunReported([&] { (*done)(message); });
        },
        new Done(std::move(done)));
  }

  void Print(const PrintJob& job, PrintCallback done) override {
    // Lives until the operation ends, and holds our reference to the
    // operation until then.
    struct Pending {
      PrintCallback done;
      std::string error;
      GObjectPtr<WebKitPrintOperation> operation;
    };
    GObjectPtr<WebKitPrintOperation> owned(webkit_print_operation_new(web_view()));
    WebKitPrintOperation* operation = owned.get();
    auto* pending = new Pending{std::move(done), {}, std::move(owned)};
    g_signal_connect(operation, "failed",
                     G_CALLBACK(+[](WebKitPrintOperation*, GError* error, Pending* p) {
                       p->error = error && error->message[0] ? error->message : "printing failed";
                     }),
                     pending);
    // Comes after "failed" too.
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, Pending* p) {
                       std::unique_ptr<Pending> own(p);
                       g_signal_handlers_disconnect_by_data(op, p);
                       const PrintOutcome outcome =
                           p->error.empty() ? PrintOutcome::kPrinted : PrintOutcome::kFailed;
                       RunReported([&] { p->done(outcome, p->error); });
                     }),
                     pending);
    if (!job.pdf_path.empty()) {
      const GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
      gtk_print_settings_set_printer(settings.get(), "Print to File");
      const GCharPtr uri(g_filename_to_uri(job.pdf_path.c_str(), nullptr, nullptr));
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri ? uri.get() : "");
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      webkit_print_operation_set_print_settings(operation, settings.get());
      webkit_print_operation_print(operation);
      return;
    }
    // The dialog is modal; printing goes on after it closes.
    if (webkit_print_operation_run_dialog(operation, job.parent) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
      std::unique_ptr<Pending> own(pending);
      g_signal_handlers_disconnect_by_data(operation, pending);
      own->operation.reset();
      RunReported([&] { own->done(PrintOutcome::kCancelled, ""); });
    }
  }

  GtkWidget* RecreateRelatedTo(BrowserBackend& opener) override {
    auto& related = static_cast<WebKitBackend&>(opener);
    DropView();
    committed_ = false;
    page_arriving_ = false;
    status_text_.clear();
    MakeView(related.web_view());
    // The opener's process is this view's.
    process_started_ = true;
    ApplyContentRules();
    if (held_) ApplyHeld();
    return view_.get();
  }

 private:
  WebKitWebView* web_view() const { return WEBKIT_WEB_VIEW(view_.get()); }

  void ApplyContentRules() {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view());
    webkit_user_content_manager_remove_all_filters(content);
    if (passive_) {
      if (WebKitUserContentFilter* filter = LocalFileFilter()) {
        webkit_user_content_manager_add_filter(content, filter);
      }
    }
    if (held_) {
      if (WebKitUserContentFilter* filter = BlockEverythingFilter()) {
        webkit_user_content_manager_add_filter(content, filter);
      }
    }
    if (!reach_.remote_content) {
      WebKitUserContentFilter* filter = RemoteContentFilter();
      if (filter) {
        webkit_user_content_manager_add_filter(content, filter);
      } else {
        ReportErrorText("The rules that keep remote content out of the page cannot be compiled.");
      }
    }
  }

  static std::string Normalized(const std::string& uri) {
    const GlibPtr<GUri, g_uri_unref> parsed(g_uri_parse(
        uri.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED),
        nullptr));
    if (!parsed) return uri;
    const GCharPtr text(g_uri_to_string(parsed.get()));
    return text ? text.get() : uri;
  }

  // Whether a page that only the user may move lets this navigation of its
  // top frame (or of one of its frames: WebKit does not tell which) go.
  bool UserMayLeave(WebKitNavigationAction* action, const char* uri) {
    const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
    bool allowed = false;
    if (!shell_load_.empty() && uri && Normalized(uri) == shell_load_) {
      allowed = true;
      shell_load_.clear();
    } else if (shell_reload_ && type == WEBKIT_NAVIGATION_TYPE_RELOAD) {
      allowed = true;
    } else if (shell_history_ && type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) {
      allowed = true;
    } else if (webkit_navigation_action_is_user_gesture(action) &&
               (type == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED)) {
      allowed = true;
    } else if (webkit_navigation_action_is_redirect(action) && allowed_in_flight_) {
      // A server's redirect of a navigation already let through.
      allowed = true;
    }
    shell_reload_ = shell_history_ = false;
    if (allowed) allowed_in_flight_ = true;
    return allowed;
  }

  // Settings first, so that nothing of a page already on its way runs; the
  // rules then refuse whatever a page written into the view by its opener
  // would load. Without compiled rules the view is left without images,
  // media and plugins at least.
  void ApplyHeld() {
    WebKitSettings* settings = webkit_web_view_get_settings(web_view());
    webkit_settings_set_enable_javascript(settings, FALSE);
    webkit_settings_set_enable_javascript_markup(settings, FALSE);
    webkit_settings_set_auto_load_images(settings, FALSE);
    webkit_settings_set_enable_media(settings, FALSE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    ApplyContentRules();
  }

  void ApplyPassive(WebKitSettings* settings) {
    // Without script markup, WebKit drops script elements and event handler
    // attributes as it parses and follows no javascript: link, while the
    // document operations, which come through the API, keep working.
    webkit_settings_set_enable_javascript_markup(settings, !passive_);
    webkit_settings_set_default_charset(settings, passive_ ? "UTF-8" : "iso-8859-1");
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  }

  void MakeView(WebKitWebView* related) {
    const GObjectPtr<WebKitSettings> owned_settings(webkit_settings_new());
    WebKitSettings* settings = owned_settings.get();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // WebKit would silently drop windows a script opens; the shell's own
    // pop-up blocker asks the user instead, so every request reaches it.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    if (!user_agent_.empty()) webkit_settings_set_user_agent(settings, user_agent_.c_str());
    // Ordinary views keep WebKit's defaults untouched.
    if (passive_) ApplyPassive(settings);
    auto* view = related ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                   "settings", settings, nullptr))
                         : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                   SharedContext(), "settings", settings, nullptr));
    // A new view's reference is floating; sunk, it is the one view_ holds.
    g_object_ref_sink(view);
    view_.reset(view);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(OnTitle), this);
    g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this);
    g_signal_connect(view, "mouse-target-changed", G_CALLBACK(OnMouseTarget), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), this);
    // Before the view's own handlers, which would scroll the page.
    g_signal_connect(view, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(view, "button-press-event", G_CALLBACK(OnButtonPress), this);
    WebKitFindController* find = webkit_web_view_get_find_controller(web_view());
    g_signal_connect(find, "found-text", G_CALLBACK(OnFound), this);
    g_signal_connect(find, "failed-to-find-text", G_CALLBACK(OnNotFound), this);
  }

  // The end of a slice of `bytes` from `at` of at most `limit` bytes: after
  // the slice's last line when it has one, else before a character.
  static size_t SliceEnd(std::string_view bytes, size_t at, size_t limit) {
    if (bytes.size() - at <= limit) return bytes.size();
    const size_t end = at + limit;
    const size_t line = bytes.rfind('\n', end - 1);
    if (line != std::string::npos && line >= at) return line + 1;
    size_t cut = end;
    while (cut > at + 1 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    return cut;
  }

  // A page shown from a written file is reloaded from the file itself.
  bool ReloadWrittenFile() {
    DropWrittenFile();
    if (written_shown_.empty() || Normalized(Uri()) != written_shown_) return false;
    const std::string uri = written_shown_;
    LoadUri(uri);
    return true;
  }

  void DropWrittenFile() {
    if (!written_) return;
    written_.reset();
    ++*written_turn_;
  }

  // Writes the next slice of the file into the page's document: the first
  // one replaces the first screen, the last one ends the document.
  void WriteNextSlice() {
    WrittenFile& file = *written_;
    const size_t end = SliceEnd(file.bytes, file.at, file.at == 0 ? kFirstSliceBytes : kSliceBytes);
    const bool first = file.at == 0;
    const bool last = end == file.bytes.size();
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    AddText(args, "text", file.bytes.substr(file.at, end - file.at));
    file.at = end;
    std::string body = first ? "document.open();" : "";
    body += "document.write(text);";
    if (last) body += "document.close();";
    body += "return '';";
    const std::weak_ptr<unsigned> turn_of_this = written_turn_;
    const unsigned turn = *written_turn_;
    RunScript(body.c_str(), g_variant_builder_end(&args),
              [this, turn_of_this, turn](bool ok, const std::string&) {
                const auto now = turn_of_this.lock();
                if (!now || *now != turn || !written_) return;
                SliceWritten(ok);
              });
  }

  void SliceWritten(bool ok) {
    if (!ok) {
      // The page would not take it: the file itself, read whole.
      const std::string uri = written_->uri;
      LoadUri(uri);
      return;
    }
    if (written_->at < written_->bytes.size()) {
      if (events()) {
        events()->ProgressChanged(
            static_cast<int>(100 * static_cast<double>(written_->at) / written_->bytes.size()),
            100);
      }
      WriteNextSlice();
      return;
    }
    DropWrittenFile();
    const char* title = webkit_web_view_get_title(web_view());
    if (reported_title_ != (title ? title : "")) ReportTitle();
    LoadEnded();
  }

  // The page on show is whole, or as whole as it gets: the load's last
  // events.
  void LoadEnded() {
    page_arriving_ = false;
    if (!events()) return;
    events()->ProgressChanged(0, 100);
    events()->DocumentComplete();
    events()->DownloadComplete();
  }

  static void OnFound(WebKitFindController*, guint, gpointer data) {
    static_cast<WebKitBackend*>(data)->FindAnswered(true);
  }
  static void OnNotFound(WebKitFindController*, gpointer data) {
    static_cast<WebKitBackend*>(data)->FindAnswered(false);
  }
  void FindAnswered(bool found) {
    auto done = std::move(find_done_);
    find_done_ = nullptr;
    if (done) RunReported([&] { done(found); });
  }

  void DropView() {
    DropWrittenFile();
    if (refused_settle_) g_source_remove(refused_settle_);
    refused_settle_ = 0;
    if (process_start_) g_source_remove(process_start_);
    process_start_ = 0;
    painted_handler_ = 0;
    if (!view_) return;
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(web_view()), this);
    webkit_web_view_stop_loading(web_view());
    if (GtkWidget* parent = gtk_widget_get_parent(view_.get())) {
      gtk_container_remove(GTK_CONTAINER(parent), view_.get());
    }
    view_.reset();
  }

  void EndPageProcess() override {
    DropWrittenFile();
    webkit_web_view_terminate_web_process(web_view());
  }

  static gboolean OnPaintedBeforeProcess(GtkWidget* view, cairo_t*, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    g_signal_handler_disconnect(view, self->painted_handler_);
    self->painted_handler_ = 0;
    // Right after the paint, before anything else waiting.
    self->process_start_ = g_idle_add_full(
        G_PRIORITY_HIGH,
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<WebKitBackend*>(data);
          self->process_start_ = 0;
          // A load asked for meanwhile has started the process itself.
          if (!self->committed_ && !webkit_web_view_is_loading(self->web_view())) {
            const GObjectPtr<GtkWidget> helper(GTK_WIDGET(
                g_object_ref_sink(webkit_web_view_new_with_related_view(self->web_view()))));
          }
          return G_SOURCE_REMOVE;
        },
        self, nullptr);
    return FALSE;
  }

  static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    // A load that was on its way when the process went never finishes.
    self->page_arriving_ = false;
    if (self->events()) self->events()->PageProcessEnded();
  }

  // The dialog is kept and answered later, when the shell has its answer:
  // nothing waits here, and the rest of the program goes on meanwhile.
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    ScriptDialogRequest request;
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    switch (type) {
      case WEBKIT_SCRIPT_DIALOG_ALERT:
        request.kind = ScriptDialogKind::kAlert;
        break;
      case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        request.kind = ScriptDialogKind::kConfirm;
        break;
      case WEBKIT_SCRIPT_DIALOG_PROMPT:
        request.kind = ScriptDialogKind::kPrompt;
        if (const char* text = webkit_script_dialog_prompt_get_default_text(dialog))
          request.default_text = text;
        break;
      case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        request.kind = ScriptDialogKind::kBeforeUnload;
        break;
    }
    if (const char* message = webkit_script_dialog_get_message(dialog)) request.message = message;
    // Without a listener the page gets Cancel at once.
    if (!self->events()) return TRUE;
    // The last reference closes the dialog, answered or not: an answer never
    // given is Cancel. An answer given while the signal runs is only set:
    // WebKit closes the dialog itself as the signal returns, and a close
    // from inside the signal would pull the dialog from under it.
    std::shared_ptr<WebKitScriptDialog> held(webkit_script_dialog_ref(dialog),
                                             webkit_script_dialog_unref);
    struct State {
      bool answered = false;
      bool in_signal = true;
    };
    auto state = std::make_shared<State>();
    self->events()->ScriptDialog(
        request, [held, state, type](bool accepted, const std::string& text) mutable {
          if (state->answered || !held) return;
          state->answered = true;
          if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM ||
              type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
            webkit_script_dialog_confirm_set_confirmed(held.get(), accepted);
          } else if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && accepted) {
            webkit_script_dialog_prompt_set_text(held.get(), text.c_str());
          }
          if (!state->in_signal) webkit_script_dialog_close(held.get());
          held.reset();
        });
    state->in_signal = false;
    return TRUE;
  }

  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    if (!self->events()) return nullptr;
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    auto* target = static_cast<WebKitBackend*>(self->events()->NewWindow(
        uri ? uri : "", webkit_navigation_action_is_user_gesture(action)));
    // WebKit loads the new window's page into the view handed back.
    return target ? target->view_.get() : nullptr;
  }

  static void AddText(GVariantBuilder& args, const char* name, std::string_view text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    g_variant_builder_add(&args, "{sv}", name, g_variant_new_take_string(valid));
  }

  void RunScript(const char* body, GVariant* args, DocumentCallback done) {
    auto* pending = new DocumentCallback(std::move(done));
    webkit_web_view_call_async_javascript_function(web_view(), body, -1, args, nullptr, nullptr,
                                                   cancellable_.get(), OnScriptDone, pending);
  }

  static void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<DocumentCallback> done(static_cast<DocumentCallback*>(data));
    GErrorSlot error;
    const GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(source), result, error.out()));
    bool ok = false;
    std::string text;
    if (value && !jsc_value_is_null(value.get()) && !jsc_value_is_undefined(value.get())) {
      const GCharPtr s(jsc_value_to_string(value.get()));
      ok = s != nullptr;
      if (s) text = s.get();
    }
    RunReported([&] { (*done)(ok, text); });
  }

  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    BackendEvents* events = self->events();
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        // Another page is on its way: what was left to write goes.
        if (self->written_ && self->written_->writing) self->DropWrittenFile();
        self->page_arriving_ = false;
        if (events) events->DownloadBegin();
        break;
      case WEBKIT_LOAD_COMMITTED:
        self->allowed_in_flight_ = false;
        self->committed_ = true;
        self->page_arriving_ = true;
        if (events) events->NavigateComplete();
        break;
      case WEBKIT_LOAD_FINISHED:
        self->allowed_in_flight_ = false;
        if (self->written_ && !self->written_->writing) {
          const char* uri = webkit_web_view_get_uri(self->web_view());
          if (uri && Normalized(uri) == self->written_->uri) {
            // The first screen is on show: the load goes on with the rest.
            self->written_->writing = true;
            self->WriteNextSlice();
            break;
          }
          self->DropWrittenFile();
        }
        // A failed load ends here too, after the error page is decided.
        self->LoadEnded();
        break;
      case WEBKIT_LOAD_REDIRECTED:
        break;
    }
  }

  static void OnTitle(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    // A file being written has its title once it is whole: meanwhile its
    // document starts anew, without one.
    if (self->written_ && self->written_->writing) return;
    self->ReportTitle();
  }
  void ReportTitle() {
    const char* title = webkit_web_view_get_title(web_view());
    reported_title_ = title ? title : "";
    if (events()) events()->TitleChanged(reported_title_);
  }

  static void OnProgress(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    if (!webkit_web_view_is_loading(self->web_view())) return;
    const double p = webkit_web_view_get_estimated_load_progress(self->web_view());
    if (self->events())
      self->events()->ProgressChanged(static_cast<int>(std::lround(p * 100)), 100);
  }

  static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    std::string text;
    if (webkit_hit_test_result_context_is_link(hit)) {
      const char* uri = webkit_hit_test_result_get_link_uri(hit);
      if (uri) text = uri;
    }
    if (text == self->status_text_) return;
    self->status_text_ = text;
    if (self->events()) self->events()->StatusTextChanged(text);
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    if (!(event->state & GDK_CONTROL_MASK) || !self->events()) return FALSE;
    double dy = 0;
    if (event->direction == GDK_SCROLL_UP) dy = -1;
    if (event->direction == GDK_SCROLL_DOWN) dy = 1;
    if (event->direction == GDK_SCROLL_SMOOTH) dy = event->delta_y;
    // Ctrl with a sideways scroll is the page's.
    if (dy == 0) return FALSE;
    self->events()->MouseCommand(dy < 0 ? PageMouseCommand::kZoomIn : PageMouseCommand::kZoomOut);
    return TRUE;
  }

  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    if (event->type != GDK_BUTTON_PRESS || !self->events()) return FALSE;
    // The mouse's thumb buttons.
    if (event->button == 8) self->events()->MouseCommand(PageMouseCommand::kBack);
    if (event->button == 9) self->events()->MouseCommand(PageMouseCommand::kForward);
    return event->button == 8 || event->button == 9;
  }

  // The link menu's "Open Link in New Tab" and "Open Link in New Window":
  // both open a tab, the second one shown.
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                WebKitHitTestResult* hit, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    if (!webkit_hit_test_result_context_is_link(hit)) return FALSE;
    const char* uri = webkit_hit_test_result_get_link_uri(hit);
    if (!uri) return FALSE;
    int position = 0;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next, ++position) {
      auto* item = static_cast<WebKitContextMenuItem*>(l->data);
      if (webkit_context_menu_item_get_stock_action(item) ==
          WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW) {
        webkit_context_menu_remove(menu, item);
        webkit_context_menu_insert(menu, self->LinkMenuItem(uri, true), position);
        webkit_context_menu_insert(menu, self->LinkMenuItem(uri, false), position);
        return FALSE;
      }
    }
    webkit_context_menu_prepend(menu, self->LinkMenuItem(uri, true));
    webkit_context_menu_prepend(menu, self->LinkMenuItem(uri, false));
    return FALSE;
  }

  WebKitContextMenuItem* LinkMenuItem(const char* uri, bool foreground) {
    GObjectPtr<GSimpleAction>& action = foreground ? open_shown_action_ : open_behind_action_;
    if (!action) {
      action.reset(g_simple_action_new(foreground ? "open-link-shown" : "open-link-behind",
                                       G_VARIANT_TYPE_STRING));
      g_signal_connect(action.get(), "activate",
                       G_CALLBACK(+[](GSimpleAction* a, GVariant* target, gpointer data) {
                         auto* self = static_cast<WebKitBackend*>(data);
                         if (!self->events() || !target) return;
                         self->events()->OpenLinkInTab(g_variant_get_string(target, nullptr),
                                                       a == self->open_shown_action_.get());
                       }),
                       this);
    }
    return webkit_context_menu_item_new_from_gaction(
        G_ACTION(action.get()), foreground ? "Open Link in New Window" : "Open Link in New Tab",
        g_variant_new_string(uri));
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    if (!self->events()) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ||
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // A click on a link with the middle button or a modifier opens it in
      // another tab, whatever the link's own target.
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      if (webkit_navigation_action_get_navigation_type(action) ==
          WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        const guint mods = webkit_navigation_action_get_modifiers(action);
        const LinkOpening opening =
            LinkOpeningFor(webkit_navigation_action_get_mouse_button(action),
                           mods & GDK_CONTROL_MASK, mods & GDK_SHIFT_MASK);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        if (opening != LinkOpening::kHere && uri) {
          webkit_policy_decision_ignore(decision);
          self->events()->OpenLinkInTab(uri, opening == LinkOpening::kForegroundTab);
          return TRUE;
        }
      }
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (self->reach_.user_navigation_only) {
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      if (!self->UserMayLeave(action, request ? webkit_uri_request_get_uri(request) : nullptr)) {
        webkit_policy_decision_ignore(decision);
        if (!self->refused_settle_) self->refused_settle_ = g_idle_add(OnRefusedSettled, self);
        return TRUE;
      }
    }
    // WebKit asks about the frames of a page too, and does not say which
    // frame a navigation is for. While a committed page is still arriving,
    // a navigation nobody clicked for is the page filling its own frames:
    // not a navigation of the tab.
    if (self->page_arriving_ && !webkit_navigation_action_is_user_gesture(action)) return FALSE;
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    bool cancel = false;
    self->events()->BeforeNavigate(uri ? uri : "", cancel);
    if (!cancel) return FALSE;
    webkit_policy_decision_ignore(decision);
    // WebKit has already shown the start of the load it is now told to drop
    // and never reports its end: end it once WebKit has settled, unless
    // another load has started meanwhile.
    if (!self->refused_settle_) self->refused_settle_ = g_idle_add(OnRefusedSettled, self);
    return TRUE;
  }

  static gboolean OnRefusedSettled(gpointer data) {
    auto* self = static_cast<WebKitBackend*>(data);
    self->refused_settle_ = 0;
    if (self->view_ && !webkit_web_view_is_loading(self->web_view()) && self->events()) {
      self->events()->ProgressChanged(0, 100);
    }
    return G_SOURCE_REMOVE;
  }

  GObjectPtr<GtkWidget> view_;
  GObjectPtr<GCancellable> cancellable_;
  bool committed_ = false;
  // StartPageProcess has run, or the view came with its opener's process.
  bool process_started_ = false;
  // StartPageProcess waits for the view's next paint, then for the paint to
  // end.
  gulong painted_handler_ = 0;
  guint process_start_ = 0;
  // The idle call that ends a refused navigation's progress.
  guint refused_settle_ = 0;
  // Between the commit of a page and the end of its load.
  bool page_arriving_ = false;
  std::string status_text_;
  std::string user_agent_;
  bool passive_ = false;
  PageReach reach_;
  // The address of the load the shell asked for, until WebKit asks about it;
  // a reload or a step in the history the shell asked for.
  std::string shell_load_;
  // A file loaded a screen at a time (LoadWrittenFile): its bytes, how many
  // of them the page has been given, and whether they are being written
  // (or the first screen is still on its way).
  struct WrittenFile {
    std::string uri;
    // The shell's bytes, and the text in them.
    std::shared_ptr<const std::string> owner;
    std::string_view bytes;
    size_t at = 0;
    bool writing = false;
  };
  std::unique_ptr<WrittenFile> written_;
  // The address of the written file whose first screen was shown last.
  std::string written_shown_;
  // The title last told.
  std::string reported_title_;
  // Answers of the page about slices of a file dropped meanwhile find it
  // gone; so do answers that arrive after this backend is gone.
  std::shared_ptr<unsigned> written_turn_ = std::make_shared<unsigned>(0);
  bool shell_reload_ = false;
  bool shell_history_ = false;
  // A navigation let through has not yet committed: its redirects go too.
  bool allowed_in_flight_ = false;
  bool held_ = false;
  std::function<void(bool)> find_done_;
  // The link menu's actions, made on first use; their target is the link.
  GObjectPtr<GSimpleAction> open_behind_action_;
  GObjectPtr<GSimpleAction> open_shown_action_;
};

}  // namespace

void ConfigureWebEngine(const std::string& cookie_folder, bool ephemeral) {
  static bool configured = false;
  if (!configured && ephemeral) Private() = {true, cookie_folder};
  WebKitWebContext* context = SharedContext();
  if (configured) return;
  configured = true;
  if (cookie_folder.empty() || ephemeral) return;
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
  const std::string path = cookie_folder + "cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(cookies, path.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

bool WebEngineSandboxed() { return webkit_web_context_get_sandbox_enabled(SharedContext()); }

std::unique_ptr<BrowserBackend> WebKitEngine::NewBackend() {
  return std::unique_ptr<BrowserBackend>(new WebKitBackend());
}

std::string WebKitEngine::Version() const {
  return std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

namespace {

constexpr auto kCacheData = static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
                                                                WEBKIT_WEBSITE_DATA_DISK_CACHE);

// Cookies and everything else a site keeps in the engine.
constexpr auto kSiteStorageData = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_SESSION_STORAGE |
    WEBKIT_WEBSITE_DATA_LOCAL_STORAGE | WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES |
    WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_HSTS_CACHE |
    WEBKIT_WEBSITE_DATA_ITP | WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS |
    WEBKIT_WEBSITE_DATA_DOM_CACHE | WEBKIT_WEBSITE_DATA_DEVICE_ID_HASH_SALT);

// Asks the engine to remove its data of `types` stored in the last
// `span_us` (all of it for 0); `done`, when given, turns true once it has.
void StartDataClear(WebKitWebsiteDataTypes types, GTimeSpan span_us, std::shared_ptr<bool> done) {
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(SharedContext());
  webkit_website_data_manager_clear(
      data, types, span_us, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<bool>> done(static_cast<std::shared_ptr<bool>*>(data));
        webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                 nullptr);
        if (*done) **done = true;
      },
      new std::shared_ptr<bool>(std::move(done)));
}

// The engine writes a resource to its disk cache about a second after the
// download, and a clear does not stop a write already queued: a stylesheet
// that arrived just before the clear lands on disk after it and is served
// from there on the next visit. A second clear once those writes are done
// removes it.
constexpr guint kLateWritesClearMs = 2000;
guint g_late_writes_clear = 0;

// Clears the caches of the last `span_us` now, waiting for it, and once
// more when the late writes are done. Answers whether the first finished.
bool ClearCacheTwice(GTimeSpan span_us) {
  auto done = std::make_shared<bool>(false);
  StartDataClear(kCacheData, span_us, done);
  // A clean-up the engine never finishes must not hold the window forever.
  WaitUntil([&] { return *done; }, 15000);
  if (g_late_writes_clear) g_source_remove(g_late_writes_clear);
  // The second clear reaches back as far as the first did, and over the
  // wait besides.
  static GTimeSpan late_span = 0;
  late_span = span_us == 0 ? 0 : span_us + (kLateWritesClearMs + 1000) * G_TIME_SPAN_MILLISECOND;
  g_late_writes_clear = g_timeout_add(
      kLateWritesClearMs,
      [](gpointer) -> gboolean {
        g_late_writes_clear = 0;
        StartDataClear(kCacheData, late_span, nullptr);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  return *done;
}

}  // namespace

void WebKitEngine::SetDownloadEvents(DownloadEvents* events) {
  SharedContext();
  DownloadListener() = events;
}

void WebKitEngine::ClearCache() { ClearCacheTwice(0); }

bool WebKitEngine::ClearSiteData(SiteData kinds, int64_t span_us) {
  bool finished = true;
  if (kinds.cookies) {
    // The engine keeps no time for a cookie, and a clear of the last hour
    // would leave every one in place: cookies go whatever the span.
    auto storage_done = std::make_shared<bool>(false);
    auto cookies_done = std::make_shared<bool>(false);
    StartDataClear(
        static_cast<WebKitWebsiteDataTypes>(kSiteStorageData & ~WEBKIT_WEBSITE_DATA_COOKIES),
        span_us, storage_done);
    StartDataClear(WEBKIT_WEBSITE_DATA_COOKIES, 0, cookies_done);
    WaitUntil([&] { return *storage_done && *cookies_done; }, 15000);
    finished = *storage_done && *cookies_done;
  }
  if (kinds.cache) finished = ClearCacheTwice(span_us) && finished;
  return finished;
}

}  // namespace orv
