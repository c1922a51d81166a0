/*
 * Keeps the browsing history in an SQLite file with a pages table and a visits table. Visits and
 * titles are only queued when recorded; a low-priority GLib timeout later writes the whole queue
 * in one transaction, once the stack has unwound. Every database action runs through Guarded: it
 * opens the file lazily, rolls back a failed transaction, gives up quietly on a lock, and on
 * damage keeps a copy and starts a new file once. Suggestions are matched against an in-memory
 * copy of the pages table, reloaded when another connection commits or this one writes. A
 * background thread copies the write-ahead log into the database once it grows past
 * kCheckpointPages.
 */
#include "history/history_store.h"

#include <glib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "platform/deferred.h"
#include "platform/error_report.h"
#include "platform/files.h"

namespace orv {

namespace {

// An SQLite failure with its result code, so that damage and locks can be
// told apart from the rest.
struct SqlError : std::runtime_error {
  // `code` holds the extended result code, because Open turns extended codes on.
  SqlError(int code, const std::string& text) : std::runtime_error(text), code(code) {}
  int code;
};

// Extended codes carry the primary code in their low byte, so masking with 0xFF lets
// SQLITE_CORRUPT_VTAB, for example, count as damage.
bool IsDamage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsLock(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// SQLITE_ROW and SQLITE_DONE count as success, so step results can pass through Check too. The
// message comes from the connection when there is one, otherwise from the bare code.
void Check(sqlite3* db, int rc) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  throw SqlError(rc, std::string("history: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// sqlite3_exec runs every statement in `sql` in turn, which is how kSchema's several statements
// run in one call.
void Exec(sqlite3* db, const char* sql) {
  Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// Must equal the user_version that kSchema sets; Open runs the schema whenever the file holds
// another value.
constexpr int kSchemaVersion = 1;

// `folded` stores MatchText(address, title), so matching never refolds stored text. Every
// statement uses IF NOT EXISTS, so running the schema on a file that already has the tables is
// harmless.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS pages(
  id INTEGER PRIMARY KEY,
  address TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL DEFAULT '',
  folded TEXT NOT NULL DEFAULT '',
  visit_count INTEGER NOT NULL DEFAULT 0,
  last_visit INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS visits(
  id INTEGER PRIMARY KEY,
  page_id INTEGER NOT NULL,
  time INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS visits_by_time ON visits(time);
CREATE INDEX IF NOT EXISTS visits_by_page ON visits(page_id);
PRAGMA user_version = 1;
)sql";

// Indexes both kQueries and statements_, so each entry must sit at the same place as its SQL.
enum Query {
  kAddVisitPage,
  kAddVisit,
  kSetTitle,
  kAllPages,
  kPageById,
  kDataVersion,
  kPageAt,
  kVisits,
  kRemovePageVisits,
  kRemovePage,
  kPageOfVisit,
  kRemoveVisit,
  kPagesBetween,
  kRemoveBetween,
  kRecount,
  kDropEmptyPage,
  kBegin,
  kCommit,
  kRollback,
  // The number of queries. It sizes kQueries and statements_, so a new query goes before it.
  kQueryCount
};

// One statement for each query, prepared once and reused.
constexpr const char* kQueries[kQueryCount] = {
    // kAddVisitPage: ?1 address, ?2 title, ?3 folded, ?4 time
    "INSERT INTO pages(address, title, folded, visit_count, last_visit) VALUES(?1, ?2, ?3, 1, ?4) "
    "ON CONFLICT(address) DO UPDATE SET visit_count = visit_count + 1, "
    "last_visit = max(last_visit, excluded.last_visit), "
    "title = CASE WHEN excluded.title <> '' THEN excluded.title ELSE title END, "
    "folded = CASE WHEN excluded.title <> '' THEN excluded.folded ELSE folded END "
    "RETURNING id",
    "INSERT INTO visits(page_id, time) VALUES(?1, ?2)",
    "UPDATE pages SET title = ?2, folded = ?3 WHERE address = ?1",
    "SELECT id, folded, visit_count, last_visit FROM pages",
    "SELECT address, title FROM pages WHERE id = ?1",
    "PRAGMA data_version",
    "SELECT title, visit_count, last_visit FROM pages WHERE address = ?1",
    "SELECT v.id, p.address, p.title, v.time FROM visits v JOIN pages p ON p.id = v.page_id "
    "WHERE orv_match(p.folded, ?1) ORDER BY v.time DESC, v.id DESC LIMIT ?2",
    "DELETE FROM visits WHERE page_id = (SELECT id FROM pages WHERE address = ?1)",
    "DELETE FROM pages WHERE address = ?1",
    "SELECT page_id FROM visits WHERE id = ?1",
    "DELETE FROM visits WHERE id = ?1",
    "SELECT DISTINCT page_id FROM visits WHERE time >= ?1 AND time < ?2",
    "DELETE FROM visits WHERE time >= ?1 AND time < ?2",
    "UPDATE pages SET visit_count = (SELECT count(*) FROM visits WHERE page_id = ?1), "
    "last_visit = coalesce((SELECT max(time) FROM visits WHERE page_id = ?1), 0) WHERE id = ?1",
    "DELETE FROM pages WHERE id = ?1 AND visit_count = 0",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// The typed words travel as one parameter, separated by line breaks (a
// folded word holds no blank); the split list is kept for the whole query.
void MatchFunction(sqlite3_context* context, int, sqlite3_value** values) {
  // Auxiliary data in slot 1 belongs to the second argument. Within one query the split word list
  // is therefore built once and reused for every row, and SQLite drops it when the argument
  // changes.
  auto* words = static_cast<std::vector<std::string>*>(sqlite3_get_auxdata(context, 1));
  if (!words) {
    // A NULL parameter reads as empty text, giving no words, so every page matches.
    const auto* joined = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
    auto split = std::make_unique<std::vector<std::string>>();
    std::string_view rest = joined ? joined : "";
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      // Empty pieces from consecutive or leading line breaks are skipped rather than kept as empty
      // words.
      if (end != 0) split->emplace_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    words = split.get();
    sqlite3_set_auxdata(context, 1, split.release(),
                        [](void* p) { delete static_cast<std::vector<std::string>*>(p); });
  }
  // The text is fetched before its byte count, so the count describes that text. The count also
  // keeps any embedded zero bytes.
  const auto* folded = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  const int length = sqlite3_value_bytes(values[0]);
  sqlite3_result_int(
      context,
      MatchesAllWords(std::string_view(folded ? folded : "", static_cast<size_t>(length)), *words));
}

// Builds the parameter that MatchFunction splits. An empty or blank search gives "", which matches
// every page.
std::string JoinWords(std::string_view typed) {
  std::string joined;
  for (const std::string& word : MatchWords(typed)) {
    if (!joined.empty()) joined.push_back('\n');
    joined += word;
  }
  return joined;
}

// The length is taken from sqlite3_column_bytes, so embedded zeros survive. A NULL column gives
// "".
std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : "";
}

}  // namespace

// Microseconds of the system clock since the epoch, the unit HistoryTime uses throughout.
HistoryTime HistoryNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A prepared statement, reset and unbound whenever a use of it ends.
struct HistoryStore::Statement {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  // Finalizing a null statement does nothing, so a Statement whose prepare failed can still be
  // destroyed.
  ~Statement() { sqlite3_finalize(stmt); }

  // SQLITE_TRANSIENT makes SQLite copy the text, so `text` may end as soon as Bind returns.
  Statement& Bind(int index, std::string_view text) {
    Check(db, sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Bind(int index, int64_t value) {
    Check(db, sqlite3_bind_int64(stmt, index, value));
    return *this;
  }
  // Answers whether a row came.
  bool Step() {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Check(db, rc);
    return false;
  }
  // Steps until SQLITE_DONE, discarding any rows. An error still throws through Check.
  void Run() {
    while (Step()) {
    }
  }
  // Ends the use: the next one starts unbound.
  struct Use {
    Statement& s;
    // Runs at the end of every use, even when a step threw, so the next Prepare of the same query
    // starts from the beginning with no leftover parameters.
    ~Use() {
      sqlite3_reset(s.stmt);
      sqlite3_clear_bindings(s.stmt);
    }
    Statement* operator->() { return &s; }
  };
};

// Opens nothing; the file is opened by the first Guarded call.
HistoryStore::HistoryStore(std::string path, std::function<void(const std::string&)> tell)
    : path_(std::move(path)), tell_(std::move(tell)) {}

// The pending timeout and deferred calls are dropped and `alive_` cleared first, so no scheduled
// write can reach this store after it is destroyed. The queue is then written directly, and Close
// waits for any checkpoint thread.
HistoryStore::~HistoryStore() {
  if (write_source_) g_source_remove(write_source_);
  ForgetDeferred(this);
  *alive_ = false;
  RunGuarded([&] { WriteQueue(); });
  Close();
}

// Turning recording off also discards what is queued. While it is off, Open refuses and every
// query answers empty.
void HistoryStore::SetRecording(bool on) {
  recording_ = on;
  if (!on) queue_.clear();
}

// Only queues the visit; the database is written later, by ScheduleWrite's timeout or by Flush.
void HistoryStore::RecordVisit(const std::string& address, const std::string& title,
                               HistoryTime when) {
  if (!recording_ || !IsRecordedAddress(address)) return;
  queue_.push_back({true, address, title, when});
  ScheduleWrite();
}

// An empty title is not queued, so a stored title is never replaced by nothing. The time field is
// unused for a title entry.
void HistoryStore::UpdateTitle(const std::string& address, const std::string& title) {
  if (!recording_ || !IsRecordedAddress(address) || title.empty()) return;
  queue_.push_back({false, address, title, 0});
  ScheduleWrite();
}

// Only one timeout is pending at a time, so visits arriving before it fires join the same batch.
void HistoryStore::ScheduleWrite() {
  if (write_source_) return;
  write_source_ = g_timeout_add_full(
      G_PRIORITY_LOW, kWriteDelayMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<HistoryStore*>(data);
        // Cleared before writing, so an entry queued during the write schedules a new timeout.
        self->write_source_ = 0;
        // Never in the middle of a handler (a waiting loop runs timeouts):
        // the write waits until the stack has unwound.
        std::weak_ptr<bool> alive = self->alive_;
        // The store may be destroyed before the deferred call runs. The weak pointer then fails to
        // lock, or holds false, and nothing is written.
        RunWhenUnwound(self, [self, alive] {
          if (auto a = alive.lock(); a && *a) RunReported([&] { self->WriteQueue(); });
        });
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

// Writes the queue now. Answers true when nothing was queued or the batch was committed, and false
// when it was lost.
bool HistoryStore::Flush() { return WriteQueue(); }

// The queue is moved out first, so entries queued while this batch is written go into the next
// one. A batch that fails is not put back.
bool HistoryStore::WriteQueue() {
  if (queue_.empty()) return true;
  std::vector<Queued> batch = std::move(queue_);
  // A moved-from vector is valid but its contents are unspecified; clear makes it surely empty.
  queue_.clear();
  if (!recording_) return true;
  // Guarded may run this twice, the second time on a new file after damage. The batch is left
  // intact, so the retry writes the same entries.
  const bool written = Guarded([&] {
    // BEGIN IMMEDIATE takes the write lock at the start, so a busy database fails here after the
    // busy timeout, not halfway through the batch.
    Statement::Use { Prepare(kBegin) } -> Run();
    try {
      for (const Queued& q : batch) {
        if (q.visit) {
          int64_t page = 0;
          {
            Statement::Use add{Prepare(kAddVisitPage)};
            add->Bind(1, q.address).Bind(2, q.title).Bind(3, MatchText(q.address, q.title));
            add->Bind(4, q.time);
            // RETURNING id yields the page id whether the row was inserted or updated. Run then
            // steps to the end so the upsert completes.
            if (add->Step()) page = sqlite3_column_int64(add->stmt, 0);
            add->Run();
          }
          Statement::Use { Prepare(kAddVisit) } -> Bind(1, page).Bind(2, q.time).Run();
        } else {
          Statement::Use {
            Prepare(kSetTitle)
            } -> Bind(1, q.address).Bind(2, q.title).Bind(3, MatchText(q.address, q.title)).Run();
        }
      }
      Statement::Use { Prepare(kCommit) } -> Run();
    } catch (...) {
      // Rolls back only if a transaction is still open, then rethrows so Guarded can classify the
      // error.
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  });
  // This connection's own commits do not change its data_version, so the index is dropped here by
  // hand.
  index_loaded_ = false;
  // log_pages_ is set by the WAL hook after each commit. Past kCheckpointPages it is reset, and
  // the copy runs on a thread.
  if (log_pages_ >= kCheckpointPages) {
    log_pages_ = 0;
    StartCheckpoint();
  }
  // Listeners hear of a change only when the batch was committed.
  if (written) Changed.Emit();
  return written;
}

// Ranks in memory with the same rules as RanksBefore, except favorites play no part and the page
// id breaks the last tie. Only the winners' addresses and titles are then read from the database.
std::vector<Suggestion> HistoryStore::Matches(std::string_view typed, HistoryTime now,
                                              size_t limit) {
  std::vector<Suggestion> rows;
  if (!recording_) return rows;
  Guarded([&] {
    // Cleared inside the work, because Guarded may run it again after starting afresh.
    rows.clear();
    LoadIndex();
    const std::vector<std::string> words = MatchWords(typed);
    std::vector<const IndexedPage*> found;
    for (const IndexedPage& page : index_) {
      if (MatchesAllWords(page.folded, words)) found.push_back(&page);
    }
    const auto better = [now](const IndexedPage* a, const IndexedPage* b) {
      const double fa = Frecency(a->visit_count, a->last_visit, now);
      const double fb = Frecency(b->visit_count, b->last_visit, now);
      if (fa != fb) return fa > fb;
      if (a->last_visit != b->last_visit) return a->last_visit > b->last_visit;
      return a->id < b->id;
    };
    // partial_sort orders only the best `kept` pages; a `limit` of 0 gives no rows.
    const size_t kept = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), found.end(),
                      better);
    for (size_t i = 0; i < kept; ++i) {
      Statement::Use q{Prepare(kPageById)};
      q->Bind(1, found[i]->id);
      // A page removed since the index was loaded is skipped, so fewer than `kept` rows may come
      // back.
      if (!q->Step()) continue;
      // `favorite` is false here; FindSuggestions adds the favorites.
      rows.push_back({ColumnText(q->stmt, 0), ColumnText(q->stmt, 1), found[i]->visit_count,
                      found[i]->last_visit, false});
    }
  });
  return rows;
}

// Asks for data_version on every call, and reloads every page only when it changed or the index
// was dropped.
void HistoryStore::LoadIndex() {
  // Another instance's commit changes the data version; our own writes
  // drop the index themselves.
  int64_t version = 0;
  {
    Statement::Use q{Prepare(kDataVersion)};
    if (q->Step()) version = sqlite3_column_int64(q->stmt, 0);
  }
  if (index_loaded_ && version == index_version_) return;
  index_.clear();
  // The index counts as loaded only after every row has been read, so an exception midway forces a
  // reload next time.
  index_loaded_ = false;
  Statement::Use q{Prepare(kAllPages)};
  while (q->Step()) {
    index_.push_back({sqlite3_column_int64(q->stmt, 0), ColumnText(q->stmt, 1),
                      sqlite3_column_int64(q->stmt, 2), sqlite3_column_int64(q->stmt, 3)});
  }
  index_version_ = version;
  index_loaded_ = true;
}

// Always answers with `address` set. Unknown addresses, a store that is not recording, and
// failures give an empty title and zero counts.
Suggestion HistoryStore::PageAt(const std::string& address) {
  Suggestion page;
  page.address = address;
  if (!recording_) return page;
  Guarded([&] {
    Statement::Use q{Prepare(kPageAt)};
    q->Bind(1, address);
    if (q->Step()) {
      page.title = ColumnText(q->stmt, 0);
      page.visit_count = sqlite3_column_int64(q->stmt, 1);
      page.last_visit = sqlite3_column_int64(q->stmt, 2);
    }
  });
  return page;
}

// Newest visits first, with equal times ordered by visit id. `search` is matched through orv_match
// on the stored folded text.
std::vector<HistoryVisit> HistoryStore::Visits(std::string_view search, size_t limit) {
  std::vector<HistoryVisit> visits;
  if (!recording_) return visits;
  Guarded([&] {
    // Cleared inside the work, because Guarded may run it again.
    visits.clear();
    Statement::Use q{Prepare(kVisits)};
    q->Bind(1, JoinWords(search)).Bind(2, static_cast<int64_t>(limit));
    while (q->Step()) {
      visits.push_back({sqlite3_column_int64(q->stmt, 0), ColumnText(q->stmt, 1),
                        ColumnText(q->stmt, 2), sqlite3_column_int64(q->stmt, 3)});
    }
  });
  return visits;
}

// Queued visits are written first, so a visit to this page still waiting in the queue is removed
// with the page instead of bringing it back later. The visits go before the page, because their
// subquery finds the page by address.
void HistoryStore::RemovePage(const std::string& address) {
  if (!recording_) return;
  WriteQueue();
  if (Guarded([&] {
        Statement::Use { Prepare(kBegin) } -> Run();
        Statement::Use { Prepare(kRemovePageVisits) } -> Bind(1, address).Run();
        Statement::Use { Prepare(kRemovePage) } -> Bind(1, address).Run();
        Statement::Use { Prepare(kCommit) } -> Run();
      })) {
    index_loaded_ = false;
    Changed.Emit();
  }
}

// For each id, finds its page, deletes the visit, recounts the page from its remaining visits and
// drops the page when none are left. An unknown or repeated id is skipped. Everything happens in
// one transaction.
void HistoryStore::RemoveVisits(const std::vector<int64_t>& visit_ids) {
  if (!recording_ || visit_ids.empty()) return;
  WriteQueue();
  if (Guarded([&] {
        Statement::Use { Prepare(kBegin) } -> Run();
        for (int64_t id : visit_ids) {
          int64_t page = 0;
          {
            Statement::Use q{Prepare(kPageOfVisit)};
            q->Bind(1, id);
            if (!q->Step()) continue;
            page = sqlite3_column_int64(q->stmt, 0);
          }
          Statement::Use { Prepare(kRemoveVisit) } -> Bind(1, id).Run();
          Statement::Use { Prepare(kRecount) } -> Bind(1, page).Run();
          Statement::Use { Prepare(kDropEmptyPage) } -> Bind(1, page).Run();
        }
        Statement::Use { Prepare(kCommit) } -> Run();
      })) {
    index_loaded_ = false;
    Changed.Emit();
  }
}

// Removes visits with from ≤ time < to, so from == to removes nothing. The affected pages are
// gathered before the delete, because afterwards their visits are gone, and each is then recounted
// and dropped when empty.
void HistoryStore::RemoveVisitsBetween(HistoryTime from, HistoryTime to) {
  if (!recording_) return;
  WriteQueue();
  if (Guarded([&] {
        Statement::Use { Prepare(kBegin) } -> Run();
        std::vector<int64_t> pages;
        {
          Statement::Use q{Prepare(kPagesBetween)};
          q->Bind(1, from).Bind(2, to);
          while (q->Step()) pages.push_back(sqlite3_column_int64(q->stmt, 0));
        }
        Statement::Use { Prepare(kRemoveBetween) } -> Bind(1, from).Bind(2, to).Run();
        for (int64_t page : pages) {
          Statement::Use { Prepare(kRecount) } -> Bind(1, page).Run();
          Statement::Use { Prepare(kDropEmptyPage) } -> Bind(1, page).Run();
        }
        Statement::Use { Prepare(kCommit) } -> Run();
      })) {
    index_loaded_ = false;
    Changed.Emit();
  }
}

// Prepares each query once per connection and keeps it until Close or the next Open clears
// statements_. The same Statement is handed out every time, so one query must not be used twice at
// once.
HistoryStore::Statement& HistoryStore::Prepare(int which) {
  if (!statements_[which]) {
    auto s = std::make_unique<Statement>();
    s->db = db_;
    Check(db_, sqlite3_prepare_v3(db_, kQueries[which], -1, SQLITE_PREPARE_PERSISTENT, &s->stmt,
                                  nullptr));
    statements_[which] = std::move(s);
  }
  return *statements_[which];
}

// At most two attempts. It answers false when the file cannot be opened, on a lock, on any other
// SQLite error (reported once a run), or on damage that StartAfresh could not handle or that comes
// back on the new file. Exceptions other than SqlError pass through.
bool HistoryStore::Guarded(const std::function<void()>& work) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      if (!Open()) return false;
      work();
      return true;
    } catch (const SqlError& e) {
      // Leaves no transaction open, so the next BEGIN on this connection can succeed.
      if (db_ && !sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      }
      // A lock held by another instance is not an error worth telling; for WriteQueue, that batch
      // is lost.
      if (IsLock(e.code)) return false;
      if (!IsDamage(e.code) || attempt > 0 || !StartAfresh(e.what())) {
        // A full disk or a failing one: said once a run, not at every visit.
        if (!told_error_) {
          told_error_ = true;
          ReportErrorText(e.what());
        }
        return false;
      }
    }
  }
  return false;
}

bool HistoryStore::Open() {
  if (db_) return true;
  // A failed open is not retried for the rest of the run.
  if (open_failed_ || !recording_) return false;
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(path_.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 may hand back a connection even when it fails, so it is closed here.
    sqlite3_close(db);
    // A folder that cannot be written is told by the main window already;
    // the history is then simply not kept this run.
    open_failed_ = true;
    g_debug("history: %s cannot be opened: %s", path_.c_str(), sqlite3_errstr(rc));
    return false;
  }
  db_ = db;
  // Fresh null slots, one per Query; statements from an earlier connection never reach this one.
  statements_.clear();
  statements_.resize(kQueryCount);
  try {
    // Waits up to kBusyTimeoutMs for another connection's lock before SQLITE_BUSY comes back,
    // which Guarded then treats as a lock.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Extended result codes are why IsDamage and IsLock mask the code.
    sqlite3_extended_result_codes(db_, 1);
    // Registers the function that kVisits calls with two arguments. SQLITE_DIRECTONLY keeps it out
    // of schema objects such as triggers and views.
    Check(db_, sqlite3_create_function_v2(db_, "orv_match", 2,
                                          SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                          nullptr, MatchFunction, nullptr, nullptr, nullptr));
    // The write-ahead log lets a reader (this instance's suggestions, or
    // another instance) go on while a write runs; with it, NORMAL sync
    // keeps every committed visit across a kill of the program.
    Exec(db_, "PRAGMA journal_mode = WAL");
    Exec(db_, "PRAGMA synchronous = NORMAL");
    // SQLite would copy the log into the database inside a commit, waiting
    // on the disk there; the log's size is watched instead and the copy
    // made apart (StartCheckpoint). A library built without threads copies
    // inside the commit as usual.
    if (sqlite3_threadsafe()) {
      // SQLite calls this after each commit with the number of pages now in the log; WriteQueue
      // compares it with kCheckpointPages.
      sqlite3_wal_hook(
          db_,
          [](void* self, sqlite3*, const char*, int pages) {
            static_cast<HistoryStore*>(self)->log_pages_ = pages;
            return SQLITE_OK;
          },
          this);
    }
    // Every keystroke reads the whole page table: it stays in memory (a
    // history of 100,000 visits needs a few megabytes), read through a
    // mapping rather than a copy.
    Exec(db_, "PRAGMA cache_size = -32768");
    Exec(db_, "PRAGMA mmap_size = 268435456");
    int version = 0;
    Check(db_, sqlite3_exec(
                   db_, "PRAGMA user_version",
                   [](void* out, int, char** values, char**) {
                     *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
                     return 0;
                   },
                   &version, nullptr));
    if (version != kSchemaVersion) CreateSchema();
  } catch (...) {
    // Closes the half-prepared connection so db_ is null again and the next Guarded call reopens
    // from scratch.
    Close();
    throw;
  }
  return true;
}

void HistoryStore::StartCheckpoint() {
  if (Copying()) return;
  // A finished earlier thread is joined before it is replaced, because assigning to a std::thread
  // that is still joinable terminates the program.
  JoinCheckpoint();
  // Shared with the thread, which sets it once its work ends.
  auto done = std::make_shared<std::atomic<bool>>(false);
  checkpoint_done_ = done;
  // The thread opens a connection of its own and captures the path by value, so it touches no
  // member of this store.
  checkpoint_ = std::thread([path = path_, done] {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
      // Passive: it copies what no reader still needs and never waits for a
      // lock, so the main connection's writes and reads go on meanwhile.
      // A new connection learns that the file has a log only once it has
      // read the file; until then a checkpoint does nothing.
      sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr);
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    // Closed whether the open succeeded or not, since a failed open may still leave a handle.
    sqlite3_close(db);
    *done = true;
  });
}

// Blocks until the checkpoint thread ends; Close calls it, so destroying the store waits for the
// copy.
void HistoryStore::JoinCheckpoint() {
  if (checkpoint_.joinable()) checkpoint_.join();
}

// Runs in one transaction, so a partly created schema is never committed. The version is set
// inside kSchema itself.
void HistoryStore::CreateSchema() {
  Exec(db_, "BEGIN IMMEDIATE");
  try {
    Exec(db_, kSchema);
    Exec(db_, "COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Statements are finalized before the connection closes. Any thread still using the file is joined
// first.
void HistoryStore::Close() {
  JoinCheckpoint();
  statements_.clear();
  index_.clear();
  index_loaded_ = false;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool HistoryStore::StartAfresh(const std::string& why) {
  // Closes first, so this process no longer holds the damaged file when it is copied and deleted.
  Close();
  std::string copy;
  try {
    copy = KeepDamagedCopy(path_);
    // The log belongs to the damaged file; it goes with it.
    if (FileExists(path_ + "-wal")) KeepDamagedCopy(path_ + "-wal");
  } catch (const DamagedCopyError& e) {
    // Without a kept copy, the file is not deleted; history is simply not recorded for the rest of
    // the run.
    open_failed_ = true;
    ReportErrorText(e.what());
    return false;
  }
  // Deletes the database, its log and its shared-memory file, so the next Open creates a new empty
  // history.
  for (const char* suffix : {"", "-wal", "-shm"}) unlink((path_ + suffix).c_str());
  // The user is told at most once a run, and only when a `tell` callback was given.
  if (!told_damage_ && tell_) {
    told_damage_ = true;
    tell_("The history file \"" + path_ + "\" is damaged (" + why + "). It was kept as \"" + copy +
          "\" and a new history was started.");
  }
  return true;
}

// Each favorite that matches `typed` gets its visit count and last visit from the history, then is
// merged with the history's own best matches. A favorite that is also a history match therefore
// shows once, marked as a favorite, with its visits.
std::vector<Suggestion> FindSuggestions(HistoryStore& history, std::vector<Suggestion> favorites,
                                        std::string_view typed, HistoryTime now) {
  const std::vector<std::string> words = MatchWords(typed);
  std::vector<Suggestion> matching;
  for (Suggestion& favorite : favorites) {
    if (favorite.address.empty() ||
        !MatchesAllWords(MatchText(favorite.address, favorite.title), words)) {
      continue;
    }
    const Suggestion page = history.PageAt(favorite.address);
    favorite.visit_count = page.visit_count;
    favorite.last_visit = page.last_visit;
    favorite.favorite = true;
    matching.push_back(std::move(favorite));
  }
  return RankSuggestions(typed, history.Matches(typed, now), matching, now);
}

}  // namespace orv
