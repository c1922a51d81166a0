// The folders start-up prepares and the list files it moves into them.
#include "platform/data_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace orv {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh tree in the temp folder, named after the process id so that separate runs
// don't collide. SetUp has already created the data folders before any test body runs.
class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("orv-folders-" + std::to_string(::getpid()));
    // A tree left behind by an earlier run with the same id is removed first, so every test starts
    // empty.
    fs::remove_all(root_);
    fs::create_directories(root_ / "prog");
    // data_ ends in a slash because the tests join names to it by plain string concatenation.
    data_ = (root_ / "data").string() + "/";
    CreateDataFolders(data_);
  }
  void TearDown() override { fs::remove_all(root_); }
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before the
  // next read.
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path root_;
  std::string data_;
};

TEST_F(FoldersTest, CreatesBothFolders) {
  EXPECT_TRUE(fs::is_directory(data_ + "Orvindel"));
  EXPECT_TRUE(fs::is_directory(data_ + "ovTemp"));
}

// The three outcomes are checked in turn. A file moves when the target is absent. Both copies stay
// untouched when the target already exists. A missing source returns false.
TEST_F(FoldersTest, MigrationMovesOnlyWhenTheTargetIsAbsent) {
  const std::string prog = (root_ / "prog").string() + "/";
  const std::string orvindel = data_ + "Orvindel/";
  Write(prog + "2favlist.ovf", "old favorites");
  EXPECT_TRUE(MigrateListFile(prog, orvindel, "2favlist.ovf"));
  EXPECT_FALSE(fs::exists(prog + "2favlist.ovf"));
  EXPECT_EQ(Read(orvindel + "2favlist.ovf"), "old favorites");

  Write(prog + "2rss.ovf", "program copy");
  Write(orvindel + "2rss.ovf", "user copy");
  EXPECT_FALSE(MigrateListFile(prog, orvindel, "2rss.ovf"));
  EXPECT_EQ(Read(prog + "2rss.ovf"), "program copy");
  EXPECT_EQ(Read(orvindel + "2rss.ovf"), "user copy");

  EXPECT_FALSE(MigrateListFile(prog, orvindel, "absent.ovf"));
}

}  // namespace
}  // namespace orv
