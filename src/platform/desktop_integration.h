// The program's place on the desktop: its desktop entry and whether it is
// the default web browser. The desktop's own defaults (mimeapps.list) are
// read and written through GIO.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace orv {

inline constexpr char kDesktopId[] = "orvindel.desktop";
// The class GTK gives the program's windows (WM_CLASS), from the program name
// "orvindel"; the entries name it as StartupWMClass so a dock groups them.
inline constexpr char kWindowClass[] = "Orvindel";

// A program path that a desktop entry cannot hold: a control character other
// than tab, newline and carriage return (which the format escapes), or bytes
// that are not UTF-8. The text says which, with the path escaped.
struct UnsafeProgramPath : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The content types the program handles, in the order they are registered:
// the two protocols, then the .html, .htm and .mht files.
std::vector<std::string> BrowserContentTypes();

// The desktop entry for the executable `exe`: it opens addresses and files
// handed to it as separate arguments (%U), never through a shell line. The
// Exec value is escaped at both levels of the format: the program is quoted
// only when it holds a character the Exec grammar reserves (with '"', '`',
// '$' and '\' escaped inside the quotes), '%' is written "%%", and the whole
// value then gets the string escapes ("\\", "\n", "\t", "\r"). Throws
// UnsafeProgramPath for a path the format cannot hold.
std::string DesktopEntryText(const std::string& exe);

// Makes the program the default handler of every type of
// BrowserContentTypes, in order. When `exe` is the program that an installed
// entry (orvindel.desktop in a system data folder) starts, that entry is
// named and a per-user entry that would shadow it is removed. Otherwise a
// per-user entry for `exe` replaces any older one; when `exe`'s path holds
// characters that openers without a full Exec parser (xdg-open with no
// desktop running) cannot run, the entry starts it through a link at
// $XDG_DATA_HOME/Orvindel/bin/orvindel. Answers whether every step
// succeeded; when one failed, `why` (if given) receives the reason.
bool RegisterAsDefaultBrowser(const std::string& exe, std::string* why = nullptr);

// Whether the desktop's default handler of http addresses is this program:
// its id or its command line names "orvindel", in any case.
bool IsDefaultBrowser();

// Shows a desktop notification through the running GApplication; one sent
// later with the same `id` replaces it. Without a registered application
// (no session bus) nothing is shown.
void SendDesktopNotification(const std::string& id, const std::string& title,
                             const std::string& body);

}  // namespace orv
