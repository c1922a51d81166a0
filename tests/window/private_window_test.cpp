// A private window: a program of its own over a scratch copy of the data
// folder, which leaves the user's files exactly as it found them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "favorites/favorites_window.h"
#include "favorites/list_file.h"
#include "history/history_store.h"
#include "platform/private_data_folder.h"
#include "shell/main_window.h"
#include "shell/tab_session.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Every file and folder under `root`, by relative path, with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = fs::relative(it->path(), root).string();
    if (it->is_directory()) {
      entries[name] = "<folder>";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return entries;
}

class PrivateWindowTest : public WindowTest {
 protected:
  TMainForm& Main() { return app_->MainForm(); }
  std::string Runtime() const { return root_ + "/runtime"; }
  // The user's files before a private window runs: settings, favorites and
  // the open tabs of an earlier run that did not close.
  void WriteUserFiles() {
    const std::string dir = services_.folders.OrvindelDir();
    fs::create_directories(dir);
    WriteFile(dir + "Orvindel.cfg", "[Config]\nHomepage=http://home.test/\n");
    WriteFile(dir + "2favlist.ovf", SerializeListFile({{"Kept", 0, {"http://fav.test/"}}}));
    TabSession session;
    session.tabs = {{"http://kept.test/", ""}};
    WriteFile(dir + kSessionFile, SerializeSession(session));
  }
};

TEST_F(PrivateWindowTest, LeavesTheDataFolderAsItFoundIt) {
  WriteUserFiles();
  const std::string real_dir = services_.folders.OrvindelDir();
  const auto data_before = Snapshot(root_ + "/data");
  const auto cache_before = Snapshot(root_ + "/cache");
  const auto config_before = Snapshot(root_ + "/config");
  {
    PrivateDataFolder scratch(services_.folders.data_dir, Runtime(), UserBrowsingFiles());
    services_.folders.data_dir = scratch.data_dir();
    services_.private_window = true;
    StartApp();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(std::string(Main().get_title()), "Orvindel (Private)");
    // The settings are read; the open tabs of the user's own browsing are not.
    EXPECT_EQ(Loads("http://home.test/"), 1);
    EXPECT_EQ(Loads("http://kept.test/"), 0);
    EXPECT_FALSE(fs::exists(scratch.data_dir() + "Orvindel/" + kSessionFile));

    // Browsing that an ordinary window keeps: tabs, a zoom, a setting, the
    // favorites window's list.
    ASSERT_NE(Main().OpenTab("http://second.test/", ""), nullptr);
    ASSERT_TRUE(Settle());
    Main().ZoomInClick();
    EXPECT_FALSE(app_->History().Recording());
    Main().Settings.HomePage = "http://changed.test/";
    app_->ffavorit().SpeedButton9Click();
    PumpIdle();
    ASSERT_EQ(app_->ffavorit().Entries().size(), 1u) << "favorites can still be read";
    app_->ffavorit().BitBtn1Click();

    // Adding a favorite is refused, from each place it can be asked for.
    Main().AddToFavoritesClick();
    app_->ffavorit().BitBtn2Click();
    app_->ffavorit().AddToSystemFavorites();
    ASSERT_EQ(dialogs_.shown.size(), 3u);
    for (const auto& shown : dialogs_.shown) {
      EXPECT_NE(shown.text.find("private window"), std::string::npos) << shown.text;
    }
    EXPECT_FALSE(fs::exists(root_ + "/Favorites"));

    // Longer than any write waits for its moment.
    Pump([] { return false; }, 1500);
    EXPECT_FALSE(fs::exists(scratch.data_dir() + "Orvindel/" + kHistoryFile));
    ASSERT_TRUE(Main().RequestClose());
    app_.reset();
    PumpIdle();
    EXPECT_EQ(Snapshot(root_ + "/data"), data_before);
    // Without a runtime folder in the test's environment, dconf keeps its
    // shared-memory flag in the cache folder; the toolkit's, not ours.
    auto cache_after = Snapshot(root_ + "/cache");
    cache_after.erase("dconf");
    cache_after.erase("dconf/user");
    EXPECT_EQ(cache_after, cache_before);
    EXPECT_EQ(Snapshot(root_ + "/config"), config_before);
  }
  EXPECT_TRUE(fs::is_empty(Runtime())) << "the scratch copy goes with the window";
  EXPECT_TRUE(fs::exists(real_dir + kSessionFile));
}

TEST_F(PrivateWindowTest, FoldersOfPrivateInstancesThatNoLongerRunAreRemoved) {
  // Above the largest process id the system hands out: no such process.
  const std::string gone = Runtime() + "/orvindel-private-4194305-abcdef";
  const std::string running =
      Runtime() + "/orvindel-private-" + std::to_string(getpid()) + "-abcdef";
  const std::string other = Runtime() + "/orvindel-private-notes";
  for (const auto& folder : {gone, running, other}) fs::create_directories(folder);
  {
    PrivateDataFolder scratch(services_.folders.data_dir, Runtime(), UserBrowsingFiles());
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::is_directory(scratch.data_dir() + "Orvindel"));
  }
  EXPECT_TRUE(fs::exists(running));
}

TEST_F(PrivateWindowTest, CtrlShiftNStartsAPrivateInstance) {
  StartApp();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Main().get_title(), "Orvindel") << "an ordinary window says nothing";
  ASSERT_TRUE(PressKey(Main(), GDK_KEY_N, GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  ASSERT_EQ(launcher_.started.size(), 1u);
  EXPECT_EQ(launcher_.started[0].first, services_.folders.program_path);
  EXPECT_EQ(launcher_.started[0].second, std::vector<std::string>{"--private"});
}

}  // namespace
}  // namespace orv::test
