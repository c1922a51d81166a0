// Pop-ups, redirect mode and find, over the fake engine and scripted dialogs.
#include <gtest/gtest.h>

#include "engine/find_dialog.h"
#include "pagetools/quick_search_window.h"
#include "pagetools/search_hint_window.h"
#include "pagetools/social_links.h"
#include "platform/main_loop.h"
#include "shell/main_window.h"
#include "shell/redirect_notice_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

// Fixture for the pop-up, redirect and search tests: Start launches the app on one opener address
// and waits for it to settle, and FirstEngine is the first entry of web_.backends, which these
// tests drive as the opener tab's page.
class PopupsTest : public WindowTest {
 protected:
  TMainForm& Main() { return app_->MainForm(); }
  void Start() {
    StartApp({"http://opener.test/"});
    ASSERT_TRUE(Settle());
  }
  FakeBackend& FirstEngine() { return *web_.backends[0]; }
};

TEST_F(PopupsTest, BlockerAsksAndYesOpensOneTab) {
  Start();
  dialogs_.answers = {MsgResult::kYes};
  // The blocker is on by default, so this request waits on the queued Yes before a tab is opened.
  EXPECT_TRUE(FirstEngine().OpenWindow("http://popup.test/"));
  ASSERT_TRUE(Settle());
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "Pop-up blocked\r\r\rAllow Pop-up?");
  EXPECT_EQ(dialogs_.shown[0].caption, "Orvindel");
  EXPECT_EQ(dialogs_.shown[0].buttons, MsgButtons::kYesNo);
  EXPECT_EQ(dialogs_.shown[0].icon, MsgIcon::kStop);
  EXPECT_EQ(dialogs_.beeps, 1);
  EXPECT_TRUE(Main().Settings.PopupsAllowed);
  EXPECT_EQ(Main().nbook.PageCount(), 2);
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://popup.test/");
  // The address is loaded twice, once by the hidden catcher and once by the new tab, and the
  // catcher's load is then cancelled exactly once.
  EXPECT_EQ(Loads("http://popup.test/"), 2) << "the catcher's load and the new tab's";
  EXPECT_EQ(std::count(web_.log.begin(), web_.log.end(), "cancelled http://popup.test/"), 1);
  // Closing the main form writes Orvindel.cfg, so the saved pop-up setting can only be read from
  // the file after this point.
  ASSERT_TRUE(Main().RequestClose());
  EXPECT_NE(ReadFile(OrvindelDir() + "Orvindel.cfg").find("popblock=1"), std::string::npos);
}

// No leaves the setting off and drops the catcher; PumpIdle lets idle work finish before the
// backend count is compared with the count taken before the request.
TEST_F(PopupsTest, NoOpensNothingAndLeavesNothingLoading) {
  Start();
  const size_t browsers = web_.backends.size();
  dialogs_.answers = {MsgResult::kNo};
  FirstEngine().OpenWindow("http://popup.test/");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_FALSE(Main().Settings.PopupsAllowed);
  EXPECT_EQ(Main().nbook.PageCount(), 1);
  EXPECT_EQ(Main().PopupCatcher(), nullptr) << "the refused pop-up is gone";
  PumpIdle();
  // An equal count means the catcher's backend did not outlive the refusal.
  EXPECT_EQ(web_.backends.size(), browsers);
}

TEST_F(PopupsTest, OneQuestionAtATimeWithNoAsItsDefault) {
  Start();
  ASSERT_NE(Main().OpenTab("http://other.test/", "Blank Page"), nullptr);
  ASSERT_TRUE(Settle());
  auto& other = static_cast<FakeBackend&>(Main().GetCurrentWB()->Backend());
  ASSERT_NE(&other, &FirstEngine());
  int dropped = 0;
  // while_message runs while the question box is open, which is the only point where repeated and
  // competing requests can reach the blocker.
  dialogs_.while_message = [&] {
    // The same page keeps asking while the question is open: no second
    // question and no new catcher.
    TWebBrowser* catcher = Main().PopupCatcher();
    // Every one of the 20 repeats must return false, so dropped reaches exactly 20.
    for (int i = 0; i < 20; ++i) dropped += !FirstEngine().OpenWindow("http://loop.test/");
    EXPECT_EQ(Main().PopupCatcher(), catcher);
    // Another page's request replaces the catcher and is what the open
    // question answers for.
    EXPECT_TRUE(other.OpenWindow("http://newer.test/"));
    EXPECT_NE(Main().PopupCatcher(), catcher);
    // Settling inside the open question lets the newer request's catcher finish its setup before
    // the answer arrives.
    ASSERT_TRUE(Settle());
  };
  EXPECT_TRUE(FirstEngine().OpenWindow("http://popup.test/"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(dropped, 20);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  // Unanswered (Enter, Escape, a closed box), the question says No.
  EXPECT_EQ(dialogs_.shown[0].default_result, MsgResult::kNo);
  EXPECT_FALSE(Main().Settings.PopupsAllowed);
  EXPECT_EQ(Main().PopupCatcher(), nullptr);
  EXPECT_EQ(Loads("http://loop.test/"), 0);
  // Two catchers were created, the first page's and then the other page's, and each logs "held"
  // once.
  EXPECT_EQ(std::count(web_.log.begin(), web_.log.end(), "held"), 2) << "each catcher holds";

  // Answered Yes, it opens the newest request's address.
  dialogs_.answers = {MsgResult::kYes};
  // Second round: Yes now applies to the request made while the box is open, not to the one that
  // raised it.
  dialogs_.while_message = [&] {
    EXPECT_TRUE(other.OpenWindow("http://newest.test/"));
    ASSERT_TRUE(Settle());
  };
  EXPECT_TRUE(FirstEngine().OpenWindow("http://popup.test/"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://newest.test/");
}

// With the setting already on, no question is asked and the opener's request opens a tab directly.
TEST_F(PopupsTest, BlockerOffOpensATabOnlyForALoadedOpener) {
  Start();
  Main().Settings.PopupsAllowed = true;
  EXPECT_TRUE(FirstEngine().OpenWindow("http://linked.test/"));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(dialogs_.shown.empty());
  ASSERT_EQ(Main().nbook.PageCount(), 2);
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://linked.test/");
  // While the opener is still loading, its windows are dropped.
  Main().FirstBrowser()->Navigate("http://again.test/");
  // Waiting until the fake engine reports loading puts the next request inside the opener's load,
  // where it is refused.
  ASSERT_TRUE(Pump([&] { return FirstEngine().IsLoading(); }));
  EXPECT_FALSE(FirstEngine().OpenWindow("http://dropped.test/"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().nbook.PageCount(), 2);
  EXPECT_EQ(Loads("http://dropped.test/"), 0);
}

TEST_F(PopupsTest, RedirectModeSendsNavigationsToTheSidePanel) {
  Start();
  Main().RedirectPanelFirstWidth = 400;
  Main().RedirectMode = true;
  // The timer handler is called by hand, not left to its timer; the check further down expects the
  // notice window to be visible after this.
  Main().Timer1Timer();
  Main().FirstBrowser()->Navigate("http://clicked.test/");
  ASSERT_TRUE(Pump([&] { return Main().SideBrowser() != nullptr; }));
  EXPECT_EQ(std::string(Main().pcaption.get_text()), "Redirect from http://clicked.test/");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().FirstBrowser()->LocationURL(), "http://opener.test/") << "the tab stays";
  EXPECT_EQ(Main().SideBrowser()->LocationURL(), "http://clicked.test/");
  EXPECT_TRUE(Main().dxpanel.get_visible());
  // The panel is placed when the window lays itself out again.
  EXPECT_TRUE(Pump(
      [&] { return Main().spliter.get_allocated_width() - Main().spliter.get_position() == 430; },
      3000))
      << "first width + 30: " << Main().spliter.get_allocated_width() << " - "
      << Main().spliter.get_position();
  EXPECT_TRUE(app_->fred().get_visible());

  // A page's window goes to the side panel too, without a question.
  FirstEngine().OpenWindow("http://window.test/");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(Main().SideBrowser()->LocationURL(), "http://window.test/");

  // Off: the notice says so once.
  Main().x108Click();
  EXPECT_FALSE(Main().RedirectMode);
  EXPECT_FALSE(Main().dxpanel.get_visible());
  // The notice is hidden by hand each time; only the first tick after switching off shows it
  // again, with the off text, and the next tick leaves it hidden.
  app_->fred().hide();
  Main().Timer1Timer();
  EXPECT_EQ(std::string(app_->fred().Panel1.get_text()), Tfred::kOffText);
  EXPECT_TRUE(app_->fred().get_visible());
  app_->fred().hide();
  Main().Timer1Timer();
  EXPECT_FALSE(app_->fred().get_visible());
}

// The notice starts at alpha 255 and loses 50 per tick (205, 155, 105); at the fourth tick it
// closes and its alpha is back at 255.
TEST_F(PopupsTest, NoticeFadesAndClosesAtTheFourthTick) {
  StartApp();
  Tfred& notice = app_->fred();
  notice.ShowNotice();
  std::vector<int> alphas = {notice.Alpha()};
  for (int i = 0; i < 4; ++i) {
    notice.Timer1Timer();
    alphas.push_back(notice.Alpha());
  }
  EXPECT_EQ(alphas, (std::vector<int>{255, 205, 155, 105, 255}));
  EXPECT_FALSE(notice.get_visible());
  EXPECT_FALSE(notice.Fading());
  // Switching the mode on waits for the notice to fade by itself.
  const gint64 start = g_get_monotonic_time();
  Main().RedirecttoNewWindow1Click();
  EXPECT_TRUE(Main().RedirectMode);
  EXPECT_EQ(std::string(notice.Panel1.get_text()), Tfred::kOnText);
  EXPECT_FALSE(notice.get_visible());
  EXPECT_GE(g_get_monotonic_time() - start, 400'000) << "at least three ticks of 150 ms";
}

TEST_F(PopupsTest, FindOpensTheDialogOfTheCurrentBrowser) {
  // The page holds "Words" with a capital, so the search for "words" succeeds without match case
  // and fails with it.
  web_.pages["http://opener.test/"] = {"Opener", "<p>Some Words here</p>"};
  Start();
  Main().Find1Click();
  FindDialog* dialog = Main().FirstBrowser()->FindDialogIfAny();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Visible());
  gtk_entry_set_text(dialog->find_what(), "words");
  dialog->FindNext();
  ASSERT_TRUE(Pump([&] { return dialog->Status() == "Found"; }));
  gtk_toggle_button_set_active(dialog->match_case(), TRUE);
  dialog->FindNext();
  // The engine's log records the last search with its case flag, and closing the dialog records
  // its finish.
  ASSERT_TRUE(Pump([&] { return dialog->Status() == "Cannot find \"words\""; }));
  EXPECT_EQ(web_.log.back(), "find words case");
  dialog->Close();
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(web_.log.back(), "find finish");
}

// Without an address there is no document, so no dialog is created and no message is shown.
TEST_F(PopupsTest, FindWithoutADocumentDoesNothing) {
  StartApp();
  Main().Find1Click();
  EXPECT_EQ(Main().FirstBrowser()->FindDialogIfAny(), nullptr);
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(PopupsTest, QuickWebSearchOfTheSelection) {
  Start();
  // Each case sets the engine number and the tab setting; a result in a tab adds a page, while a
  // result elsewhere keeps the selection in QuickSearchText.
  struct Case {
    int engine;
    bool in_tab;
    std::string selection;
    std::string address;  // as the engine is asked to load it
  } cases[] = {
      {1, true, "two words", "https://www.google.com/search?ie=ISO-8859-1&hl=us&q=two%20words"},
      {4, true, "Ljubljana", "https://en.wikipedia.org/wiki/Ljubljana"},
      {3, false, "in window", "https://search.yahoo.com/bin/search?p=in%20window"},
  };
  for (const auto& c : cases) {
    Main().Settings.SearchEngine = c.engine;
    Main().Settings.SearchResultsInTab = c.in_tab;
    FirstEngine().selection = c.selection;
    // The first tab is made active again so the selection is always read from the first engine.
    Main().nbook.SetActivePageIndex(0);
    const int pages = Main().nbook.PageCount();
    web_.log.clear();
    Main().sb16Click();
    ASSERT_TRUE(Settle());
    // Loads counts loads of the exact address, so the encoding, with a space sent as %20, must
    // match.
    EXPECT_EQ(Loads(c.address), 1) << c.selection;
    EXPECT_EQ(Main().nbook.PageCount(), pages + (c.in_tab ? 1 : 0)) << c.selection;
    EXPECT_EQ(Main().QuickSearchText, c.in_tab ? "" : c.selection);
    // The search window is hidden so the next case starts without it.
    app_->fgoogle().hide();
  }
}

TEST_F(PopupsTest, NothingSelectedShowsTheHintAndSearchesNothing) {
  Start();
  FirstEngine().selection = "";
  web_.log.clear();
  Main().sb16Click();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(app_->finfo1().get_visible());
  // rfind with position 0 tests for a prefix: no log line may start with "load ".
  for (const auto& line : web_.log) EXPECT_NE(line.rfind("load ", 0), 0u) << line;
}

TEST_F(PopupsTest, TranslateAndTheSocialBar) {
  Start();
  // With the field empty the translate address ends in an empty "u=".
  Main().e3.set_text("");
  Main().xtranslateClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://translate.google.com/translate?u=");
  Gtk::Button* links[] = {&Main().socialbar.s1, &Main().socialbar.s2, &Main().socialbar.s3,
                          &Main().socialbar.s4, &Main().socialbar.s5};
  for (int i = 0; i < 5; ++i) {
    links[i]->clicked();
    ASSERT_TRUE(Settle());
    // The opener and the translate tab make two pages, so the link at index i makes 3 + i.
    EXPECT_EQ(Main().nbook.PageCount(), 3 + i);
    // The mail link has no scheme of its own and is loaded as a web address.
    EXPECT_NE(Main().GetCurrentWB()->LocationURL().find(SocialLinkAddress(i + 1)),
              std::string::npos);
  }
  // The fifth link is the last one opened, so its address is the current one.
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://www.youtube.com/");
  EXPECT_TRUE(Main().socialbar.get_visible());
  Main().snbClick();
  EXPECT_FALSE(Main().socialbar.get_visible());
  ASSERT_TRUE(Main().RequestClose());
  // Hiding the bar is saved on close as Socialbar=0.
  EXPECT_NE(ReadFile(OrvindelDir() + "Orvindel.cfg").find("Socialbar=0"), std::string::npos);
}

TEST_F(PopupsTest, QuickPanelAndMenuFollowTheirSettings) {
  // The file is written before Start so the app reads these values at launch.
  WriteFile(OrvindelDir() + "Orvindel.cfg", "[Qmenu]\nHide=0\n[Config]\nSocialbar=1\n");
  Start();
  EXPECT_FALSE(Main().p2.get_visible());
  Main().em1Click();
  EXPECT_TRUE(Main().p2.get_visible());
  Main().xzapriClick();
  Main().CustomizeButton.clicked();
  EXPECT_TRUE(Main().em1.get_active());
  EXPECT_FALSE(Main().snb.get_active()) << "the check mark says the bar is hidden";
  // Closes the menu the customize button opened.
  Main().poptool.popdown();
  // The panel's New Tab switches redirect mode off before it opens a page.
  Main().RedirectMode = true;
  // The panel's New Tab clears redirect mode and adds one page beside the opener.
  Main().XNEWB.clicked();
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(Main().RedirectMode);
  EXPECT_EQ(Main().nbook.PageCount(), 2);
  ASSERT_TRUE(Main().RequestClose());
  const std::string cfg = ReadFile(OrvindelDir() + "Orvindel.cfg");
  // Both the menu and the bar are saved as hidden, overriding the values written at the start.
  EXPECT_NE(cfg.find("[Qmenu]\nHide=1"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("Socialbar=0"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
