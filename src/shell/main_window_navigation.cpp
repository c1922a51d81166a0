// The address bar, the navigation buttons, the periodic check and what the
// tab browsers' page events show in the window.
#include <algorithm>

#include "app/app.h"
#include "common/navigate_address.h"
#include "common/text.h"
#include "history/history_store.h"
#include "pagetools/search_engines.h"
#include "platform/error_report.h"
#include "platform/files.h"
#include "platform/main_loop.h"
#include "shell/floating_bar_window.h"
#include "shell/main_window.h"
#include "shell/page_captions.h"
#include "shell/redirect_notice_window.h"
#include "ui/services.h"

namespace orv {

void TMainForm::WireTab(TWebBrowser& b) {
  b.SignalTitleChange.Connect(
      [this](TWebBrowser& s, const std::string& t) { wbTitleChange(s, t); });
  b.SignalDownloadComplete.Connect([this](TWebBrowser& s) { wbDownloadComplete(s); });
  b.SignalBeforeNavigate.Connect(
      [this](TWebBrowser& s, const std::string& u, bool& c) { wbBeforeNavigate(s, u, c); });
  b.SignalNewWindow.Connect([this](TWebBrowser& s, const std::string& u, TWebBrowser*& w, bool& c) {
    wbNewWindow2(s, u, w, c);
  });
  b.SignalOpenLinkInTab.Connect(
      [this](TWebBrowser&, const std::string& u, bool shown) { OpenLinkInTab(u, shown); });
  b.SignalNavigateComplete.Connect([this](TWebBrowser& s) {
    ApplySiteZoom(s);
    SessionChanged();
    RecordVisit(s);
  });
  b.SignalMouseCommand.Connect([this](TWebBrowser& s, PageMouseCommand command) {
    if (&s != GetCurrentWB()) return;
    switch (command) {
      case PageMouseCommand::kZoomIn:
        RunCommand("ZoomIn");
        break;
      case PageMouseCommand::kZoomOut:
        RunCommand("ZoomOut");
        break;
      case PageMouseCommand::kBack:
        RunCommand("pda");
        break;
      case PageMouseCommand::kForward:
        RunCommand("pdb");
        break;
    }
  });
}

bool TMainForm::RecordsHistory(const TWebBrowser& browser) {
  // Only the user's own tabs: the staging, side-panel and pop-up browsers
  // load pages the user did not choose to visit.
  const auto purpose = App::PurposeOf(browser);
  return purpose == BrowserPurpose::kFirstTab || purpose == BrowserPurpose::kTab;
}

void TMainForm::RecordVisit(TWebBrowser& browser) {
  if (!RecordsHistory(browser)) return;
  const std::string address = browser.LocationURL();
  // The store ignores what it does not keep; asking first spares opening
  // the database for the blank page every start shows.
  if (!IsRecordedAddress(address)) return;
  // The title arrives later, by its own change.
  app_.History().RecordVisit(address, "", HistoryNow());
}

void TMainForm::FocusAddressBar() {
  e3.grab_focus();
  e3.select_region(0, -1);
  address_held_ = true;
}

void TMainForm::ShowAddress(const std::string& uri) {
  if (TypingAddress()) return;
  e3.set_text(uri);
  // The user asked for the address bar to type over what it shows.
  if (HoldingAddressBar()) e3.select_region(0, -1);
}

void TMainForm::e3KeyPress() {
  TWebBrowser* wb = GetCurrentWB();
  if (!wb) return;
  wb->GrabFocus();
  go3Click();
}

void TMainForm::go3Click() {
  address_typed_ = false;
  address_held_ = false;
  CloseSuggestions();
  TWebBrowser* wb = GetCurrentWB();
  if (!wb) return;
  const std::string text = e3.get_text();
  // The check's answer belongs to this text and this tab, whatever the user
  // does while it waits; a tab closed meanwhile is left alone.
  const AliveGuard::Token tab = wb->Watch();
  // A local file has no server to ask; searching the web for its path
  // would never be what the user meant.
  const bool exists = IsLocalFileAddress(text, FileExists) || services_.http->Probe(text);
  if (!tab) return;
  if (exists) {
    wb->Navigate(text);
    return;
  }
  Search(wb, text);
  if (tab && wb == GetCurrentWB()) e3.set_text(LastSearchAddress);
}

void TMainForm::runClick() { Search(GetCurrentWB(), e3.get_text()); }

void TMainForm::Search(TWebBrowser* wb, const std::string& text) {
  LastSearchAddress = BuildSearchAddress(SearchEngineInUse(), text);
  if (!wb) return;
  const AliveGuard::Token tab = wb->Watch();
  wb->Navigate(LastSearchAddress);
  // The tab may be closed while its search loads.
  WaitUntil([&] { return !tab || wb->ReadyState() == TWebBrowser::kReadyStateComplete; });
}

void TMainForm::sbrefreshClick() {
  TWebBrowser* wb = GetCurrentWB();
  if (!wb) return;
  if (Settings.ClearCacheOnRefresh) ClearTemporaryInternetFiles();
  wb->Navigate(e3.get_text());
  wb->GrabFocus();
}

void TMainForm::mtf5Click() { sbrefreshClick(); }

void TMainForm::mtstopClick() {
  ResetProgress();
  if (TWebBrowser* wb = GetCurrentWB()) wb->Stop();
}

void TMainForm::pda2Click() {
  TWebBrowser* wb = GetCurrentWB();
  if (!wb) return;
  wb->Stop();
  RunGuarded([&] { wb->GoBack(); });
}

void TMainForm::pdb3Click() {
  TWebBrowser* wb = GetCurrentWB();
  if (!wb) return;
  wb->Stop();
  RunGuarded([&] { wb->GoForward(); });
}

void TMainForm::pdc3Click() {
  if (TWebBrowser* wb = GetCurrentWB()) wb->Navigate(Settings.HomePage);
}

void TMainForm::SetSecureLook(bool secure) {
  ImageType.set_from_icon_name(secure ? "channel-secure-symbolic" : "web-browser-symbolic",
                               Gtk::ICON_SIZE_MENU);
  auto style = e3panel.get_style_context();
  style->remove_class(secure ? "insecure" : "secure");
  style->add_class(secure ? "secure" : "insecure");
}

void TMainForm::htttpsClick() {
  TWebBrowser* wb = GetCurrentWB();
  if (!wb || !wb->HasDocument()) return;
  // The secure look promises a connection whose certificate passed the
  // check: an https address alone, on the engine's page about a refused
  // certificate, is no such promise.
  SetSecureLook(AsciiLower(wb->LocationURL()).rfind("https:", 0) == 0 && wb->VerifiedConnection());
}

void TMainForm::ShowStop(bool loading) {
  sbstop.set_visible(loading);
  sbrefresh.set_visible(!loading);
}

void TMainForm::ResetProgress() {
  e3.SetPosition(0);
  gpt.hide();
  // With no progress the button offers Refresh.
  ShowStop(false);
}

void TMainForm::Timer1Timer() {
  RunReported([&] {
    // Redirect mode and floating mode are plain settings that announce no
    // change; everything a page or a tab switch changes is shown by its
    // signal instead.
    if (RedirectMode) {
      ApplyRedirectLook(true);
    } else if (redirect_look_) {
      // The first check after the mode went off announces it, once.
      app_.fred().Panel1.set_text(Tfred::kOffText);
      app_.fred().ShowNotice();
      ApplyRedirectLook(false);
    }
    xDRESB.set_visible(Settings.FloatingMode);
  });
}

void TMainForm::wbBeforeNavigate(TWebBrowser& sender, const std::string& uri, bool& cancel) {
  WBBeforeNavigate2(sender, uri, cancel);
}

void TMainForm::ActiveBeforeNavigate(TWebBrowser& sender, const std::string&, bool&) {
  // Redirect mode stops every navigation of the tabs: the tab stays where it
  // was, and so does its look: its own address, Refresh showing, no progress.
  if (!RedirectMode) return;
  e3.set_text(sender.LocationURL());
  ResetProgress();
}

void TMainForm::wbDownloadBegin(TWebBrowser& sender) {
  // Pending window events are not run here: a tab switch among them would
  // leave this browser's address on the toolbar of another tab.
  ShowAddress(sender.LocationURL());
  // After the address, whose change resets the progress and the button.
  ShowStop(true);
}

void TMainForm::wbDownloadComplete(TWebBrowser&) {
  StartupFinished = true;
  // The floating bar stays above the window it serves, even where no
  // window manager keeps it there.
  RaiseFloatingBar();
}

void TMainForm::ActiveDownloadComplete(TWebBrowser& sender) {
  // Pending window events are not run first: a new tab opened among them,
  // its address bar just given the keyboard, would lose it to this page.
  // A page that finishes loading while the user types an address leaves
  // both the text and the keyboard where they are; one that finishes after
  // the user put the keyboard into the address bar leaves the keyboard.
  if (TypingAddress()) return;
  ShowAddress(sender.LocationURL());
  if (HoldingAddressBar()) return;
  RunGuarded([&] { sender.GrabFocus(); });
}

void TMainForm::wbDocumentComplete(TWebBrowser&) {
  ShowStop(false);
  htttpsClick();
}

void TMainForm::wbProgressChange(TWebBrowser&, int progress, int maximum) {
  e3.SetMax(maximum);
  e3.SetPosition(progress);
  // Stop shows exactly while there is progress to show.
  ShowStop(progress > 0);
  if (progress <= 0) {
    gpt.hide();
  } else if (!jsand.get_visible()) {
    gpt.set_fraction(maximum > 0 ? std::min(1.0, double(progress) / maximum) : 0);
    gpt.show();
  }
}

void TMainForm::wbTitleChange(TWebBrowser& sender, const std::string& title) {
  RunGuarded([&] {
    // Each browser labels its own tab, active or not.
    TTabExtSheet* page = PageOf(sender);
    if (page) page->SetImageIndex(0);
    const std::string caption = TabCaptionForTitle(title);
    if (page) {
      page->SetCaption(caption);
      page->SetHint(title);
    }
    sender.TabTitle = caption;
    LoadSiteIcon(sender);
    if (RecordsHistory(sender) && IsRecordedAddress(sender.LocationURL())) {
      app_.History().UpdateTitle(sender.LocationURL(), title);
    }
  });
}

void TMainForm::ActiveTitleChange(TWebBrowser& sender, const std::string& title) {
  RunGuarded([&] {
    CurrentPageTitle = title;
    ShowAddress(sender.LocationURL());
  });
}

void TMainForm::wbStatusTextChange(TWebBrowser&, const std::string& text) {
  // Silver View is the view at every start.
  set_title(MainCaptionForStatus(text, services_.private_window));
}

}  // namespace orv
