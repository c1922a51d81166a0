// HistoryStore: the pages the user visited, in history.sqlite in the
// Orvindel folder. Visits are queued in memory and written in one short
// transaction on a later main-loop turn when no handler is running, so a key
// press never waits on the disk; a kill loses at most the visits of the last
// fraction of a second. Reads (suggestions, the history window) run on the
// caller's turn against the database with the queue written first.
//
// A database SQLite reports as damaged is kept beside it as a numbered copy
// and a new one started, with one message. One that another instance holds
// locked is waited for a few milliseconds and otherwise left alone for that
// write or read: the browser never stops answering for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/observable.h"
#include "history/history_rules.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orv {

// The file's name in the Orvindel folder.
inline constexpr char kHistoryFile[] = "history.sqlite";

// The current time on the history's clock.
HistoryTime HistoryNow();

// One visit, as the history window lists it.
struct HistoryVisit {
  int64_t id = 0;
  std::string address;
  std::string title;
  HistoryTime time = 0;
};

class HistoryStore {
 public:
  // `path` is opened on first use, not here: a start-up with a large
  // history costs nothing until a page completes or the user types.
  // `tell` shows a message to the user (the damaged-file notice).
  HistoryStore(std::string path, std::function<void(const std::string&)> tell);
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Off: nothing is recorded, and if the database was not opened yet it
  // never is (a private instance leaves no file behind); reads answer
  // nothing. Queued visits not yet written are dropped.
  void SetRecording(bool on);
  bool Recording() const { return recording_; }

  // A completed top-level navigation of a tab. Addresses IsRecordedAddress
  // refuses are ignored. Queued; written within kWriteDelayMs.
  void RecordVisit(const std::string& address, const std::string& title, HistoryTime when);
  // The page at `address` has a new title (queued like a visit).
  void UpdateTitle(const std::string& address, const std::string& title);
  // Writes the queue now. Answers false when it could not be written (the
  // database is locked or cannot be opened); the visits are then dropped.
  bool Flush();
  // Visits queued and not yet written.
  size_t Pending() const { return queue_.size(); }
  // Whether the log is being copied into the database now (StartCheckpoint).
  bool Copying() const { return checkpoint_done_ && !*checkpoint_done_; }

  // The pages whose address and title hold every word of `typed`, best
  // first, at most `limit` (see RankSuggestions).
  std::vector<Suggestion> Matches(std::string_view typed, HistoryTime now,
                                  size_t limit = kMaxSuggestions);
  // The visit count and last visit of the page at `address`; zero without one.
  Suggestion PageAt(const std::string& address);
  // Visits whose address or title holds every word of `search`, newest
  // first, at most `limit`.
  std::vector<HistoryVisit> Visits(std::string_view search, size_t limit);

  // Forgets the page at `address` with all its visits.
  void RemovePage(const std::string& address);
  // Forgets the given visits; a page left without visits goes too.
  void RemoveVisits(const std::vector<int64_t>& visit_ids);
  // Forgets every visit at or after `from` and before `to`; pages left
  // without visits go too. RemoveVisitsBetween(0, INT64_MAX) empties it.
  void RemoveVisitsBetween(HistoryTime from, HistoryTime to);
  void RemoveVisitsSince(HistoryTime from) { RemoveVisitsBetween(from, INT64_MAX); }

  // Told after every change written (visits, titles, removals).
  Signal<> Changed;

  // How long a write waits for another instance's lock.
  static constexpr int kBusyTimeoutMs = 5;
  // How long visits wait in the queue, so that a burst is one transaction.
  static constexpr unsigned kWriteDelayMs = 100;
  // The log is copied into the database once it holds this many pages.
  static constexpr int kCheckpointPages = 1000;

 private:
  struct Statement;
  // What matching needs of each page, kept in memory between keystrokes:
  // a keystroke then costs a scan of memory, not of the file.
  struct IndexedPage {
    int64_t id = 0;
    std::string folded;
    int64_t visit_count = 0;
    HistoryTime last_visit = 0;
  };
  struct Queued {
    bool visit = true;
    std::string address;
    std::string title;
    HistoryTime time = 0;
  };

  // Opens the database if it is not open; false when it cannot be.
  bool Open();
  void Close();
  // Reads the pages for matching, unless what is held is still current.
  void LoadIndex();
  // A database SQLite calls damaged: kept aside, a new one started.
  bool StartAfresh(const std::string& why);
  void CreateSchema();
  bool WriteQueue();
  void ScheduleWrite();
  Statement& Prepare(int which);
  // Runs `work`, starting afresh once if the database proves damaged.
  // Answers false if it could not run (locked, unopenable).
  bool Guarded(const std::function<void()>& work);
  // Copies the write-ahead log into the database on a thread of its own
  // with a connection of its own: the copy waits on the disk, the main loop
  // must not. At most one runs; Close waits for it.
  void StartCheckpoint();
  void JoinCheckpoint();

  const std::string path_;
  std::function<void(const std::string&)> tell_;
  bool recording_ = true;
  bool open_failed_ = false;
  bool told_damage_ = false;
  bool told_error_ = false;
  sqlite3* db_ = nullptr;
  std::vector<std::unique_ptr<Statement>> statements_;
  std::vector<Queued> queue_;
  std::vector<IndexedPage> index_;
  bool index_loaded_ = false;
  int64_t index_version_ = 0;
  unsigned write_source_ = 0;
  // Pages in the log after the last commit (SQLite's log hook).
  int log_pages_ = 0;
  std::thread checkpoint_;
  std::shared_ptr<std::atomic<bool>> checkpoint_done_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The rows the address bar's list shows for `typed`: the history's best
// matches and the favorites (their addresses and captions as `favorites`)
// that match, a favorite ranked by its own visits.
std::vector<Suggestion> FindSuggestions(HistoryStore& history, std::vector<Suggestion> favorites,
                                        std::string_view typed, HistoryTime now);

}  // namespace orv
