/*
 * Lists a folder's visible entries through GIO, reads the name and address out of a desktop link
 * file, resolves where a symbolic link points, and names the favorites folder under the home
 * directory. TakeString takes ownership of each GLib string these functions receive.
 * ReadDesktopLink goes through ReadFileBytes, so an existing file it cannot read is marked damaged
 * there.
 */
#include "platform/favorites_folder.h"

#include <gio/gio.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/glib_ptr.h"

namespace orv {

namespace {

// A desktop entry is a few lines; a larger file is not one.
constexpr size_t kMaxDesktopEntryBytes = 64 * 1024;

// Takes ownership of `value` and frees it; a null value gives an empty string.
std::string TakeString(gchar* value) {
  const GCharPtr owned(value);
  return owned ? owned.get() : "";
}

}  // namespace

std::string DefaultFavoritesFolder() {
  return (std::filesystem::path(g_get_home_dir()) / "Favorites").string();
}

std::vector<FolderEntry> ListFolder(const std::string& folder, size_t limit) {
  std::vector<FolderEntry> entries;
  const GObjectPtr<GFile> dir(g_file_new_for_path(folder.c_str()));
  const GObjectPtr<GFileEnumerator> children(g_file_enumerate_children(
      dir.get(),
      G_FILE_ATTRIBUTE_STANDARD_NAME
      "," G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME "," G_FILE_ATTRIBUTE_STANDARD_TYPE
      "," G_FILE_ATTRIBUTE_STANDARD_IS_HIDDEN "," G_FILE_ATTRIBUTE_STANDARD_IS_BACKUP
      "," G_FILE_ATTRIBUTE_STANDARD_IS_SYMLINK "," G_FILE_ATTRIBUTE_STANDARD_ICON,
      G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  // A folder that cannot be enumerated (missing, no permission) gives an empty list, the same as
  // an empty folder.
  if (!children) return entries;
  // `limit` bounds the entries kept, not those read: skipped hidden and backup files don't count,
  // and a limit of 0 reads nothing.
  while (entries.size() < limit) {
    const GObjectPtr<GFileInfo> owned(
        g_file_enumerator_next_file(children.get(), nullptr, nullptr));
    GFileInfo* info = owned.get();
    if (!info) break;
    if (!g_file_info_get_is_hidden(info) && !g_file_info_get_is_backup(info)) {
      FolderEntry e;
      e.file_name = g_file_info_get_name(info);
      e.display_name = g_file_info_get_display_name(info);
      e.path = (std::filesystem::path(folder) / e.file_name).string();
      // Links are followed (G_FILE_QUERY_INFO_NONE), so a link to a folder reports a directory
      // type and becomes kFolder.
      if (g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY) {
        e.type = FolderEntry::Type::kFolder;
      } else {
        e.type = g_file_info_get_is_symlink(info) ? FolderEntry::Type::kSymlink
                                                  : FolderEntry::Type::kFile;
        if (GIcon* icon = g_file_info_get_icon(info)) e.icon = TakeString(g_icon_to_string(icon));
      }
      entries.push_back(std::move(e));
    }
  }
  return entries;
}

bool ReadDesktopLink(const std::string& path, std::string* name, std::string* url) {
  const auto bytes = ReadFileBytes(path, kMaxDesktopEntryBytes);
  // A missing file, one over 64 KiB or an unreadable one answers false.
  if (!bytes) return false;
  const GlibPtr<GKeyFile, g_key_file_free> owned(g_key_file_new());
  GKeyFile* file = owned.get();
  bool link = false;
  if (g_key_file_load_from_data(file, bytes->data(), bytes->size(), G_KEY_FILE_NONE, nullptr)) {
    // Only a Type of Link in the desktop group counts; `url` and `name` are written only then.
    link = TakeString(g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP,
                                            G_KEY_FILE_DESKTOP_KEY_TYPE, nullptr)) ==
           G_KEY_FILE_DESKTOP_TYPE_LINK;
    if (link && url) {
      *url = TakeString(g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP,
                                              G_KEY_FILE_DESKTOP_KEY_URL, nullptr));
    }
    if (link && name) {
      std::string value = TakeString(g_key_file_get_locale_string(
          file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME, nullptr, nullptr));
      // An empty or missing Name leaves the caller's `name` as it was.
      if (!value.empty()) *name = value;
    }
  }
  return link;
}

std::string SymlinkTarget(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  if (ec) return "";
  if (target.is_absolute()) return target.string();
  // A relative target is taken from the link's folder: "/a/b/link" pointing at "../c" gives
  // "/a/c".
  return (std::filesystem::path(path).parent_path() / target).lexically_normal().string();
}

}  // namespace orv
