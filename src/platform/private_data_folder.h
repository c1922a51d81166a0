// The data folder of a private window: a copy of the user's settings and
// lists in a folder of its own, which goes when the window does. Whatever
// the instance writes lands there, so nothing of it reaches the user's own
// data folder.
#pragma once

#include <string>
#include <vector>

namespace orv {

class PrivateDataFolder {
 public:
  // Makes a folder of this process's own in `parent` (the user's runtime
  // folder, which lives in memory) and copies into its Orvindel folder each
  // plain file of the Orvindel folder in `data_dir` (which ends in '/'),
  // except those whose names start with one of `left_out` (the user's own
  // browsing: the open tabs, the history, the cookies). Removes first what
  // earlier private instances that no longer run left in `parent`. Throws
  // FileError when the folder cannot be made; a file that cannot be copied
  // is left out.
  PrivateDataFolder(const std::string& data_dir, const std::string& parent,
                    const std::vector<std::string>& left_out);
  // Removes the folder and everything in it.
  ~PrivateDataFolder();
  PrivateDataFolder(const PrivateDataFolder&) = delete;
  PrivateDataFolder& operator=(const PrivateDataFolder&) = delete;

  // The data folder the private instance uses in place of the user's; ends
  // in '/'.
  const std::string& data_dir() const { return data_dir_; }

 private:
  std::string root_;
  std::string data_dir_;
};

}  // namespace orv
