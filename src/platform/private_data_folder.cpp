/*
 * Makes a separate data folder for a private instance. The constructor first removes folders left
 * by instances whose processes are gone. It then creates a fresh folder named from the prefix,
 * this process id and a random suffix, and copies into it the regular files of the program's data
 * folder. Files over the size cap are skipped, and so are those whose names start with any
 * `left_out` prefix. Copy failures are ignored file by file; only failing to create the folder
 * throws. The destructor removes the whole folder.
 */
#include "platform/private_data_folder.h"

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/data_folders.h"
#include "platform/files.h"
#include "platform/glib_ptr.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

constexpr char kPrefix[] = "orvindel-private-";

// A settings or list file is small; anything larger is not ours to copy.
constexpr std::uintmax_t kMaxCopiedBytes = 64 * 1024 * 1024;

// The folders of private instances that ended without removing theirs (a
// kill): their names carry the process id, and a process that no longer
// exists needs nothing of them.
void RemoveAbandoned(const fs::path& parent) {
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    // sizeof counts the terminating null, hence the minus one. For "orvindel-private-1234-ab12Cd"
    // this leaves "1234-ab12Cd", from which strtol reads 1234 and stops at the dash.
    const std::string rest = name.substr(sizeof(kPrefix) - 1);
    char* tail = nullptr;
    const long pid = std::strtol(rest.c_str(), &tail, 10);
    if (pid <= 0 || !tail || *tail != '-') continue;
    // Signal 0 only checks the process exists. The folder is removed only on ESRCH; EPERM means a
    // process with that id lives under another user.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code remove_ec;
    fs::remove_all(it->path(), remove_ec);
  }
}

}  // namespace

PrivateDataFolder::PrivateDataFolder(const std::string& data_dir, const std::string& parent,
                                     const std::vector<std::string>& left_out) {
  std::error_code ec;
  fs::create_directories(parent, ec);
  RemoveAbandoned(parent);
  const std::string pattern =
      (fs::path(parent) / (kPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
  GCharPtr made(g_strdup(pattern.c_str()));
  // g_mkdtemp_full replaces the XXXXXX in place, so `made` holds the real name afterwards; 0700
  // gives the folder to its owner only.
  if (!g_mkdtemp_full(made.get(), 0700)) {
    throw FileError("The private window's folder \"" + pattern +
                    "\" cannot be made: " + g_strerror(errno) + ".");
  }
  root_ = made.get();
  data_dir_ = root_ + "/";
  const fs::path from = fs::path(data_dir) / kOrvindelFolder;
  const fs::path to = fs::path(root_) / kOrvindelFolder;
  fs::create_directories(to, ec);
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec) || it->file_size(entry_ec) > kMaxCopiedBytes) continue;
    const std::string name = it->path().filename().string();
    bool leave = false;
    for (const std::string& prefix : left_out) leave = leave || name.rfind(prefix, 0) == 0;
    if (leave) continue;
    fs::copy_file(it->path(), to / name, entry_ec);
  }
}

PrivateDataFolder::~PrivateDataFolder() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

}  // namespace orv
