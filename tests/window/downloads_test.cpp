// The downloads window over the fake engine: where a file goes, its row and
// buttons while it runs and once it ended, and how its end is announced.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/downloads_window.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

// Creates a Downloads folder under root_, sends the app's notifications into notices_ as "id
// title: body" lines, and only then starts the app, so each case begins with an empty list. Offer
// queues the save dialog's answer and then has the fake web offer a file from files.test. Row,
// RowCount, Buttons and Marked read back the list model, the buttons' sensitivity and the main
// window's "marked" style class, and the cases compare these with fixed strings.
class DownloadsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    folder_ = root_ + "/Downloads";
    std::filesystem::create_directories(folder_);
    // Set before StartApp, like the folder, so that both are in place when the app starts.
    services_.notify = [this](const std::string& id, const std::string& title,
                              const std::string& body) {
      notices_.push_back(id + " " + title + ": " + body);
    };
    StartApp();
  }
  Tfdownloads& Window() { return app_->fdownloads(); }
  // The texts of the list's row `index`: name, progress, size, speed.
  std::vector<std::string> Row(int index) {
    std::vector<std::string> texts;
    Gtk::TreeModel::Children rows = Window().List.get_model()->children();
    // A row past the end gives an empty vector instead of reading the model.
    if (index >= static_cast<int>(rows.size())) return texts;
    for (int column : {1, 3, 4, 5}) {
      Glib::ustring text;
      rows[index]->get_value(column, text);
      texts.push_back(text);
    }
    return texts;
  }
  int RowCount() { return static_cast<int>(Window().List.get_model()->children().size()); }
  // Which of Cancel, Open, Show in Folder can be pressed.
  std::string Buttons() {
    std::string b;
    // One letter per button or '-' in its place: only Cancel enabled gives "C--", Open and Folder
    // enabled give "-OF".
    b += Window().CancelButton.get_sensitive() ? "C" : "-";
    b += Window().OpenButton.get_sensitive() ? "O" : "-";
    b += Window().FolderButton.get_sensitive() ? "F" : "-";
    return b;
  }
  bool Marked() { return app_->MainForm().xdownloads.get_style_context()->has_class("marked"); }
  std::unique_ptr<FakeDownload> Offer(const std::string& name, const std::string& answer) {
    // Queued before the offer because the dialog is answered while OfferDownload runs; an empty
    // answer makes the offer return nullptr, as the third case checks.
    dialogs_.save_answers.push_back(answer);
    return web_.OfferDownload("http://files.test/" + name, name);
  }

  std::string folder_;
  std::vector<std::string> notices_;
};

TEST_F(DownloadsTest, AFileGoesIntoAPartialFileAndItsRowFollowsItToTheEnd) {
  const std::string path = folder_ + "/report.bin";
  // The offered name has a "../" prefix, yet the dialog title shows only "report.bin", and the
  // bytes go to path + ".part" until the end.
  auto download = Offer("../report.bin", path);
  ASSERT_NE(download, nullptr);
  ASSERT_EQ(dialogs_.save_requests.size(), 1u);
  EXPECT_EQ(dialogs_.save_requests[0], "Save File: report.bin") << "only the name's last part";
  EXPECT_EQ(download->destination(), path + ".part");
  ASSERT_EQ(RowCount(), 1);
  Window().SelectRow(0);
  EXPECT_EQ(Buttons(), "C--");

  // The second argument is the total size: 4 of 8 bytes gives "50 %", and the size column shows
  // the total "8 bytes".
  download->Receive("abcd", 8);
  EXPECT_EQ(Row(0)[0], "report.bin");
  EXPECT_EQ(Row(0)[1], "50 %");
  EXPECT_EQ(Row(0)[2], "8 bytes");
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing under the final name before the end";
  EXPECT_FALSE(Marked());

  download->Receive("efgh", 8);
  download->Finish();
  EXPECT_EQ(ReadFile(path), "abcdefgh");
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  EXPECT_EQ(Row(0), (std::vector<std::string>{"report.bin", "Done", "8 bytes", ""}));
  EXPECT_EQ(Buttons(), "-OF") << "the selection stays on the row as it changes";
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0], "download-1 Download complete: report.bin");
  EXPECT_TRUE(Marked());

  // Open launches the final file and Show in Folder launches the folder that holds it, each as the
  // single argument checked below.
  Window().OpenClick();
  Window().FolderClick();
  ASSERT_EQ(launcher_.started.size(), 2u);
  EXPECT_EQ(launcher_.started[0].second, std::vector<std::string>{path});
  EXPECT_EQ(launcher_.started[1].second, std::vector<std::string>{folder_});

  // Ctrl+J's command shows the list, and what it shows is seen.
  EXPECT_TRUE(app_->MainForm().RunCommand("Downloads1"));
  EXPECT_TRUE(Window().get_visible());
  EXPECT_FALSE(Marked());
  EXPECT_EQ(notices_.size(), 1u) << "announced once";
}

TEST_F(DownloadsTest, ACancelOrAFailureLeavesNoFileBehind) {
  auto cancelled = Offer("a.iso", folder_ + "/a.iso");
  auto failed = Offer("b.iso", folder_ + "/b.iso");
  ASSERT_TRUE(cancelled && failed);
  // Each download gets 4 of 100 bytes so that it has a partial file when it is cancelled or fails.
  cancelled->Receive("part", 100);
  failed->Receive("part", 100);
  Window().SelectRow(0);
  EXPECT_EQ(Buttons(), "C--");
  Window().CancelClick();
  EXPECT_EQ(web_.log.back(), "download cancel http://files.test/a.iso");
  EXPECT_EQ(Row(0)[1], "Cancelled");
  EXPECT_EQ(Buttons(), "---");
  EXPECT_TRUE(notices_.empty()) << "the user's own Cancel is not announced";
  EXPECT_FALSE(Marked());

  // Unlike the Cancel above, a failure is announced, carries its message into the row, and still
  // leaves the folder empty.
  failed->Fail("Connection terminated unexpectedly");
  EXPECT_EQ(Row(1)[1], "Failed: Connection terminated unexpectedly");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0], "download-2 Download failed: b.iso: Connection terminated unexpectedly");
  EXPECT_TRUE(Marked());
  EXPECT_TRUE(std::filesystem::is_empty(folder_)) << "neither a partial nor a final file";

  Window().ClearClick();
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(DownloadsTest, ThePlaceIsTheUsersAndNoFileIsReplacedUnasked) {
  // The save dialog cancelled: the engine is refused, nothing is listed.
  EXPECT_EQ(Offer("x.txt", ""), nullptr);
  EXPECT_EQ(RowCount(), 0);

  // Replacing a file the dialog asked about, while another file takes the
  // partial file's name and a third comes to the place of an unasked one.
  const std::string asked = folder_ + "/asked.txt", unasked = folder_ + "/new.txt";
  WriteFile(asked, "old");
  WriteFile(asked + ".part", "someone's");
  auto replacing = Offer("asked.txt", asked);
  auto fresh = Offer("new.txt", unasked);
  ASSERT_TRUE(replacing && fresh);
  // "asked.txt.part" already belongs to another file, so the partial file takes the next free name
  // and the other file is left untouched.
  EXPECT_EQ(replacing->destination(), asked + ".1.part");
  // Appears after the offer but before Finish: the finished download does not overwrite it and is
  // saved as "new (2).txt" instead, which the row and Open then use.
  WriteFile(unasked, "came meanwhile");
  replacing->Receive("new", 3);
  replacing->Finish();
  fresh->Receive("mine", 4);
  fresh->Finish();
  EXPECT_EQ(ReadFile(asked), "new");
  EXPECT_EQ(ReadFile(asked + ".part"), "someone's");
  EXPECT_EQ(ReadFile(unasked), "came meanwhile");
  EXPECT_EQ(ReadFile(folder_ + "/new (2).txt"), "mine");
  EXPECT_EQ(Row(1)[0], "new (2).txt");
  Window().SelectRow(1);
  Window().OpenClick();
  ASSERT_EQ(launcher_.started.size(), 1u);
  EXPECT_EQ(launcher_.started[0].second, std::vector<std::string>{folder_ + "/new (2).txt"});
}

TEST_F(DownloadsTest, ClosingTheProgramStopsRunningDownloadsAndRemovesTheirPartialFiles) {
  auto download = Offer("big.bin", folder_ + "/big.bin");
  ASSERT_NE(download, nullptr);
  download->Receive("some", 1000);
  // Destroying the app must cancel the running download through the engine, delete its partial
  // file and clear the handler in web_.download_events.
  app_.reset();
  EXPECT_EQ(web_.log.back(), "download cancel http://files.test/big.bin");
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
  EXPECT_EQ(web_.download_events, nullptr);
}

}  // namespace
}  // namespace orv::test
