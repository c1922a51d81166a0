// TMainForm: the main window. Its creation brings the program up; its close
// writes everything back. It holds the tabs, each with its browser, the
// navigation toolbar that speaks for the active tab, and the page events.
#pragma once

#include <gtkmm.h>

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/alive_guard.h"
#include "common/color_dialog_state.h"
#include "common/observable.h"
#include "engine/web_browser.h"
#include "feeds/feed_discovery.h"
#include "history/suggestion_list.h"
#include "pagetools/social_bar_widget.h"
#include "platform/mail.h"
#include "shell/data_folder_dialog.h"
#include "shell/main_config.h"
#include "shell/site_zoom.h"
#include "shell/tab_session.h"
#include "shell/window_geometry.h"
#include "widgets/gauge_edit_widget.h"
#include "widgets/page_ext_control_widget.h"
#include "widgets/scrolling_text_widget.h"

namespace orv {

class App;
struct Services;
class TSuggestionPopup;

inline constexpr char kApplicationTitle[] = "Quenmar Orvindel Web Browser";

class TMainForm : public Gtk::Window {
 public:
  TMainForm(App& app, Services& services);
  ~TMainForm() override;

  // The start-up sequence; `arguments` is the command line without the
  // program name.
  void FormCreate(const std::vector<std::string>& arguments);
  void LoadSettings();
  void SaveSettings();
  void FormCloseQuery(bool& CanClose);
  void FormDestroy();

  // The pop-up menu's "Exit"; also what SIGTERM, SIGINT and SIGHUP do.
  void Exit2Click();
  // Asks the window to close, as its close box does. Answers whether it closed.
  bool RequestClose();
  bool Closed() const { return closed_; }

  // --- Tabs ---------------------------------------------------------------
  // Every tab is one of these, the first included; the first tab's rules
  // (it never closes, the others close back to it) are rules about position
  // 0 of the strip.
  struct Tab {
    std::unique_ptr<TTabExtSheet> sheet;
    std::unique_ptr<TWebBrowser> browser;
  };

  // The active tab's browser. Null when the strip has no active page or its
  // tab has no browser (before start-up made it, or after the close).
  TWebBrowser* GetCurrentWB();
  // The browser of the tab at position 0.
  TWebBrowser* FirstBrowser();
  // Opens a tab directly after the active one and makes it active, unless
  // `activate` is false. An address of blanks loads nothing. Answers the new
  // page, or null when the page could not be made (it is then taken away
  // again, silently).
  TTabExtSheet* OpenTab(const std::string& address, const std::string& caption,
                        bool activate = true);
  // The browser shown on `page`, or null.
  TWebBrowser* BrowserOf(const TTabExtSheet& page);
  // Ends the 125 ms periodic check, as the close does.
  void StopPeriodicCheck() { timer_.disconnect(); }

  void NewTab20Click();
  void CloseTabs1Click();
  void CloseAllTabs1Click();
  void CloseOtherTabs1Click();
  void DuplicateTab1Click();
  void op1Click();
  void Bottom1Click();
  void NewSession1Click();
  void PrivateWindow1Click();
  void nbookChange();
  void nbookTabClose(int index, bool& can_close);

  // --- Pop-ups and redirect mode -----------------------------------------
  void WBBeforeNavigate2(TWebBrowser& sender, const std::string& uri, bool& cancel);
  // Flips redirect mode (tab menu "Redirect to New Window").
  void RedirecttoNewWindow1Click();
  // Switches redirect mode off and hides the side panel ("Close").
  void x108Click();
  void x105Click();
  void x107Click();
  void x110Click();
  void x111Click();
  void x113Click();
  TWebBrowser* SideBrowser() { return wbr_.get(); }
  TWebBrowser* PopupCatcher() { return catcher_.get(); }
  const std::string& RedirectAddress() const { return redirect_address_; }

  // --- Quick web search, translation, social bar -------------------------
  // Quick Web Search of the page's selected text (F4).
  void sb16Click();
  void xtranslateClick();
  void gt1Click();
  void gt2Click();
  void gt3Click();
  void gt4Click();
  void snbClick();
  void xzapriClick();
  // The social bar's five site buttons.
  void s1Click();
  void s2Click();
  void s3Click();
  void s4Click();
  void s5Click();
  // "Quick Menu" (F2): shows or hides the quick panel.
  void em1Click();

  // --- Chrome: the floating bar, transparency, site icons -----------------
  // "Address Bar" (Ctrl+B): in floating mode shows or hides the navigation
  // bar; in either mode records whether it shows ("urlviden").
  void pm2Click();
  // "Floating Navigation Bar" (Ctrl+M): floating mode on or off.
  void fgmClick();
  // Shows the floating bar `bar` or the main bar's own buttons, as floating
  // mode says; the bar runs it as it is made.
  void ApplyFloatingMode(Gtk::Window& bar);
  // Puts the floating bar, if it shows, above the main window again.
  void RaiseFloatingBar();
  // "Transparent" (F10): the window's opacity at the stored value, or none.
  void ransparent1Click();
  void SetTransparent1Click();
  void ProgressBarEndColor1Click();
  // "Disable Fav Icons": site icons off or on.
  void dISABLE1Click();
  // "Full Screen" (F11).
  void FullScreen1Click();
  // The hidden "Find On This Page..." has no action; its key is taken all
  // the same.
  void FindOnThisPage2Click() {}
  // Whether the window is see-through now; every run starts opaque.
  bool Transparent() const { return transparent_; }
  bool FullScreen() const { return full_screen_; }
  // --- Page commands and mail --------------------------------------------
  // Print (Ctrl+P, the quick panel's xprint) and Print Preview.
  void SpeedButton20Click();
  void SpeedButton21Click();
  void SaveAs1Click();
  void OpenFile1Click();
  void Viewsource1Click();
  // The page designer, modal, on the address bar's text.
  void WYSIWYGDesignerdevelopmentversion1Click();
  // Edit: on the text field that has the keyboard, on the page otherwise.
  void Cut2Click();
  void Copy2Click();
  void Paste2Click();
  void Sellectall2Click();
  void Maillinktothispage1Click();
  void ReadMail1Click();
  // "Downloads" (Ctrl+J): the downloads window.
  void Downloads1Click();
  // "History" (Ctrl+H): the history window.
  void History1Click();
  // Hands `request` to the mail program; no mail program shows the error.
  void SendMailRequest(const MailRequest& request);

  // --- Preferences --------------------------------------------------------
  // "Options" and "About Orvindel Web Browser", both modal.
  void Options1Click();
  void AboutOrvindel1Click();
  // Deleting temporary internet files on every refresh, on or off.
  void deleterefreshClick();
  // Empties the engine's caches now.
  void DeleteTemporaryInternetFiles2Click();

  // --- Feeds --------------------------------------------------------------
  // Opens the reader and waits until it closes.
  void SpeedButton19Click();
  void RSSReader1Click();
  void AddRSS2Click();
  // Shows or hides the ticker strip.
  void ScrollingRSS1Click();
  void alsClick();
  void alsrefreshClick();
  void alszapriClick();
  void rsstimerTimer();
  // The ticker's refresh: the first feed's headlines.
  void rssClick();
  bool TickerTimerRunning() const { return rsstimer_.connected(); }

  // --- Find ---------------------------------------------------------------
  void Find1Click();

  // --- Navigation ---------------------------------------------------------
  // Go: probe the address bar's text, then open it or search it. Enter in
  // the address bar first gives the page the keyboard; the Go button does not.
  void e3KeyPress();
  void go3Click();
  // The address-bar search: the text with the selected engine, waited for.
  void runClick();
  // Sends `wb` (may be null) to the search for `text`, remembered in
  // LastSearchAddress, and waits for the page.
  void Search(TWebBrowser* wb, const std::string& text);
  // Navigates the current tab to the address bar's text.
  void sbrefreshClick();
  // The Refresh button.
  void mtf5Click();
  void mtstopClick();
  void pda2Click();
  void pdb3Click();
  void pdc3Click();
  void htttpsClick();
  // Puts the keyboard into the address bar with its text selected.
  void FocusAddressBar();
  // Shows `uri` in the address bar, unless the user is typing there: what
  // a page reports then must not replace what is being typed.
  void ShowAddress(const std::string& uri);
  bool TypingAddress() const { return address_typed_ && e3.is_focus(); }
  // The user put the keyboard into the address bar (a key, a click, a new
  // tab) and it is still there: a page that loads does not take it away.
  bool HoldingAddressBar() const { return address_held_ && e3.is_focus(); }
  // The 125 ms periodic check.
  void Timer1Timer();

  // --- Suggestions under the address bar ----------------------------------
  // The list's model and its popup (null until the first suggestion).
  const SuggestionList& Suggestions() const { return suggestions_; }
  TSuggestionPopup* SuggestionPopup() { return suggestion_popup_.get(); }
  // The address bar's text was edited: the list follows it.
  void e3Edited();
  // Carries out what the list answered to a key or a click.
  void ApplySuggestion(const SuggestionList::Outcome& outcome);
  void CloseSuggestions();

  // --- Keys every browser has, links in tabs, the closed tabs --------------
  // Loads the active tab's page again (F5); ...Fresh without the cache.
  void ReloadPageClick();
  void ReloadPageFreshClick();
  // Zoom of the active tab's site, kept across runs (Zoom.cfg).
  void ZoomInClick();
  void ZoomOutClick();
  void ZoomResetClick();
  void NextTabClick();
  void PreviousTabClick();
  // Ctrl+1...8: the n-th tab; n = 0 the last one (Ctrl+9).
  template <int N>
  void SelectTabClick() {
    SelectTabNumber(N);
  }
  void SelectTabNumber(int n);
  // Opens the tab closed last again, with its back and forward history.
  void ReopenClosedTabClick();
  // The favorites' Add with the current page filled in (Ctrl+D).
  void AddToFavoritesClick();
  void ClearBrowsingDataClick();
  // A link the user asked for in another tab: it opens right after the
  // active tab, and is shown when `foreground`.
  void OpenLinkInTab(const std::string& uri, bool foreground);
  // Whether the active tab's page has the keyboard.
  bool PageHasKeyboard();
  // The tabs closed this run, the last one last; at most kClosedTabsKept.
  static constexpr size_t kClosedTabsKept = 10;
  const std::vector<SessionTab>& ClosedTabs() const { return closed_tabs_; }

  // --- The session file ----------------------------------------------------
  // Something the session file keeps changed: it is written within a second.
  void SessionChanged();
  // Writes the open tabs now; `closed` marks the file as left by a close.
  void SaveSession(bool closed);
  // How often the session file was written this run.
  int SessionWrites() const { return session_writes_; }
  // The bar that says the tabs were reopened after an unclean end.
  Gtk::InfoBar restore_bar_;
  Gtk::Label restore_label_;
  // Closes the reopened tabs and shows the home page ("Start Fresh").
  void StartFresh();
  // A second instance (New Session) keeps no session file.
  void SetKeepsSession(bool keeps) { keeps_session_ = keeps; }

  // --- Commands -----------------------------------------------------------
  // Sets the quick menu's captions from the current language file.
  void mainjezik();
  // Lists the floating-only items as floating mode says and brings every
  // check mark up to date; runs when a menu or submenu opens.
  void poptoolPopup();
  void barontopClick();
  // Runs the command `item` through its action, as its item, button or key
  // would; answers whether it has one.
  bool RunCommand(std::string_view item);
  // The menu item of `item`, or null.
  Gtk::MenuItem* MenuItemOf(std::string_view item);
  // The window's commands, one action each, named after their rows; the
  // floating bar's buttons are bound to them too.
  Glib::RefPtr<Gio::SimpleActionGroup> Commands() { return commands_; }
  // Sets the state of every command with a check mark from what it shows.
  void SyncCommandStates();
  // Makes `widget` (a button) run the command `item` and follow its state.
  static void BindToCommand(Gtk::Widget& widget, std::string_view item);
  // What the check marks show.
  bool QuickPanelShown() const { return p2.get_visible(); }
  bool SocialBarShown() const { return socialbar.get_visible(); }
  bool AddressBarShown() const { return jsand.get_visible(); }
  bool FloatingModeOn() const { return Settings.FloatingMode; }
  bool SiteIconsOffOn() const { return Settings.SiteIconsOff; }
  bool ClearCacheOnRefreshOn() const { return Settings.ClearCacheOnRefresh; }
  bool TabsOnTop() const { return Settings.TabPosition == 0; }
  bool TabsAtBottom() const { return Settings.TabPosition == 3; }
  // The Favorites button of both bars.
  void pdeClick();
  // The floating bar's Home: the page is stopped first.
  void SpeedButton13Click();

  // Program-wide settings and the chrome values read from Orvindel.cfg, and
  // the current user agent: the App's model holds them.
  MainConfig& Settings;
  Observable<std::string>& CurrentUserAgent;
  std::string CurrentPageTitle;
  std::string LastSearchAddress;
  // The text of the last Quick Web Search shown in the search window.
  std::string QuickSearchText;
  // The language file the captions are read from; empty reads none.
  Observable<std::string>& CurrentLanguageFile;
  bool StartupFinished = false;
  Observable<bool>& RedirectMode;
  // "Add RSS" asked the reader to go on to Manage Feeds and its Add dialog.
  bool AddFeedRequested = false;
  // The feeds the page declared when "Add RSS" was asked for; the Add
  // dialog takes them at its next showing.
  std::vector<PageFeed> PageFeeds;
  int RedirectPanelFirstWidth = 0;
  ColorDialogState ColorDialog;

  // Controls. The toolbar and the progress strip are placed once, above the
  // strip's page area, and serve whichever tab is active.
  Gtk::Box root;
  Gtk::EventBox topstrip;
  Gtk::Box jsand;
  Gtk::Box jpleft;
  Gtk::Button pda, pdb, sbrefresh, sbstop, pdc, pde;
  Gtk::Box jp3;
  Gtk::Box e3panel;
  Gtk::Image ImageType;
  TGaugeEdit e3;
  Gtk::Button go3;
  // The page's zoom while it is not 100 %; a click resets it.
  Gtk::Button zoom_button_;
  Gtk::EventBox topline;
  Gtk::ProgressBar gpt;
  Gtk::Menu tabpop;
  TPageExtControl nbook;
  // The side panel, right of the tabs behind the splitter.
  Gtk::Paned spliter;
  Gtk::Box dxpanel;
  TGaugeEdit pcaption;
  Gtk::Box dxbuttons;
  // Holds the panel's buttons without making their whole row the panel's
  // narrowest width: the panel keeps the width it was given.
  Gtk::ScrolledWindow dxbuttonsview;
  Gtk::Button x105, x107, x110, x111, x113, x108;
  TSocialBar socialbar;
  // The news ticker strip along the bottom.
  Gtk::Box ptop;
  TALScrollingText als;
  Gtk::Button alsrefresh, alszapri;
  // The quick panel at the right edge and the quick menu.
  Gtk::Box middle;
  Gtk::Box p2;
  Gtk::Button XNEWB, xtranslate, xisci, xquick, xredirect, xprint, xdesigner, xtransparent,
      xfloating, xDRESB, xduplirraj, xdownloads;
  Gtk::Box jpd;
  Gtk::Button CustomizeButton;
  Gtk::Menu poptool;
  Gtk::Button xq1;
  // Every menu item of both menus, each a member named after its row.
#define ORV_ITEM(item, ...) Gtk::MenuItem item;
#define ORV_CHECK(item, ...) Gtk::CheckMenuItem item;
#define ORV_RADIO(item, ...) Gtk::CheckMenuItem item;
#define ORV_SUBMENU(item, ...) Gtk::MenuItem item;
#define ORV_ACTION(...)
#include "shell/main_command_list.inc"
#undef ORV_ITEM
#undef ORV_CHECK
#undef ORV_RADIO
#undef ORV_SUBMENU
#undef ORV_ACTION

  WindowStatus Status() const { return static_cast<WindowStatus>(status_); }

 private:
  void BuildToolbar();
  static std::vector<Glib::RefPtr<Gdk::Pixbuf>> TabImages();
  void BuildQuickPanel();
  void BuildTicker();
  // One action for each command of the table, the keys, and both menus in
  // the table's order.
  void BuildCommands();
  void BuildMenus();
  void OpenSocialLink(int button);
  // The editable field that has the keyboard, or null.
  GtkEditable* FocusedTextField();
  // Whether any text field has the keyboard: an editable, a text view or a
  // progress address edit. Such a field gets its editing keys first.
  bool FocusIsTextField();
  // Connects the handlers that concern a tab all its life: its caption and
  // site icon, the windows and navigations its page asks for.
  void WireTab(TWebBrowser& browser);
  // Makes the window's own handlers (address bar, progress, Stop and
  // Refresh, the secure look, the status text) follow the active tab's
  // browser, leaving the one they followed before.
  void FollowActiveTab();
  void PaintOwnBackgrounds();
  void ApplyViewState();
  void SetEngineEmulationLevel();
  void CloseRedirectPanel();
  void LoadSiteIcon(TWebBrowser& browser);
  void ShowSiteIcon(const std::string& address, int image);
  void ApplyTransparency();
  void ClearTemporaryInternetFiles();
  void WriteMainConfigFile();
  void BeginStartupStep(int step);
  std::string OrvindelDir() const;
  TTabExtSheet* PageOf(const TWebBrowser& browser);
  Tab* TabOf(const TTabExtSheet* page);
  // Adds a page at `position` of the strip, coloured as every tab is; its
  // browser comes afterwards.
  Tab& AddTab(int position);
  // Puts the toolbar and the progress strip above the strip's page area.
  void PlaceToolbar();
  // Destroys the browser of `tab`; the window's handlers leave it first.
  void ReleaseBrowser(Tab& tab);
  // Takes `page` off the strip and destroys it with its browser; the page
  // at position 0 stays.
  void DestroyPage(TTabExtSheet* page);
  void SetSecureLook(bool secure);
  void ShowStop(bool loading);
  void ResetProgress();
  TWebBrowser& StagingBrowser();
  bool on_key_press_event(GdkEventKey* event) override;

  // Handlers of every tab browser, connected all its life.
  void wbBeforeNavigate(TWebBrowser& sender, const std::string& uri, bool& cancel);
  // The history: what the tabs' pages record there.
  static bool RecordsHistory(const TWebBrowser& browser);
  void RecordVisit(TWebBrowser& browser);
  void wbDownloadComplete(TWebBrowser& sender);
  void wbTitleChange(TWebBrowser& sender, const std::string& title);
  // Handlers of the active tab's browser only: what it shows in the window.
  void ActiveBeforeNavigate(TWebBrowser& sender, const std::string& uri, bool& cancel);
  void wbDownloadBegin(TWebBrowser& sender);
  void ActiveDownloadComplete(TWebBrowser& sender);
  void wbDocumentComplete(TWebBrowser& sender);
  void wbProgressChange(TWebBrowser& sender, int progress, int maximum);
  void ActiveTitleChange(TWebBrowser& sender, const std::string& title);
  void wbStatusTextChange(TWebBrowser& sender, const std::string& text);
  void wbNewWindow2(TWebBrowser& sender, const std::string& uri, TWebBrowser*& window,
                    bool& cancel);
  void RedirectSteps(const std::string& uri);
  TWebBrowser& MakeSideBrowser();
  void BuildSidePanel();
  void ForgetCatcher();
  void CheckTurnOffPopupBlocker();
  void ApplyRedirectLook(bool redirect);
  void ChooseEngine(int engine);
  int SearchEngineInUse() const;

  bool on_delete_event(GdkEventAny* event) override;
  bool on_configure_event(GdkEventConfigure* event) override;
  bool on_window_state_event(GdkEventWindowState* event) override;

  App& app_;
  Services& services_;
  // Every tab, in the order they were made (the strip keeps their order on
  // screen); a list, so that references stay valid.
  std::list<Tab> tabs_;
  // The toolbar and the progress strip, above the strip's page area.
  Gtk::Box toolbar_area_;
  // The window's handlers on the browser of the active tab, and that browser.
  std::vector<sigc::connection> followed_connections_;
  TWebBrowser* followed_ = nullptr;
  // The hidden staging browser of Duplicate Tab, made on first use.
  std::unique_ptr<Gtk::OffscreenWindow> wb666_window_;
  std::unique_ptr<TWebBrowser> wb666_;
  sigc::connection timer_;
  // The ticker's five-minute refresh; runs only while the ticker shows.
  sigc::connection rsstimer_;
  bool ticker_refreshing_ = false;
  // The browser a blocked pop-up is handed to until the user answers: in no
  // window, it loads and runs nothing (HoldContent).
  std::unique_ptr<TWebBrowser> catcher_;
  // The browser whose page asked for the catcher's window, for comparison only.
  const TWebBrowser* catcher_opener_ = nullptr;
  // While the pop-up question is open: the page that asked, and the address
  // the answer Yes opens (the newest blocked request's).
  bool popup_question_open_ = false;
  const TWebBrowser* popup_question_opener_ = nullptr;
  std::string popup_question_address_;
  std::unique_ptr<TWebBrowser> wbr_;
  std::string redirect_address_;
  bool side_panel_first_showing_ = true;
  bool redirect_look_ = false;
  // The address bar's text was typed by the user since it last took the
  // keyboard or sent the user somewhere.
  bool address_typed_ = false;
  bool address_held_ = false;
  std::string program_dir_;
  std::string data_dir_;
  // The start-up step reached: what was read by then may be written back.
  int startup_step_ = 0;
  DataFolderNotice folder_notice_;
  bool closed_ = false;
  bool destroying_page_ = false;
  Glib::RefPtr<Gio::SimpleActionGroup> commands_;
  bool transparent_ = false;
  bool full_screen_ = false;
  // Site icons: the image each icon address got (0: none to be had), and
  // the addresses being fetched. Each address is asked for once a run.
  std::map<std::string, int> site_icons_;
  std::set<std::string> site_icons_fetching_;
  // Answers that arrive after the window is gone find this expired.
  AliveGuard alive_;
  int status_ = kStatusNormal;
  WindowGeometry restored_;
  std::vector<SessionTab> closed_tabs_;
  // Orvindel.cfg as this instance read or last wrote it, and its settings.
  struct {
    MainConfig values;
    std::string bytes;
  } settings_read_;
  std::optional<TabSession> SessionToRestore();
  void RestoreSession(const TabSession& session);
  void RestoreTab(TWebBrowser& browser, const SessionTab& tab);
  void BuildRestoreBar();
  static constexpr size_t kSessionFileMaxBytes = 64 * 1024 * 1024;
  sigc::connection session_save_;
  bool keeps_session_ = true;
  int session_writes_ = 0;
  // Zoom of each site; the toolbar's zoom button shows a zoom other than 100 %.
  std::unique_ptr<SiteZoom> site_zoom_;
  sigc::connection zoom_save_;
  SiteZoom& Zooms();
  void ApplySiteZoom(TWebBrowser& browser);
  void ChangeZoom(int steps);
  void ShowZoom();
  void SaveZoom();
  // The list under the address bar.
  SuggestionList suggestions_;
  std::unique_ptr<TSuggestionPopup> suggestion_popup_;
  Connection history_changed_;
  // Follow the keyboard and the window's activation; end before the
  // members do.
  std::vector<sigc::connection> focus_watch_;
  std::vector<Suggestion> FindSuggestions(const std::string& typed);
  void ShowSuggestionPopup();
  // A key for the list while it shows; answers whether it took the key.
  bool SuggestionKey(const GdkEventKey& event);
  // Remembers `browser`'s tab for Ctrl+Shift+T as it closes.
  void KeepClosedTab(TWebBrowser& browser);
};

}  // namespace orv
