// The favorites window, its dialogs and the Favorites-folder menu over the
// fake engine, with scripted answers and a temporary home.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "favorites/add_favorite_dialog.h"
#include "favorites/add_system_favorite_dialog.h"
#include "favorites/edit_favorite_dialog.h"
#include "favorites/favorites_menu.h"
#include "favorites/favorites_menu_widget.h"
#include "favorites/favorites_window.h"
#include "favorites/list_file.h"
#include "platform/files.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Builds an entry whose caption is `name` and whose only value is `url`. The second field is 0 in
// every entry these tests write.
ListEntry Fav(std::string name, std::string url) { return {std::move(name), 0, {std::move(url)}}; }

// Captions in list order, so comparisons against these vectors check order as well as content.
std::vector<std::string> Names(const ListEntries& list) {
  std::vector<std::string> out;
  for (const ListEntry& e : list) out.push_back(e.caption);
  return out;
}

class FavoritesTest : public WindowTest {
 protected:
  TMainForm& Main() { return app_->MainForm(); }
  Tffavorit& Window() { return app_->ffavorit(); }
  // The list file the favorites window reads and writes, under a fixed name in the program's
  // directory.
  std::string ListPath() { return OrvindelDir() + "2favlist.ovf"; }
  // Writes the serialized bytes straight to disk without going through the window, so a window
  // that is already open does not see them until it opens again.
  void WriteList(const ListEntries& list) { WriteFile(ListPath(), SerializeListFile(list)); }
  // Only the entries parsed from disk count here. Comparing this with the window's entries shows
  // whether a change has reached the file yet.
  ListEntries FileList() { return ParseListFile(ReadFile(ListPath())).entries; }
  // Counts exact "load <address>" lines in the fake engine's log. A second navigation to the same
  // address gives 2, and a longer or shorter address gives 0.
  int Loads(const std::string& address) {
    return static_cast<int>(std::count(web_.log.begin(), web_.log.end(), "load " + address));
  }
  // Starts the program and opens the favorites window over `list`.
  void Open(const ListEntries& list) {
    // The file is written after start-up and before the window opens, because the window reads the
    // list when it opens.
    StartApp();
    WriteList(list);
    Window().SpeedButton9Click();
    // Lets idle callbacks queued by the opening run before the test goes on.
    PumpIdle();
  }
  // Runs `step` once the modal dialog the next call shows is up.
  void WhenShown(FavoriteEntryDialog& dialog, std::function<void()> step) {
    // The timer fires 10 ms later, from inside the modal loop that the test's next call runs. If
    // the dialog is not showing, the ASSERT returns from the lambda only, so `step` is skipped and
    // the dialog stays up. `dialog` is held by reference and must outlive the timer, while `step`
    // is copied.
    Glib::signal_timeout().connect_once(
        [&dialog, step] {
          ASSERT_TRUE(dialog.Showing());
          step();
        },
        10);
  }
};

TEST_F(FavoritesTest, AddingWithoutAFileCreatesItWithTheOneEntry) {
  StartApp();
  // The case under test needs the list file to be absent before the window first opens.
  ASSERT_FALSE(fs::exists(ListPath()));
  Window().SpeedButton9Click();
  EXPECT_TRUE(Window().get_visible());
  // The add dialog takes its name from the page title and its URL from the main window's address
  // entry. Both are set here, before the dialog shows.
  Main().CurrentPageTitle = "Example page";
  Main().e3.set_text("http://example.test/");
  Tfaddfav& add = app_->faddfav();
  WhenShown(add, [&] {
    EXPECT_EQ(add.ename.get_text(), "Example page");
    EXPECT_EQ(add.eurl.get_text(), "http://example.test/");
    add.ename.set_text("Example");
    add.BitBtn2Click();
  });
  // Shows the add dialog modally. The call returns only after the timed step has pressed OK.
  Window().BitBtn2Click();
  EXPECT_FALSE(add.get_visible());
  // Written at once, before the window closes.
  EXPECT_EQ(ReadFile(ListPath()), SerializeListFile({Fav("Example", "http://example.test/")}));
  EXPECT_EQ(Names(Window().Entries()), std::vector<std::string>{"Example"});
  // Creating the file raises no message box.
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(FavoritesTest, CtrlDAddsTheCurrentPageThroughTheAddDialog) {
  Open({Fav("A", "http://a.test/")});
  Main().CurrentPageTitle = "Current page";
  Main().e3.set_text("http://current.test/");
  Tfaddfav& add = app_->faddfav();
  WhenShown(add, [&] {
    EXPECT_EQ(add.ename.get_text(), "Current page");
    EXPECT_EQ(add.eurl.get_text(), "http://current.test/");
    add.BitBtn2Click();
  });
  // Ctrl+D on the main window goes through the same add dialog, and the new entry is appended
  // after the existing ones.
  PressKey(Main(), GDK_KEY_d, GDK_CONTROL_MASK);
  EXPECT_EQ(Names(Window().Entries()), (std::vector<std::string>{"A", "Current page"}));
}

TEST_F(FavoritesTest, CancelAddsNothing) {
  Open({Fav("A", "http://a.test/")});
  const std::string before = ReadFile(ListPath());
  Tfaddfav& add = app_->faddfav();
  // Emitting the Cancel button's click closes the dialog the same way a user's click would.
  WhenShown(add, [&] { add.BitBtnCancel.clicked(); });
  Window().BitBtn2Click();
  EXPECT_EQ(Window().Entries().size(), 1u);
  // The file is byte-for-byte what it was before the dialog opened.
  EXPECT_EQ(ReadFile(ListPath()), before);
}

TEST_F(FavoritesTest, OpeningAnEntryNavigatesAndClosesTheWindow) {
  struct Case {
    const char* what;
    ListEntries list;
    // -1 means no row is selected.
    int selected;
    const char* loads;  // null: nothing
  };
  const Case cases[] = {
      {"no selection opens the first",
       {Fav("One", "http://one.test/"), Fav("Two", "http://two.test/")},
       -1,
       "http://one.test/"},
      {"the selected one",
       {Fav("One", "http://one.test/"), Fav("Two", "http://two.test/")},
       1,
       "http://two.test/"},
      {"an empty list opens nothing", {}, -1, nullptr},
      {"an entry without URL opens nothing", {{"Bare", 0, {}}}, -1, nullptr},
  };
  StartApp();
  for (const Case& c : cases) {
    WriteList(c.list);
    // Reopening the window for each case rereads the file that was just written.
    Window().SpeedButton9Click();
    Window().Select(c.selected);
    // Only log lines added by this double click count, not loads from earlier cases.
    const size_t before = web_.log.size();
    Window().tabelaDblClick();
    EXPECT_FALSE(Window().get_visible()) << c.what;
    std::vector<std::string> loads;
    for (size_t i = before; i < web_.log.size(); ++i) {
      // An rfind at position 0 is a prefix test, and substr(5) drops "load " to leave the address.
      if (web_.log[i].rfind("load ", 0) == 0) loads.push_back(web_.log[i].substr(5));
    }
    if (c.loads) {
      EXPECT_EQ(loads, std::vector<std::string>{c.loads}) << c.what;
      // The main window's address entry shows the address that was loaded.
      EXPECT_EQ(Main().e3.get_text(), c.loads) << c.what;
    } else {
      EXPECT_TRUE(loads.empty()) << c.what;
    }
  }
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(FavoritesTest, ARealDoubleClickOnTheListOpens) {
  Open({Fav("One", "http://one.test/")});
  // A synthetic left-button double press. Its window is the tree view's bin window, the one the
  // row area's events come from.
  GdkEventButton event{};
  event.type = GDK_2BUTTON_PRESS;
  event.button = 1;
  event.window = Window().tabela.get_bin_window()->gobj();
  gboolean handled = FALSE;
  g_signal_emit_by_name(Window().tabela.gobj(), "button-press-event", &event, &handled);
  // TRUE means the list's handler took the event and stopped it from going further.
  EXPECT_TRUE(handled);
  EXPECT_EQ(Loads("http://one.test/"), 1);
  EXPECT_FALSE(Window().get_visible());
}

TEST_F(FavoritesTest, RemoveAsksAndTheFileChangesOnlyAtClose) {
  // The nameless first entry is what the early removal attempts pick.
  Open({Fav("", "http://nameless.test/"), Fav("Alpha", "http://a.test/"),
        Fav("Beta", "http://b.test/")});
  const std::string before = ReadFile(ListPath());
  // Nothing selected, or an entry without a name: no question, nothing goes.
  Window().Select(-1);
  Window().BitBtn3Click();
  Window().Select(0);
  Window().BitBtn3Click();
  // No beep means no question was asked for either attempt.
  EXPECT_EQ(dialogs_.beeps, 0);
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(Window().Entries().size(), 3u);
  EXPECT_TRUE(ListFileLoaded());

  Window().Select(1);
  // Answers are consumed in order, one per question: first No, then Yes.
  dialogs_.answers = {MsgResult::kNo, MsgResult::kYes};
  Window().BitBtn3Click();
  EXPECT_EQ(Window().Entries().size(), 3u) << "No keeps it";
  Window().BitBtn3Click();
  EXPECT_EQ(Names(Window().Entries()), (std::vector<std::string>{"", "Beta"}));
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  // Each of the two questions beeps once.
  EXPECT_EQ(dialogs_.beeps, 2);
  EXPECT_EQ(dialogs_.shown[0].text, "Remove \"Alpha\" from favorites ?");
  EXPECT_EQ(dialogs_.shown[0].caption, "Orvindel");
  EXPECT_EQ(dialogs_.shown[0].icon, MsgIcon::kStop);
  EXPECT_EQ(dialogs_.shown[0].buttons, MsgButtons::kYesNo);

  // Removals stay in memory until BitBtn1Click closes the window and writes the file.
  EXPECT_EQ(ReadFile(ListPath()), before);
  Window().BitBtn1Click();
  EXPECT_FALSE(Window().get_visible());
  EXPECT_EQ(Names(FileList()), (std::vector<std::string>{"", "Beta"}));
}

TEST_F(FavoritesTest, EditChangesTheChosenEntryOnOk) {
  Open({Fav("Alpha", "http://a.test/"), Fav("Beta", "http://b.test/")});
  Tfeditfavorites& edit = app_->feditfavorites();
  EXPECT_EQ(edit.get_title(), "Orvindel - Edid Favorites");
  // Without a selection the first entry is edited.
  WhenShown(edit, [&] {
    EXPECT_EQ(edit.ename.get_text(), "Alpha");
    EXPECT_EQ(edit.eurl.get_text(), "http://a.test/");
    edit.ename.set_text("Alpha 2");
    edit.eurl.set_text("http://a2.test/");
    edit.BitBtnOk.clicked();
  });
  // Nothing is selected, so OK writes both fields back into the first entry.
  Window().BitBtn4Click();
  // The second entry is edited and then cancelled, so it keeps "Beta".
  Window().Select(1);
  WhenShown(edit, [&] {
    edit.ename.set_text("changed");
    edit.BitBtnCancel.clicked();
  });
  Window().BitBtn4Click();
  const ListEntries expected = {Fav("Alpha 2", "http://a2.test/"), Fav("Beta", "http://b.test/")};
  EXPECT_EQ(Window().Entries(), expected);
  // The file still holds the old entries at this point.
  EXPECT_NE(FileList(), expected) << "not written before the window closes";
  Window().BitBtn1Click();
  EXPECT_EQ(FileList(), expected);
}

TEST_F(FavoritesTest, HeaderClicksSortAndEscapeStoresTheOrder) {
  // The entry without a URL stays first in every order below.
  Open({Fav("beta", "http://z.test/"), Fav("Alpha", "http://y.test/"), Fav("no url", ""),
        Fav("Gamma", "http://x.test/")});
  // The first click sorts descending and ignores case: Gamma, beta, Alpha.
  Window().tabelaColumnClick(FavoritesColumn::kBookmarks);
  EXPECT_EQ(Names(Window().Entries()),
            (std::vector<std::string>{"no url", "Gamma", "beta", "Alpha"}));
  // A second click on the same header flips to ascending: Alpha, beta, Gamma.
  Window().tabelaColumnClick(FavoritesColumn::kBookmarks);
  EXPECT_EQ(Names(Window().Entries()),
            (std::vector<std::string>{"no url", "Alpha", "beta", "Gamma"}));
  // The direction is shared: the URL header now sorts descending.
  Window().tabelaColumnClick(FavoritesColumn::kUrl);
  EXPECT_EQ(Names(Window().Entries()),
            (std::vector<std::string>{"no url", "beta", "Alpha", "Gamma"}));

  // Escape closes the window and writes the sorted order to the file.
  PressKey(Window(), GDK_KEY_Escape);
  EXPECT_FALSE(Window().get_visible());
  EXPECT_EQ(Names(FileList()), (std::vector<std::string>{"no url", "beta", "Alpha", "Gamma"}));
}

TEST_F(FavoritesTest, TheMainWindowsCloseKeepsChangesButNeverEmptiesAnUnopenedList) {
  StartApp();
  WriteList({Fav("Alpha", "http://a.test/"), Fav("Beta", "http://b.test/")});
  const std::string before = ReadFile(ListPath());
  // Never opened in this run: the window holds nothing, the file stays.
  Window().SaveList();
  EXPECT_EQ(ReadFile(ListPath()), before);

  Window().SpeedButton9Click();
  Window().Select(0);
  dialogs_.answers = {MsgResult::kYes};
  Window().BitBtn3Click();
  // Once the window has been opened, the same call writes the in-memory list.
  Window().SaveList();
  EXPECT_EQ(Names(FileList()), std::vector<std::string>{"Beta"});
}

TEST_F(FavoritesTest, ADamagedFileIsKeptBeforeItIsReplaced) {
  // A valid file with one entry, used to build the truncated case.
  const std::string complete = SerializeListFile({Fav("Kept", "http://k.test/")});
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"wrong signature", "lvf\x01\x00garbage"s, {}},
      // One entry announced more than the file holds.
      {"cut short", "LVF\x02"s + complete.substr(4) + "\x01\x00\x00\x00"s, {"Kept"}},
  };
  StartApp();
  for (const Case& c : cases) {
    const std::string& bytes = c.bytes;
    // Each case starts without a kept copy, so every case expects its copy at .bad1.
    fs::remove(ListPath() + ".bad1");
    WriteFile(ListPath(), bytes);
    dialogs_.shown.clear();
    Window().SpeedButton9Click();
    // Exactly one error box is shown, as the window opens.
    ASSERT_EQ(dialogs_.shown.size(), 1u) << c.what;
    EXPECT_EQ(dialogs_.shown[0].text, "\"2favlist.ovf\" is not a ListView file!") << c.what;
    EXPECT_EQ(dialogs_.shown[0].caption, "I/O Error");
    EXPECT_EQ(dialogs_.shown[0].icon, MsgIcon::kError);
    EXPECT_EQ(Names(Window().Entries()), c.shown) << c.what;
    // Closing writes the list. The damaged bytes are copied to .bad1 before the file is replaced,
    // and the readable entries are rewritten.
    Window().BitBtn1Click();
    EXPECT_EQ(ReadFile(ListPath() + ".bad1"), bytes) << c.what;
    EXPECT_EQ(Names(FileList()), c.shown) << c.what;
    // Once kept, later writes need no further copy.
    Window().SpeedButton9Click();
    Window().BitBtn1Click();
    EXPECT_FALSE(fs::exists(ListPath() + ".bad2")) << c.what;
  }
}

TEST_F(FavoritesTest, AnEarlierCopyIsNotOverwritten) {
  StartApp();
  // .bad1 is already taken, so the damaged file must be kept under the next number instead.
  WriteFile(ListPath() + ".bad1", "older copy");
  WriteFile(ListPath(), "not a list");
  Window().SpeedButton9Click();
  Window().BitBtn1Click();
  EXPECT_EQ(ReadFile(ListPath() + ".bad1"), "older copy");
  EXPECT_EQ(ReadFile(ListPath() + ".bad2"), "not a list");
  // The window had nothing to show, so the file is rewritten from an empty list.
  EXPECT_EQ(ReadFile(ListPath()), "LVF\x00\x00"s);
}

// The Favorites folder menu over a folder of the test's home.
class FavoritesMenuTest : public FavoritesTest {
 protected:
  // The folder gives the menu one case of each kind. A 50-character name stays whole and a
  // 51-character one is cut. A dot-file is hidden. There is a subfolder with two shortcuts, an
  // empty folder, a .desktop link whose Name gives the caption, and a relative symlink to a page
  // outside the folder.
  void SetUp() override {
    FavoritesTest::SetUp();
    folder_ = root_ + "/Favorites";
    Shortcut("Debian", "http://debian.test/");
    Shortcut(std::string(51, 'L'), "http://long.test/");
    Shortcut(std::string(50, 'F'), "http://fifty.test/");
    Shortcut(".hidden", "http://hidden.test/");
    Shortcut("Sub/Inner one", "http://inner1.test/");
    Shortcut("Sub/Inner two", "http://inner2.test/");
    fs::create_directories(folder_ + "/Empty");
    WriteFile(folder_ + "/Site.desktop",
              "[Desktop Entry]\nType=Link\nName=Desktop Site\nURL=http://desktop.test/\n");
    WriteFile(root_ + "/page.html", "<p>page</p>");
    fs::create_symlink("../page.html", folder_ + "/A page");
  }
  // Writes a shortcut file with CRLF line ends. A slash in `name` places it in a subfolder.
  void Shortcut(const std::string& name, const std::string& url) {
    WriteFile(folder_ + "/" + name + ".url", "[InternetShortcut]\r\nURL=" + url + "\r\n");
  }
  std::unique_ptr<TFavoritesMenu> Build(Gtk::MenuBar& bar, int menupos) {
    // The menu and its settings must all be set before Build, which inserts the top item into
    // `bar` at `Menupos`.
    auto menu = std::make_unique<TFavoritesMenu>(nullptr, folder_);
    menu->MainMenu = &bar;
    menu->Menupos = menupos;
    // Each chosen entry is recorded as "caption -> url" in the order it was chosen.
    menu->OnURLSelected = [this](Gtk::MenuItem& sender, const std::string& url) {
      chosen_.push_back(MenuItemCaption(sender) + " -> " + url);
    };
    menu->Build();
    return menu;
  }
  // Only visible menu items in `parent`'s submenu count. `parent` must have a submenu.
  static std::vector<Gtk::MenuItem*> Items(Gtk::MenuItem& parent) {
    std::vector<Gtk::MenuItem*> out;
    for (Gtk::Widget* w : parent.get_submenu()->get_children()) {
      if (auto* item = dynamic_cast<Gtk::MenuItem*>(w); item && item->get_visible())
        out.push_back(item);
    }
    return out;
  }
  static std::vector<std::string> Captions(Gtk::MenuItem& parent) {
    std::vector<std::string> out;
    for (Gtk::MenuItem* item : Items(parent)) {
      // Separators are written as "-" so that their position can be compared.
      out.push_back(dynamic_cast<Gtk::SeparatorMenuItem*>(item) ? "-" : MenuItemCaption(*item));
    }
    return out;
  }
  // Returns null when no item has the caption. Callers dereference the result directly, so a
  // missing caption crashes the test.
  static Gtk::MenuItem* Find(Gtk::MenuItem& parent, const std::string& caption) {
    for (Gtk::MenuItem* item : Items(parent)) {
      if (MenuItemCaption(*item) == caption) return item;
    }
    return nullptr;
  }

  std::string folder_;
  std::vector<std::string> chosen_;
};

TEST_F(FavoritesMenuTest, ListsTheFolderSortedWithLongNamesCut) {
  InitToolkit();
  Gtk::MenuBar bar;
  auto menu = Build(bar, 0);
  EXPECT_EQ(menu->TopItem()->get_label(), "Favorites");
  // "Add to Favorites" and a separator come first, then folders (Empty, Sub), then entries sorted
  // by caption. The 51-character name is cut to 50 plus "...", and ".hidden" is absent.
  EXPECT_EQ(Captions(*menu->TopItem()),
            (std::vector<std::string>{"Add to Favorites", "-", "Empty", "Sub", "A page", "Debian",
                                      "Desktop Site", std::string(50, 'F'),
                                      std::string(50, 'L') + "..."}));
  EXPECT_TRUE(Find(*menu->TopItem(), "Sub")->get_submenu()) << "a folder shows as a submenu";
  // Only the top menu has been filled so far.
  EXPECT_EQ(menu->FillCount(), 1) << "subfolders wait until they open";
}

TEST_F(FavoritesMenuTest, SubfoldersFillOnceAndAnEmptyOneSaysSo) {
  InitToolkit();
  Gtk::MenuBar bar;
  auto menu = Build(bar, 0);
  Gtk::MenuItem* sub = Find(*menu->TopItem(), "Sub");
  // Activating twice, with a select in between, must still fill the submenu once, which brings the
  // count to 2.
  sub->activate();
  sub->select();
  sub->activate();
  EXPECT_EQ(Captions(*sub), (std::vector<std::string>{"Inner one", "Inner two"}));
  // Selected outside any window, the item would pop its submenu up later,
  // after this test has destroyed it.
  sub->deselect();
  EXPECT_EQ(menu->FillCount(), 2);
  Find(*sub, "Inner two")->activate();
  EXPECT_EQ(chosen_, std::vector<std::string>{"Inner two -> http://inner2.test/"});

  Gtk::MenuItem* empty = Find(*menu->TopItem(), "Empty");
  empty->activate();
  ASSERT_EQ(Captions(*empty), std::vector<std::string>{" (Empty) "});
  // The placeholder can't be chosen.
  EXPECT_FALSE(Items(*empty)[0]->get_sensitive());
}

TEST_F(FavoritesMenuTest, ChoosingAnEntryHandsOnItsUrl) {
  InitToolkit();
  Gtk::MenuBar bar;
  auto menu = Build(bar, 0);
  // Covers the three sources: a .url file, a .desktop link and a symlink.
  for (const char* caption : {"Debian", "Desktop Site", "A page"}) {
    Find(*menu->TopItem(), caption)->activate();
  }
  EXPECT_EQ(chosen_, (std::vector<std::string>{"Debian -> http://debian.test/",
                                               "Desktop Site -> http://desktop.test/",
                                               "A page -> " + root_ + "/page.html"}));
}

TEST_F(FavoritesMenuTest, MenuposPlacesTheTopItem) {
  InitToolkit();
  Gtk::MenuBar empty_bar;
  // On an empty bar, position 0 makes the item the only child.
  auto first = Build(empty_bar, 0);
  EXPECT_EQ(empty_bar.get_children(), std::vector<Gtk::Widget*>{first->TopItem()});

  Gtk::MenuBar bar;
  Gtk::MenuItem file("File"), help("Help");
  bar.append(file);
  bar.append(help);
  // Menupos 2 puts the item second, between File and Help. 99, past the end, appends it.
  auto second = Build(bar, 2);
  auto last = Build(bar, 99);
  EXPECT_EQ(bar.get_children(),
            (std::vector<Gtk::Widget*>{&file, second->TopItem(), &help, last->TopItem()}));
  // The component takes its menu with it.
  second.reset();
  // Only the destroyed component's item leaves the bar. The others keep their order.
  EXPECT_EQ(bar.get_children(), (std::vector<Gtk::Widget*>{&file, &help, last->TopItem()}));
}

TEST_F(FavoritesMenuTest, TheWindowsMenuNavigatesTheCurrentTabAndCloses) {
  StartApp();
  // The folder must be set before the window opens for the window's menu to use it.
  Window().FavoritesFolder = folder_;
  Window().SpeedButton9Click();
  // The window's menu bar is built here.
  Window().FormActivate();
  Gtk::MenuBar* bar = Window().MainMenu();
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->get_children().empty());
  auto* top = dynamic_cast<Gtk::MenuItem*>(bar->get_children()[0]);
  EXPECT_EQ(top->get_label(), "Favorites from IE");
  Find(*top, "Debian")->activate();
  // Choosing an entry loads its URL once in the current tab, and the window closes.
  EXPECT_EQ(Loads("http://debian.test/"), 1);
  EXPECT_FALSE(Window().get_visible());
  // The menu that was chosen from goes on a later turn, not under its own feet.
  PumpIdle();
  EXPECT_EQ(Window().MainMenu(), nullptr);
}

// The current tab has no page, so adding from the menu explains why instead of adding.
TEST_F(FavoritesMenuTest, AddToFavoritesWithoutAPageSaysSo) {
  StartApp();
  Window().FavoritesFolder = folder_;
  Window().SpeedButton9Click();
  Window().FormActivate();
  auto* top = dynamic_cast<Gtk::MenuItem*>(Window().MainMenu()->get_children()[0]);
  Find(*top, "Add to Favorites")->activate();
  // The window closes before the message is shown.
  EXPECT_FALSE(Window().get_visible());
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "There is no page to add to the favorites.");
}

TEST_F(FavoritesMenuTest, ShortcutsWrittenForTheMenuReadBack) {
  const std::string first = WriteInternetShortcut(folder_ + "/New", "Debian", "http://d.test/?a=1");
  // A second shortcut with the same name gets " (2)" rather than replacing the first.
  const std::string second = WriteInternetShortcut(folder_ + "/New", "Debian", "http://d2.test/");
  EXPECT_EQ(first, folder_ + "/New/Debian.url");
  EXPECT_EQ(second, folder_ + "/New/Debian (2).url");
  EXPECT_EQ(InternetShortcutUrl(ReadFile(first)), "http://d.test/?a=1");
  // A URL with a line break is refused with FileError, so a shortcut can never carry a second URL
  // line.
  EXPECT_THROW(WriteInternetShortcut(folder_, "x", "http://x/\nURL=http://evil/"), FileError);
  // ShortcutFolders returns the folder first, then its subfolders in name order, with "New" now
  // among them.
  EXPECT_EQ(
      ShortcutFolders(folder_),
      (std::vector<std::string>{folder_, folder_ + "/Empty", folder_ + "/New", folder_ + "/Sub"}))
      << "the folder first, then its subfolders in order";
}

TEST_F(FavoritesTest, AFailedSaveIsReportedOncePerFileNamingItAndWhy) {
  Open({Fav("b", "http://b/"), Fav("a", "http://a/")});
  ASSERT_TRUE(dialogs_.shown.empty());
  // The list file turns into something no file can be renamed over, as a
  // full disk refuses the next save.
  ASSERT_EQ(g_unlink(ListPath().c_str()), 0);
  ASSERT_EQ(g_mkdir(ListPath().c_str(), 0700), 0);
  // A favorite added is written at once, again as the window closes, and
  // again later.
  Window().AddFavorite("c", "http://c/");
  Window().FormCloseQuery();
  Window().SaveList();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text,
            "The file \"" + ListPath() + "\" could not be saved: Is a directory.");
  // The settings written at close, another file: reported too, once.
  const std::string geometry = OrvindelDir() + "Progset.cfg";
  g_unlink(geometry.c_str());
  ASSERT_EQ(g_mkdir(geometry.c_str(), 0700), 0);
  // Closing still succeeds when its save fails. The report comes from the idle loop.
  ASSERT_TRUE(Main().RequestClose());
  PumpIdle();
  // A different file gets its own single report.
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[1].text,
            "The file \"" + geometry + "\" could not be saved: Is a directory.");
}

}  // namespace
}  // namespace orv::test
