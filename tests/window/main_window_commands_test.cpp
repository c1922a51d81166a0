// The menus and keys of the main window, built from the command table, and
// the layout faults a new user met first.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "common/ini_file.h"
#include "engine/find_dialog.h"
#include "platform/glib_ptr.h"
#include "platform/main_loop.h"
#include "shell/floating_bar_window.h"
#include "shell/main_commands.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

// Answers every probe as the test says, without a network.
class AnsweringHttp final : public HttpService {
 public:
  bool Probe(const std::string&) override { return reachable; }
  void Fetch(const std::string&, const FetchLimits&,
             std::function<void(std::optional<std::string>)> done) override {
    done(std::nullopt);
  }
  bool reachable = true;
};

class MainCommandsTest : public WindowTest {
 protected:
  TMainForm& Main() { return app_->MainForm(); }
  void Start() {
    services_.http = &http_;
    StartApp({"http://opener.test/"});
    ASSERT_TRUE(Settle());
  }
  bool Key(guint keyval, int mods = 0) { return PressKey(Main(), keyval, mods); }
  // A normal window of `width` pixels, its navigations going to the side panel.
  void StartInRedirectModeAtWidth(int width) {
    WriteFile(OrvindelDir() + "Progset.cfg", "[Velikost]\nSirina=" + std::to_string(width) +
                                                 "\nVisina=600\nLevo=10\nGor=10\nStatus=0\n");
    Start();
    ASSERT_TRUE(Pump([&] { return Main().get_allocated_width() == width; }, 3000));
    Main().RedirectMode = true;
  }
  std::string AddressBar() { return Main().e3.get_text(); }

  AnsweringHttp http_;
};

TEST_F(MainCommandsTest, BothMenusAreBuiltFromTheTable) {
  Start();
  std::vector<std::string> top_quick, top_tab;
  for (const CommandRow& row : MainCommands()) {
    if (row.menu == CommandMenu::kNone) continue;
    Gtk::MenuItem* item = Main().MenuItemOf(row.item);
    ASSERT_NE(item, nullptr) << row.item << " has no item";
    EXPECT_EQ(std::string(item->get_label()), row.caption) << row.item;
    EXPECT_EQ(item->get_visible(), !row.hidden) << row.item;
    Gtk::Widget* menu = item->get_parent();
    if (row.parent.empty()) {
      EXPECT_EQ(menu, row.menu == CommandMenu::kQuickMenu
                          ? static_cast<Gtk::Widget*>(&Main().poptool)
                          : static_cast<Gtk::Widget*>(&Main().tabpop))
          << row.item;
      (row.menu == CommandMenu::kQuickMenu ? top_quick : top_tab).push_back(std::string(row.item));
    } else {
      EXPECT_EQ(menu, Main().MenuItemOf(row.parent)->get_submenu()) << row.item;
    }
    // The shortcut is shown beside the item.
    if (!row.shortcut.empty()) {
      auto* label = dynamic_cast<Gtk::AccelLabel*>(item->get_child());
      ASSERT_NE(label, nullptr) << row.item;
      guint key = 0;
      Gdk::ModifierType mods;
      label->get_accel(key, mods);
      EXPECT_NE(key, 0u) << row.item;
    }
  }
  // The menus hold their items in the table's order.
  auto names = [&](Gtk::Menu& menu) {
    std::vector<std::string> out;
    for (Gtk::Widget* child : menu.get_children()) {
      for (const CommandRow& row : MainCommands()) {
        if (Main().MenuItemOf(row.item) == child) out.push_back(std::string(row.item));
      }
    }
    return out;
  };
  EXPECT_EQ(names(Main().poptool), top_quick);
  EXPECT_EQ(names(Main().tabpop), top_tab);
}

// What the toolkit knows of a widget bound to a command.
std::string ActionNameOf(Gtk::Widget& widget) {
  const char* name = gtk_actionable_get_action_name(GTK_ACTIONABLE(widget.gobj()));
  return name ? name : "";
}

TEST_F(MainCommandsTest, EveryRowIsAnActionWithItsKeysAndItsItem) {
  Start();
  auto application = Main().get_application();
  ASSERT_TRUE(application) << "the window takes the application's keys";
  for (const CommandRow& row : MainCommands()) {
    SCOPED_TRACE(std::string(row.item));
    const std::string action = "win." + std::string(row.item);
    auto found = Main().Commands()->lookup_action(std::string(row.item));
    const bool has_command = row.kind != CommandKind::kNoCommand;
    ASSERT_EQ(bool(found), has_command);
    if (!has_command) continue;
    // A check mark is the action's state.
    const bool checked = row.kind == CommandKind::kCheck || row.kind == CommandKind::kRadio;
    EXPECT_EQ(found->get_state_type().gobj() != nullptr, checked);
    // Every key of the row, and no other, runs the action.
    std::vector<std::string> expected;
    for (const Shortcut& key : CommandShortcuts(row)) {
      // The toolkit keeps them in its own spelling ("<Primary>t").
      guint keyval = 0;
      GdkModifierType mods{};
      gtk_accelerator_parse(AcceleratorText(key).c_str(), &keyval, &mods);
      ASSERT_NE(keyval, 0u) << AcceleratorText(key);
      const GCharPtr name(gtk_accelerator_name(keyval, mods));
      expected.push_back(name.get());
    }
    // Keys of the page are not the application's: the window runs them
    // while the page has the keyboard, and the page still gets them.
    if (row.page_keys) expected.clear();
    std::vector<std::string> accels;
    for (const auto& accel : application->get_accels_for_action(action)) accels.push_back(accel);
    EXPECT_EQ(accels, expected);
    if (Gtk::MenuItem* item = Main().MenuItemOf(row.item)) {
      EXPECT_EQ(ActionNameOf(*item), action);
    }
  }
  // Buttons that do what an item does run that item's action.
  EXPECT_EQ(ActionNameOf(Main().xprint), "win.Print2");
  EXPECT_EQ(ActionNameOf(Main().xfloating), "win.fgm");
  EXPECT_EQ(ActionNameOf(Main().sbrefresh), "win.sbrefresh");
  EXPECT_EQ(ActionNameOf(Main().socialbar.xzapri), "win.xzapri");
  EXPECT_EQ(ActionNameOf(app_->fhint().SpeedButton2), "win.pda");
}

TEST_F(MainCommandsTest, ACheckedCommandRunsFromItsKeyButtonAndItemAndShowsItsStateInEach) {
  Start();
  Gtk::Window& bar = app_->fhint();
  auto action = Main().Commands()->lookup_action("fgm");
  auto state = [&] {
    bool on = false;
    action->get_state(on);
    return on;
  };
  struct Way {
    const char* name;
    std::function<void()> run;
  } ways[] = {
      {"key", [&] { EXPECT_TRUE(Key(GDK_KEY_m, GDK_CONTROL_MASK)); }},
      {"quick panel button", [&] { Main().xfloating.clicked(); }},
      {"menu item", [&] { Main().fgm.activate(); }},
      {"command by name", [&] { EXPECT_TRUE(Main().RunCommand("fgm")); }},
  };
  bool expected = Main().Settings.FloatingMode;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.run();
    expected = !expected;
    EXPECT_EQ(Main().Settings.FloatingMode, expected) << "ran once";
    EXPECT_EQ(bar.get_visible(), expected);
    // The state shows without the menu being opened.
    EXPECT_EQ(state(), expected);
    EXPECT_EQ(Main().fgm.get_active(), expected);
  }
  // A state changed by another command shows too: the social bar's own
  // close button clears the menu's check mark.
  if (!Main().socialbar.get_visible()) {
    EXPECT_TRUE(Main().RunCommand("snb"));
  }
  ASSERT_TRUE(Main().snb.get_active());
  Main().socialbar.xzapri.clicked();
  EXPECT_FALSE(Main().socialbar.get_visible());
  EXPECT_FALSE(Main().snb.get_active());
}

TEST_F(MainCommandsTest, EveryAddressBarKeyPutsTheKeyboardThere) {
  Start();
  for (auto [key, mods] :
       {std::pair{GDK_KEY_l, GDK_CONTROL_MASK}, std::pair{GDK_KEY_d, GDK_MOD1_MASK},
        std::pair{GDK_KEY_F6, GdkModifierType(0)}}) {
    Main().FirstBrowser()->GrabFocus();
    ASSERT_FALSE(Main().e3.is_focus());
    EXPECT_TRUE(Key(key, mods)) << gdk_keyval_name(key);
    EXPECT_TRUE(Main().e3.is_focus()) << gdk_keyval_name(key);
  }
}

TEST_F(MainCommandsTest, QuickPanelButtonsLeaveRedirectModeFirstAndTheirItemsDoNot) {
  Start();
  Main().RedirectMode = true;
  Main().NewTab20.activate();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Main().RedirectMode) << "the tab menu's New Tab keeps the mode";
  const int pages = Main().nbook.PageCount();
  Main().XNEWB.clicked();
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(Main().RedirectMode);
  EXPECT_EQ(Main().nbook.PageCount(), pages + 1);
}

TEST_F(MainCommandsTest, AShortcutRunsItsCommandThoughTheItemIsNotListed) {
  Start();
  const int pages = Main().nbook.PageCount();
  Main().DuplicateTab1.hide();
  EXPECT_TRUE(Key(GDK_KEY_k, GDK_CONTROL_MASK));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().nbook.PageCount(), pages + 1);
  // Hidden rows of the table itself: their items are never listed, and
  // choosing a search engine from the hidden submenu still works.
  EXPECT_FALSE(Main().SetQuickWebSearch1.get_visible());
  Main().gt3.activate();
  EXPECT_EQ(Main().Settings.SearchEngine, 3);
  const bool panel = Main().p2.get_visible();
  EXPECT_TRUE(Key(GDK_KEY_F2));
  EXPECT_NE(Main().p2.get_visible(), panel);
}

TEST_F(MainCommandsTest, ATextFieldKeepsItsEditingKeys) {
  Start();
  Main().FocusAddressBar();
  ASSERT_TRUE(Main().e3.is_focus());
  Main().e3.set_text("http://typed.test/");
  Main().e3.set_position(-1);
  EXPECT_TRUE(Key(GDK_KEY_a, GDK_CONTROL_MASK));
  int start = 0, end = 0;
  ASSERT_TRUE(Main().e3.get_selection_bounds(start, end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 18);
  EXPECT_TRUE(Key(GDK_KEY_x, GDK_CONTROL_MASK));
  EXPECT_EQ(AddressBar(), "");
  // Other tests share the display's clipboard: paste only needs to reach
  // the field.
  EXPECT_TRUE(Key(GDK_KEY_v, GDK_CONTROL_MASK));
  Main().e3.set_text("http://typed.test/");
  Main().e3.set_position(-1);
  EXPECT_TRUE(Key(GDK_KEY_BackSpace));
  EXPECT_EQ(AddressBar(), "http://typed.test");
  // The window's own commands still work from the address bar.
  const int pages = Main().nbook.PageCount();
  EXPECT_TRUE(Key(GDK_KEY_t, GDK_CONTROL_MASK));
  EXPECT_EQ(Main().nbook.PageCount(), pages + 1);
}

TEST_F(MainCommandsTest, ANewTabPutsTheKeyboardIntoTheAddressBar) {
  Start();
  Main().FirstBrowser()->GrabFocus();
  ASSERT_FALSE(Main().e3.is_focus());
  EXPECT_TRUE(Key(GDK_KEY_t, GDK_CONTROL_MASK));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Main().e3.is_focus());
  Main().FirstBrowser()->GrabFocus();
  Main().XNEWB.clicked();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Main().e3.is_focus());
}

// A user types straight after Ctrl+T; on a busy machine the keys arrive
// while the new tab is still being made, when the window lets pending
// events run. None of them is lost, and nothing selects over them.
TEST_F(MainCommandsTest, KeysTypedWhileANewTabOpensAllReachItsAddressBar) {
  Start();
  Main().Settings.NewTabOpensHome = false;
  Main().FirstBrowser()->GrabFocus();
  Glib::signal_idle().connect_once([&] {
    Key(GDK_KEY_d, GDK_MOD1_MASK);
    for (guint key : {GDK_KEY_h, GDK_KEY_t}) Key(key);
  });
  EXPECT_TRUE(Key(GDK_KEY_t, GDK_CONTROL_MASK));
  ASSERT_EQ(Main().nbook.PageCount(), 2);
  for (guint key : {GDK_KEY_t, GDK_KEY_p}) Key(key);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(AddressBar(), "http");
  EXPECT_TRUE(Main().e3.is_focus());
  // A tab switched to afterwards shows its own address, whatever was typed.
  Main().nbook.SetActivePageIndex(0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(AddressBar(), "http://opener.test/");
}

// The user asked for the address bar and has not typed yet: the page that
// finishes loading meanwhile shows its address there, selected to be typed
// over, and leaves the keyboard where the user put it.
TEST_F(MainCommandsTest, APageLoadingAfterTheAddressBarWasAskedForLeavesTheKeyboard) {
  web_.pages["http://home.test/"] = {"Home", "home"};
  Start();
  Main().Settings.NewTabOpensHome = true;
  Main().Settings.HomePage = "http://home.test/";
  const std::function<void()> asks[] = {
      [&] { Key(GDK_KEY_t, GDK_CONTROL_MASK); },
      [&] {
        Key(GDK_KEY_l, GDK_CONTROL_MASK);
        Main().GetCurrentWB()->Navigate("http://home.test/");
      },
  };
  for (const auto& ask : asks) {
    Main().GetCurrentWB()->GrabFocus();
    ask();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://home.test/");
    EXPECT_TRUE(Main().e3.is_focus());
    Key(GDK_KEY_a);
    EXPECT_EQ(AddressBar(), "a");
  }
  // Once the keyboard has left, a load gives it to the page again.
  Main().e3.activate();
  ASSERT_TRUE(Settle());
  Main().e3.grab_focus();
  Main().GetCurrentWB()->Refresh();
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(Main().e3.is_focus());
}

TEST_F(MainCommandsTest, APageLoadingWhileAnAddressIsTypedLeavesTheTextAndTheKeyboard) {
  web_.pages["http://home.test/"] = {"Home", "home"};
  Start();
  Main().Settings.NewTabOpensHome = true;
  Main().Settings.HomePage = "http://home.test/";
  // The new tab's home page loads while the user types, and another
  // program's window takes the keyboard for a moment.
  Main().NewTab20Click();
  for (guint key : {GDK_KEY_a, GDK_KEY_b}) Key(key);
  for (bool in : {false, true}) {
    GdkEventFocus focus{GDK_FOCUS_CHANGE, Main().get_window()->gobj(), TRUE,
                        static_cast<gint16>(in)};
    gboolean handled = FALSE;
    g_signal_emit_by_name(Main().gobj(), in ? "focus-in-event" : "focus-out-event", &focus,
                          &handled);
    if (!in) {
      ASSERT_TRUE(Settle());
    }
  }
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().GetCurrentWB()->LocationURL(), "http://home.test/");
  EXPECT_EQ(AddressBar(), "ab");
  EXPECT_TRUE(Main().e3.is_focus());
  // Once the keyboard has gone to the page, the page's address shows again.
  Main().GetCurrentWB()->GrabFocus();
  Main().GetCurrentWB()->Refresh();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(AddressBar(), "http://home.test/");
}

TEST_F(MainCommandsTest, CaptionsFollowTheLanguageFile) {
  Start();
  WriteFile(OrvindelDir() + "Slovenscina.jez", "[poptool]\nExit=Izhod\nWeb Search=Iskanje\n");
  Main().CurrentLanguageFile = OrvindelDir() + "Slovenscina.jez";
  Main().mainjezik();
  EXPECT_EQ(Main().Exit2.get_label(), "Izhod");
  EXPECT_EQ(Main().QuickWebSearch3.get_label(), "Iskanje");
  EXPECT_EQ(Main().Find1.get_label(), "Find");
  EXPECT_EQ(Main().gt1.get_label(), "Google") << "not translated";
  Main().CurrentLanguageFile.clear();
  Main().mainjezik();
  EXPECT_EQ(Main().Exit2.get_label(), "Exit");
}

TEST_F(MainCommandsTest, TheSidePanelNeverMakesTheWindowGrow) {
  StartInRedirectModeAtWidth(900);
  Main().FirstBrowser()->Navigate("http://clicked.test/");
  ASSERT_TRUE(Pump([&] { return Main().SideBrowser() != nullptr; }));
  EXPECT_TRUE(Pump(
      [&] { return Main().spliter.get_allocated_width() - Main().spliter.get_position() == 480; },
      3000))
      << Main().spliter.get_allocated_width() << " - " << Main().spliter.get_position();
  Pump([] { return false; }, 300);
  int width = 0, height = 0;
  Main().get_size(width, height);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(Main().get_allocated_width(), 900);
  ASSERT_TRUE(Main().RequestClose());
  EXPECT_EQ(
      IniFile::Parse(ReadFile(OrvindelDir() + "Progset.cfg")).ReadInteger("Velikost", "Sirina", 0),
      900);
}

TEST_F(MainCommandsTest, AMaximisedWindowGivesTheSidePanelHalfTheScreen) {
  WriteFile(OrvindelDir() + "Progset.cfg",
            "[Velikost]\nSirina=955\nVisina=600\nLevo=10\nGor=10\nStatus=2\n");
  Start();
  EXPECT_EQ(Main().RedirectPanelFirstWidth, services_.screen().width / 2);
}

TEST_F(MainCommandsTest, TheSidePanelTakesHalfTheStartUpWidthAndKeepsIt) {
  StartInRedirectModeAtWidth(955);
  auto panel = [&] { return Main().spliter.get_allocated_width() - Main().spliter.get_position(); };
  // A longer address and another page in the panel change nothing.
  for (const char* address :
       {"http://clicked.test/", "http://a-much-longer-address-than-the-first-one.test/page.html",
        "http://third.test/"}) {
    Main().FirstBrowser()->Navigate(address);
    ASSERT_TRUE(Pump([&] { return Main().SideBrowser() != nullptr; }));
    Pump([] { return false; }, 300);
    EXPECT_EQ(panel(), 955 / 2 + 30) << address;
  }
  ASSERT_TRUE(Main().RequestClose());
}

TEST_F(MainCommandsTest, AnAddressTypedInRedirectModeLeavesTheTabAsItWas) {
  Start();
  Main().RedirectMode = true;
  Main().FocusAddressBar();
  Main().e3.set_text("http://typed.test/");
  Main().e3KeyPress();
  ASSERT_TRUE(Settle());
  ASSERT_NE(Main().SideBrowser(), nullptr);
  EXPECT_EQ(Main().SideBrowser()->LocationURL(), "http://typed.test/");
  Main().Timer1Timer();
  EXPECT_EQ(AddressBar(), "http://opener.test/");
  EXPECT_EQ(Main().e3.Position(), 0);
  EXPECT_TRUE(Main().sbrefresh.get_visible());
  EXPECT_FALSE(Main().sbstop.get_visible());
}

TEST_F(MainCommandsTest, TheFindDialogOpensCentredOnItsWindow) {
  WriteFile(OrvindelDir() + "Progset.cfg",
            "[Velikost]\nSirina=900\nVisina=600\nLevo=100\nGor=80\nStatus=0\n");
  Start();
  Main().Find1Click();
  FindDialog* dialog = Main().GetCurrentWB()->FindDialogIfAny();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Pump([&] { return gtk_widget_get_mapped(dialog->window()); }, 3000));
  int left = 0, top = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(dialog->window()), &left, &top);
  gtk_window_get_size(GTK_WINDOW(dialog->window()), &width, &height);
  int main_left = 0, main_top = 0;
  Main().get_position(main_left, main_top);
  EXPECT_NEAR(left + width / 2, main_left + 450, 2);
  EXPECT_NEAR(top + height / 2, main_top + 300, 2);
  dialog->Close();
}

TEST_F(MainCommandsTest, EveryQuickPanelButtonHasAGlyphOfItsOwn) {
  Start();
  std::set<std::string> glyphs;
  int buttons = 0;
  for (Gtk::Widget* child : Main().p2.get_children()) {
    auto* button = dynamic_cast<Gtk::Button*>(child);
    if (!button) continue;
    ++buttons;
    auto* image = dynamic_cast<Gtk::Image*>(button->get_image());
    ASSERT_NE(image, nullptr);
    const gchar* name = nullptr;
    gtk_image_get_icon_name(image->gobj(), &name, nullptr);
    ASSERT_NE(name, nullptr);
    glyphs.insert(name);
  }
  EXPECT_EQ(static_cast<int>(glyphs.size()), buttons);
}

}  // namespace
}  // namespace orv::test
