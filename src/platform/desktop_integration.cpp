#include "platform/desktop_integration.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <filesystem>
#include <string_view>

#include "common/text.h"
#include "platform/files.h"
#include "platform/glib_ptr.h"

namespace orv {

namespace {

namespace fs = std::filesystem;

// Characters the Exec grammar reserves: an argument holding one is quoted.
constexpr std::string_view kExecReserved = " \t\n\r\"'\\><~|&;$*?#()`";

// Throws UnsafeProgramPath when `exe` cannot be written into a desktop entry.
void CheckProgramPath(const std::string& exe) {
  if (!g_utf8_validate(exe.data(), static_cast<gssize>(exe.size()), nullptr)) {
    const GCharPtr shown(g_strescape(exe.c_str(), nullptr));
    throw UnsafeProgramPath("the program's path is not UTF-8 text, which a desktop entry needs: " +
                            std::string(shown.get()));
  }
  for (unsigned char c : exe) {
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) {
      const GCharPtr shown(g_strescape(exe.c_str(), nullptr));
      char code[8];
      g_snprintf(code, sizeof code, "0x%02x", c);
      throw UnsafeProgramPath(std::string("the program's path holds the control character ") +
                              code + ", which a desktop entry cannot hold: " + shown.get());
    }
  }
}

// One argument of an Exec value, at the Exec level: quoted only when it
// holds a reserved character, '%' doubled.
std::string ExecArgument(const std::string& text) {
  std::string out;
  const bool quote = text.empty() || text.find_first_of(kExecReserved) != std::string::npos;
  if (quote) out += '"';
  for (char c : text) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  if (quote) out += '"';
  return out;
}

// The string level of a key file value.
std::string EscapeString(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A path every opener runs as written: nothing the Exec grammar reserves,
// no '%', and nothing a plain shell word would glob (xdg-open with no
// desktop running splits the Exec line at blanks and unescapes nothing).
bool IsPlainPath(const std::string& path) {
  return !path.empty() && path.find_first_of(kExecReserved) == std::string::npos &&
         path.find_first_of("%[]") == std::string::npos;
}

std::string UserEntryPath() {
  return std::string(g_get_user_data_dir()) + "/applications/" + kDesktopId;
}

// The installed entry that starts `exe`: orvindel.desktop in a system data
// folder whose program, looked up on PATH as a launcher does, is `exe`.
// Empty when there is none.
std::string InstalledEntryFor(const std::string& exe) {
  for (const char* const* dir = g_get_system_data_dirs(); *dir; ++dir) {
    const std::string path = std::string(*dir) + "/applications/" + kDesktopId;
    if (!FileExists(path)) continue;
    const GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.c_str()));
    if (!info) continue;
    const char* program = g_app_info_get_executable(G_APP_INFO(info.get()));
    if (!program) continue;
    const GCharPtr found(g_find_program_in_path(program));
    std::error_code ec;
    if (found && fs::equivalent(found.get(), exe, ec)) return path;
  }
  return {};
}

// The program an entry for `exe` names: `exe` itself when every opener runs
// it as written, otherwise a link to it in the user's data folder when that
// path is plain (the link is made or replaced here).
std::string ProgramForEntry(const std::string& exe) {
  if (IsPlainPath(exe)) return exe;
  const std::string folder = std::string(g_get_user_data_dir()) + "/Orvindel/bin";
  const std::string link = folder + "/orvindel";
  if (!IsPlainPath(link)) return exe;
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string temporary = link + ".new";
  fs::remove(temporary, ec);
  fs::create_symlink(fs::absolute(exe, ec), temporary, ec);
  if (ec) throw FileError("cannot make the link " + temporary + ": " + ec.message());
  fs::rename(temporary, link, ec);
  if (ec) throw FileError("cannot make the link " + link + ": " + ec.message());
  return link;
}

}  // namespace

std::vector<std::string> BrowserContentTypes() {
  // .html and .htm are both text/html; the archive is one type.
  return {"x-scheme-handler/http", "x-scheme-handler/https", "text/html",
          "application/x-mimearchive"};
}

std::string DesktopEntryText(const std::string& exe) {
  CheckProgramPath(exe);
  std::string types;
  for (const std::string& type : BrowserContentTypes()) types += type + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=Orvindel\n"
         "GenericName=Web Browser\n"
         "Comment=Browse the World Wide Web\n"
         "Exec=" +
         EscapeString(ExecArgument(exe)) +
         " %U\n"
         "Icon=orvindel\n"
         "Terminal=false\n"
         "Categories=Network;WebBrowser;\n"
         "MimeType=" +
         types +
         "\n"
         "StartupNotify=true\n"
         "StartupWMClass=" +
         kWindowClass + "\n";
}

bool RegisterAsDefaultBrowser(const std::string& exe, std::string* why) {
  auto fail = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  const std::string user_entry = UserEntryPath();
  GObjectPtr<GDesktopAppInfo> info;
  try {
    CheckProgramPath(exe);
    const std::string installed = InstalledEntryFor(exe);
    if (!installed.empty()) {
      // The installed entry starts this program: a per-user entry of an
      // older copy would shadow it.
      std::error_code ec;
      if (fs::remove(user_entry, ec); ec) {
        return fail("cannot remove the older entry " + user_entry + ": " + ec.message());
      }
      info.reset(g_desktop_app_info_new(kDesktopId));
      if (!info) return fail("cannot read the installed entry " + installed);
    } else {
      std::error_code ec;
      fs::create_directories(fs::path(user_entry).parent_path(), ec);
      WriteFileAtomic(user_entry, DesktopEntryText(ProgramForEntry(exe)));
      info.reset(g_desktop_app_info_new_from_filename(user_entry.c_str()));
      if (!info) return fail("the entry written to " + user_entry + " cannot be read back");
    }
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  std::string failures;
  for (const std::string& type : BrowserContentTypes()) {
    GErrorSlot error;
    if (!g_app_info_set_as_default_for_type(G_APP_INFO(info.get()), type.c_str(), error.out())) {
      if (!failures.empty()) failures += "; ";
      failures += type + ": " + error.message();
    }
  }
  if (!failures.empty()) return fail("cannot set the default application for " + failures);
  return true;
}

bool IsDefaultBrowser() {
  const GObjectPtr<GAppInfo> info(g_app_info_get_default_for_uri_scheme("http"));
  if (!info) return false;
  std::string names;
  if (const char* id = g_app_info_get_id(info.get())) names += id;
  names += " ";
  if (const char* command = g_app_info_get_commandline(info.get())) names += command;
  return AsciiLower(names).find("orvindel") != std::string::npos;
}

void SendDesktopNotification(const std::string& id, const std::string& title,
                             const std::string& body) {
  GApplication* application = g_application_get_default();
  if (!application || !g_application_get_is_registered(application)) return;
  const GObjectPtr<GNotification> notification(g_notification_new(title.c_str()));
  g_notification_set_body(notification.get(), body.c_str());
  g_application_send_notification(application, id.c_str(), notification.get());
}

}  // namespace orv
