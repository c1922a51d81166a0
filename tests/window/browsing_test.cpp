// Keys every browser has, links opened in other tabs, the zoom of each site
// and the closed tabs, over the fake engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "favorites/favorites_window.h"
#include "platform/main_loop.h"
#include "shell/main_window.h"
#include "shell/tab_session.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

// Adds helpers that address tabs by their index on the strip and count entries in the fake
// engine's log. A key's effect is measured as the change in a log count.
class BrowsingTest : public WindowTest {
 protected:
  TMainForm& Main() { return app_->MainForm(); }
  TPageExtControl& Strip() { return Main().nbook; }
  void Start(const std::string& address = "http://first.test/") {
    StartApp({address});
    ASSERT_TRUE(Settle());
  }
  // Finds the fake backend behind a tab by comparing its address with every backend web_ holds,
  // and throws when none matches rather than returning a bad reference.
  FakeBackend& EngineOf(int tab) {
    auto* wb = Main().BrowserOf(*Strip().Pages(tab));
    for (FakeBackend* b : web_.backends) {
      if (&wb->Backend() == b) return *b;
    }
    throw std::runtime_error("no engine");
  }
  std::string AddressOf(int tab) { return Main().BrowserOf(*Strip().Pages(tab))->LocationURL(); }
  bool Key(guint keyval, int mods = 0) { return PressKey(Main(), keyval, mods); }
  // Counts entries that equal entry exactly; callers compare a count taken before an action with
  // one taken after it.
  size_t LogCount(const std::string& entry) const {
    return std::count(web_.log.begin(), web_.log.end(), entry);
  }
  // Closes the main window normally, destroys the app and pumps idle work before starting again on
  // the same data folder. Settings written at close, such as zoom, can then be read back by the
  // new run.
  void Restart() {
    ASSERT_TRUE(Main().RequestClose());
    app_.reset();
    PumpIdle();
    Start();
  }
};

TEST_F(BrowsingTest, PageKeysRunTheirCommands) {
  Start();
  Main().GetCurrentWB()->Navigate("http://second.test/");
  ASSERT_TRUE(Settle());
  // The keys are sent with the page focused. The second navigation gives back and forward
  // somewhere to go.
  Main().GetCurrentWB()->GrabFocus();
  struct Case {
    guint key;
    int mods;
    const char* logged;
  } cases[] = {
      {GDK_KEY_F5, 0, "reload"},
      {GDK_KEY_r, GDK_CONTROL_MASK, "reload"},
      {GDK_KEY_F5, GDK_SHIFT_MASK, "reload bypassing cache"},
      {GDK_KEY_R, GDK_CONTROL_MASK | GDK_SHIFT_MASK, "reload bypassing cache"},
      {GDK_KEY_Left, GDK_MOD1_MASK, "back"},
      {GDK_KEY_Right, GDK_MOD1_MASK, "forward"},
  };
  for (const Case& c : cases) {
    // Counts are compared as a difference because several keys log the same command; F5 and Ctrl+R
    // both add "reload".
    const size_t before = LogCount(c.logged);
    Key(c.key, c.mods);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(LogCount(c.logged), before + 1) << c.logged << " from key " << c.key;
  }
  // The thumb buttons of the mouse go back and forward too.
  EngineOf(0).UseMouse(PageMouseCommand::kBack);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(AddressOf(0), "http://first.test/");
  EngineOf(0).UseMouse(PageMouseCommand::kForward);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(AddressOf(0), "http://second.test/");
}

TEST_F(BrowsingTest, EscapeStopsALoadOnlyWhileThePageHasTheKeyboard) {
  // The stalled page never finishes, so a load is still running when Escape is pressed.
  web_.pages["http://slow.test/"].stalls = true;
  Start();
  Main().GetCurrentWB()->Navigate("http://slow.test/");
  PumpIdle();
  // Focus goes to the address bar first, which must take Escape without stopping the load.
  Main().FocusAddressBar();
  const size_t stops = LogCount("stop");
  Key(GDK_KEY_Escape);
  EXPECT_EQ(LogCount("stop"), stops) << "Escape in the address bar is the bar's";
  Main().GetCurrentWB()->GrabFocus();
  Key(GDK_KEY_Escape);
  EXPECT_EQ(LogCount("stop"), stops + 1);
}

TEST_F(BrowsingTest, TabKeysMoveAlongTheStripAndWrap) {
  Start();
  // Four tabs in all: the start tab and three opened ones.
  for (const char* a : {"http://2.test/", "http://3.test/", "http://4.test/"}) {
    ASSERT_NE(Main().OpenTab(a, "Blank Page"), nullptr);
  }
  ASSERT_TRUE(Settle());
  struct Case {
    guint key;
    int mods;
    int active;
  } cases[] = {
      {GDK_KEY_1, GDK_CONTROL_MASK, 0},
      {GDK_KEY_Tab, GDK_CONTROL_MASK, 1},
      {GDK_KEY_Page_Down, GDK_CONTROL_MASK, 2},
      {GDK_KEY_9, GDK_CONTROL_MASK, 3},
      {GDK_KEY_Tab, GDK_CONTROL_MASK, 0},
      {GDK_KEY_ISO_Left_Tab, GDK_CONTROL_MASK | GDK_SHIFT_MASK, 3},
      {GDK_KEY_Page_Up, GDK_CONTROL_MASK, 2},
      {GDK_KEY_2, GDK_CONTROL_MASK, 1},
      {GDK_KEY_8, GDK_CONTROL_MASK, 1},  // no eighth tab: nothing changes
  };
  // Ctrl+number picks that tab and Ctrl+9 the last one. Ctrl+Tab and Ctrl+Page Down move right,
  // and Shift+Ctrl+Tab and Ctrl+Page Up move left, each wrapping: from tab 3 Ctrl+Tab reaches 0,
  // and from 0 Shift+Ctrl+Tab reaches 3.
  for (const Case& c : cases) {
    Key(c.key, c.mods);
    EXPECT_EQ(Strip().ActivePageIndex(), c.active) << "key " << c.key;
  }
  EXPECT_EQ(Main().e3.get_text(), "http://2.test/") << "the address bar follows";
}

TEST_F(BrowsingTest, ReopensTheLastTenClosedTabsNewestFirstWithTheirHistory) {
  Start();
  // Each tab navigates once before it is closed, so it has a back entry that the reopened tab must
  // still have.
  for (int i = 1; i <= 12; ++i) {
    TTabExtSheet* page = Main().OpenTab("http://t" + std::to_string(i) + ".test/", "");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Settle());
    Main().GetCurrentWB()->Navigate("http://t" + std::to_string(i) + ".test/next");
    ASSERT_TRUE(Settle());
    Main().CloseTabs1Click();
  }
  // Twelve tabs were closed but only kClosedTabsKept are held; the two oldest, t1 and t2, drop
  // out.
  ASSERT_EQ(Main().ClosedTabs().size(), TMainForm::kClosedTabsKept);
  // Ctrl+Shift+T reopens the newest first, t12 down to t3. Each reopen must restore the engine
  // state exactly once, which the log shows as "restore" followed by the address.
  for (int i = 12; i >= 3; --i) {
    Key(GDK_KEY_T, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    ASSERT_TRUE(Settle());
    const std::string page = "http://t" + std::to_string(i) + ".test/next";
    EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), page);
    EXPECT_EQ(LogCount("restore " + page), 1u);
    EXPECT_TRUE(Main().GetCurrentWB()->Backend().CanGoBack()) << "its history came back";
  }
  // With the list empty the extra press opens nothing, so the tab count stays the same.
  const int tabs = Strip().PageCount();
  Key(GDK_KEY_T, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  EXPECT_EQ(Strip().PageCount(), tabs) << "only ten are kept";
}

TEST_F(BrowsingTest, ZoomIsPerSiteShownAndRememberedAcrossRuns) {
  Start("http://zoomed.test/a");
  ASSERT_NE(Main().OpenTab("http://zoomed.test/b", ""), nullptr);
  ASSERT_NE(Main().OpenTab("http://other.test/", ""), nullptr);
  ASSERT_TRUE(Settle());
  Strip().SetActivePageIndex(0);
  // Ctrl+Shift+plus, Ctrl+equal and the mouse zoom-in each take one step along 1.0, 1.1, 1.25,
  // 1.5. Zoom-out then goes from 1.5 to 1.25, Ctrl+minus to 1.1, and Ctrl+keypad plus back to
  // 1.25.
  Key(GDK_KEY_plus, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  Key(GDK_KEY_equal, GDK_CONTROL_MASK);
  EngineOf(0).UseMouse(PageMouseCommand::kZoomIn);
  EXPECT_DOUBLE_EQ(EngineOf(0).Zoom(), 1.5);
  EXPECT_DOUBLE_EQ(EngineOf(1).Zoom(), 1.5) << "the same site's other tab";
  EXPECT_DOUBLE_EQ(EngineOf(2).Zoom(), 1.0) << "another site";
  EngineOf(0).UseMouse(PageMouseCommand::kZoomOut);
  EXPECT_DOUBLE_EQ(EngineOf(0).Zoom(), 1.25);
  Key(GDK_KEY_minus, GDK_CONTROL_MASK);
  EXPECT_DOUBLE_EQ(EngineOf(0).Zoom(), 1.1);
  Key(GDK_KEY_KP_Add, GDK_CONTROL_MASK);
  EXPECT_DOUBLE_EQ(EngineOf(0).Zoom(), 1.25);
  // The zoom button shows the level as a percentage, 125 % for 1.25, and is hidden on a tab at
  // 1.0.
  EXPECT_EQ(Main().zoom_button_.get_label(), "125 %");
  EXPECT_TRUE(Main().zoom_button_.get_visible());
  Strip().SetActivePageIndex(2);
  EXPECT_FALSE(Main().zoom_button_.get_visible()) << "100 % is not shown";

  Restart();
  // The host is written in capitals, and with a new path, to check that the stored zoom is matched
  // by site regardless of case.
  Main().GetCurrentWB()->Navigate("http://ZOOMED.test/c");
  ASSERT_TRUE(Settle());
  EXPECT_DOUBLE_EQ(EngineOf(0).Zoom(), 1.25) << "kept in " << ReadFile(OrvindelDir() + "Zoom.cfg");
  // Ctrl+0 resets to 1.0. The next run checks that the reset was stored rather than the old 1.25
  // being left behind.
  Key(GDK_KEY_0, GDK_CONTROL_MASK);
  EXPECT_DOUBLE_EQ(EngineOf(0).Zoom(), 1.0);
  Restart();
  Main().GetCurrentWB()->Navigate("http://zoomed.test/");
  ASSERT_TRUE(Settle());
  EXPECT_DOUBLE_EQ(EngineOf(0).Zoom(), 1.0) << "a reset is kept as well";
}

TEST_F(BrowsingTest, LinksOpenWhereTheUserAsks) {
  Start();
  ASSERT_NE(Main().OpenTab("http://after.test/", ""), nullptr);
  ASSERT_TRUE(Settle());
  Strip().SetActivePageIndex(0);
  struct Case {
    const char* link;
    unsigned button;
    bool ctrl, shift;
    int tabs_after;  // the strip's page count afterwards
    int active;      // the active tab afterwards
  } cases[] = {
      {"http://middle.test/", 2, false, false, 3, 0},
      {"http://ctrl.test/", 1, true, false, 4, 0},
      {"http://shown.test/", 1, true, true, 5, 1},
  };
  // Each case starts from tab 0, so every new tab lands at index 1 and pushes the earlier ones
  // right. The middle button and Ctrl+click open in the background, Ctrl+Shift+click also switches
  // to the new tab, and after.test ends up last.
  for (const Case& c : cases) {
    Strip().SetActivePageIndex(0);
    EngineOf(0).ClickLink(c.link, c.button, c.ctrl, c.shift);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Strip().PageCount(), c.tabs_after) << c.link;
    EXPECT_EQ(Strip().ActivePageIndex(), c.active) << c.link;
    EXPECT_EQ(AddressOf(1), c.link) << "right after the current tab";
    EXPECT_EQ(AddressOf(0), "http://first.test/") << "the page stays";
  }
  EXPECT_EQ(AddressOf(Strip().PageCount() - 1), "http://after.test/");
  // The link menu.
  Strip().SetActivePageIndex(0);
  // The false argument keeps the menu's new tab in the background, so tab 0 stays active.
  EngineOf(0).OpenLinkFromMenu("http://menu.test/", false);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(AddressOf(1), "http://menu.test/");
  EXPECT_EQ(Strip().ActivePageIndex(), 0);
  // A plain click stays in the tab.
  EngineOf(0).ClickLink("http://plain.test/");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(AddressOf(0), "http://plain.test/");
  // None of these link opens asked the user anything.
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(BrowsingTest, AWindowTheUserAskedForIsATabWhateverTheBlockerSays) {
  Start();
  struct Case {
    bool popups_allowed;
    bool redirect;
  } cases[] = {{false, false}, {true, false}, {false, true}};
  // RedirecttoNewWindow1Click flips the mode, so it is called only when the mode differs. The last
  // case leaves redirect on, which the single click after the loop turns off.
  for (const Case& c : cases) {
    Main().Settings.PopupsAllowed = c.popups_allowed;
    if (Main().RedirectMode != c.redirect) Main().RedirecttoNewWindow1Click();
    const int tabs = Strip().PageCount();
    // A window opened with a user gesture becomes a new tab in every combination, with no question
    // and no popup catcher. With redirect on, the tab's address is not checked.
    EXPECT_TRUE(EngineOf(0).OpenWindow("http://asked.test/", /*user_gesture=*/true));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(dialogs_.shown.empty()) << "no question";
    EXPECT_EQ(Strip().PageCount(), tabs + 1);
    if (!c.redirect) {
      EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://asked.test/");
    }
    EXPECT_EQ(Main().PopupCatcher(), nullptr);
    Strip().SetActivePageIndex(0);
  }
  // A window a script opens by itself still gets the question.
  Main().RedirecttoNewWindow1Click();
  ASSERT_FALSE(Main().RedirectMode);
  Main().Settings.PopupsAllowed = false;
  // Without a gesture and with popups not allowed, the script's window must raise exactly one
  // question, answered No here.
  dialogs_.answers = {MsgResult::kNo};
  EngineOf(0).OpenWindow("http://script.test/");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(dialogs_.shown.size(), 1u);
}

// --- The session file --------------------------------------------------------

class SessionTest : public BrowsingTest {
 protected:
  // Reads the session file straight from disk, giving nullopt when it does not parse, so tests see
  // what a next run would see.
  std::optional<TabSession> OnDisk() {
    return ParseSession(ReadFile(OrvindelDir() + kSessionFile));
  }
  // Ends the run as a crash would: nothing of the close runs.
  void Crash() {
    // Turns off periodic checks and session keeping before destroying the app. The file then holds
    // only what was written earlier and is never marked closed.
    Main().StopPeriodicCheck();
    Main().SetKeepsSession(false);  // the dying process writes nothing more
    app_.reset();
    PumpIdle();
  }
  std::vector<std::string> Addresses() {
    std::vector<std::string> result;
    for (int i = 0; i < Strip().PageCount(); ++i) result.push_back(AddressOf(i));
    return result;
  }
};

TEST_F(SessionTest, KeepsTheOpenTabsWithinASecondOfEachChange) {
  Start();
  // The tabs as start-up left them are written first; the burst below is
  // counted from there, or a slow start-up would fold it into that write.
  ASSERT_TRUE(Pump([&] { return Main().SessionWrites() > 0; }, 3000));
  const int writes = Main().SessionWrites();
  ASSERT_NE(Main().OpenTab("http://b.test/", ""), nullptr);
  ASSERT_NE(Main().OpenTab("http://c.test/", ""), nullptr);
  ASSERT_TRUE(Settle());
  // The two tabs opened together must lead to exactly one more write. Tab c, opened last, is
  // active at index 2.
  ASSERT_TRUE(Pump([&] { return Main().SessionWrites() > writes; }, 2000));
  EXPECT_EQ(Main().SessionWrites(), writes + 1) << "one write for the burst";
  auto session = OnDisk();
  ASSERT_TRUE(session);
  ASSERT_EQ(session->tabs.size(), 3u);
  EXPECT_EQ(session->tabs[1].address, "http://b.test/");
  EXPECT_EQ(session->active, 2);
  EXPECT_FALSE(session->closed);
  EXPECT_NE(session->tabs[0].state, "") << "the history goes with the address";

  // Navigating, switching and closing are kept too.
  Main().GetCurrentWB()->Navigate("http://c.test/next");
  ASSERT_TRUE(Settle());
  Strip().SetActivePageIndex(1);
  // Both the navigation and the switch to tab 1 must reach the file within the 2000 ms pump.
  ASSERT_TRUE(Pump([&] { return OnDisk() && OnDisk()->active == 1; }, 2000));
  EXPECT_EQ(OnDisk()->tabs[2].address, "http://c.test/next");
  Main().CloseTabs1Click();
  ASSERT_TRUE(Pump([&] { return OnDisk() && OnDisk()->tabs.size() == 2; }, 2000));

  ASSERT_TRUE(Main().RequestClose());
  // Only a normal close sets closed; a crash leaves it false, which the next start reads as an
  // unclean end.
  EXPECT_TRUE(OnDisk()->closed) << "a close marks the file";
}

TEST_F(SessionTest, AnUncleanEndReopensTheTabsAndAskedAddressesFollowThem) {
  Start();
  ASSERT_NE(Main().OpenTab("http://b.test/", ""), nullptr);
  ASSERT_TRUE(Settle());
  Main().GetCurrentWB()->Navigate("http://b.test/2");
  ASSERT_TRUE(Settle());
  ASSERT_NE(Main().OpenTab("http://c.test/", ""), nullptr);
  ASSERT_TRUE(Settle());
  Strip().SetActivePageIndex(1);
  // The session is saved by hand with tab 1 active and b.test on its second page; the crash then
  // leaves it unclosed.
  Main().SaveSession(/*closed=*/false);
  Crash();

  StartApp({});
  ASSERT_TRUE(Settle());
  // With no address given, the next start reopens all three tabs in order with tab 1 active. It
  // shows the restore bar and does not load the home page.
  EXPECT_EQ(Addresses(),
            (std::vector<std::string>{"http://first.test/", "http://b.test/2", "http://c.test/"}));
  EXPECT_EQ(Strip().ActivePageIndex(), 1);
  EXPECT_TRUE(Main().GetCurrentWB()->Backend().CanGoBack()) << "with its history";
  EXPECT_TRUE(Main().restore_bar_.get_visible());
  EXPECT_EQ(Loads(Main().Settings.HomePage), 0) << "no home page over the first tab";

  // Start Fresh: the home page alone.
  Main().Settings.HomePage = "http://home.test/";
  // StartFresh replaces the reopened tabs with the home page alone, and this one-tab session is
  // saved before the next crash.
  Main().StartFresh();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Addresses(), std::vector<std::string>{"http://home.test/"});
  Main().SaveSession(false);
  Crash();

  // With an address on the command line it opens after the reopened tabs.
  StartApp({"http://asked.test/"});
  ASSERT_TRUE(Settle());
  // The command-line address opens after the reopened tab instead of replacing it.
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"http://home.test/", "http://asked.test/"}));
  ASSERT_TRUE(Main().RequestClose());
  app_.reset();
  PumpIdle();

  // After a close the start is the usual one, unless the user asked for
  // every start to reopen the tabs.
  StartApp({});
  ASSERT_TRUE(Settle());
  // After a normal close nothing is reopened and the restore bar stays hidden.
  EXPECT_EQ(Strip().PageCount(), 1);
  EXPECT_FALSE(Main().restore_bar_.get_visible());
  // With ReopenTabs set, even a normal close reopens both tabs next time, still without the bar.
  Main().Settings.ReopenTabs = true;
  Main().GetCurrentWB()->Navigate("http://first.test/");
  ASSERT_NE(Main().OpenTab("http://kept.test/", ""), nullptr);
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Main().RequestClose());
  app_.reset();
  PumpIdle();
  StartApp({});
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Strip().PageCount(), 2);
  EXPECT_EQ(AddressOf(1), "http://kept.test/");
  EXPECT_FALSE(Main().restore_bar_.get_visible()) << "nothing went wrong";
}

// --- Two instances on one data folder -------------------------------------------

TEST_F(BrowsingTest, TwoInstancesKeepEachOthersChanges) {
  Start();
  // A second App on the same services, and so on the same data folder, runs beside the first.
  App second(services_, {});
  second.Start();
  ASSERT_TRUE(Settle());
  // Each changes a different setting and one of them the favorites.
  Main().Settings.PopupsAllowed = true;
  second.MainForm().Settings.ReopenTabs = true;
  second.ffavorit().AddFavorite("Second", "http://second.test/");
  ASSERT_TRUE(second.MainForm().RequestClose());
  ASSERT_TRUE(Main().RequestClose());
  // The second closes first, then the first. The config must hold both changed settings, and the
  // favorites file must still list the second's addition after the first instance's close.
  const IniFile cfg = IniFile::Parse(ReadFile(OrvindelDir() + "Orvindel.cfg"));
  EXPECT_EQ(cfg.ReadInteger("Config", "popblock", 0), 1);
  EXPECT_EQ(cfg.ReadInteger("Config", "ReopenTabs", 0), 1) << "the first close kept it";
  EXPECT_NE(ReadFile(OrvindelDir() + "2favlist.ovf").find("second.test"), std::string::npos)
      << "the unchanged list of the first instance was not written over it";
}

}  // namespace
}  // namespace orv::test
