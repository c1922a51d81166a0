// Keeping damaged files and clearing what interrupted writes leave behind.
#include "platform/files.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "platform/glib_ptr.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // g_dir_make_tmp swaps XXXXXX for unique characters and creates the folder. The trailing slash
    // lets every helper build a path by plain concatenation.
    const GCharPtr dir(g_dir_make_tmp("orvindel-files-XXXXXX", nullptr));
    ASSERT_NE(dir, nullptr);
    dir_ = std::string(dir.get()) + "/";
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  void Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the code under test opens the file.
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + name, std::ios::binary);
    // A missing file yields an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void MakeOld(const std::string& name, int seconds) {
    // Both access and modification times are moved back, so the file looks as if it was last
    // written this many seconds ago.
    const time_t then = time(nullptr) - seconds;
    const struct utimbuf times = {then, then};
    ASSERT_EQ(utime((dir_ + name).c_str(), &times), 0);
  }
  std::string dir_;
};

TEST_F(FilesTest, ADamagedFileIsKeptOnceUnderTheFirstFreeNumber) {
  EXPECT_EQ(KeepDamagedCopy(dir_ + "none.cfg"), "") << "no file, nothing to keep";

  Write("a.cfg", "older damage");
  Write("a.cfg.bad1", "an earlier copy");
  // bad1 is already taken, so the first free number is 2.
  EXPECT_EQ(KeepDamagedCopy(dir_ + "a.cfg"), dir_ + "a.cfg.bad2");
  EXPECT_EQ(Read("a.cfg.bad1"), "an earlier copy") << "never replaced";
  EXPECT_EQ(Read("a.cfg.bad2"), "older damage");
  // A run cut short after keeping it, before writing: not kept again.
  EXPECT_EQ(KeepDamagedCopy(dir_ + "a.cfg"), dir_ + "a.cfg.bad2");
  EXPECT_FALSE(fs::exists(dir_ + "a.cfg.bad3"));

  // The write that replaces a marked file keeps it first, and only the first.
  MarkDamaged(dir_ + "a.cfg");
  WriteFileAtomic(dir_ + "a.cfg", "new");
  WriteFileAtomic(dir_ + "a.cfg", "newer");
  EXPECT_EQ(Read("a.cfg"), "newer");
  EXPECT_EQ(Read("a.cfg.bad2"), "older damage") << "the copy is not touched by the write";
  EXPECT_FALSE(fs::exists(dir_ + "a.cfg.bad3"));
}

TEST_F(FilesTest, AFileTooLargeOrUnreadableIsMarkedDamagedAMissingOneIsNot) {
  Write("big.cfg", std::string(100, 'x'));
  // The file is 100 bytes against a limit of 99, one byte over, so the read fails and the file is
  // marked.
  EXPECT_FALSE(ReadFileBytes(dir_ + "big.cfg", 99));
  EXPECT_TRUE(IsMarkedDamaged(dir_ + "big.cfg"));
  fs::create_directory(dir_ + "folder.cfg");
  // A folder cannot be read as a file, so it is marked too.
  EXPECT_FALSE(ReadFileBytes(dir_ + "folder.cfg", 99));
  EXPECT_TRUE(IsMarkedDamaged(dir_ + "folder.cfg"));
  // A missing file fails the read but is not marked.
  EXPECT_FALSE(ReadFileBytes(dir_ + "missing.cfg", 99));
  EXPECT_FALSE(IsMarkedDamaged(dir_ + "missing.cfg"));
  Write("fine.cfg", "[a]\nb=1\n");
  EXPECT_TRUE(ReadSettingsFile(dir_ + "fine.cfg"));
  EXPECT_FALSE(IsMarkedDamaged(dir_ + "fine.cfg"));
  Write("torn.cfg", "[a]\n\x01\x02\x03\n");
  // Control bytes still give a result, yet the file is marked.
  EXPECT_TRUE(ReadSettingsFile(dir_ + "torn.cfg"));
  EXPECT_TRUE(IsMarkedDamaged(dir_ + "torn.cfg"));
}

TEST_F(FilesTest, AFolderThatCannotBeWrittenSaysWhy) {
  EXPECT_EQ(FolderWriteProblem(dir_), "");
  Write("plain", "a file");
  EXPECT_EQ(FolderWriteProblem(dir_ + "plain/"), g_strerror(ENOTDIR));
  // A path that runs through a regular file gives ENOTDIR at any depth.
  EXPECT_EQ(FolderWriteProblem(dir_ + "plain/Orvindel/"), g_strerror(ENOTDIR));
  EXPECT_EQ(FolderWriteProblem(dir_ + "absent/"), g_strerror(ENOENT));
  // The only thing left in the folder is the file written above.
  EXPECT_EQ(fs::directory_iterator(dir_)->path().filename(), "plain") << "the check leaves nothing";
}

TEST_F(FilesTest, AFileWrittenInPiecesIsWholeAndTheWindowRunsBetweenThePieces) {
  std::string bytes;
  // This builds "0\r\n1\r\n2\r\n…" until it holds at least 1000 bytes, then cuts it to exactly
  // 1000.
  for (int i = 0; bytes.size() < 1000; ++i) bytes += std::to_string(i) + "\r\n";
  bytes.resize(1000);
  // A longer file in its place is emptied first.
  Write("page.html", std::string(5000, 'x'));
  int between = 0;
  WriteFileInPieces(dir_ + "page.html", bytes, 300, [&] { ++between; });
  EXPECT_EQ(Read("page.html"), bytes);
  // 1000 bytes in 300-byte pieces are 300, 300, 300 and 100. Four pieces leave three gaps for the
  // callback.
  EXPECT_EQ(between, 3);
  EXPECT_THROW(WriteFileInPieces(dir_ + "no-folder/page.html", bytes, 300, {}), SaveError);
}

TEST_F(FilesTest, OnlyStaleTemporariesOfAtomicWritesAreRemoved) {
  // A stale name is a base with an extension, a dot and exactly six letters or digits. The kept
  // names break this with bad suffixes, five or seven characters, a hyphen, or no extension.
  const char* stale[] = {"Orvindel.cfg.Ab12Cd", "color.cld.000000", "2favlist.ovf.zzZZ99"};
  const char* kept[] = {"Orvindel.cfg",  "Orvindel.cfg.bad1", "Orvindel.cfg.bad100", "notes.abcdef",
                        "uas.cfg.Ab12C", "uas.cfg.Ab12Cde",   "uas.cfg.Ab-2Cd"};
  for (const char* name : stale) {
    Write(name, "left by a kill");
    MakeOld(name, 120);
  }
  for (const char* name : kept) {
    Write(name, "ours");
    MakeOld(name, 120);
  }
  Write("Progset.cfg.Qw34Er", "being written right now");
  // Only 30 seconds old, so it is left alone.
  MakeOld("Progset.cfg.Qw34Er", 30);
  // The call returns how many files it removed.
  EXPECT_EQ(RemoveStaleTemporaries(dir_), 3);
  for (const char* name : stale) EXPECT_FALSE(fs::exists(dir_ + name)) << name;
  for (const char* name : kept) EXPECT_TRUE(fs::exists(dir_ + name)) << name;
  EXPECT_TRUE(fs::exists(dir_ + "Progset.cfg.Qw34Er")) << "younger than a minute";
}

}  // namespace
}  // namespace orv
