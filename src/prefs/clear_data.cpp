/*
 * Converts a ClearRange into a span and into a start time, both in microseconds; a span of 0
 * stands for everything.
 */
#include "prefs/clear_data.h"

namespace orv {

namespace {

constexpr int64_t kHourUs = int64_t{3600} * 1000 * 1000;

}  // namespace

int64_t ClearSpanUs(ClearRange range) {
  switch (range) {
    case ClearRange::kLastHour:
      return kHourUs;
    case ClearRange::kLastDay:
      return 24 * kHourUs;
    case ClearRange::kLastWeek:
      return 7 * 24 * kHourUs;
    case ClearRange::kEverything:
      return 0;
  }
  return 0;
}

int64_t ClearFromUs(ClearRange range, int64_t now) {
  const int64_t span = ClearSpanUs(range);
  // For example, the last hour at now = 5,000,000,000 gives 1,400,000,000; a now inside the span
  // gives 0.
  if (span == 0 || now <= span) return 0;
  return now - span;
}

}  // namespace orv
