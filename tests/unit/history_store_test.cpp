/*
 * Exercises HistoryStore against a real SQLite file in a fresh temporary directory per test. Each
 * test reaches the store through Store(), which opens it on first use; resetting store_ and
 * calling Store() again reopens the same file, which is how persistence is checked. Messages the
 * store reports are collected in told_ for assertions. The tests cover queued visits and Flush,
 * removals and the Changed signal, damaged files, a database locked by another connection,
 * recording turned off, log copying and writes made from the GLib main loop.
 */
#include "history/history_store.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>

#include "platform/files.h"

namespace orv {
namespace {

constexpr HistoryTime kSecond = 1000 * 1000;
constexpr HistoryTime kNow = 1'800'000'000LL * kSecond;

class HistoryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // g_mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array and not a
    // literal.
    char pattern[] = "/tmp/orv-history-XXXXXX";
    dir_ = g_mkdtemp(pattern);
    path_ = dir_ + "/" + kHistoryFile;
  }
  void TearDown() override {
    // The store is closed before the directory is deleted, so its files are no longer open when
    // they are removed.
    store_.reset();
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  HistoryStore& Store() {
    if (!store_) {
      // The callback receives each message the store wants shown and appends it to told_.
      store_ = std::make_unique<HistoryStore>(path_,
                                              [this](const std::string& t) { told_.push_back(t); });
    }
    return *store_;
  }
  std::vector<std::string> Addresses(std::string_view typed) {
    std::vector<std::string> out;
    for (const auto& s : Store().Matches(typed, kNow)) out.push_back(s.address);
    return out;
  }

  std::string dir_;
  std::string path_;
  std::unique_ptr<HistoryStore> store_;
  std::vector<std::string> told_;
};

TEST_F(HistoryStoreTest, VisitsCountTitlesAndSurviveReopening) {
  Store().RecordVisit("http://a.test/", "", kNow - 3 * kSecond);
  Store().UpdateTitle("http://a.test/", "Alpha Page");
  Store().RecordVisit("http://b.test/", "Beta", kNow - 2 * kSecond);
  Store().RecordVisit("http://a.test/", "", kNow - kSecond);
  // Not kept: the store refuses them itself.
  Store().RecordVisit("about:blank", "Blank", kNow);
  Store().RecordVisit("file:///etc/passwd", "x", kNow);
  // Four pending items: three recorded visits plus the title update. The two refused addresses are
  // never queued.
  EXPECT_EQ(Store().Pending(), 4u);
  ASSERT_TRUE(Store().Flush());
  EXPECT_EQ(Store().Pending(), 0u);
  store_.reset();

  const Suggestion a = Store().PageAt("http://a.test/");
  EXPECT_EQ(a.title, "Alpha Page");  // a visit without a title keeps the known one
  EXPECT_EQ(a.visit_count, 2);
  EXPECT_EQ(a.last_visit, kNow - kSecond);
  EXPECT_EQ(Addresses("ALPHA"), std::vector<std::string>{"http://a.test/"});
  // Both pages match "test"; a has two visits to b's one and comes first.
  EXPECT_EQ(Addresses("test"), (std::vector<std::string>{"http://a.test/", "http://b.test/"}));
  EXPECT_TRUE(Addresses("blank").empty());
  EXPECT_TRUE(Addresses("passwd").empty());

  // Empty filter text lists all visits, newest first: a's second visit, then b's.
  const auto visits = Store().Visits("", 10);
  ASSERT_EQ(visits.size(), 3u);
  EXPECT_EQ(visits[0].address, "http://a.test/");
  EXPECT_EQ(visits[0].time, kNow - kSecond);
  EXPECT_EQ(visits[1].title, "Beta");
  EXPECT_EQ(Store().Visits("beta", 10).size(), 1u);
}

TEST_F(HistoryStoreTest, RemovalsRecountPagesAndDropEmptyOnes) {
  // a is visited 0, 100, 200, 300 and 400 seconds before kNow; c at 50 seconds and b at 1000
  // seconds.
  for (int i = 0; i < 5; ++i) Store().RecordVisit("http://a.test/", "A", kNow - i * 100 * kSecond);
  Store().RecordVisit("http://b.test/", "B", kNow - 1000 * kSecond);
  Store().RecordVisit("http://c.test/", "C", kNow - 50 * kSecond);
  ASSERT_TRUE(Store().Flush());
  int changes = 0;
  // Connected after the Flush, so only the removal calls below are counted.
  auto counted = Store().Changed.Connect([&] { ++changes; });

  // The last 150 seconds: two visits of a, the only one of c.
  Store().RemoveVisitsSince(kNow - 150 * kSecond);
  // Removing since 150 seconds ago drops a's visits at 0 and 100 seconds, leaving three, the
  // newest at 200. c's only visit goes, so c is no longer suggested.
  EXPECT_EQ(Store().PageAt("http://a.test/").visit_count, 3);
  EXPECT_EQ(Store().PageAt("http://a.test/").last_visit, kNow - 200 * kSecond);
  EXPECT_EQ(Store().PageAt("http://c.test/").visit_count, 0);
  EXPECT_EQ(Addresses("test"), (std::vector<std::string>{"http://a.test/", "http://b.test/"}));

  // Only b's visit, 1000 seconds ago, lies in this window, so b drops out of the suggestions.
  Store().RemoveVisitsBetween(kNow - 2000 * kSecond, kNow - 900 * kSecond);
  EXPECT_EQ(Addresses("test"), std::vector<std::string>{"http://a.test/"});

  const auto visits = Store().Visits("", 10);
  ASSERT_EQ(visits.size(), 3u);
  Store().RemoveVisits({visits[0].id});
  EXPECT_EQ(Store().PageAt("http://a.test/").visit_count, 2);

  Store().RemovePage("http://a.test/");
  EXPECT_TRUE(Store().Visits("", 10).empty());
  // Each of the four removal calls fires Changed once.
  EXPECT_EQ(changes, 4);
}

TEST_F(HistoryStoreTest, ADamagedFileIsKeptAndANewOneStartedWithOneMessage) {
  {
    std::ofstream out(path_, std::ios::binary);
    // Eight kilobytes of 'x' are not a SQLite database, so opening finds the file damaged.
    out << std::string(8192, 'x');
  }
  Store().RecordVisit("http://a.test/", "A", kNow);
  ASSERT_TRUE(Store().Flush());
  ASSERT_EQ(told_.size(), 1u);
  // The message names the file the damaged data was moved to, and that file exists beside a new,
  // working database.
  EXPECT_NE(told_[0].find(".bad1"), std::string::npos);
  EXPECT_TRUE(FileExists(path_ + ".bad1"));
  EXPECT_EQ(Addresses("a.test"), std::vector<std::string>{"http://a.test/"});

  // Damage found later (a page of the file overwritten while the program
  // runs) is handled the same way.
  store_.reset();
  {
    std::fstream io(path_, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(0);
    // Overwriting the first 100 bytes ruins the header of a file that was valid. After reopening,
    // the old history is gone, one new message is sent and the next name, .bad2, is used.
    io << std::string(100, '\x01');
  }
  told_.clear();
  EXPECT_TRUE(Addresses("a.test").empty());
  EXPECT_EQ(told_.size(), 1u);
  EXPECT_TRUE(FileExists(path_ + ".bad2"));
}

TEST_F(HistoryStoreTest, ALockedDatabaseIsSkippedQuickly) {
  Store().RecordVisit("http://a.test/", "A", kNow);
  ASSERT_TRUE(Store().Flush());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock on the second connection, so the store cannot write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  Store().RecordVisit("http://b.test/", "B", kNow);
  const auto start = std::chrono::steady_clock::now();
  // Flush gives up quickly instead of waiting for the lock, and a lock is not reported as damage,
  // so told_ stays empty.
  EXPECT_FALSE(Store().Flush());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  // Reading goes on while the other instance writes.
  EXPECT_EQ(Addresses("test"), std::vector<std::string>{"http://a.test/"});
  EXPECT_TRUE(told_.empty());

  // What the other instance commits is in the next suggestions.
  ASSERT_EQ(sqlite3_exec(other,
                         "INSERT INTO pages(address, title, folded, visit_count, last_visit) "
                         "VALUES('http://other.test/', 'O', 'http://other.test/\no', 1, 0)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Addresses("other"), std::vector<std::string>{"http://other.test/"});
  Store().RecordVisit("http://c.test/", "C", kNow);
  EXPECT_TRUE(Store().Flush());
  EXPECT_EQ(Addresses("test"),
            (std::vector<std::string>{"http://a.test/", "http://c.test/", "http://other.test/"}));
}

TEST_F(HistoryStoreTest, RecordingOffLeavesNoFile) {
  // With recording off, nothing recorded is readable later, and neither the database nor its -wal
  // log may appear on disk, even after a removal and closing.
  Store().SetRecording(false);
  Store().RecordVisit("http://a.test/", "A", kNow);
  EXPECT_TRUE(Store().Flush());
  EXPECT_TRUE(Addresses("a").empty());
  Store().RemoveVisitsSince(0);
  store_.reset();
  EXPECT_FALSE(FileExists(path_));
  EXPECT_FALSE(FileExists(path_ + "-wal"));
}

TEST_F(HistoryStoreTest, TheLogIsCopiedIntoTheDatabaseApartAndStaysSmall) {
  // Far more than the log holds before it is copied: without the copy it
  // would grow with every visit. Bursts of visits with pauses between them,
  // as a user browses; a copy that overlaps a write leaves the log to the
  // next one.
  constexpr int kVisits = 40'000;
  for (int i = 0; i < kVisits; ++i) {
    // Times kNow - i keep every visit distinct and make site0 the newest.
    Store().RecordVisit("http://site" + std::to_string(i) + ".test/page",
                        "Page " + std::to_string(i), kNow - i);
    if (i % 500 == 499) {
      ASSERT_TRUE(Store().Flush());
      // After each burst the test waits up to ten seconds for a copy still in progress, so the
      // next burst runs between copies.
      const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
      while (Store().Copying() && g_get_monotonic_time() < deadline) g_usleep(1000);
    }
  }
  const auto log_bytes = [&] {
    std::ifstream log(path_ + "-wal", std::ios::binary | std::ios::ate);
    return log ? static_cast<int64_t>(log.tellg()) : 0;
  };
  // A log that is copied starts over from its beginning: a few times the
  // pages that start a copy, not the whole history.
  EXPECT_LT(log_bytes(), 2 * HistoryStore::kCheckpointPages * 4096) << "the log was never copied";
  store_.reset();
  // Reopening shows that the first and last of the 40,000 visits both reached the database.
  EXPECT_EQ(Store().PageAt("http://site0.test/page").visit_count, 1);
  EXPECT_EQ(Store().PageAt("http://site39999.test/page").title, "Page 39999");
}

TEST_F(HistoryStoreTest, QueuedVisitsAreWrittenOnALaterTurn) {
  Store().RecordVisit("http://a.test/", "A", kNow);
  ASSERT_EQ(Store().Pending(), 1u);
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (Store().Pending() > 0 && g_get_monotonic_time() < deadline) {
    // Each iteration blocks until the default main context has an event. The loop stops once the
    // queue is written or after five seconds.
    g_main_context_iteration(nullptr, TRUE);
  }
  EXPECT_EQ(Store().Pending(), 0u);
  EXPECT_EQ(Store().PageAt("http://a.test/").visit_count, 1);
}

}  // namespace
}  // namespace orv
