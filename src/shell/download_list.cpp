/*
 * Keeps the rows of this run's downloads in the order they were added, each with an id counted
 * from 1, and beside them a deque of (time, bytes) samples for each running download, from which
 * Progress works out the speed. End drops a download's samples, and ClearEnded drops ended rows.
 * Every change to a row or to the list emits Changed. The free functions turn a row into column
 * text and choose names and free paths for files; they hold no state.
 */
#include "shell/download_list.h"

#include <algorithm>
#include <cstdio>

#include "common/text.h"

namespace orv {

namespace {

// The speed is what arrived over this long.
constexpr int64_t kSpeedWindowUs = 3'000'000;

// The part after the last '/': "/home/u/a.zip" gives "a.zip"; a path without '/' is returned
// whole.
std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The first sample, (now_us, 0), stays the speed's base until later samples cover three seconds.
uint64_t DownloadList::Add(const std::string& path, int64_t now_us) {
  DownloadRow row;
  row.id = ++last_id_;
  row.path = path;
  row.name = NameOf(path);
  rows_.push_back(row);
  samples_.push_back({row.id, {{now_us, 0}}});
  Changed.Emit();
  return row.id;
}

// The one lookup serves both paths: the cast only drops the const that Find puts on a row this
// list owns.
DownloadRow* DownloadList::FindRow(uint64_t id) { return const_cast<DownloadRow*>(Find(id)); }

void DownloadList::SetPath(uint64_t id, const std::string& path) {
  DownloadRow* row = FindRow(id);
  // An unknown id or an unchanged path changes nothing and emits no Changed.
  if (!row || row->path == path) return;
  row->path = path;
  row->name = NameOf(path);
  Changed.Emit();
}

const DownloadRow* DownloadList::Find(uint64_t id) const {
  for (const DownloadRow& row : rows_) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

void DownloadList::Progress(uint64_t id, uint64_t received, uint64_t total, int64_t now_us) {
  DownloadRow* row = FindRow(id);
  if (!row || row->state != DownloadState::kRunning) return;
  row->received = received;
  row->total = total;
  for (Samples& s : samples_) {
    if (s.id != id) continue;
    s.points.emplace_back(now_us, received);
    // Keeps one point at or before the window's start as its base.
    while (s.points.size() > 2 && s.points[1].first <= now_us - kSpeedWindowUs) {
      s.points.pop_front();
    }
    const auto& [t0, r0] = s.points.front();
    // Zero when no time has passed since the base, or when the count went back, which the unsigned
    // subtraction could not hold.
    row->speed = now_us > t0 && received >= r0
                     ? static_cast<double>(received - r0) * 1e6 / static_cast<double>(now_us - t0)
                     : 0;
  }
  Changed.Emit();
}

bool DownloadList::End(uint64_t id, DownloadState state, const std::string& error) {
  DownloadRow* row = FindRow(id);
  if (!row || row->state != DownloadState::kRunning || state == DownloadState::kRunning) {
    return false;
  }
  row->state = state;
  row->error = error;
  row->speed = 0;
  // A done download whose size was unknown or too small shows the bytes it received as its size.
  if (state == DownloadState::kDone && row->total < row->received) row->total = row->received;
  // The row keeps received and total; only the samples go.
  std::erase_if(samples_, [id](const Samples& s) { return s.id == id; });
  Changed.Emit();
  // The user's own Cancel needs no telling.
  if (state != DownloadState::kCancelled) Unseen = true;
  return true;
}

void DownloadList::ClearEnded() {
  const size_t before = rows_.size();
  // Samples need no clean-up here because End already erased them.
  std::erase_if(rows_, [](const DownloadRow& r) { return r.state != DownloadState::kRunning; });
  if (rows_.size() != before) Changed.Emit();
}

// From 1024 up, the value is divided down one unit while it stays at least 1024, up to TB. 1536
// gives "1.5 KB" and 5 * 2^20 gives "5.0 MB"; sizes past 1024 TB stay in TB.
std::string DownloadSizeText(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string DownloadProgressText(const DownloadRow& row) {
  switch (row.state) {
    case DownloadState::kDone:
      return "Done";
    case DownloadState::kCancelled:
      return "Cancelled";
    case DownloadState::kFailed:
      return row.error.empty() ? "Failed" : "Failed: " + row.error;
    case DownloadState::kRunning:
      break;
  }
  // A running download shows its bytes so far when the size is unknown, otherwise its percentage.
  if (row.total == 0) return DownloadSizeText(row.received);
  return std::to_string(DownloadPercent(row)) + " %";
}

int DownloadPercent(const DownloadRow& row) {
  if (row.state == DownloadState::kDone) return 100;
  if (row.total == 0) return 0;
  // received is capped at total, so an overshoot shows 100; 50 of 200 gives 25.
  return static_cast<int>(std::min(row.received, row.total) * 100 / row.total);
}

std::string DownloadSizeColumn(const DownloadRow& row) {
  if (row.total > 0) return DownloadSizeText(row.total);
  // Blank while a download of unknown size runs; once it has ended, the bytes that arrived.
  return row.state == DownloadState::kRunning ? std::string() : DownloadSizeText(row.received);
}

std::string DownloadSpeedText(const DownloadRow& row) {
  if (row.state != DownloadState::kRunning) return "";
  // The speed is cut down to whole bytes per second before it is sized.
  return DownloadSizeText(static_cast<uint64_t>(row.speed)) + "/s";
}

std::string SafeDownloadName(const std::string& suggested) {
  // Example: "../..hidden\x01.txt" loses "../", then the control character, then its leading dots,
  // giving "hidden.txt".
  std::string name = suggested;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  name = TrimBlanks(name);
  const size_t first = name.find_first_not_of('.');
  name.erase(0, first == std::string::npos ? name.size() : first);
  // Bytes that are not valid UTF-8 go through Cp1252ToUtf8, which can lengthen the name; the cut
  // below comes after this.
  if (!IsValidUtf8(name)) name = Cp1252ToUtf8(name);
  constexpr size_t kMaxBytes = 200;
  if (name.size() > kMaxBytes) {
    const size_t dot = name.find_last_of('.');
    // The extension is kept only when its dot lies within the last 16 bytes.
    const std::string extension =
        dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
    size_t keep = kMaxBytes - extension.size();
    // Never cuts a character in two.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name = name.substr(0, keep) + extension;
  }
  return name.empty() ? "download" : name;
}

std::string PartialDownloadPath(const std::string& path,
                                const std::function<bool(const std::string&)>& exists) {
  std::string partial = path + ".part";
  // Example for "/d/a.zip": "/d/a.zip.part", then "/d/a.zip.1.part", then "/d/a.zip.2.part".
  for (int n = 1; exists(partial); ++n) partial = path + "." + std::to_string(n) + ".part";
  return partial;
}

std::string FreeDownloadPath(const std::string& path,
                             const std::function<bool(const std::string&)>& exists) {
  if (!exists(path)) return path;
  const size_t slash = path.find_last_of('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  // A dot in a folder name or at the start of the file name is no extension. "/d/a.tar.gz" gives
  // "/d/a.tar (2).gz", "/d/.bashrc" gives "/d/.bashrc (2)" and "/d.x/file" gives "/d.x/file (2)".
  if (dot == std::string::npos || dot <= name_start) dot = path.size();
  const std::string stem = path.substr(0, dot), extension = path.substr(dot);
  std::string candidate;
  // Numbering starts at 2, with the existing file counting as the first.
  for (int n = 2;; ++n) {
    candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace orv
