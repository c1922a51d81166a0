// The downloads of this run as the downloads window lists them, and the
// rules for the files they are written into. Core: no window, no engine.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/observable.h"

namespace orv {

enum class DownloadState { kRunning, kDone, kFailed, kCancelled };

struct DownloadRow {
  uint64_t id = 0;
  // The file's name and where it ends up once complete.
  std::string name;
  std::string path;
  uint64_t received = 0;
  // 0 while the size is not known.
  uint64_t total = 0;
  // Bytes per second over the last few seconds; 0 once it has ended.
  double speed = 0;
  DownloadState state = DownloadState::kRunning;
  // Why it failed.
  std::string error;
};

class DownloadList {
 public:
  // Adds a running download into `path`; answers its id (never 0).
  uint64_t Add(const std::string& path, int64_t now_us);
  // `received` bytes of `total` have arrived by `now_us` (microseconds on
  // a monotonic clock). Ignored for an unknown or ended download.
  void Progress(uint64_t id, uint64_t received, uint64_t total, int64_t now_us);
  // Ends a running download in `state`; a download ends only once.
  // Answers whether it was running.
  bool End(uint64_t id, DownloadState state, const std::string& error = "");
  // The file moved to `path` (it was taken when the download ended).
  void SetPath(uint64_t id, const std::string& path);
  // Null when there is no such download.
  const DownloadRow* Find(uint64_t id) const;
  const std::vector<DownloadRow>& Rows() const { return rows_; }
  // Takes every download that has ended off the list.
  void ClearEnded();

  // Runs after every change of a row or of the list.
  Signal<> Changed;
  // A download has finished or failed since the user last looked at the
  // list.
  Observable<bool> Unseen{false};

 private:
  struct Samples {
    uint64_t id;
    std::deque<std::pair<int64_t, uint64_t>> points;  // (time, received)
  };
  DownloadRow* FindRow(uint64_t id);

  std::vector<DownloadRow> rows_;
  std::vector<Samples> samples_;
  uint64_t last_id_ = 0;
};

// "812 bytes", "1.5 KB", "23.4 MB", "2.0 GB".
std::string DownloadSizeText(uint64_t bytes);
// The columns of a row: its progress ("45 %", the bytes so far when the
// size is unknown, or how it ended), its size and its speed ("" unless
// running).
std::string DownloadProgressText(const DownloadRow& row);
// How much of it has arrived, 0 to 100: 0 while the size is not known, 100
// once done.
int DownloadPercent(const DownloadRow& row);
std::string DownloadSizeColumn(const DownloadRow& row);
std::string DownloadSpeedText(const DownloadRow& row);
// What the buttons may do with a row.
inline bool CanCancelDownload(const DownloadRow& row) {
  return row.state == DownloadState::kRunning;
}
inline bool CanOpenDownload(const DownloadRow& row) { return row.state == DownloadState::kDone; }

// The name a file offered under `suggested` is saved under: its last path
// part without leading dots, control characters or backslashes, at most
// 200 bytes (its extension kept); "download" when nothing is left.
std::string SafeDownloadName(const std::string& suggested);
// The file a download into `path` is written to until it is complete:
// "<path>.part", or the first free "<path>.<n>.part" when `exists` says
// that one is taken.
std::string PartialDownloadPath(const std::string& path,
                                const std::function<bool(const std::string&)>& exists);
// `path` when `exists` says it is free, otherwise the first free
// "<stem> (<n>)<extension>" beside it.
std::string FreeDownloadPath(const std::string& path,
                             const std::function<bool(const std::string&)>& exists);

}  // namespace orv
