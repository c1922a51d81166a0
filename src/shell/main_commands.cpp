/*
 * Builds the main window's command table at compile time and answers lookups over it by name and
 * by key. Each entry of main_command_list.inc is expanded by one of five macros into a CommandRow.
 * Keys are stored as text and parsed on demand: CommandShortcuts splits a row's list and
 * ParseShortcut turns each part into modifiers and a key. AcceleratorText renders a parsed key for
 * the toolkit, and CommandForShortcut compares a pressed key against every row. Every lookup scans
 * the rows in table order, so the first matching row wins.
 */
#include "shell/main_commands.h"

#include <algorithm>

#include "common/text.h"

namespace orv {

namespace {

// Unpacks the combined flag bits into the row's separate booleans; bits other than the four named
// flags are ignored.
constexpr CommandRow Row(std::string_view item, CommandMenu menu, std::string_view parent,
                         std::string_view caption, std::string_view language_key,
                         std::string_view keys, CommandKind kind, unsigned flags) {
  return CommandRow{item,
                    menu,
                    parent,
                    caption,
                    language_key,
                    keys,
                    (flags & kHidden) != 0,
                    kind,
                    (flags & kFloatingOnly) != 0,
                    (flags & kLeavesRedirect) != 0,
                    (flags & kPageKeys) != 0};
}

// Each macro keeps only what a row holds and drops the handler and state arguments; ORV_SUBMENU
// rows get no keys and kNoCommand, and ORV_ACTION rows get keys only, with no menu, parent or
// caption.
constexpr CommandRow kRows[] = {
#define ORV_ITEM(item, menu, parent, caption, key, keys, flags, handler) \
  Row(#item, CommandMenu::menu, parent, caption, key, keys, CommandKind::kPlain, flags),
#define ORV_CHECK(item, menu, parent, caption, key, keys, flags, handler, state) \
  Row(#item, CommandMenu::menu, parent, caption, key, keys, CommandKind::kCheck, flags),
#define ORV_RADIO(item, menu, parent, caption, key, keys, flags, handler, state) \
  Row(#item, CommandMenu::menu, parent, caption, key, keys, CommandKind::kRadio, flags),
#define ORV_SUBMENU(item, menu, parent, caption, key, flags) \
  Row(#item, CommandMenu::menu, parent, caption, key, "", CommandKind::kNoCommand, flags),
#define ORV_ACTION(item, keys, flags, handler) \
  Row(#item, CommandMenu::kNone, "", "", "", keys, CommandKind::kPlain, flags),
#include "shell/main_command_list.inc"
#undef ORV_ITEM
#undef ORV_CHECK
#undef ORV_RADIO
#undef ORV_SUBMENU
#undef ORV_ACTION
};

}  // namespace

std::span<const CommandRow> MainCommands() { return kRows; }

// With two rows of the same name, the earlier one is returned.
const CommandRow* FindCommand(std::string_view item) {
  for (const CommandRow& row : kRows) {
    if (row.item == item) return &row;
  }
  return nullptr;
}

std::string CommandCaption(const CommandRow& row, const IniFile& language) {
  // A row without a language key never consults the file, so no language file can retitle it.
  if (row.language_key.empty()) return std::string(row.caption);
  return language.ReadString("poptool", std::string(row.language_key), std::string(row.caption));
}

// Strips one "modifier+" prefix per pass: "Ctrl+Shift+X" loses "Ctrl+", then "Shift+", leaving
// "X". Modifier names match in any case; any other prefix, such as "Win+", rejects the whole text.
std::optional<Shortcut> ParseShortcut(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Shortcut s;
  while (true) {
    // For "Ctrl++" the first pass strips "Ctrl+", leaving "+", which the next pass keeps as the
    // key.
    const size_t plus = text.find('+');
    // A lone "+" at the end is the key itself.
    if (plus == std::string_view::npos || plus + 1 == text.size()) break;
    const std::string mod = AsciiLower(text.substr(0, plus));
    if (mod == "ctrl") {
      s.ctrl = true;
    } else if (mod == "shift") {
      s.shift = true;
    } else if (mod == "alt") {
      s.alt = true;
    } else {
      return std::nullopt;
    }
    text.remove_prefix(plus + 1);
  }
  // What remains must be one key: "Ctrl+" ends the loop with its "+" last and is rejected here,
  // while a lone "+" passes.
  if (text.empty() || (text.size() > 1 && text.find('+') != std::string_view::npos)) {
    return std::nullopt;
  }
  // Single characters are upper-cased, so "ctrl+t" equals "Ctrl+T"; longer names such as "F5" keep
  // their spelling and must match in case.
  s.key = text.size() == 1 ? AsciiUpper(text) : std::string(text);
  return s;
}

// The separator is exactly a comma and a space, so "F5,Ctrl+R" is one part, which fails to parse
// and is dropped.
std::vector<Shortcut> CommandShortcuts(const CommandRow& row) {
  std::vector<Shortcut> keys;
  std::string_view rest = row.shortcut;
  while (!rest.empty()) {
    const size_t comma = rest.find(", ");
    if (auto key = ParseShortcut(rest.substr(0, comma))) keys.push_back(*key);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 2);
  }
  return keys;
}

std::string AcceleratorText(const Shortcut& shortcut) {
  std::string text;
  if (shortcut.ctrl) text += "<Control>";
  if (shortcut.shift) text += "<Shift>";
  if (shortcut.alt) text += "<Alt>";
  // The toolkit names letter keys in lower case; "A" would be Shift+a.
  text += shortcut.key.size() == 1 ? AsciiLower(shortcut.key) : shortcut.key;
  return text;
}

// Every row's keys are parsed again on each call; hidden rows and rows without a menu are searched
// like the rest.
const CommandRow* CommandForShortcut(const Shortcut& pressed) {
  for (const CommandRow& row : kRows) {
    const std::vector<Shortcut> keys = CommandShortcuts(row);
    if (std::find(keys.begin(), keys.end(), pressed) != keys.end()) return &row;
  }
  return nullptr;
}

bool IsAddressBarKey(const Shortcut& pressed) {
  const CommandRow* row = CommandForShortcut(pressed);
  return row && row->item == "FocusAddressBar";
}

bool IsTextEditingKey(const Shortcut& pressed) {
  // Each text goes through ParseShortcut, so these keys follow the same case rules as the rows'
  // keys.
  static const char* const kKeys[] = {
      "Ctrl+C",       "Ctrl+X",         "Ctrl+V",     "Ctrl+A",       "Ctrl+Z",
      "Ctrl+Shift+Z", "BackSpace",      "Delete",     "Shift+Delete", "Ctrl+Insert",
      "Shift+Insert", "Ctrl+BackSpace", "Ctrl+Delete"};
  for (const char* text : kKeys) {
    if (ParseShortcut(text) == pressed) return true;
  }
  return false;
}

}  // namespace orv
