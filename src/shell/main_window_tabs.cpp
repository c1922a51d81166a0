// The tabs, each a page with its browser, the toolbar that serves the
// active one, and the tab commands.
#include "app/app.h"
#include "common/text.h"
#include "platform/error_report.h"
#include "platform/main_loop.h"
#include "shell/main_window.h"
#include "ui/services.h"

namespace orv {

TMainForm::Tab* TMainForm::TabOf(const TTabExtSheet* page) {
  for (auto& tab : tabs_) {
    if (tab.sheet.get() == page) return &tab;
  }
  return nullptr;
}

TWebBrowser* TMainForm::BrowserOf(const TTabExtSheet& page) {
  Tab* tab = TabOf(&page);
  return tab ? tab->browser.get() : nullptr;
}

TTabExtSheet* TMainForm::PageOf(const TWebBrowser& browser) {
  for (auto& tab : tabs_) {
    if (tab.browser.get() == &browser) return tab.sheet.get();
  }
  return nullptr;
}

TWebBrowser* TMainForm::GetCurrentWB() {
  TTabExtSheet* page = nbook.ActivePage();
  return page ? BrowserOf(*page) : nullptr;
}

TWebBrowser* TMainForm::FirstBrowser() {
  TTabExtSheet* page = nbook.Pages(0);
  return page ? BrowserOf(*page) : nullptr;
}

void TMainForm::PlaceToolbar() {
  toolbar_area_.set_name("toolbar_area");
  toolbar_area_.pack_start(jsand, Gtk::PACK_SHRINK);
  toolbar_area_.pack_start(topline, Gtk::PACK_SHRINK);
  nbook.SetPageHeader(&toolbar_area_);
  // The progress strip stands for the address bar while the bar is hidden:
  // its hint is the address.
  e3.signal_changed().connect([this] {
    const Glib::ustring address = e3.get_text();
    topline.set_tooltip_text(address);
    gpt.set_tooltip_text(address);
  });
}

void TMainForm::FollowActiveTab() {
  TTabExtSheet* page = nbook.ActivePage();
  TWebBrowser* browser = page ? BrowserOf(*page) : nullptr;
  if (browser == followed_) return;
  // The list belonged to the text typed over the tab that was active.
  CloseSuggestions();
  for (auto& c : followed_connections_) c.disconnect();
  followed_connections_.clear();
  followed_ = browser;
  if (!browser) return;
  TWebBrowser& b = *browser;
  followed_connections_ = {
      b.SignalBeforeNavigate.Connect(
          [this](TWebBrowser& s, const std::string& u, bool& c) { ActiveBeforeNavigate(s, u, c); }),
      b.SignalDownloadBegin.Connect([this](TWebBrowser& s) { wbDownloadBegin(s); }),
      b.SignalProgressChange.Connect(
          [this](TWebBrowser& s, int p, int m) { wbProgressChange(s, p, m); }),
      b.SignalStatusTextChange.Connect(
          [this](TWebBrowser& s, const std::string& t) { wbStatusTextChange(s, t); }),
      b.SignalTitleChange.Connect(
          [this](TWebBrowser& s, const std::string& t) { ActiveTitleChange(s, t); }),
      b.SignalDocumentComplete.Connect([this](TWebBrowser& s) { wbDocumentComplete(s); }),
      b.SignalDownloadComplete.Connect([this](TWebBrowser& s) { ActiveDownloadComplete(s); }),
      // The page's process ended: its notice stands in the page area, and
      // the address bar keeps the address for Refresh.
      b.SignalPageEnded.Connect([this](TWebBrowser& s) {
        ResetProgress();
        ShowStop(false);
        if (!TypingAddress()) e3.set_text(s.LocationURL());
      }),
  };
}

void TMainForm::ReleaseBrowser(Tab& tab) {
  if (tab.browser && tab.browser.get() == followed_) {
    for (auto& c : followed_connections_) c.disconnect();
    followed_connections_.clear();
    followed_ = nullptr;
  }
  tab.browser.reset();
}

TMainForm::Tab& TMainForm::AddTab(int position) {
  auto sheet = std::make_unique<TTabExtSheet>();
  nbook.AddPage(*sheet, position);
  // The strip answers every colour with its own fixed scheme; every tab is
  // given the same, so the first one looks like all the others.
  sheet->Colors().SetActiveFill1(0xF1F8F8);
  sheet->Colors().SetActiveFill2(0xF1F8F8);
  sheet->Colors().SetInActivefill1(0xFFFFFF);
  sheet->Colors().SetInActivefill2(0xFEDBC8);
  sheet->Colors().SetActiveFontColor(0);
  sheet->Colors().SetInActiveFontColor(0);
  tabs_.push_back({std::move(sheet), nullptr});
  return tabs_.back();
}

void TMainForm::DestroyPage(TTabExtSheet* page) {
  Tab* tab = TabOf(page);
  if (!tab || nbook.IndexOf(*page) == 0) return;
  destroying_page_ = true;
  if (nbook.IndexOf(*page) >= 0) nbook.RemovePage(*page);
  destroying_page_ = false;
  if (tab->browser) RunGuarded([&] { KeepClosedTab(*tab->browser); });
  ReleaseBrowser(*tab);
  tabs_.remove_if([page](const Tab& t) { return t.sheet.get() == page; });
  SessionChanged();
}

TTabExtSheet* TMainForm::OpenTab(const std::string& address, const std::string& caption,
                                 bool activate) {
  TTabExtSheet* page = nullptr;
  const bool made = RunGuarded([&] {
    if (activate) SetSecureLook(false);
    Tab& tab = AddTab(nbook.ActivePageIndex() + 1);
    page = tab.sheet.get();
    page->SetCaption(caption);
    tab.browser = app_.NewBrowser(BrowserPurpose::kTab);
    page->pack_start(*Glib::wrap(tab.browser->Widget()), Gtk::PACK_EXPAND_WIDGET);
    tab.browser->SetSilent(true);
    tab.browser->SetVisible(true);
    page->show();
    // The tab's own handlers come first, as on the first tab: the window's
    // follow once the tab becomes active.
    WireTab(*tab.browser);
    if (activate) nbook.SetActivePage(page);
    page->SetCaption(tab.browser->LocationURL());
    if (!TrimBlanks(address).empty()) tab.browser->Navigate(address);
  });
  if (!made) {
    DestroyPage(page);
    page = nullptr;
  }
  return page;
}

void TMainForm::NewTab20Click() {
  OpenTab(" ", "Blank Page");
  if (Settings.NewTabOpensHome) {
    if (TWebBrowser* wb = GetCurrentWB()) wb->Navigate(Settings.HomePage);
  }
  // What the user types next goes to the new tab's address bar; what was
  // typed there while the tab was made stays, and is not selected.
  if (!TypingAddress()) FocusAddressBar();
}

void TMainForm::nbookChange() {
  TWebBrowser* browser = nullptr;
  RunGuarded([&] {
    if (TTabExtSheet* page = nbook.ActivePage()) browser = BrowserOf(*page);
    // The toolbar now speaks for this tab alone.
    FollowActiveTab();
    ResetProgress();
    htttpsClick();
    ShowZoom();
    SessionChanged();
  });
  if (!browser) return;
  CurrentPageTitle = browser->TabTitle;
  // Text typed for the tab that was active is given up. Keys that arrive
  // while pending events run are typed for this tab, already active: its
  // address does not replace them.
  address_typed_ = false;
  const AliveGuard::Token alive = browser->Watch();
  ProcessPendingEvents();
  if (alive) ShowAddress(browser->LocationURL());
  ProcessPendingEvents();
}

void TMainForm::CloseTabs1Click() {
  const int p = nbook.ActivePageIndex();
  if (p <= 0) return;
  RunGuarded([&] {
    ProcessPendingEvents();
    TTabExtSheet* page = nbook.Pages(p);
    nbook.SetActivePageIndex(0);
    if (TWebBrowser* first = FirstBrowser()) e3.set_text(first->LocationURL());
    DestroyPage(page);
    htttpsClick();
  });
}

void TMainForm::nbookTabClose(int, bool& can_close) { can_close = nbook.ActivePageIndex() != 0; }

void TMainForm::CloseAllTabs1Click() {
  RunGuarded([&] {
    nbook.SetActivePageIndex(0);
    for (int i = nbook.PageCount() - 1; i >= 1; --i) DestroyPage(nbook.Pages(i));
    if (TWebBrowser* first = FirstBrowser()) e3.set_text(first->LocationURL());
    if (TWebBrowser* wb = GetCurrentWB()) wb->Navigate(Settings.HomePage);
  });
}

void TMainForm::CloseOtherTabs1Click() {
  TWebBrowser* current = GetCurrentWB();
  TWebBrowser* first = FirstBrowser();
  if (!current || !first) return;
  const std::string address = current->LocationURL();
  // The page is loaded again in the first tab, not moved there.
  first->Navigate(address);
  for (int i = nbook.PageCount() - 1; i >= 0; --i) {
    nbook.SetActivePageIndex(i);
    CloseTabs1Click();
  }
  nbook.SetActivePageIndex(0);
  e3.set_text(address);
}

TWebBrowser& TMainForm::StagingBrowser() {
  if (!wb666_) {
    // Off screen and never shown: only its document is used.
    wb666_window_ = std::make_unique<Gtk::OffscreenWindow>();
    wb666_window_->set_default_size(800, 600);
    wb666_ = app_.NewBrowser(BrowserPurpose::kStaging);
    wb666_->SetSilent(true);
    wb666_window_->add(*Glib::wrap(wb666_->Widget()));
    wb666_window_->show_all();
  }
  return *wb666_;
}

void TMainForm::DuplicateTab1Click() {
  // No guard: a page without a document stops the command with a message.
  TWebBrowser* current = GetCurrentWB();
  if (!current) return;
  TWebBrowser& staging = StagingBrowser();
  staging.Navigate(current->LocationURL());
  staging.WaitUntilComplete();
  // The copy carries the page as it looks now, script changes included.
  staging.SetBodyHtml(current->BodyHtml());
  e3.set_text(current->LocationURL());
  OpenTab(" ", "Blank Page");
  TWebBrowser* copy = GetCurrentWB();
  if (!copy || copy == current) return;
  copy->Navigate(staging.LocationURL());
  copy->WaitUntilComplete();
  copy->SetBodyHtml(staging.BodyHtml());
  copy->GrabFocus();
}

void TMainForm::op1Click() {
  Settings.TabPosition = 0;
  nbook.SetTabPosition(TabPosition::tpTop);
  barontopClick();
}

void TMainForm::Bottom1Click() {
  Settings.TabPosition = 3;
  nbook.SetTabPosition(TabPosition::tpBottom);
  barontopClick();
}

void TMainForm::NewSession1Click() {
  // Exactly one new instance, started as the first one was: no arguments,
  // and running on its own rather than handing over to this one.
  services_.launcher->StartNewInstance(services_.folders.program_path, {});
}

void TMainForm::PrivateWindow1Click() {
  // A program of its own, as New Session's is: its engine, its folder and
  // its end are apart from this window's.
  services_.launcher->StartNewInstance(services_.folders.program_path, {"--private"});
}

}  // namespace orv
