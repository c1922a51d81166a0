// The main window's commands: one row for each item of the quick menu and
// the tab menu, and for each command of buttons and keys only. The actions,
// the menus and their order, the keys (those of hidden items too), the check
// marks and the translated captions all come from the rows, which stand in
// main_command_list.inc.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini_file.h"

namespace orv {

// Where a command's item is listed; kNone: it has no item, only buttons
// and keys.
enum class CommandMenu { kQuickMenu, kTabMenu, kNone };

// What a command's item shows and does.
enum class CommandKind {
  // An item that runs its command.
  kPlain,
  // An item with a check mark that shows the command's state.
  kCheck,
  // The same, drawn as a radio item.
  kRadio,
  // An item without a command: a submenu's parent, or an item kept for its
  // place.
  kNoCommand,
};

// Flags of a row, combined with |.
inline constexpr unsigned kHidden = 1;
inline constexpr unsigned kFloatingOnly = 2;
inline constexpr unsigned kLeavesRedirect = 4;
inline constexpr unsigned kPageKeys = 8;

struct CommandRow {
  // The command's name: the name of its action and, for a listed command,
  // of its menu item's member in the window.
  std::string_view item;
  CommandMenu menu;
  // The item whose submenu holds this one; empty for the menu itself.
  std::string_view parent;
  // The caption shown when no language file gives another.
  std::string_view caption;
  // The key of the caption in a language file's "poptool" section; empty
  // for items that are never translated. Spelled as language files spell
  // it, which is not always the caption.
  std::string_view language_key;
  // The command's keys, "Ctrl+T" or "F5, Ctrl+R", the first one shown
  // beside the item; empty when it has none.
  std::string_view shortcut;
  // Never listed, but its keys still run its command.
  bool hidden = false;
  CommandKind kind = CommandKind::kPlain;
  // Listed only while floating mode is on.
  bool floating_only = false;
  // Redirect mode goes off before the command runs.
  bool leaves_redirect = false;
  // Its keys run it only while the page has the keyboard, and the page
  // still gets them afterwards.
  bool page_keys = false;
};

// Every row, each menu's rows in menu order, submenus after their parent.
std::span<const CommandRow> MainCommands();

// The row of `item`, or null.
const CommandRow* FindCommand(std::string_view item);

// The caption `row` shows with `language` (section "poptool"): the file's
// text for the row's key, or the row's caption.
std::string CommandCaption(const CommandRow& row, const IniFile& language);

// A key with its modifiers. Letters are kept in upper case, other keys by
// their key names ("F2", "BackSpace").
struct Shortcut {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  std::string key;
  bool operator==(const Shortcut&) const = default;
};

// "Ctrl+Shift+X" → {ctrl, shift, "X"}. Empty or malformed text answers none.
std::optional<Shortcut> ParseShortcut(std::string_view text);

// Every key of `row`, in the row's order; keys that do not parse are left out.
std::vector<Shortcut> CommandShortcuts(const CommandRow& row);

// The toolkit's accelerator text of `shortcut`: "<Control><Shift>x", "F5".
std::string AcceleratorText(const Shortcut& shortcut);

// The first row with the key `pressed`, hidden rows included, or null.
const CommandRow* CommandForShortcut(const Shortcut& pressed);

// Keys that put the keyboard into the address bar, as in every browser.
bool IsAddressBarKey(const Shortcut& pressed);

// Keys a text field uses for its own editing. While a text field has the
// keyboard it gets them first; the window's commands for the same keys act
// on the page only otherwise.
bool IsTextEditingKey(const Shortcut& pressed);

}  // namespace orv
