// The downloads list: its rows' columns, the speed, how a download ends,
// and the names of the files a download is written into.
#include "shell/download_list.h"

#include <gtest/gtest.h>

#include <set>

namespace orv {
namespace {

// Changed is counted from before Add. Of the calls that follow, the refused second End and the
// progress after the end change nothing, which the expected count of 3 reflects.
TEST(DownloadList, ARowShowsProgressSizeAndSpeedUntilItEndsOnce) {
  DownloadList list;
  int changes = 0;
  const Connection c = list.Changed.Connect([&] { ++changes; });
  // The row's name is the last path component. The size column stays empty until a total is known.
  const uint64_t id = list.Add("/home/u/Downloads/report.pdf", 0);
  const DownloadRow* row = list.Find(id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->name, "report.pdf");
  EXPECT_EQ(DownloadSizeColumn(*row), "");
  // Progress takes received bytes, the total and a time in microseconds. 512 KiB of 2 MiB gives 25
  // %, and 512 KiB arriving by the one-second mark gives 512.0 KB/s.
  list.Progress(id, 512 * 1024, 2 * 1024 * 1024, 1'000'000);
  EXPECT_EQ(DownloadProgressText(*row), "25 %");
  EXPECT_EQ(DownloadSizeColumn(*row), "2.0 MB");
  EXPECT_EQ(DownloadSpeedText(*row), "512.0 KB/s");
  EXPECT_TRUE(CanCancelDownload(*row));
  EXPECT_FALSE(CanOpenDownload(*row));
  // A running download does not set Unseen; only its end does.
  EXPECT_FALSE(list.Unseen);

  EXPECT_TRUE(list.End(id, DownloadState::kDone));
  // End returns false once the row has already ended, and the first state is kept.
  EXPECT_FALSE(list.End(id, DownloadState::kFailed, "late")) << "a download ends once";
  row = list.Find(id);
  EXPECT_EQ(DownloadProgressText(*row), "Done");
  EXPECT_EQ(DownloadSpeedText(*row), "");
  EXPECT_TRUE(CanOpenDownload(*row));
  EXPECT_FALSE(CanCancelDownload(*row));
  EXPECT_TRUE(list.Unseen);
  list.Progress(id, 1, 2, 2'000'000);
  // received still holds the 512 KiB recorded before the end.
  EXPECT_EQ(list.Find(id)->received, 512u * 1024) << "an ended download takes no progress";
  EXPECT_EQ(changes, 3);
}

TEST(DownloadList, SpeedIsWhatArrivedOverTheLastSeconds) {
  DownloadList list;
  const uint64_t id = list.Add("f", 0);
  // 1 MB a second for five seconds, then nothing for two.
  for (int s = 1; s <= 5; ++s) list.Progress(id, s * 1'000'000ull, 0, s * 1'000'000ll);
  EXPECT_NEAR(list.Find(id)->speed, 1e6, 1);
  list.Progress(id, 5'000'000, 0, 7'000'000);
  // By 7 s nothing new has come since 5 s. Over the three seconds from 4 s to 7 s, only the
  // 1,000,000 bytes between 4 s and 5 s count, giving 1e6 / 3.
  EXPECT_NEAR(list.Find(id)->speed, 1e6 / 3, 1) << "the window is three seconds";
  // With a total of 0 the text shows the received size: 5,000,000 / 1,048,576 ≈ 4.77, shown as 4.8
  // MB.
  EXPECT_EQ(DownloadProgressText(*list.Find(id)), "4.8 MB") << "unknown size shows the bytes";
}

TEST(DownloadList, OnlyAFinishOrAFailureIsUnseenAndClearingKeepsRunningOnes) {
  DownloadList list;
  const uint64_t running = list.Add("/d/a", 0), cancelled = list.Add("/d/b", 0),
                 failed = list.Add("/d/c", 0);
  list.End(cancelled, DownloadState::kCancelled);
  EXPECT_FALSE(list.Unseen) << "the user's own Cancel needs no telling";
  EXPECT_EQ(DownloadProgressText(*list.Find(cancelled)), "Cancelled");
  list.End(failed, DownloadState::kFailed, "Connection terminated");
  EXPECT_TRUE(list.Unseen);
  EXPECT_EQ(DownloadProgressText(*list.Find(failed)), "Failed: Connection terminated");
  EXPECT_FALSE(CanOpenDownload(*list.Find(failed)));
  // Cancelled and failed rows go alike; only the one still running stays.
  list.ClearEnded();
  ASSERT_EQ(list.Rows().size(), 1u);
  EXPECT_EQ(list.Rows()[0].id, running);
  // SetPath renames the row to the new last path component.
  list.SetPath(running, "/d/a (2)");
  EXPECT_EQ(list.Rows()[0].name, "a (2)");
}

// Units step by 1024 and stop at TB, so 5000 TiB stays "5000.0 TB". 5 MiB + 100 KiB ≈ 5.098 MiB,
// shown as "5.1 MB". Only 1 takes the singular "byte".
TEST(DownloadList, SizesReadAsPeopleReadThem) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0 bytes"},         {1, "1 byte"},          {1023, "1023 bytes"},
      {1024, "1.0 KB"},       {1536, "1.5 KB"},       {5 * 1024 * 1024 + 1024 * 100, "5.1 MB"},
      {3ull << 30, "3.0 GB"}, {5ull << 40, "5.0 TB"}, {5000ull << 40, "5000.0 TB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(DownloadSizeText(bytes), text) << bytes;
}

// Folder parts are stripped, with backslash counted as a separator too. Leading dots and control
// characters are dropped, and outer spaces trimmed. An empty result becomes "download". Latin-1 é
// is turned into UTF-8. The 300-character name is cut to 200 bytes with its last extension kept:
// 197 x's + ".gz".
TEST(DownloadName, ASuggestedNameCannotLeaveTheFolderOrHide) {
  const std::pair<std::string, std::string> cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\win.ini", "win.ini"},
      {"...", "download"},
      {"", "download"},
      {"dir/", "download"},
      {"a\nb\tc.txt", "abc.txt"},
      {"  spaced.txt  ", "spaced.txt"},
      {"caf\xe9.txt", "caf\xc3\xa9.txt"},
      {std::string(300, 'x') + ".tar.gz", std::string(197, 'x') + ".gz"},
  };
  for (const auto& [suggested, name] : cases) {
    EXPECT_EQ(SafeDownloadName(suggested), name) << suggested;
  }
  // A long name is never cut inside a character.
  std::string wide;
  // Each ž is two bytes, so 150 of them are 300 bytes.
  for (int i = 0; i < 150; ++i) wide += "\xc5\xbe";
  const std::string cut = SafeDownloadName(wide);
  EXPECT_LE(cut.size(), 200u);
  // An even length shows the cut fell between two-byte characters.
  EXPECT_EQ(cut.size() % 2, 0u);
}

TEST(DownloadName, PartialAndFinalFilesTakeTheFirstFreeName) {
  std::set<std::string> taken;
  // The file system is replaced by the set, so the test decides which names are taken.
  const auto exists = [&](const std::string& p) { return taken.count(p) > 0; };
  EXPECT_EQ(PartialDownloadPath("/d/a.zip", exists), "/d/a.zip.part");
  EXPECT_EQ(FreeDownloadPath("/d/a.zip", exists), "/d/a.zip");
  taken = {"/d/a.zip.part", "/d/a.zip.1.part", "/d/a.zip", "/d/a (2).zip"};
  // ".part" and ".1.part" are taken, so the partial file gets ".2.part". A final name puts its
  // number before the extension, starting at (2), so a taken "a (2).zip" gives (3).
  EXPECT_EQ(PartialDownloadPath("/d/a.zip", exists), "/d/a.zip.2.part");
  EXPECT_EQ(FreeDownloadPath("/d/a.zip", exists), "/d/a (3).zip");
  taken = {"/d.x/noext"};
  // The dot in the folder name is no extension: a name without one gets its number at the end.
  EXPECT_EQ(FreeDownloadPath("/d.x/noext", exists), "/d.x/noext (2)");
}

}  // namespace
}  // namespace orv
