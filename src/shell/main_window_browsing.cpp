// Keys every browser has, links the user opens in other tabs, the zoom of
// each site and the tabs closed this run.
#include <algorithm>

#include "app/app.h"
#include "favorites/add_favorite_dialog.h"
#include "favorites/favorites_window.h"
#include "platform/error_report.h"
#include "platform/files.h"
#include "shell/main_window.h"
#include "shell/site_zoom.h"

namespace orv {

namespace {

// Zoom changes come in bursts (a turn of the wheel): the file is written
// once the burst is over.
constexpr unsigned kZoomSaveDelayMs = 500;

}  // namespace

void TMainForm::ReloadPageClick() {
  if (TWebBrowser* wb = GetCurrentWB()) wb->Refresh();
}

void TMainForm::ReloadPageFreshClick() {
  if (TWebBrowser* wb = GetCurrentWB()) wb->RefreshBypassingCache();
}

// True when the focused widget is the page's own widget or lies inside it. False when there is no
// active browser or nothing in the window has the keyboard.
bool TMainForm::PageHasKeyboard() {
  TWebBrowser* wb = GetCurrentWB();
  Gtk::Widget* focus = get_focus();
  if (!wb || !focus) return false;
  GtkWidget* page = wb->Widget();
  return focus->gobj() == page || gtk_widget_is_ancestor(focus->gobj(), page);
}

// --- Zoom ------------------------------------------------------------------

SiteZoom& TMainForm::Zooms() {
  // Zoom.cfg is read once, on first use. A file that cannot be read gives an empty IniFile, so the
  // zoom starts with no stored sites.
  if (!site_zoom_) {
    site_zoom_ = std::make_unique<SiteZoom>(
        SiteZoom::Read(ReadSettingsFile(OrvindelDir() + kZoomFile).value_or(IniFile())));
  }
  return *site_zoom_;
}

void TMainForm::ApplySiteZoom(TWebBrowser& browser) {
  const std::string site = SiteZoom::SiteOf(browser.LocationURL());
  // A page without a site keeps the zoom the user gave it.
  if (!site.empty()) browser.SetZoom(Zooms().ZoomOf(site));
  // Only the active tab's browser drives the toolbar's zoom button.
  if (&browser == GetCurrentWB()) ShowZoom();
}

void TMainForm::ChangeZoom(int steps) {
  TWebBrowser* wb = GetCurrentWB();
  if (!wb) return;
  // Zero steps means reset to 1.0 (100 %). Any other count is stepped from the page's present
  // zoom.
  const double factor = steps == 0 ? 1.0 : SiteZoom::Step(wb->Zoom(), steps);
  wb->SetZoom(factor);
  const std::string site = SiteZoom::SiteOf(wb->LocationURL());
  if (!site.empty()) {
    Zooms().Set(site, factor);
    // Every tab of the site shows it at the same zoom.
    for (Tab& tab : tabs_) {
      if (tab.browser && SiteZoom::SiteOf(tab.browser->LocationURL()) == site) {
        tab.browser->SetZoom(factor);
      }
    }
    // Each change in a burst cancels the pending write and starts a new one. The file is written
    // once, 500 ms after the last change. track_obj ties the timeout to the window, and returning
    // false makes it fire only once.
    zoom_save_.disconnect();
    zoom_save_ = Glib::signal_timeout().connect(sigc::track_obj(
                                                    [this] {
                                                      SaveZoom();
                                                      return false;
                                                    },
                                                    *this),
                                                kZoomSaveDelayMs);
  }
  ShowZoom();
}

void TMainForm::SaveZoom() {
  // A pending timed write is dropped here too, so a direct call is not followed by a second write.
  zoom_save_.disconnect();
  // Zooms() was never called this run, so nothing was read or changed.
  if (!site_zoom_) return;
  const std::string path = OrvindelDir() + kZoomFile;
  RunGuarded([&] {
    // The write starts from the file as it is on disk rather than from an empty one.
    IniFile file = ReadSettingsFile(path).value_or(IniFile());
    site_zoom_->Write(file);
    WriteFileAtomic(path, file.Serialize());
  });
}

void TMainForm::ShowZoom() {
  TWebBrowser* wb = GetCurrentWB();
  // Rounds to the nearest percent: 0.667 gives 66.7 + 0.5 = 67.2, which becomes 67. With no
  // browser the value is 100, which hides the button.
  const int percent = wb ? static_cast<int>(wb->Zoom() * 100 + 0.5) : 100;
  zoom_button_.set_label(std::to_string(percent) + " %");
  zoom_button_.set_visible(percent != 100);
}

void TMainForm::ZoomInClick() { ChangeZoom(1); }
void TMainForm::ZoomOutClick() { ChangeZoom(-1); }
void TMainForm::ZoomResetClick() { ChangeZoom(0); }

// --- Tabs --------------------------------------------------------------------

void TMainForm::SelectTabNumber(int n) {
  const int count = nbook.PageCount();
  // With 5 tabs, n = 0 picks index 4. Ctrl+8 gives index 7, which is out of range, so nothing
  // happens.
  const int index = n == 0 ? count - 1 : n - 1;
  if (index >= 0 && index < count) nbook.SetActivePageIndex(index);
}

void TMainForm::NextTabClick() {
  const int count = nbook.PageCount();
  if (count > 1) nbook.SetActivePageIndex((nbook.ActivePageIndex() + 1) % count);
}

void TMainForm::PreviousTabClick() {
  const int count = nbook.PageCount();
  // Adding count before the modulo keeps the result from going negative: with 4 tabs, index 0 goes
  // to 3.
  if (count > 1) nbook.SetActivePageIndex((nbook.ActivePageIndex() + count - 1) % count);
}

void TMainForm::KeepClosedTab(TWebBrowser& browser) {
  const std::string address = browser.LocationURL();
  // Blank pages are not worth reopening and are not kept.
  if (address.empty() || address == "about:blank") return;
  closed_tabs_.push_back({address, browser.SessionState()});
  // The oldest entry is dropped once there are more than 10.
  if (closed_tabs_.size() > kClosedTabsKept) closed_tabs_.erase(closed_tabs_.begin());
}

void TMainForm::ReopenClosedTabClick() {
  if (closed_tabs_.empty()) return;
  // The entry is moved out before pop_back destroys it.
  const SessionTab closed = std::move(closed_tabs_.back());
  closed_tabs_.pop_back();
  // The blank address loads nothing; RestoreTab then brings back the page and its history.
  TTabExtSheet* page = OpenTab(" ", closed.address);
  TWebBrowser* browser = page ? BrowserOf(*page) : nullptr;
  if (!browser) return;
  RestoreTab(*browser, closed);
  e3.set_text(closed.address);
}

void TMainForm::OpenLinkInTab(const std::string& uri, bool foreground) {
  TTabExtSheet* page = OpenTab(uri, uri, foreground);
  // A background tab leaves the address bar showing the active tab's page.
  if (page && foreground) e3.set_text(uri);
}

void TMainForm::AddToFavoritesClick() {
  // The Add dialog opens only when the favorites window does not refuse adding.
  if (!app_.ffavorit().RefuseAdding(this)) app_.faddfav().ShowModal(this);
}

}  // namespace orv
