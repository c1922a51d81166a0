// The open tabs kept on disk while the program runs, and brought back after
// an end that was not a close.
#include "app/app.h"
#include "platform/error_report.h"
#include "platform/files.h"
#include "shell/main_window.h"
#include "shell/tab_session.h"

namespace orv {

namespace {

// A change is written at most this long after it happened, together with
// whatever else changed meanwhile.
constexpr unsigned kSessionSaveDelayMs = 1000;

}  // namespace

// Changes are gathered: while a save is pending, further changes add nothing, so three changes
// within a second give one write 1000 ms after the first. Nothing is scheduled before startup has
// finished, when no session is kept, or after the window is closed.
void TMainForm::SessionChanged() {
  if (!StartupFinished || !keeps_session_ || closed_ || session_save_.connected()) return;
  session_save_ = Glib::signal_timeout().connect(sigc::track_obj(
                                                     [this] {
                                                       SaveSession(/*closed=*/false);
                                                       // Returning false runs the timeout once; track_obj
                                                       // drops it if the form is destroyed first.
                                                       return false;
                                                     },
                                                     *this),
                                                 kSessionSaveDelayMs);
}

void TMainForm::SaveSession(bool closed) {
  // A direct call cancels any pending delayed save, so that save cannot run later and write the
  // file again.
  session_save_.disconnect();
  if (!keeps_session_) return;
  TabSession session;
  session.closed = closed;
  for (int i = 0; i < nbook.PageCount(); ++i) {
    TWebBrowser* wb = BrowserOf(*nbook.Pages(i));
    const std::string address = wb ? wb->LocationURL() : "";
    // Tabs with no browser or no address are skipped, and the active index counts only kept tabs:
    // with tabs blank, A and B, and B active, tabs become A and B with active 1.
    if (address.empty()) continue;
    if (i == nbook.ActivePageIndex()) session.active = static_cast<int>(session.tabs.size());
    session.tabs.push_back({address, wb->SessionState()});
  }
  RunGuarded([&] {
    WriteFileAtomic(OrvindelDir() + kSessionFile, SerializeSession(session));
    // The counter advances only when the write returns without error.
    ++session_writes_;
  });
}

std::optional<TabSession> TMainForm::SessionToRestore() {
  if (!keeps_session_) return std::nullopt;
  const std::string path = OrvindelDir() + kSessionFile;
  if (!FileExists(path)) return std::nullopt;
  const auto bytes = ReadFileBytes(path, kSessionFileMaxBytes);
  if (!bytes) return std::nullopt;
  auto session = ParseSession(*bytes);
  if (!session || session->tabs.empty()) return std::nullopt;
  // A session that ended with a close comes back only when ReopenTabs is set; one that did not
  // close is always offered.
  if (session->closed && !Settings.ReopenTabs) return std::nullopt;
  return session;
}

void TMainForm::RestoreTab(TWebBrowser& browser, const SessionTab& tab) {
  // When the saved state is refused, the tab at least loads its address.
  if (!browser.RestoreSessionState(tab.state)) browser.Navigate(tab.address);
}

// Expects at least one tab, as SessionToRestore never returns an empty session.
void TMainForm::RestoreSession(const TabSession& session) {
  // The first tab holds the first; the others follow in their order.
  if (TWebBrowser* first = FirstBrowser()) RestoreTab(*first, session.tabs[0]);
  for (size_t i = 1; i < session.tabs.size(); ++i) {
    nbook.SetActivePageIndex(nbook.PageCount() - 1);
    TTabExtSheet* page = OpenTab(" ", session.tabs[i].address);
    if (TWebBrowser* wb = page ? BrowserOf(*page) : nullptr) RestoreTab(*wb, session.tabs[i]);
  }
  // Clamped to the last page in case fewer tabs opened than were saved: active 4 with 3 pages
  // gives index 2.
  nbook.SetActivePageIndex(std::min(session.active, nbook.PageCount() - 1));
  if (TWebBrowser* wb = GetCurrentWB()) e3.set_text(wb->LocationURL());
  if (!session.closed) {
    // The notice shows only after an end that was not a close; a closed session reopens silently.
    restore_bar_.set_visible(true);
  }
}

void TMainForm::BuildRestoreBar() {
  restore_bar_.set_name("restorebar");
  restore_bar_.set_message_type(Gtk::MESSAGE_INFO);
  restore_label_.set_text(
      "Orvindel did not close properly last time. Its tabs have been reopened.");
  restore_label_.set_line_wrap(true);
  static_cast<Gtk::Container*>(restore_bar_.get_content_area())->add(restore_label_);
  restore_label_.show();
  restore_bar_.add_button("Start Fresh", Gtk::RESPONSE_REJECT);
  restore_bar_.set_show_close_button(true);
  // Both Start Fresh and the close button hide the bar; only Start Fresh drops the reopened tabs.
  restore_bar_.signal_response().connect([this](int response) {
    restore_bar_.hide();
    if (response == Gtk::RESPONSE_REJECT) RunReported([&] { StartFresh(); });
  });
  // The bar stays hidden when the window shows all its children; only RestoreSession makes it
  // visible.
  restore_bar_.set_no_show_all(true);
  restore_bar_.hide();
  toolbar_area_.pack_start(restore_bar_, Gtk::PACK_SHRINK);
}

void TMainForm::StartFresh() {
  nbook.SetActivePageIndex(0);
  // Pages are destroyed from the last one down to index 1, so the indices still to visit stay
  // valid; the first tab is kept and sent home.
  for (int i = nbook.PageCount() - 1; i >= 1; --i) DestroyPage(nbook.Pages(i));
  if (TWebBrowser* first = FirstBrowser()) first->Navigate(Settings.HomePage);
  e3.set_text(Settings.HomePage);
  // Schedules a save so the file soon holds only the home page.
  SessionChanged();
}

}  // namespace orv
