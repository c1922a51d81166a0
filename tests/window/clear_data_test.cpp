// Clear Browsing Data over the fake engine: each kind and range reaches the
// store that keeps it, and nothing else is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "history/history_store.h"
#include "prefs/clear_data_dialog.h"
#include "prefs/options_window.h"
#include "shell/main_window.h"
#include "shell/tab_session.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Drives the Clear Browsing Data dialog both through its widgets and through Clear directly, then
// reads the outcome from the fake engine's log, the history store and the session file.
class ClearDataTest : public WindowTest {
 protected:
  TMainForm& Main() { return app_->MainForm(); }
  ClearBrowsingDataDialog& Dialog() { return app_->ClearData(); }
  void Start() {
    StartApp({"http://first.test/"});
    // An ASSERT inside a void helper only leaves the helper, so the test body still runs on after
    // a failed settle.
    ASSERT_TRUE(Settle());
  }
  // The engine's clears, as the fake logged them.
  std::vector<std::string> EngineClears() const {
    std::vector<std::string> found;
    // rfind with position 0 is a prefix check: only lines starting with "clear" are kept, in the
    // order they were logged.
    std::copy_if(web_.log.begin(), web_.log.end(), std::back_inserter(found),
                 [](const std::string& line) { return line.rfind("clear", 0) == 0; });
    return found;
  }
  // Runs `step` once the dialog is up.
  void WhenShown(std::function<void()> step) {
    // The click that opens the dialog only returns once it has closed, so the step is queued
    // beforehand and runs from inside the dialog's own loop; references the step captured are
    // still alive then.
    Glib::signal_timeout().connect_once(
        [this, step] {
          // If the dialog is not up, the assertion leaves the lambda and the step is skipped.
          ASSERT_TRUE(Dialog().Showing());
          step();
        },
        10);
  }
  // Range indexes run 0 last hour, 1 last day, 2 last week, 3 everything, as the spans table below
  // and the cookies note rely on.
  void Tick(bool history, bool cookies, bool cache, bool session, int range) {
    Dialog().history_box.set_active(history);
    Dialog().cookies_box.set_active(cookies);
    Dialog().cache_box.set_active(cache);
    Dialog().session_box.set_active(session);
    Dialog().range_choice.set_active(range);
  }
};

TEST_F(ClearDataTest, EachKindAndRangeReachesTheEngineWithItsSpan) {
  Start();
  // An hour in microseconds: 3600 seconds times one million.
  constexpr int64_t kHour = int64_t{3600} * 1000 * 1000;
  struct Case {
    bool cookies, cache;
    int range;
    const char* logged;
  } cases[] = {
      {true, false, 0, "clear site data cookies - "},
      {false, true, 1, "clear site data - cache "},
      {true, true, 2, "clear site data cookies cache "},
      {true, true, 3, "clear site data cookies cache "},
  };
  // Spans are indexed by range index and everything is logged as 0; case {false, true, 1} expects
  // "clear site data - cache 86400000000", 24 hours in microseconds.
  const int64_t spans[] = {kHour, 24 * kHour, 7 * 24 * kHour, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // Emptied per case so each case sees only its own clear; "-" marks an unticked kind, and both
    // kinds go out in a single engine line.
    web_.log.clear();
    WhenShown([&] {
      Tick(false, c.cookies, c.cache, false, c.range);
      Dialog().clear_button.clicked();
    });
    Main().ClearBrowsingDataClick();
    EXPECT_FALSE(Dialog().get_visible());
    EXPECT_EQ(EngineClears(), std::vector<std::string>{c.logged + std::to_string(spans[c.range])});
  }
}

TEST_F(ClearDataTest, HistoryGoesBackAsFarAsTheRangeAndNoFurther) {
  Start();
  constexpr HistoryTime kMinute = int64_t{60} * 1000 * 1000;
  struct Case {
    ClearRange range;
    std::vector<std::string> left;  // newest first
  } cases[] = {
      {ClearRange::kLastHour, {"http://day.test/", "http://week.test/", "http://old.test/"}},
      {ClearRange::kLastDay, {"http://week.test/", "http://old.test/"}},
      {ClearRange::kLastWeek, {"http://old.test/"}},
      {ClearRange::kEverything, {}},
  };
  HistoryStore& history = app_->History();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.range));
    // Since 0 takes every visit, so the cases do not stack on each other's visits.
    history.RemoveVisitsSince(0);
    const HistoryTime now = HistoryNow();
    // A visit after now: the clock was set back since. It is the newest.
    history.RecordVisit("http://future.test/", "Future", now + 10 * kMinute);
    // Ages of 10 minutes, 2 hours, 2 days and 8 days put one visit on each side of every boundary:
    // the last day takes hour and day but keeps the 2-day visit; the future visit goes with every
    // range.
    history.RecordVisit("http://hour.test/", "Hour", now - 10 * kMinute);
    history.RecordVisit("http://day.test/", "Day", now - 2 * 60 * kMinute);
    history.RecordVisit("http://week.test/", "Week", now - 2 * 24 * 60 * kMinute);
    history.RecordVisit("http://old.test/", "Old", now - 8 * 24 * 60 * kMinute);
    ASSERT_TRUE(history.Flush());
    ClearChoice choice;
    choice.history = true;
    choice.range = c.range;
    Dialog().Clear(choice);
    std::vector<std::string> left;
    for (const HistoryVisit& visit : history.Visits("", 10)) left.push_back(visit.address);
    EXPECT_EQ(left, c.left);
  }
  // Checked after all four cases, so no history clear of any range may reach the engine.
  EXPECT_TRUE(EngineClears().empty()) << "the history is not the engine's";
}

TEST_F(ClearDataTest, TheSessionFileGoesAndTheCloseDoesNotWriteItBack) {
  Start();
  const std::string session = OrvindelDir() + kSessionFile;
  // Waits for a real session write, so the file's absence later proves the clear removed it.
  ASSERT_TRUE(Pump([&] { return Main().SessionWrites() > 0; }, 3000));
  ASSERT_TRUE(fs::exists(session));
  WriteFile(OrvindelDir() + "Orvindel.cfg", "[Config]\nHomepage=http://home.test/\n");
  const std::string settings = ReadFile(OrvindelDir() + "Orvindel.cfg");
  ClearChoice choice;
  choice.session = true;
  choice.range = ClearRange::kLastHour;  // the open tabs are as recent as now
  Dialog().Clear(choice);
  EXPECT_FALSE(fs::exists(session));
  EXPECT_TRUE(EngineClears().empty()) << "the engine's data is not the session's";
  ASSERT_NE(Main().OpenTab("http://second.test/", ""), nullptr);
  ASSERT_TRUE(Settle());
  // An always-false predicate just runs the loop for 1.5 s, giving the new tab's session write a
  // chance to happen.
  Pump([] { return false; }, 1500);
  EXPECT_FALSE(fs::exists(session));
  // Closing must not write the session back either.
  ASSERT_TRUE(Main().RequestClose());
  EXPECT_FALSE(fs::exists(session));
}

TEST_F(ClearDataTest, NothingTickedOffersNoClearAndCancelClearsNothing) {
  Start();
  ASSERT_TRUE(Pump([&] { return Main().SessionWrites() > 0; }, 3000));
  WhenShown([&] {
    // Range 3 is everything, so no cookies note is due even once cookies are ticked.
    Tick(false, false, false, false, 3);
    EXPECT_FALSE(Dialog().clear_button.get_sensitive());
    Dialog().history_box.set_active(true);
    EXPECT_TRUE(Dialog().clear_button.get_sensitive());
    // Cookies go whatever the range, and the dialog says so when it matters.
    EXPECT_FALSE(Dialog().cookies_note.get_visible());
    Dialog().cookies_box.set_active(true);
    EXPECT_FALSE(Dialog().cookies_note.get_visible()) << "everything is everything";
    // Range 0, the last hour, is where the note appears.
    Dialog().range_choice.set_active(0);
    EXPECT_TRUE(Dialog().cookies_note.get_visible());
    Dialog().cancel_button.clicked();
  });
  // Ctrl+Shift+Delete opens the same dialog; the cancel inside it lets this call return.
  ASSERT_TRUE(PressKey(Main(), GDK_KEY_Delete, GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  EXPECT_FALSE(Dialog().get_visible());
  EXPECT_TRUE(EngineClears().empty());
  // The session file written before stays, so the cancel removed nothing.
  EXPECT_TRUE(fs::exists(OrvindelDir() + kSessionFile));
}

TEST_F(ClearDataTest, OptionsOpensTheDialogOverItself) {
  Start();
  bool shown = false;
  // The first timer runs inside the options window's Execute loop, where the sbclear click opens
  // the clear dialog modally; WhenShown is queued before that click so its step runs within that
  // nested loop.
  Glib::signal_timeout().connect_once(
      [&] {
        WhenShown([&] {
          shown = true;
          EXPECT_EQ(Dialog().get_transient_for(), &app_->fOptions());
          Dialog().cancel_button.clicked();
          // Queued after the cancel, so the options window's button is clicked only once the clear
          // dialog has gone.
          Glib::signal_timeout().connect_once([&] { app_->fOptions().BitBtn1.clicked(); }, 10);
        });
        app_->fOptions().sbclear.clicked();
      },
      10);
  app_->fOptions().Execute();
  // Shows the nested step really ran, rather than Execute returning early.
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace orv::test
