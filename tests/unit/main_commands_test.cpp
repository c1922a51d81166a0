/*
 * Checks the program's command table and the lookups built on it. MainCommands gives the rows in a
 * fixed order, each with its menu, parent submenu, default caption, language key, key text and
 * flags. FindCommand and CommandForShortcut answer with pointers into that same table, so the
 * tests compare addresses rather than copies. Key text such as "Ctrl+Shift+X" is parsed into a
 * Shortcut of control, shift and alt flags plus a key name, and a row may list several keys
 * separated by ", ". Captions are replaced by a language file's POPTOOL entries, looked up by each
 * row's language key.
 */
#include "shell/main_commands.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

// The whole table is compared row by row and in order, so any added, removed or moved row must be
// mirrored in this list.
TEST(MainCommands, TheMenusHoldTheirRowsInOrder) {
  struct Row {
    const char* item;
    CommandMenu menu;
    const char* parent;
    const char* caption;
    const char* key;
    const char* shortcut;
    bool hidden;
  };
  // Short aliases keep each expected row on one line. Rows with menu N belong to buttons and keys
  // only and have no caption.
  const CommandMenu Q = CommandMenu::kQuickMenu, T = CommandMenu::kTabMenu, N = CommandMenu::kNone;
  const std::vector<Row> expected = {
      {"em1", Q, "", "Quick Menu", "Quick menu", "F2", false},
      {"pm2", Q, "", "Address Bar", "Adress bar", "Ctrl+B", false},
      {"fgm", Q, "", "Floating Navigation Bar", "Floating navigation bar", "Ctrl+M", false},
      {"snb", Q, "", "Social Networks Bar", "Social networks bar", "F7", false},
      {"Files1", Q, "", "Files", "Files", "", false},
      {"OpenFile1", Q, "Files1", "Open File", "Open File", "", false},
      {"NewSession1", Q, "Files1", "New Session", "New Session", "Ctrl+N", false},
      {"PrivateWindow1", Q, "Files1", "New Private Window", "", "Ctrl+Shift+N", false},
      {"SaveAs1", Q, "Files1", "Save As", "Save As", "", false},
      {"Print2", Q, "Files1", "Print", "Print", "Ctrl+P", false},
      {"PrintPreview2", Q, "Files1", "Print Preview...", "Print Preview", "", false},
      {"FindOnThisPage2", Q, "", "Find On This Page...", "Find On This Page", "Ctrl+F3", true},
      {"Find1", Q, "", "Find", "Find", "F3", false},
      {"Edit2", Q, "", "Edit", "Edit", "", false},
      {"Cut2", Q, "Edit2", "Cut", "Cut", "Ctrl+X", false},
      {"Copy2", Q, "Edit2", "Copy", "Copy", "Ctrl+C", false},
      {"Paste2", Q, "Edit2", "Paste", "Paste", "Ctrl+V", false},
      {"Sellectall2", Q, "Edit2", "Sellect all", "", "Ctrl+A", false},
      {"SetTransparent1", Q, "", "Set Transparent", "", "", true},
      {"ransparent1", Q, "", "Transparent", "Transparent", "F10", false},
      {"ools2", Q, "", "Tools", "Tools", "", false},
      {"DeleteTemporaryInternetFiles2", Q, "ools2", "Delete Temporary Internet Files",
       "DeleteTemporary Internet Files", "", false},
      {"DeleteTemporaryInternetFilesOnRefresh1", Q, "ools2",
       "Delete Temporary Internet Files On Refresh", "", "", true},
      {"ViewSource2", Q, "ools2", "View Source", "View Source", "", false},
      {"WYSIWYGDesignerdevelopmentversion1", Q, "ools2", "WYSIWYG Designer", "WYSIWYG Designer", "",
       false},
      {"QuickWebSearch3", Q, "ools2", "Web Search", "Web Search", "F4", false},
      {"SetQuickWebSearch1", Q, "ools2", "Set Quick Web Search", "", "", true},
      {"gt1", Q, "SetQuickWebSearch1", "Google", "", "", false},
      {"gt2", Q, "SetQuickWebSearch1", "Bing", "", "", false},
      {"gt3", Q, "SetQuickWebSearch1", "Yahoo", "", "", false},
      {"gt4", Q, "SetQuickWebSearch1", "Wikipedia", "", "", false},
      {"dISABLE1", Q, "ools2", "Disable Fav Icons", "", "", true},
      {"ProgressBarEndColor1", Q, "ools2", "Progress Bar End Color", "", "", true},
      {"RSSReader1", Q, "", "RSS Reader", "RSS Reader", "F9", false},
      {"AddRSS2", Q, "", "Add RSS", "Add RSS", "F8", false},
      {"ScrollingRSS1", Q, "", "Scrolling RSS", "Scrolling RSS", "", false},
      {"Downloads1", Q, "", "Downloads", "", "Ctrl+J", false},
      {"History1", Q, "", "History", "", "Ctrl+H", false},
      {"ReadMail1", Q, "", "Read Mail", "Read Mail", "", false},
      {"MailLinkToThisPage2", Q, "", "Mail Link To This Page", "Mail Link To This Page", "Ctrl+I",
       false},
      {"FullScreen1", Q, "", "Full Screen", "", "F11", true},
      {"Options1", Q, "", "Options", "Options", "", false},
      {"AboutOrvindel1", Q, "", "About Orvindel Web Browser", "About Orvindel Web Browser", "",
       false},
      {"Exit2", Q, "", "Exit", "Exit", "", false},
      {"NewTab20", T, "", "New Tab", "", "Ctrl+T", false},
      {"CloseTabs1", T, "", "Close Tab", "", "Ctrl+W", false},
      {"CloseAllTabs1", T, "", "Close All Tabs", "", "Ctrl+F1", false},
      {"CloseOtherTabs1", T, "", "Close Other Tabs", "", "", true},
      {"DuplicateTab1", T, "", "Duplicate Tab", "", "Ctrl+K", false},
      {"RedirecttoNewWindow1", T, "", "Redirect to New Window", "", "Ctrl+Shift+X", false},
      {"AddressBar1", T, "", "Address Bar", "", "", false},
      {"TabsPosition1", T, "", "Tabs Position", "", "", true},
      {"op1", T, "TabsPosition1", "Top", "", "", false},
      {"Bottom1", T, "TabsPosition1", "Bottom", "", "", false},
      {"AlignWindows1", T, "", "Align Windows on Desktop", "", "", true},
      // Commands of buttons and keys only.
      {"FocusAddressBar", N, "", "", "", "Ctrl+L, Alt+D, F6", false},
      {"pda", N, "", "", "", "Alt+Left", false},
      {"pdb", N, "", "", "", "Alt+Right", false},
      {"sbrefresh", N, "", "", "", "", false},
      {"sbstop", N, "", "", "", "Escape", false},
      {"pdc", N, "", "", "", "", false},
      {"pde", N, "", "", "", "", false},
      {"go3", N, "", "", "", "", false},
      {"SpeedButton13", N, "", "", "", "", false},
      {"XNEWB", N, "", "", "", "", false},
      {"xq1", N, "", "", "", "", false},
      {"xtranslate", N, "", "", "", "", false},
      {"xquick", N, "", "", "", "", false},
      {"xdesigner", N, "", "", "", "", false},
      {"s1", N, "", "", "", "", false},
      {"s2", N, "", "", "", "", false},
      {"s3", N, "", "", "", "", false},
      {"s4", N, "", "", "", "", false},
      {"s5", N, "", "", "", "", false},
      {"xzapri", N, "", "", "", "", false},
      {"ReloadPage", N, "", "", "", "F5, Ctrl+R", false},
      {"ReloadPageFresh", N, "", "", "", "Shift+F5, Ctrl+Shift+R", false},
      {"ZoomIn", N, "", "", "", "Ctrl+plus, Ctrl+equal, Ctrl+KP_Add", false},
      {"ZoomOut", N, "", "", "", "Ctrl+minus, Ctrl+KP_Subtract", false},
      {"ZoomReset", N, "", "", "", "Ctrl+0, Ctrl+KP_0", false},
      {"NextTab", N, "", "", "", "Ctrl+Tab, Ctrl+Page_Down", false},
      {"PreviousTab", N, "", "", "", "Ctrl+Shift+Tab, Ctrl+Page_Up", false},
      {"Tab1", N, "", "", "", "Ctrl+1", false},
      {"Tab2", N, "", "", "", "Ctrl+2", false},
      {"Tab3", N, "", "", "", "Ctrl+3", false},
      {"Tab4", N, "", "", "", "Ctrl+4", false},
      {"Tab5", N, "", "", "", "Ctrl+5", false},
      {"Tab6", N, "", "", "", "Ctrl+6", false},
      {"Tab7", N, "", "", "", "Ctrl+7", false},
      {"Tab8", N, "", "", "", "Ctrl+8", false},
      {"LastTab", N, "", "", "", "Ctrl+9", false},
      {"ReopenClosedTab", N, "", "", "", "Ctrl+Shift+T", false},
      {"AddToFavorites", N, "", "", "", "Ctrl+D", false},
      {"ClearBrowsingData", N, "", "", "", "Ctrl+Shift+Delete", false},
  };
  const auto rows = MainCommands();
  // A count mismatch stops the test before the loop, where expected[i] would otherwise go past its
  // end.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& e = expected[i];
    const CommandRow& r = rows[i];
    EXPECT_EQ(r.item, e.item) << i;
    EXPECT_EQ(r.menu, e.menu) << e.item;
    EXPECT_EQ(r.parent, e.parent) << e.item;
    EXPECT_EQ(r.caption, e.caption) << e.item;
    EXPECT_EQ(r.language_key, e.key) << e.item;
    EXPECT_EQ(r.shortcut, e.shortcut) << e.item;
    EXPECT_EQ(r.hidden, e.hidden) << e.item;
    // FindCommand must return the address of this very row in the table, not of an equal row
    // elsewhere.
    EXPECT_EQ(FindCommand(e.item), &r);
    // A parent comes before the rows of its submenu.
    if (!r.parent.empty()) {
      // Comparing addresses inside the table checks that each parent row lies earlier than its
      // submenu rows.
      EXPECT_LT(FindCommand(r.parent), &r) << e.item;
    }
  }
  // An item name that no row carries gives nullptr.
  EXPECT_EQ(FindCommand("QuickMenu1"), nullptr);
  // The Address Bar items are listed only in floating mode.
  EXPECT_TRUE(FindCommand("pm2")->floating_only);
  EXPECT_TRUE(FindCommand("AddressBar1")->floating_only);
  EXPECT_FALSE(FindCommand("fgm")->floating_only);
  // The quick panel's buttons that leave redirect mode first say so; the
  // menu items of the same commands do not.
  for (const char* item : {"XNEWB", "xq1", "xquick", "xdesigner"}) {
    EXPECT_TRUE(FindCommand(item)->leaves_redirect) << item;
  }
  for (const char* item : {"NewTab20", "RSSReader1", "QuickWebSearch3", "xtranslate"}) {
    EXPECT_FALSE(FindCommand(item)->leaves_redirect) << item;
  }
}

TEST(MainCommands, ARowMayHoldSeveralKeysAndEachFindsIt) {
  const CommandRow& row = *FindCommand("FocusAddressBar");
  // The row's text "Ctrl+L, Alt+D, F6" splits at ", " into three Shortcuts, each with fields in
  // the order control, shift, alt, key. Every one of them must lead back to the same row.
  const std::vector<Shortcut> keys = CommandShortcuts(row);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], (Shortcut{true, false, false, "L"}));
  EXPECT_EQ(keys[1], (Shortcut{false, false, true, "D"}));
  EXPECT_EQ(keys[2], (Shortcut{false, false, false, "F6"}));
  for (const Shortcut& key : keys) EXPECT_EQ(CommandForShortcut(key), &row);
  struct Case {
    const char* key;
    const char* accelerator;
  } cases[] = {{"Ctrl+T", "<Control>t"},
               {"Ctrl+Shift+X", "<Control><Shift>x"},
               {"Alt+D", "<Alt>d"},
               {"F11", "F11"},
               {"Ctrl+F1", "<Control>F1"}};
  // Modifiers become "<Control>", then "<Shift>", then "<Alt>". A letter key is written in lower
  // case, and a named key such as F1 or F11 stays as it is.
  for (const Case& c : cases) EXPECT_EQ(AcceleratorText(*ParseShortcut(c.key)), c.accelerator);
}

TEST(MainCommands, ShortcutsParseAndFindTheirRow) {
  // Modifier names match without regard to case, and a letter key is stored in upper case, so
  // "ctrl+t" gives "T". In "Ctrl++" the last plus is the key. An empty text, a missing key or an
  // unknown modifier gives nullopt.
  EXPECT_EQ(ParseShortcut("Ctrl+Shift+X"), (Shortcut{true, true, false, "X"}));
  EXPECT_EQ(ParseShortcut("ctrl+t"), (Shortcut{true, false, false, "T"}));
  EXPECT_EQ(ParseShortcut("F2"), (Shortcut{false, false, false, "F2"}));
  EXPECT_EQ(ParseShortcut("Ctrl++"), (Shortcut{true, false, false, "+"}));
  EXPECT_EQ(ParseShortcut(""), std::nullopt);
  EXPECT_EQ(ParseShortcut("Ctrl+"), std::nullopt);
  EXPECT_EQ(ParseShortcut("Meta+A"), std::nullopt);

  struct Case {
    Shortcut pressed;
    const char* item;  // null: no command
  } cases[] = {
      {{true, false, false, "T"}, "NewTab20"},
      {{true, false, false, "N"}, "NewSession1"},
      {{false, false, false, "F2"}, "em1"},
      {{false, false, false, "F4"}, "QuickWebSearch3"},
      {{true, false, false, "F3"}, "FindOnThisPage2"},
      {{false, false, false, "F11"}, "FullScreen1"},
      {{true, false, false, "B"}, "pm2"},
      {{true, true, false, "X"}, "RedirecttoNewWindow1"},
      {{true, false, false, "X"}, "Cut2"},
      {{true, false, false, "A"}, "Sellectall2"},
      {{true, false, false, "P"}, "Print2"},
      {{true, false, false, "I"}, "MailLinkToThisPage2"},
      {{true, true, false, "T"}, "ReopenClosedTab"},
      {{false, false, false, "F5"}, "ReloadPage"},
      {{true, true, false, "Tab"}, "PreviousTab"},
      {{true, false, false, "9"}, "LastTab"},
      {{false, false, true, "Left"}, "pda"},
      {{false, false, false, "Escape"}, "sbstop"},
      {{false, false, false, "T"}, nullptr},
      {{true, true, false, "Y"}, nullptr},
  };
  // Modifiers must match exactly: Ctrl+X finds Cut2 but Ctrl+Shift+X finds RedirecttoNewWindow1.
  // Hidden rows such as FindOnThisPage2 and FullScreen1 still answer their keys. Keys listed
  // second or later in a row, like the Tab variants, are found too. T alone and Ctrl+Shift+Y
  // belong to no row.
  for (const auto& c : cases) {
    const CommandRow* row = CommandForShortcut(c.pressed);
    if (c.item) {
      ASSERT_NE(row, nullptr) << c.item;
      EXPECT_EQ(row->item, c.item);
    } else {
      EXPECT_EQ(row, nullptr) << c.pressed.key;
    }
  }
}

TEST(MainCommands, EditingKeysAreTheTextFieldsAndAddressBarKeysAreTheBrowsers) {
  // Copy, cut, paste, select all and BackSpace count as text-editing keys, while command keys and
  // a plain letter do not.
  for (const char* key : {"Ctrl+C", "Ctrl+X", "Ctrl+V", "Ctrl+A", "BackSpace"}) {
    EXPECT_TRUE(IsTextEditingKey(*ParseShortcut(key))) << key;
  }
  for (const char* key : {"Ctrl+T", "Ctrl+N", "F3", "Ctrl+Shift+X", "A"}) {
    EXPECT_FALSE(IsTextEditingKey(*ParseShortcut(key))) << key;
  }
  // The address bar keys are exactly FocusAddressBar's three. Ctrl+D belongs to AddToFavorites and
  // is not one of them.
  for (const char* key : {"Ctrl+L", "Alt+D", "F6"})
    EXPECT_TRUE(IsAddressBarKey(*ParseShortcut(key)));
  EXPECT_FALSE(IsAddressBarKey(*ParseShortcut("Ctrl+D")));
}

TEST(MainCommands, CaptionsComeFromThePoptoolSectionByTheirOwnKeys) {
  const IniFile none;
  // With an empty language file, every row keeps its built-in caption.
  for (const CommandRow& row : MainCommands()) EXPECT_EQ(CommandCaption(row, none), row.caption);
  // Keys match without regard to case; other sections are not read.
  const IniFile language =
      IniFile::Parse("[POPTOOL]\nexit=Izhod\nQuick Menu=Hitri meni\n[Other]\nFind=Poisci\n");
  // "exit" matches the key "Exit" regardless of case. "Quick Menu" matches em1's key "Quick menu"
  // the same way. Find keeps its caption because its entry sits in another section. NewTab20 has
  // an empty language key, so it keeps "New Tab".
  EXPECT_EQ(CommandCaption(*FindCommand("Exit2"), language), "Izhod");
  EXPECT_EQ(CommandCaption(*FindCommand("em1"), language), "Hitri meni");
  EXPECT_EQ(CommandCaption(*FindCommand("Find1"), language), "Find") << "another section";
  EXPECT_EQ(CommandCaption(*FindCommand("NewTab20"), language), "New Tab");
}

}  // namespace
}  // namespace orv
