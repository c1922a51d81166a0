// What Clear Browsing Data removes, decided without the toolkit: the kinds
// of data the user ticked and how far back to go.
#pragma once

#include <cstdint>

namespace orv {

// How far back a clear reaches, as the dialog offers it.
enum class ClearRange { kLastHour, kLastDay, kLastWeek, kEverything };

struct ClearChoice {
  bool history = false;
  bool cookies = false;  // cookies and everything else sites store
  bool cache = false;
  bool session = false;  // the open tabs kept for the next start
  ClearRange range = ClearRange::kLastHour;

  bool Any() const { return history || cookies || cache || session; }
};

// The length of `range` in microseconds; 0 for everything.
int64_t ClearSpanUs(ClearRange range);

// The earliest moment `range` reaches back to from `now` (both microseconds
// since the epoch): everything at or after it is removed, a moment after
// `now` too (the clock was set back since). 0 for everything, and never
// below 0.
int64_t ClearFromUs(ClearRange range, int64_t now);

}  // namespace orv
