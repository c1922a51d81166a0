// Tabs, navigation and the address bar over the fake engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "local_server.h"
#include "platform/main_loop.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

class TabsTest : public WindowTest {
 protected:
  // All tests drive the one main window the fixture's app owns.
  TMainForm& Main() { return app_->MainForm(); }
  // `nbook` is the tab strip whose pages each hold one browser.
  TPageExtControl& Strip() { return Main().nbook; }

  void Start() {
    // Every test starts from one tab at this address, which is the first tab that never closes.
    StartApp({"http://first.test/"});
    ASSERT_TRUE(Settle());
  }
  // Opens tabs at the given addresses, each after the active one.
  void OpenTabs(const std::vector<std::string>& addresses) {
    // OpenTab returns null when no tab could be made; each new tab is placed right after the
    // active one and becomes active.
    for (const auto& a : addresses) ASSERT_NE(Main().OpenTab(a, "Blank Page"), nullptr);
    ASSERT_TRUE(Settle());
  }
  // The toolbar serves `page`: that page is the one showing, and the
  // toolbar shows with it, above the strip's page area.
  bool ToolbarServes(TTabExtSheet* page) {
    // All five must hold: the page is the active one and mapped, and the toolbar `jsand` is mapped
    // and sits above the strip in the widget tree.
    return page && Strip().ActivePage() == page && page->get_mapped() &&
           Main().jsand.get_mapped() && Main().jsand.is_ancestor(Strip());
  }
  std::string AddressOf(int index) {
    TWebBrowser* wb = Main().BrowserOf(*Strip().Pages(index));
    return wb ? wb->LocationURL() : "<none>";
  }
  // True when the window handled the key press.
  bool Key(guint keyval, GdkModifierType mods) { return PressKey(Main(), keyval, mods); }
};

TEST_F(TabsTest, CloseTabKeepsTheFirstAndActivatesIt) {
  Start();
  // With only the first tab present, Close does nothing.
  Main().CloseTabs1Click();
  EXPECT_EQ(Strip().PageCount(), 1) << "the first tab never closes";
  OpenTabs({"http://2.test/", "http://3.test/", "http://4.test/", "http://5.test/"});
  ASSERT_EQ(Strip().PageCount(), 5);
  Strip().SetActivePageIndex(2);
  Main().CloseTabs1Click();
  PumpIdle();
  EXPECT_EQ(Strip().PageCount(), 4);
  // After a close the first tab becomes active, not the closed tab's neighbour.
  EXPECT_EQ(Strip().ActivePageIndex(), 0);
  EXPECT_EQ(Main().e3.get_text(), "http://first.test/");
  EXPECT_EQ(AddressOf(1), "http://2.test/");
  // 3.test is gone, so 4.test moved down from index 3 to index 2.
  EXPECT_EQ(AddressOf(2), "http://4.test/");
  EXPECT_TRUE(ToolbarServes(Strip().Pages(0))) << "the toolbar follows the active tab";
}

TEST_F(TabsTest, NewTabsOpenDirectlyAfterTheActiveOne) {
  Start();
  OpenTabs({"http://a.test/", "http://b.test/"});
  // With a.test active at index 1, the new tab goes to index 2 and b.test moves to index 3.
  Strip().SetActivePageIndex(1);
  Main().Settings.NewTabOpensHome = false;
  // Marks where the fake engine's log stood, so the loop below looks only at entries from the new
  // tab.
  const size_t log_size = web_.log.size();
  Main().NewTab20Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Strip().PageCount(), 4);
  EXPECT_EQ(Strip().ActivePageIndex(), 2);
  EXPECT_EQ(AddressOf(2), "");
  EXPECT_EQ(AddressOf(3), "http://b.test/");
  EXPECT_EQ(TrimBlanks(Strip().Pages(2)->Caption()), "") << "no caption text until a title";
  for (size_t i = log_size; i < web_.log.size(); ++i) {
    // With NewTabOpensHome off, the new tab loads nothing; any entry starting with "load " fails.
    EXPECT_NE(web_.log[i].rfind("load ", 0), 0u) << web_.log[i];
  }
  EXPECT_TRUE(ToolbarServes(Strip().Pages(2)));
  EXPECT_EQ(Main().GetCurrentWB(), Main().BrowserOf(*Strip().Pages(2)));
  // A newly made backend gets the default agent.
  EXPECT_EQ(web_.backends.back()->user_agent(), kDefaultUserAgent);

  Main().Settings.NewTabOpensHome = true;
  Main().Settings.HomePage = "http://home.test/";
  // Opened after the blank tab at index 2, so the home page lands at index 3.
  Main().NewTab20Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(AddressOf(3), "http://home.test/");
}

TEST_F(TabsTest, AHalfMadeTabIsTakenAwaySilently) {
  Start();
  struct NoEngine final : EngineService {
    // Every try to make a backend throws, so OpenTab fails partway.
    std::unique_ptr<BrowserBackend> NewBackend() override { throw std::runtime_error("no engine"); }
    std::string Version() const override { return ""; }
    void ClearCache() override {}
    bool ClearSiteData(SiteData, int64_t) override { return true; }
    void SetDownloadEvents(DownloadEvents*) override {}
  } no_engine;
  services_.engine = &no_engine;
  // The half-made tab is removed, no error dialog is shown, and the first tab keeps the toolbar.
  EXPECT_EQ(Main().OpenTab("http://x.test/", "Blank Page"), nullptr);
  EXPECT_EQ(Strip().PageCount(), 1);
  EXPECT_TRUE(ToolbarServes(Strip().Pages(0)));
  EXPECT_TRUE(dialogs_.shown.empty());
  // `no_engine` is local to this test, so the services must point back at the fake engine before
  // it goes out of scope.
  services_.engine = &web_;
}

TEST_F(TabsTest, SwitchingTabsShowsTheAddressAndResetsTheProgress) {
  web_.pages["http://a.test/"] = {"Page A", ""};
  Start();
  OpenTabs({"http://a.test/"});
  Strip().SetActivePageIndex(0);
  // The address bar doubles as a progress bar; 60 is set on the first tab so the switch must bring
  // it back to 0.
  Main().e3.SetPosition(60);
  Strip().SetActivePageIndex(1);
  PumpIdle();
  EXPECT_EQ(Main().e3.get_text(), "http://a.test/");
  EXPECT_EQ(Main().e3.Position(), 0);
  EXPECT_EQ(Main().CurrentPageTitle, "Page A");
  EXPECT_TRUE(ToolbarServes(Strip().Pages(1)));
}

// The toolbar speaks for the active tab through the signals it follows:
// with the periodic check stopped, a switch moves the address, progress,
// Stop and Refresh and the secure look to the new tab, and a background
// tab's events never reach the toolbar.
TEST_F(TabsTest, TheToolbarFollowsTheActiveTabWithoutThePeriodicCheck) {
  web_.pages["https://secure.test/"] = {"Secure", ""};
  web_.pages["https://secure.test/again"] = {"Secure again", ""};
  web_.pages["http://slow.test/"] = {"Slow", ""};
  Start();
  // From here only the signals of the active tab update the toolbar, so nothing a timer might fix
  // can hide an error.
  Main().StopPeriodicCheck();
  OpenTabs({"https://secure.test/"});
  auto engine = [&](int index) -> FakeBackend& {
    // The fake engine's backends are FakeBackend, which lets the test report progress and hover
    // links by hand.
    return static_cast<FakeBackend&>(Main().BrowserOf(*Strip().Pages(index))->Backend());
  };
  auto secure = [&] { return Main().e3panel.get_style_context()->has_class("secure"); };
  // Idle means no progress shown, Refresh shown and Stop hidden.
  auto idle = [&] {
    return Main().e3.Position() == 0 && Main().sbrefresh.get_visible() &&
           !Main().sbstop.get_visible();
  };
  EXPECT_TRUE(secure());

  Strip().SetActivePageIndex(0);
  PumpIdle();
  EXPECT_EQ(Main().e3.get_text(), "http://first.test/");
  EXPECT_TRUE(idle());
  EXPECT_FALSE(secure());

  // The background tab loads: nothing of it shows.
  const std::string caption = Main().get_title();
  Main().BrowserOf(*Strip().Pages(1))->Navigate("https://secure.test/again");
  ASSERT_TRUE(Pump([&] { return engine(1).IsLoading(); }));
  // Progress and a hovered link from a background tab; neither may reach the address bar or the
  // window title.
  engine(1).ReportProgress(40);
  engine(1).HoverLink("http://hovered.test/");
  EXPECT_EQ(Main().e3.get_text(), "http://first.test/");
  EXPECT_TRUE(idle());
  // A hovered link in the active tab would change the window title, as checked further below.
  EXPECT_EQ(Main().get_title(), caption) << "its status text";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().e3.get_text(), "http://first.test/");
  EXPECT_TRUE(idle());
  EXPECT_FALSE(secure()) << "its secure page";

  // The active tab loads: all of it shows.
  Main().FirstBrowser()->Navigate("http://home.test/");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().e3.get_text(), "http://home.test/");
  Main().FirstBrowser()->Navigate("http://slow.test/");
  ASSERT_TRUE(Pump([&] { return engine(0).IsLoading(); }));
  engine(0).ReportProgress(40);
  // The active tab's progress shows directly in the address bar, and Stop replaces Refresh while
  // it loads.
  EXPECT_EQ(Main().e3.Position(), 40);
  EXPECT_TRUE(Main().sbstop.get_visible());
  EXPECT_FALSE(Main().sbrefresh.get_visible());
  engine(0).HoverLink("http://hovered.test/");
  EXPECT_NE(Main().get_title(), caption);

  // Switched while it loads: the rest of its load stays on its own tab.
  Strip().SetActivePageIndex(1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().e3.get_text(), "https://secure.test/again");
  EXPECT_TRUE(idle());
  EXPECT_TRUE(secure());
  EXPECT_EQ(Main().CurrentPageTitle, "Secure again");
  // The caption shows the title padded with five spaces.
  EXPECT_EQ(Strip().Pages(0)->Caption(), "Slow     ") << "the tab still labels itself";
}

// The strip as it is drawn now, once laid out.
Cairo::RefPtr<Cairo::ImageSurface> RenderStrip(TPageExtControl& strip) {
  // Pending events and a resize check run first, so the strip's size and tab places are current
  // when it is drawn.
  ProcessPendingEvents();
  if (auto* top = dynamic_cast<Gtk::Window*>(strip.get_toplevel())) top->check_resize();
  Gtk::DrawingArea& area = strip.TabStrip();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, area.get_allocated_width(),
                                             area.get_allocated_height());
  auto cr = Cairo::Context::create(surface);
  // Draws the widget into the offscreen surface whether or not it is on screen.
  gtk_widget_draw(GTK_WIDGET(area.gobj()), cr->cobj());
  // Cairo needs a flush before the pixel data may be read directly.
  surface->flush();
  return surface;
}

// The rectangle is half-open: rows top up to bottom and columns left up to right are read, the
// bottom and right edges are not.
std::vector<uint32_t> PixelsOf(const Cairo::RefPtr<Cairo::ImageSurface>& surface, const TRect& r) {
  std::vector<uint32_t> pixels;
  const unsigned char* data = surface->get_data();
  for (int y = r.top; y < r.bottom; ++y) {
    // Rows are `stride` bytes apart, which can be more than four times the width.
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * surface->get_stride());
    // RGB24 keeps each pixel in a 32-bit word with an unused top byte; the mask drops it, leaving
    // red << 16 | green << 8 | blue.
    for (int x = r.left; x < r.right; ++x) pixels.push_back(row[x] & 0xFFFFFF);
  }
  return pixels;
}

TEST_F(TabsTest, TheFirstTabLooksLikeATabOpenedLater) {
  Start();
  OpenTabs({"http://second.test/"});
  // The same caption and icon on both: only the colours could differ.
  for (int i = 0; i < 2; ++i) {
    Strip().Pages(i)->SetCaption("Same");
    Strip().Pages(i)->SetImageIndex(0);
  }
  // The tabs have no places until the strip has been given a real width.
  ASSERT_TRUE(Pump([&] { return Strip().TabStrip().get_allocated_width() > 100; }));
  Strip().SetActivePageIndex(0);
  auto shot = RenderStrip(Strip());
  const TRect first = Strip().TabRect(0);
  const TRect later = Strip().TabRect(1);
  // Equal sizes let the pixel lists be compared position by position.
  ASSERT_EQ(first.Width(), later.Width());
  ASSERT_EQ(first.Height(), later.Height());
  const auto first_active = PixelsOf(shot, first);
  const auto later_inactive = PixelsOf(shot, later);
  Strip().SetActivePageIndex(1);
  shot = RenderStrip(Strip());
  const auto later_active = PixelsOf(shot, later);
  const auto first_inactive = PixelsOf(shot, first);

  EXPECT_TRUE(first_active == later_active) << "active fill";
  EXPECT_TRUE(first_inactive == later_inactive) << "inactive fill";
  // Active and inactive fills differ, so the equalities above cannot hold just because every pixel
  // has one colour.
  EXPECT_NE(first_active, first_inactive);
  // The strip's fixed scheme: the active fill is red 248, green 248, blue 241.
  const auto pixel =
      PixelsOf(shot, {later.left + 2, later.bottom - 2, later.left + 3, later.bottom - 1});
  EXPECT_EQ(pixel[0], (248u << 16) | (248u << 8) | 241u);
}

TEST_F(TabsTest, CloseOtherTabsLoadsTheCurrentPageInTheFirstTab) {
  Start();
  OpenTabs({"http://2.test/", "http://3.test/", "http://4.test/"});
  Strip().SetActivePageIndex(2);
  // Counts loads so far, so a reload in the first tab can be told from simply moving the tab.
  const int loads_before = Loads("http://3.test/");
  Main().CloseOtherTabs1Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Strip().PageCount(), 1);
  // The first tab survives and now shows the page of the tab that was active.
  EXPECT_EQ(AddressOf(0), "http://3.test/");
  EXPECT_EQ(Loads("http://3.test/"), loads_before + 1) << "loaded again, not moved";
  EXPECT_EQ(Main().e3.get_text(), "http://3.test/");
}

TEST_F(TabsTest, CloseAllTabsReturnsHome) {
  Start();
  Main().Settings.HomePage = "http://home.test/";
  OpenTabs({"http://2.test/", "http://3.test/"});
  Main().CloseAllTabs1Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Strip().PageCount(), 1);
  // Close All keeps only the first tab and sends it to the home page.
  EXPECT_EQ(AddressOf(0), "http://home.test/");
}

TEST_F(TabsTest, DuplicateTabCarriesTheMarkupAsItIsNow) {
  web_.pages["http://dup.test/"] = {"Dup", "<p>as served</p>"};
  Start();
  OpenTabs({"http://dup.test/"});
  // Changes the live markup, so the copy can show whether it took the served markup or the current
  // one.
  Main().GetCurrentWB()->SetBodyHtml("<p>changed by a script</p>");
  Main().DuplicateTab1Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Strip().PageCount(), 3);
  // The copy opens right after the active tab at index 1.
  EXPECT_EQ(Strip().ActivePageIndex(), 2);
  TWebBrowser* copy = Main().GetCurrentWB();
  EXPECT_EQ(copy->LocationURL(), "http://dup.test/");
  EXPECT_EQ(copy->BodyHtml(), "<p>changed by a script</p>");
}

TEST_F(TabsTest, DuplicateOfAPageWithoutDocumentReportsTheError) {
  // Started with no address, so the current browser has no document to copy.
  StartApp();
  // Called directly, the error reaches the caller as an exception.
  EXPECT_THROW(Main().DuplicateTab1Click(), EngineError);
  // From the keyboard the error reaches the application-wide report.
  Key(GDK_KEY_k, GDK_CONTROL_MASK);
  // Through the key binding the same error is caught and shown as exactly one dialog, and no tab
  // is added.
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(Strip().PageCount(), 1);
}

TEST_F(TabsTest, CloseButtonAsksTheWindow) {
  Start();
  const size_t browsers = web_.backends.size();
  OpenTabs({"http://2.test/"});
  bool can_close = true;
  Strip().SetActivePageIndex(0);
  // `can_close` is an out parameter; with the first tab active, closing tab 1 is refused.
  Main().nbookTabClose(1, can_close);
  EXPECT_FALSE(can_close) << "nothing closes while the first tab is active";
  Strip().SetActivePageIndex(1);
  // Preset to false so the check below shows the handler set it to true.
  can_close = false;
  Main().nbookTabClose(1, can_close);
  EXPECT_TRUE(can_close);
  // Through the strip itself: a press in the active tab's close area.
  const TRect area = Strip().CloseArea(1);
  // A press and a release inside the close area of the active tab, as a click on the strip would
  // give.
  Strip().HandlePress(area.left + 2, area.top + 2, 1);
  Strip().HandleRelease(area.left + 2, area.top + 2, 1);
  PumpIdle();
  EXPECT_EQ(Strip().PageCount(), 1);
  ASSERT_TRUE(Pump([&] { return ToolbarServes(Strip().Pages(0)); }, 2000));
  // The backend count falls back to its value before the tab opened, so the closed page's browser
  // was destroyed.
  EXPECT_EQ(web_.backends.size(), browsers) << "the closed page's browser is gone";
}

TEST_F(TabsTest, ManyTabsTakeAThirdOfTheWindowAtMostAndTheirRowsScroll) {
  Start();
  // A 420-pixel window allows the strip at most 420 / 3 = 140 pixels.
  Main().resize(640, 420);
  ASSERT_TRUE(Pump([&] { return Main().get_allocated_height() == 420; }));
  std::vector<std::string> addresses;
  for (int i = 0; i < 30; ++i) {
    const std::string address = "http://tab" + std::to_string(i) + ".test/";
    // Titles longer than a tab, so captions are cut and the tooltip is needed.
    web_.pages[address] = {"Tab " + std::to_string(i) + " has a title far longer than its tab", ""};
    addresses.push_back(address);
  }
  OpenTabs(addresses);
  ProcessPendingEvents();
  Main().check_resize();
  PumpIdle();
  const int strip = Strip().TabStrip().get_allocated_height();
  EXPECT_LE(strip, 420 / 3);
  EXPECT_GT(strip, 0);
  ASSERT_GT(Strip().ShownRows(), 0);
  // The active tab, the last opened, shows; the first is scrolled away.
  const int active = Strip().ActivePageIndex();
  EXPECT_FALSE(Strip().TabRect(active).Empty());
  // An empty rectangle means the tab is in a row scrolled out of view.
  EXPECT_TRUE(Strip().TabRect(1).Empty());
  // The wheel (here its step) brings the first rows back, and no further.
  EXPECT_TRUE(Strip().ScrollRows(-100));
  EXPECT_EQ(Strip().FirstShownRow(), 0);
  // Already at the top, a further step moves nothing and reports false.
  EXPECT_FALSE(Strip().ScrollRows(-1));
  const TRect tab = Strip().TabRect(1);
  ASSERT_FALSE(tab.Empty());
  // Its tooltip says the whole title its caption cuts.
  EXPECT_EQ(Strip().TooltipAt((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2),
            "Tab 0 has a title far longer than its tab");
}

TEST_F(TabsTest, BackgroundTabsLabelOnlyThemselves) {
  web_.pages["http://slow.test/"] = {"Background title", ""};
  Start();
  Strip().Pages(0)->SetCaption("First");
  OpenTabs({"http://other.test/"});
  // Load in the first tab while the second is active.
  Main().FirstBrowser()->Navigate("http://slow.test/");
  ASSERT_TRUE(Settle());
  // The background tab's caption takes its new title, but the address bar and the window's title
  // stay with the active tab.
  EXPECT_EQ(Strip().Pages(0)->Caption(), "Background title     ");
  EXPECT_EQ(Main().e3.get_text(), "http://other.test/");
  EXPECT_NE(Main().CurrentPageTitle, "Background title");
}

TEST_F(TabsTest, TabsPositionIsKeptForTheClose) {
  Start();
  Main().Bottom1Click();
  EXPECT_EQ(Strip().GetTabPosition(), TabPosition::tpBottom);
  EXPECT_TRUE(Main().Bottom1.get_active());
  EXPECT_FALSE(Main().op1.get_active());
  ASSERT_TRUE(Main().RequestClose());
  // Closing writes the tab position to the configuration file, where a TABS line records it.
  EXPECT_NE(ReadFile(OrvindelDir() + "Orvindel.cfg").find("TABS=3"), std::string::npos);
}

TEST_F(TabsTest, KeysReachTheirCommands) {
  Start();
  EXPECT_TRUE(Key(GDK_KEY_t, GDK_CONTROL_MASK));
  EXPECT_EQ(Strip().PageCount(), 2);
  EXPECT_TRUE(Key(GDK_KEY_w, GDK_CONTROL_MASK));
  EXPECT_EQ(Strip().PageCount(), 1);
  // Upper-case N with Caps Lock still counts as the new-window command and starts the program
  // once, with no arguments.
  EXPECT_TRUE(Key(GDK_KEY_N, GdkModifierType(GDK_CONTROL_MASK | GDK_LOCK_MASK)));
  ASSERT_EQ(launcher_.started.size(), 1u) << "one press, one new instance";
  EXPECT_EQ(launcher_.started[0].first, root_ + "/prog/orvindel");
  EXPECT_TRUE(launcher_.started[0].second.empty());
  Main().e3.set_text("typed");
  // With "typed" in the bar, the key selects all five characters.
  EXPECT_TRUE(Key(GDK_KEY_l, GDK_CONTROL_MASK));
  int start = 0, end = 0;
  EXPECT_TRUE(Main().e3.get_selection_bounds(start, end));
  EXPECT_EQ(end - start, 5);
}

// The address check answers as the test says, after running what the user
// does while it waits.
class WaitingHttp final : public HttpService {
 public:
  // Records the text, then runs `meanwhile` inside the check, as if the user acted while waiting
  // for its answer.
  bool Probe(const std::string& text) override {
    probed.push_back(text);
    if (meanwhile) meanwhile();
    return reachable;
  }
  void Fetch(const std::string&, const FetchLimits&,
             std::function<void(std::optional<std::string>)> done) override {
    // Answers at once with no content.
    done(std::nullopt);
  }
  std::function<void()> meanwhile;
  bool reachable = true;
  std::vector<std::string> probed;
};

TEST_F(TabsTest, TheAddressCheckAnswersTheTabAndTheTextOfItsEnter) {
  WaitingHttp http;
  services_.http = &http;
  Start();
  const std::string search =
      "https://www.google.com/search?ie=ISO-8859-1&hl=us&q=" + std::string("typed.test");
  for (const bool reachable : {true, false}) {
    SCOPED_TRACE(reachable ? "reachable" : "searched");
    OpenTabs({"http://other.test/"});
    // The tab where Enter is pressed; the switch in `meanwhile` makes another tab active before
    // the answer comes.
    const int typed_in = Strip().ActivePageIndex();
    http.reachable = reachable;
    // The user switches to the first tab while the check waits.
    http.meanwhile = [&] { Strip().SetActivePageIndex(0); };
    Main().e3.set_text("typed.test");
    Main().e3.activate();
    ASSERT_TRUE(Settle());
    // The answer lands in the tab where Enter was pressed, loading either the address or its
    // search.
    EXPECT_EQ(AddressOf(typed_in), reachable ? "http://typed.test" : search);
    EXPECT_EQ(AddressOf(0), "http://first.test/") << "the tab switched to stays";
    // The bar shows the tab switched to, not the answer of the check.
    EXPECT_EQ(std::string(Main().e3.get_text()), "http://first.test/");
  }
  // The tab is closed while the check waits: nothing happens anywhere.
  OpenTabs({"http://closed.test/"});
  const int pages = Strip().PageCount();
  // Cleared so that any load after the tab is closed shows up as a log entry.
  web_.log.clear();
  // Closes the active tab, the one typed in, during the check.
  http.meanwhile = [&] { Main().CloseTabs1Click(); };
  Main().e3.set_text("typed.test");
  Main().e3.activate();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Strip().PageCount(), pages - 1);
  // The answer of the check for the closed tab is dropped: nothing is loaded anywhere.
  EXPECT_TRUE(web_.log.empty()) << web_.log.front();
  EXPECT_EQ(AddressOf(0), "http://first.test/");
}

// The address bar against a real local server: the probe decides between
// opening the text and searching it.
class GoTest : public TabsTest {
 protected:
  // "/ok" answers 200, "/moved" redirects with 302 to "/ok", and every other path answers 404.
  LocalServer server_{[](SoupServerMessage* msg, const std::string& path) {
    if (path == "/ok") {
      soup_server_message_set_status(msg, 200, nullptr);
    } else if (path == "/moved") {
      soup_server_message_set_redirect(msg, 302, "/ok");
    } else {
      soup_server_message_set_status(msg, 404, nullptr);
    }
  }};
  // Typing and Enter start the address check; Settle waits for its load to finish.
  void Type(const std::string& text) {
    Main().e3.set_text(text);
    Main().e3.activate();
    ASSERT_TRUE(Settle());
  }
};

TEST_F(GoTest, AddressesThatAnswerOpenAsTypedAndOthersAreSearched) {
  Start();
  const std::string ok = server_.Url("/ok");
  const std::string moved = server_.Url("/moved");
  const std::string host_only = ok.substr(std::string("http://").size());
  struct Case {
    std::string typed;
    std::string loaded;
    std::string shown;
  } cases[] = {
      {ok, "load " + ok, ok},
      {moved, "load " + moved, moved},
      {host_only, "load http://" + host_only, "http://" + host_only},
      // A server's 404 is its own answer: the page opens and shows it.
      {server_.Url("/missing"), "load " + server_.Url("/missing"), server_.Url("/missing")},
      {"two words", "load https://www.google.com/search?ie=ISO-8859-1&hl=us&q=two%20words",
       "https://www.google.com/search?ie=ISO-8859-1&hl=us&q=two words"},
      {"http://127.0.0.1:1/",
       "load https://www.google.com/search?ie=ISO-8859-1&hl=us&q=http://127.0.0.1:1/",
       "https://www.google.com/search?ie=ISO-8859-1&hl=us&q=http://127.0.0.1:1/"},
  };
  for (const auto& c : cases) {
    web_.log.clear();
    Type(c.typed);
    // The load entry may be anywhere in the log, which also holds other calls.
    EXPECT_NE(std::find(web_.log.begin(), web_.log.end(), c.loaded), web_.log.end())
        << c.typed << " should give " << c.loaded;
    EXPECT_EQ(std::string(Main().e3.get_text()), c.shown) << c.typed;
  }
}

TEST_F(GoTest, LocalFilesOpenWithoutAProbe) {
  Start();
  const std::string path = root_ + "/page.html";
  WriteFile(path, "<p>local</p>");
  Type(path);
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "file://" + path);
}

TEST_F(GoTest, SearchUsesTheSelectedEngine) {
  Start();
  Main().Settings.SearchEngine = 4;
  Type("a&b");
  // The '&' is encoded as %26 both in the stored search address and in the loaded one.
  EXPECT_EQ(Main().LastSearchAddress, "https://en.wikipedia.org/wiki/a%26b");
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "https://en.wikipedia.org/wiki/a%26b");
}

TEST_F(GoTest, ButtonsDriveTheCurrentBrowser) {
  Start();
  Main().Settings.HomePage = "http://home.test/";
  Main().e3.set_text("http://typed.test/");
  // Refresh with a typed address navigates to that address.
  Main().sbrefreshClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://typed.test/");
  // Returns to the earlier page in history.
  Main().pda2Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://first.test/");
  // Moves forward again to the typed page.
  Main().pdb3Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://typed.test/");
  Main().pdb3Click();  // no history ahead: swallowed
  Main().pdc3Click();
  ASSERT_TRUE(Settle());
  // Loads the home page set above.
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://home.test/");
  // None of the clicks above, the one with no history ahead included, raised an error dialog.
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(GoTest, SecureLookFollowsTheCurrentPage) {
  // The fake engine marks this address as serving a certificate the engine refuses.
  web_.pages["https://untrusted.test/"].untrusted_certificate = true;
  Start();
  OpenTabs({"https://secure.test/"});
  EXPECT_TRUE(Main().e3panel.get_style_context()->has_class("secure"));
  Strip().SetActivePageIndex(0);
  PumpIdle();
  // The first tab's plain http page turns the address bar's look to insecure.
  EXPECT_TRUE(Main().e3panel.get_style_context()->has_class("insecure"));
  // The engine's page about a refused certificate, at the https address.
  OpenTabs({"https://untrusted.test/"});
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "https://untrusted.test/");
  // A refused certificate keeps the https address but shows the insecure look.
  EXPECT_TRUE(Main().e3panel.get_style_context()->has_class("insecure"));
}

TEST_F(TabsTest, AnEndedPageSaysSoKeepsItsAddressAndRefreshLoadsItAgain) {
  Start();
  OpenTabs({"http://second.test/"});
  TWebBrowser* first = Main().BrowserOf(*Strip().Pages(0));
  TWebBrowser* second = Main().GetCurrentWB();
  ASSERT_NE(second, first);
  auto& engine = static_cast<FakeBackend&>(second->Backend());
  // The fake engine ends only the second tab's page process; the first tab's page stays.
  engine.EndPageProcess();
  ASSERT_TRUE(second->PageEnded());
  EXPECT_FALSE(first->PageEnded());
  EXPECT_EQ(Main().e3.get_text(), "http://second.test/");
  EXPECT_EQ(second->LocationURL(), "http://second.test/");
  // The notice stands where the page was, with the address and Reload.
  auto* notice = Glib::wrap(GTK_CONTAINER(second->Widget()))->get_children().back();
  ASSERT_EQ(notice->get_name(), "page-ended");
  std::vector<std::string> texts;
  Gtk::Button* reload = nullptr;
  // The notice's labels give the text and the address; its button reloads.
  for (Gtk::Widget* w : static_cast<Gtk::Container*>(notice)->get_children()) {
    if (auto* label = dynamic_cast<Gtk::Label*>(w)) texts.push_back(label->get_text());
    if (auto* button = dynamic_cast<Gtk::Button*>(w)) reload = button;
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"This page stopped working", "http://second.test/"}));
  ASSERT_NE(reload, nullptr);
  EXPECT_TRUE(notice->get_mapped());
  // The engine's own view is hidden while the notice stands in its place.
  EXPECT_FALSE(Glib::wrap(second->Backend().Widget())->get_visible());

  // A tab switch away and back keeps the address too.
  Strip().SetActivePageIndex(0);
  ASSERT_TRUE(Settle());
  Strip().SetActivePageIndex(1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().e3.get_text(), "http://second.test/");

  const int loads = Loads("http://second.test/");
  Main().sbrefreshClick();
  ASSERT_TRUE(Settle());
  // Refresh loads the address once more and brings the engine's view back.
  EXPECT_EQ(Loads("http://second.test/"), loads + 1);
  EXPECT_FALSE(second->PageEnded());
  EXPECT_TRUE(Glib::wrap(second->Backend().Widget())->get_visible());

  // The notice's own button does the same.
  engine.EndPageProcess();
  ASSERT_TRUE(second->PageEnded());
  notice = Glib::wrap(GTK_CONTAINER(second->Widget()))->get_children().back();
  for (Gtk::Widget* w : static_cast<Gtk::Container*>(notice)->get_children()) {
    // The notice was rebuilt after the second end, so its button is looked up again before the
    // click.
    if (auto* button = dynamic_cast<Gtk::Button*>(w)) button->clicked();
  }
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Loads("http://second.test/"), loads + 2);
  EXPECT_FALSE(second->PageEnded());
}

// The named part of a page's open dialog, or null.
Gtk::Widget* DialogPart(TWebBrowser& wb, const std::string& name) {
  GtkWidget* panel = wb.Dialogs().Panel();
  if (!panel) return nullptr;
  // Depth-first search with an explicit stack, starting at the dialog panel.
  std::vector<Gtk::Widget*> todo{Glib::wrap(panel)};
  while (!todo.empty()) {
    Gtk::Widget* w = todo.back();
    todo.pop_back();
    // The first widget found with that name is returned; names are expected to be distinct within
    // the panel.
    if (w->get_name() == name) return w;
    if (auto* c = dynamic_cast<Gtk::Container*>(w))
      for (Gtk::Widget* child : c->get_children()) todo.push_back(child);
  }
  return nullptr;
}

// The page's answers so far, the last one last.
std::vector<std::string> Answers(const FakeWeb& web) {
  std::vector<std::string> answers;
  for (const auto& line : web.log)
    if (line.rfind("answer ", 0) == 0) answers.push_back(line.substr(7));
  return answers;
}

TEST_F(TabsTest, APageDialogHoldsOnlyItsPageAndEndsWithIt) {
  Start();
  OpenTabs({"http://second.test/"});
  TWebBrowser* first = Main().BrowserOf(*Strip().Pages(0));
  TWebBrowser* second = Main().GetCurrentWB();
  auto& engine = static_cast<FakeBackend&>(second->Backend());
  GtkWidget* view = engine.Widget();

  // The question stands above the page; the page takes no input, the
  // window and the other tabs do.
  engine.OpenScriptDialog(ScriptDialogKind::kPrompt, "Your <b>name</b>?", "anna");
  ASSERT_TRUE(second->Dialogs().IsOpen());
  EXPECT_TRUE(Pump([&] { return Glib::wrap(second->Dialogs().Panel())->get_mapped(); }));
  EXPECT_EQ(static_cast<Gtk::Label*>(DialogPart(*second, "page-dialog-message"))->get_text(),
            "Your <b>name</b>?");
  // Only the page's own view is disabled; the address bar and the other tab's view stay usable.
  EXPECT_FALSE(gtk_widget_is_sensitive(view));
  EXPECT_TRUE(Main().e3.is_sensitive());
  EXPECT_TRUE(gtk_widget_is_sensitive(first->Backend().Widget()));
  // The first dialog on a page never offers the stop choice.
  EXPECT_EQ(DialogPart(*second, "page-dialog-stop"), nullptr);
  Strip().SetActivePageIndex(0);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(ToolbarServes(Strip().Pages(0)));
  Strip().SetActivePageIndex(1);
  ASSERT_TRUE(Settle());
  static_cast<Gtk::Entry*>(DialogPart(*second, "page-dialog-entry"))->set_text("bert");
  static_cast<Gtk::Button*>(DialogPart(*second, "page-dialog-ok"))->clicked();
  // The prompt's answer is the typed text in the entry.
  EXPECT_EQ(Answers(web_).back(), "prompt bert");
  EXPECT_FALSE(second->Dialogs().IsOpen());
  EXPECT_TRUE(gtk_widget_is_sensitive(view));

  // Two more in a row, then the fourth offers to stop them; once chosen,
  // the page's dialogs answer at once, with nothing keeping the user.
  for (int i = 0; i < 2; ++i) {
    engine.OpenScriptDialog(ScriptDialogKind::kAlert, "again");
    EXPECT_EQ(DialogPart(*second, "page-dialog-stop"), nullptr);
    second->Dialogs().Answer(true);
  }
  engine.OpenScriptDialog(ScriptDialogKind::kConfirm, "fourth");
  auto* stop = static_cast<Gtk::CheckButton*>(DialogPart(*second, "page-dialog-stop"));
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->get_label(), PageDialogs::kStopOffer);
  // With stop chosen before OK, every later dialog of this page is answered without showing.
  stop->set_active(true);
  static_cast<Gtk::Button*>(DialogPart(*second, "page-dialog-ok"))->clicked();
  EXPECT_EQ(Answers(web_).back(), "confirm true");
  // The answer each kind gets without asking: alerts are acknowledged, confirm is false, prompt is
  // null, and leaving is allowed.
  const std::vector<std::pair<ScriptDialogKind, std::string>> at_once = {
      {ScriptDialogKind::kAlert, "alert"},
      {ScriptDialogKind::kConfirm, "confirm false"},
      {ScriptDialogKind::kPrompt, "prompt null"},
      {ScriptDialogKind::kBeforeUnload, "leave"},
  };
  for (const auto& [kind, answer] : at_once) {
    engine.OpenScriptDialog(kind, "stopped", "text");
    EXPECT_FALSE(second->Dialogs().IsOpen());
    EXPECT_EQ(Answers(web_).back(), answer);
  }

  // Until the page navigates: the next page's dialogs show again, counted
  // from nothing.
  Main().e3.set_text("http://third.test/");
  Main().sbrefreshClick();
  ASSERT_TRUE(Settle());
  engine.OpenScriptDialog(ScriptDialogKind::kConfirm, "new page");
  ASSERT_TRUE(second->Dialogs().IsOpen());
  EXPECT_EQ(DialogPart(*second, "page-dialog-stop"), nullptr);

  // Navigating dismisses an open dialog, and the page being left asks
  // nothing more; the typed address is shown.
  const size_t answers = Answers(web_).size();
  Main().e3.set_text("http://fourth.test/");
  Main().sbrefreshClick();
  // The open confirm is answered false as the page is left.
  EXPECT_EQ(Answers(web_).back(), "confirm false");
  EXPECT_FALSE(second->Dialogs().IsOpen());
  EXPECT_TRUE(gtk_widget_is_sensitive(view));
  engine.OpenScriptDialog(ScriptDialogKind::kAlert, "loop");
  EXPECT_FALSE(second->Dialogs().IsOpen());
  // The alert from the page being left is answered at once: with the confirm above, that makes two
  // answers.
  EXPECT_EQ(Answers(web_).size(), answers + 2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(second->LocationURL(), "http://fourth.test/");
  EXPECT_EQ(Main().e3.get_text(), "http://fourth.test/");

  // A page that keeps asking as it is left holds its process with a script
  // that never ends (here the next page never arrives): the process goes,
  // and the address loads again in a new one.
  web_.pages["http://held.test/"].stalls = true;
  Main().e3.set_text("http://held.test/");
  Main().sbrefreshClick();
  for (int i = 0; i < PageDialogs::kHeldAfter; ++i)
    engine.OpenScriptDialog(ScriptDialogKind::kAlert, "loop");
  // Past the limit, the page's process is ended once and the address is loaded a second time in a
  // new one.
  EXPECT_TRUE(Pump([&] { return Loads("http://held.test/") == 2; }));
  EXPECT_EQ(std::count(web_.log.begin(), web_.log.end(), "process ended http://held.test/"), 1);
  // This end comes from the shell itself, so no ended-page notice is shown.
  EXPECT_FALSE(second->PageEnded());
  EXPECT_EQ(second->LocationURL(), "http://held.test/");

  // Closing the tab answers its open dialog.
  engine.OpenScriptDialog(ScriptDialogKind::kBeforeUnload, "");
  ASSERT_TRUE(second->Dialogs().IsOpen());
  // Closing the tab answers its open leave question with "stay".
  Main().CloseTabs1Click();
  PumpIdle();
  EXPECT_EQ(Strip().PageCount(), 1);
  EXPECT_EQ(Answers(web_).back(), "stay");
}

}  // namespace
}  // namespace orv::test
