// The Options window with the user agents, the home page dialog and the
// about window, over the fake engine and the scripted dialogs.
#include <gtest/gtest.h>

#include "common/ini_file.h"
#include "local_server.h"
#include "prefs/about_window.h"
#include "prefs/add_string_dialog.h"
#include "prefs/download_languages_window.h"
#include "prefs/home_page_dialog.h"
#include "prefs/language_dialog.h"
#include "prefs/options_window.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

// Fixture for the Options window tests. Each test calls Start itself, so the windows reached
// through app_ exist only after that call.
class PrefsTest : public WindowTest {
 protected:
  TMainForm& Main() { return app_->MainForm(); }
  Tfoptions& Options() { return app_->fOptions(); }
  void Start() {
    StartApp({"http://start.test/"});
    // An ASSERT inside a void helper returns only from Start, not from the test, so a failed
    // settle lets the test go on against an unsettled app.
    ASSERT_TRUE(Settle());
  }
  // Runs `while_open` once the modal window is up, then the command.
  void WhileOpen(std::function<void()> while_open, std::function<void()> command) {
    // The idle callback runs only once something pumps the main loop, which the modal window's own
    // loop does. If the command opens no loop, the callback stays queued until the test next pumps
    // events.
    Glib::signal_idle().connect_once(std::move(while_open));
    command();
  }
  // Reads column 0 of the agent combo's model in row order, so comparisons against it check both
  // the contents and the order.
  std::vector<std::string> ListItems() {
    std::vector<std::string> items;
    auto model = Options().cbx.get_model();
    for (auto it = model->children().begin(); it != model->children().end(); ++it) {
      Glib::ustring text;
      it->get_value(0, text);
      items.push_back(text);
    }
    return items;
  }
  std::string SelectedAgent() { return Options().cbx.get_active_text(); }
};

TEST_F(PrefsTest, AFirstRunListsTheSixAgentsSortedAndWritesThemWithCrLf) {
  Start();
  const std::vector<std::string> expected = {
      "Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.1; Trident/6.0)",
      "Mozilla/5.0 (iPhone; U; CPU like Mac OS X; en) AppleWebKit/420+ (KHTML, like Gecko) "
      "Version/3.0 Mobile/1A543a Safari/419.3",
      "Mozilla/5.0 (Windows NT 5.1) AppleWebKit/535.2 (KHTML, like Gecko) Chrome/15.0.860.0 "
      "Safari/535.2",
      "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:6.0a2) Gecko/20110613 Firefox/6.0a2",
      "My Browser",
      "X was here"};
  EXPECT_EQ(ListItems(), expected);
  // The list is written on close; PumpIdle runs any idle work the close queued before the file is
  // read.
  ASSERT_TRUE(Main().RequestClose());
  PumpIdle();
  std::string file;
  for (const auto& agent : expected) file += agent + "\r\n";
  EXPECT_EQ(ReadFile(OrvindelDir() + "uas.cfg"), file);
}

TEST_F(PrefsTest, AChosenAgentReachesThisTabAndEveryLaterOneButNotTheNextRun) {
  Start();
  // Inside the modal Options window, both fields show the built-in agent. Then "My Browser" is
  // picked, applied with sbset2, and the window is closed with BitBtn1.
  WhileOpen(
      [&] {
        EXPECT_EQ(std::string(Options().e_ua.get_text()), kDefaultUserAgent);
        EXPECT_EQ(std::string(Options().L5.get_text()), kDefaultUserAgent);
        Options().cbx.set_active_text("My Browser");
        Options().sbset2.clicked();
        Options().BitBtn1.clicked();
      },
      [&] { Main().Options1Click(); });
  // Applying reports through the scripted dialog and stores the agent as CurrentUserAgent and on
  // the current tab's engine.
  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_EQ(dialogs_.shown.back().text, "Current user agent: My Browser");
  EXPECT_EQ(Main().CurrentUserAgent, "My Browser");
  EXPECT_EQ(Main().GetCurrentWB()->UserAgent(), "My Browser");
  // A tab opened after the choice gets the same agent.
  Main().NewTab20Click();
  EXPECT_EQ(Main().GetCurrentWB()->UserAgent(), "My Browser");
  // "Set default " brings the built-in one back.
  Options().sbsetClick();
  EXPECT_EQ(dialogs_.shown.back().text, std::string("Current user agent: ") + kDefaultUserAgent);
  // The choice is applied again just before closing, so the check after the restart shows that a
  // chosen agent is not carried into the next run.
  Options().cbx.set_active_text("My Browser");
  Options().sbset2Click();
  ASSERT_TRUE(Main().RequestClose());
  // Destroying the first instance makes Start build a new one that reads only what was saved to
  // disk.
  app_.reset();
  PumpIdle();
  Start();
  EXPECT_EQ(Main().CurrentUserAgent, kDefaultUserAgent);
}

TEST_F(PrefsTest, AddRemoveAndEditTheList) {
  Start();
  // Queues a callback that types into the add-string dialog and presses BitBtn1 (accept) or
  // BitBtn2 (cancel). It must be queued before the click that opens the dialog so that it runs
  // inside that dialog's loop.
  auto answer = [&](const char* text, bool ok) {
    Glib::signal_idle().connect_once([this, text, ok] {
      Tfaddstring& dialog = app_->faddstring();
      dialog.eadd.set_text(text);
      (ok ? dialog.BitBtn1 : dialog.BitBtn2).clicked();
    });
  };
  answer("Zeta agent", true);
  // Adding puts the new entry last, taking the list from six to seven, and leaves the selection on
  // row 0.
  Options().SpeedButton4Click();
  EXPECT_EQ(app_->faddstring().L1.get_text(), "Add new user agent string");
  EXPECT_EQ(ListItems().size(), 7u);
  EXPECT_EQ(ListItems().back(), "Zeta agent");
  EXPECT_EQ(Options().cbx.get_active_row_number(), 0) << "the first entry, not the new one";
  // Edit the selected one into a text already there: two equal entries.
  Options().cbx.set_active_text("X was here");
  // Editing replaces the selected entry in place with no duplicate check, so "My Browser" now
  // appears twice and "X was here" is gone.
  answer("My Browser", true);
  Options().sbeditClick();
  EXPECT_EQ(app_->faddstring().L1.get_text(), "Edit user agent string");
  const auto items = ListItems();
  EXPECT_EQ(std::count(items.begin(), items.end(), "My Browser"), 2);
  EXPECT_EQ(std::count(items.begin(), items.end(), "X was here"), 0);
  // Cancel changes nothing.
  answer("ignored", false);
  Options().SpeedButton4Click();
  EXPECT_EQ(ListItems(), items);
  // No to the removal keeps the entry; Yes removes it.
  Options().cbx.set_active_text("Zeta agent");
  // Scripted answers are taken in order. kNo keeps the entry, while the question still comes with
  // a stop icon and one beep.
  dialogs_.answers.push_back(MsgResult::kNo);
  Options().sbminusClick();
  EXPECT_EQ(dialogs_.shown.back().text, "Remove \"Zeta agent\" from user agent list ?");
  EXPECT_EQ(dialogs_.shown.back().icon, MsgIcon::kStop);
  EXPECT_EQ(dialogs_.beeps, 1);
  EXPECT_EQ(ListItems(), items);
  // The same entry is selected again so that the Yes answer removes it: seven entries become six.
  Options().cbx.set_active_text("Zeta agent");
  dialogs_.answers.push_back(MsgResult::kYes);
  Options().sbminusClick();
  EXPECT_EQ(ListItems().size(), items.size() - 1);
}

// Each case holds a CR, an LF or both, tried once through add and twice through edit. The list
// must stay unchanged and each attempt must show exactly one new message.
TEST_F(PrefsTest, AnAgentWithALineBreakIsRefusedAtAddAndAtEdit) {
  Start();
  const auto before = ListItems();
  const struct {
    const char* text;
    bool edit;
  } cases[] = {{"Bad\r\nX-Injected: 1", false}, {"Two\nlines", true}, {"Ends\r", true}};
  for (const auto& c : cases) {
    // Counting before each case ties the check below to the one message this case produces.
    const size_t shown = dialogs_.shown.size();
    Glib::signal_idle().connect_once([this, text = std::string(c.text)] {
      Tfaddstring& dialog = app_->faddstring();
      dialog.eadd.set_text(text);
      dialog.BitBtn1.clicked();
    });
    if (c.edit) {
      // Edit cases select row 0 first so there is an entry to replace.
      Options().cbx.set_active(0);
      Options().sbeditClick();
    } else {
      Options().SpeedButton4Click();
    }
    EXPECT_EQ(ListItems(), before) << c.text;
    ASSERT_EQ(dialogs_.shown.size(), shown + 1) << c.text;
    EXPECT_EQ(dialogs_.shown.back().text,
              "A user agent cannot contain a line break; it was not set.");
  }
}

// Shows each dialog and polls for up to 2000 ms until it is mapped at exactly the listed size,
// then hides it again before the next case.
TEST_F(PrefsTest, TheLanguageAndHomePageDialogsHaveTheirSizes) {
  Start();
  const struct {
    Gtk::Window* window;
    int width, height;
  } cases[] = {{&app_->fjezik(), 370, 462}, {&app_->fhomepage(), 484, 70}};
  for (const auto& c : cases) {
    c.window->show();
    int width = 0, height = 0;
    // The predicate re-reads the allocation on every call, so width and height hold the last size
    // seen when the failure message prints.
    EXPECT_TRUE(Pump(
        [&] {
          width = c.window->get_allocated_width();
          height = c.window->get_allocated_height();
          return c.window->get_mapped() && width == c.width && height == c.height;
        },
        2000))
        << c.window->get_title() << ": " << width << " x " << height;
    c.window->hide();
  }
}

TEST_F(PrefsTest, ClosingWritesTheWindowsValuesBackOverTheQuickMenus) {
  Start();
  // The test starts from engine 1. The quick-menu calls below change the engine and site icons
  // outside the Options window, and SearchResultsInTab is set to false directly.
  ASSERT_EQ(Main().Settings.SearchEngine, 1);
  // The quick menu changes the engine and site icons meanwhile.
  Main().gt3Click();
  Main().dISABLE1Click();
  Main().Settings.SearchResultsInTab = false;
  // Closing with BitBtn1 writes the window's controls back over those changes: engine 1 again,
  // site icons on, and SearchResultsInTab still false.
  WhileOpen(
      [&] {
        EXPECT_TRUE(Options().rbsb.get_active()) << "the placement is refreshed at each opening";
        Options().BitBtn1.clicked();
      },
      [&] { Main().Options1Click(); });
  EXPECT_EQ(Main().Settings.SearchEngine, 1);
  EXPECT_FALSE(Main().Settings.SiteIconsOff);
  EXPECT_FALSE(Main().Settings.SearchResultsInTab);
  // cb4 acts at each click, with the menu's check.
  Options().cb4.set_active(true);
  EXPECT_TRUE(Main().Settings.ClearCacheOnRefresh);
  Main().poptoolPopup();
  EXPECT_TRUE(Main().DeleteTemporaryInternetFilesOnRefresh1.get_active());
  Options().cb4.set_active(false);
  EXPECT_FALSE(Main().Settings.ClearCacheOnRefresh);
}

TEST_F(PrefsTest, TheHomePageDialogCancelsAndAddsTheCurrentPage) {
  Start();
  Tfhomepage& dialog = app_->fhomepage();
  // The field starts empty because no home page is set.
  EXPECT_EQ(std::string(dialog.ehomepage.get_text()), "");
  WhileOpen(
      [&] {
        dialog.ehomepage.set_text("http://typed.test/");
        // BitBtn2 cancels: the typed text is neither stored nor left in the field for the next
        // opening.
        dialog.BitBtn2.clicked();
      },
      [&] { dialog.Execute(&Options()); });
  EXPECT_EQ(Main().Settings.HomePage, "");
  EXPECT_EQ(std::string(dialog.ehomepage.get_text()), "") << "the next opening shows the old one";
  WhileOpen(
      [&] {
        dialog.BitBtn3.clicked();
        dialog.BitBtn1.clicked();
      },
      [&] { dialog.Execute(&Options()); });
  EXPECT_EQ(Main().Settings.HomePage, "http://start.test/");
  // pdc3Click, run in a fresh tab, loads the stored home page there.
  Main().NewTab20Click();
  Main().pdc3Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://start.test/");
  ASSERT_TRUE(Main().RequestClose());
  PumpIdle();
  // The home page is saved under Config/Homepage. The "?" default makes a missing key fail the
  // comparison instead of matching.
  EXPECT_EQ(IniFile::Parse(ReadFile(OrvindelDir() + "Orvindel.cfg"))
                .ReadString("Config", "Homepage", "?"),
            "http://start.test/");
}

TEST_F(PrefsTest, AboutShowsTheVersionAndItsLinkOpensTheMakersSite) {
  Start();
  Tfabout& about = app_->fabout();
  // The window is opened twice to check that a repeated opening shows the same version line and no
  // notice while checkupdate.upd is absent.
  for (int i = 0; i < 2; ++i) {
    WhileOpen(
        [&] {
          EXPECT_EQ(std::string(about.Version.get_text()), std::string("Version ") + ORV_VERSION);
          EXPECT_FALSE(about.Status1.get_visible()) << "no notice without the file";
          about.BitBtn1.clicked();
        },
        [&] { Main().AboutOrvindel1Click(); });
  }
  EXPECT_EQ(std::string(ORV_VERSION), "1.2.0.0");
  // A notice file of two good lines shows; the link opens a new tab.
  WriteFile(OrvindelDir() + "checkupdate.upd", "12\r\n1.3.0.0\r\n");
  // RedirectMode is set first so the test can see that following the link clears it.
  Main().RedirectMode = true;
  const int pages = Main().nbook.PageCount();
  WhileOpen(
      [&] {
        EXPECT_TRUE(about.Status1.get_visible());
        EXPECT_EQ(about.Status1.get_text(), "An update to Orvindel 1.3.0.0 is now avilable.");
        // Label3Click hides the about window and opens the maker's address in exactly one new tab.
        about.Label3Click();
      },
      [&] { Main().AboutOrvindel1Click(); });
  EXPECT_FALSE(about.get_visible());
  EXPECT_FALSE(Main().RedirectMode);
  EXPECT_EQ(Main().nbook.PageCount(), pages + 1);
  EXPECT_EQ(std::string(Main().e3.get_text()), ORV_MAKER_URL);
}

TEST_F(PrefsTest, TemporaryInternetFilesAreDeletedOnDemandAndOnRefreshWhenAsked) {
  Start();
  // Counts the "clear cache" entries in the fake engine's log, one per clearing.
  auto clears = [&] { return std::count(web_.log.begin(), web_.log.end(), "clear cache"); };
  Main().DeleteTemporaryInternetFiles2Click();
  EXPECT_EQ(clears(), 1);
  // With the refresh option off, a refresh leaves the count at 1.
  Main().sbrefreshClick();
  EXPECT_EQ(clears(), 1) << "off: a refresh keeps the cache";
  // deleterefreshClick turns the option on, so the next refresh clears again and the count becomes
  // 2.
  Main().deleterefreshClick();
  Main().sbrefreshClick();
  EXPECT_EQ(clears(), 2);
  ASSERT_TRUE(Main().RequestClose());
  PumpIdle();
  // The option is saved as the integer 1 under Config/Brisitemp. The -1 default makes a missing
  // key fail.
  EXPECT_EQ(IniFile::Parse(ReadFile(OrvindelDir() + "Orvindel.cfg"))
                .ReadInteger("Config", "Brisitemp", -1),
            1);
}

class LanguagesTest : public PrefsTest {
 protected:
  // A language server in a folder: Language/languages.lng and the files.
  std::string MakeServerFolder() {
    const std::string folder = root_ + "/server";
    // Lists two languages plus "../escape", a name leading out of the Language folder, which the
    // download window must not offer.
    WriteFile(folder + "/Language/languages.lng", "Slovenian\r\nGerman\r\n../escape\r\n");
    WriteFile(folder + "/Language/Slovenian.jez", "[poptool]\nExit=Izhod\nOptions=Moznosti\n");
    WriteFile(folder + "/Language/German.jez", "[poptool]\nExit=Beenden\n");
    return "file://" + folder;
  }
};

TEST_F(LanguagesTest, TheDialogListsTheInstalledLanguages) {
  Start();
  Tfjezik& dialog = app_->fjezik();
  dialog.ListInstalledLanguages();
  // The list stays empty until .jez files appear in the data folder.
  EXPECT_TRUE(dialog.Items().empty());
  WriteFile(OrvindelDir() + "Zulu.jez", "");
  WriteFile(OrvindelDir() + "afrikaans.jez", "");
  WriteFile(OrvindelDir() + "readme.txt", "");
  dialog.ListInstalledLanguages();
  // Only .jez files are listed, without the extension, and the order ignores case: "afrikaans"
  // comes before "Zulu".
  EXPECT_EQ(dialog.Items(), (std::vector<std::string>{"afrikaans", "Zulu"}));
}

TEST_F(LanguagesTest, ADownloadThatFailsSaysSoAndKeepsTheList) {
  Start();
  Main().Settings.LanguageServer = MakeServerFolder();
  Tfdl& download = app_->fdl();
  download.FormActivate();
  EXPECT_EQ(download.Items(), (std::vector<std::string>{"German", "Slovenian"}))
      << "a name that would leave the folder is not offered";
  // Pointing at a folder that does not exist makes the next activation fail.
  Main().Settings.LanguageServer = "file://" + root_ + "/nowhere";
  download.FormActivate();
  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_EQ(dialogs_.shown.back().text, "Error in file download.");
  // After the failure, the list from the earlier successful activation is kept.
  EXPECT_EQ(download.Items(), (std::vector<std::string>{"German", "Slovenian"}));
}

TEST_F(LanguagesTest, AChosenLanguageRenamesTheMenuAtOnceAndAfterARestart) {
  Start();
  Main().Settings.LanguageServer = MakeServerFolder();
  // Options > Language > Download Languages > double click "Slovenian".
  WhileOpen(
      [&] {
        // Queued before bb2Click so the double click runs once the download window is open,
        // fetching Slovenian.jez. The language dialog then lists it, and Choose applies it.
        Glib::signal_idle().connect_once([&] { app_->fdl().lbDblClick("Slovenian"); });
        app_->fjezik().bb2Click();
        EXPECT_EQ(app_->fjezik().Items(), (std::vector<std::string>{"Slovenian"}));
        app_->fjezik().Choose("Slovenian");
      },
      [&] { app_->fjezik().Execute(&Main()); });
  EXPECT_EQ(std::string(Main().Exit2.get_label()), "Izhod");
  EXPECT_EQ(std::string(Main().Options1.get_label()), "Moznosti");
  // Slovenian.jez has no entry for Find, so that label keeps its built-in caption.
  EXPECT_EQ(std::string(Main().Find1.get_label()), "Find");
  ASSERT_TRUE(Main().RequestClose());
  app_.reset();
  PumpIdle();
  Start();
  // After the restart the chosen language is read back and applied again.
  EXPECT_EQ(std::string(Main().Exit2.get_label()), "Izhod");
  // "English" goes back to the built-in captions.
  app_->fjezik().Choose("");
  EXPECT_EQ(std::string(Main().Exit2.get_label()), "Exit");
}

TEST_F(LanguagesTest, AnHttpServerServesTheLanguagesToo) {
  // Serves only the language list and German.jez; any other path gets a 404 with no body.
  LocalServer server([](SoupServerMessage* msg, const std::string& path) {
    static const char kList[] = "German\r\n";
    static const char kGerman[] = "[poptool]\nExit=Beenden\n";
    const char* body = path == "/Language/languages.lng" ? kList
                       : path == "/Language/German.jez"  ? kGerman
                                                         : nullptr;
    if (!body) {
      soup_server_message_set_status(msg, 404, nullptr);
      return;
    }
    soup_server_message_set_status(msg, 200, nullptr);
    // SOUP_MEMORY_STATIC suits the static arrays, which outlive every response.
    soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, body, strlen(body));
  });
  Start();
  Main().Settings.LanguageServer = server.Url("/");
  app_->fdl().FormActivate();
  EXPECT_EQ(app_->fdl().Items(), (std::vector<std::string>{"German"}));
  // The double click saves German.jez into the data folder byte for byte.
  app_->fdl().lbDblClick("German");
  EXPECT_EQ(ReadFile(OrvindelDir() + "German.jez"), "[poptool]\nExit=Beenden\n");
}

}  // namespace
}  // namespace orv::test
