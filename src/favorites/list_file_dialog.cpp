/*
 * Reads a list file into the caller's list, telling any failure in a message box, and writes one
 * back. The read's status decides in turn whether the entries replace the list, whether the file
 * is marked damaged, and whether ListFileLoaded is set or a message is shown.
 */
#include "favorites/list_file_dialog.h"

#include <filesystem>

#include "platform/deferred.h"
#include "platform/files.h"
#include "platform/main_loop.h"

namespace orv {

namespace {

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

ListFileStatus LoadListViewToFile(ListEntries& list, const std::string& path, Dialogs& dialogs,
                                  Gtk::Window* owner, const void* tell_later) {
  ListFileStatus status;
  ListFileRead read;
  if (!FileExists(path)) {
    status = ListFileStatus::kMissing;
  } else if (auto bytes = ReadFileBytes(path, kMaxListFileBytes)) {
    read = ParseListFile(*bytes);
    status = read.status;
  } else {
    // No bytes came back: a file over kMaxListFileBytes counts as not a list file; any other
    // failure, or a size that cannot be read, counts as unreadable.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    status = !ec && size > kMaxListFileBytes ? ListFileStatus::kNotListFile
                                             : ListFileStatus::kUnreadable;
  }
  if (status == ListFileStatus::kLoaded || status == ListFileStatus::kTruncated ||
      status == ListFileStatus::kOverrun) {
    list = std::move(read.entries);
  }
  if (status != ListFileStatus::kLoaded && status != ListFileStatus::kMissing) MarkDamaged(path);
  if (status == ListFileStatus::kLoaded) {
    SetListFileLoaded();
  } else {
    auto tell = [&dialogs, owner, text = ListFileMessage(status, FileNameOf(path))] {
      if (IsTerminating()) return;
      dialogs.MessageBox(owner, text, kListFileErrorCaption, MsgButtons::kOk, MsgIcon::kError,
                         MsgResult::kOk);
    };
    if (tell_later) {
      RunWhenUnwound(tell_later, tell);
    } else {
      tell();
    }
  }
  return status;
}

void SaveListViewToFile(const ListEntries& list, const std::string& path) {
  // SerializeListFile runs before the write starts, so a list beyond the format's limits throws
  // with the file on disk untouched.
  WriteFileAtomic(path, SerializeListFile(list));
}

}  // namespace orv
