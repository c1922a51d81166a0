// How far back Clear Browsing Data reaches.
#include "prefs/clear_data.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Times here are in microseconds, so one second is a million units, which is why both functions
// under test carry the Us suffix.
constexpr int64_t kSecond = 1000 * 1000;
constexpr int64_t kNow = int64_t{1765620000} * kSecond;  // a December afternoon

// Each expected start is now minus the range's length, floored at zero. An hour back from exactly
// 3600 s lands on 0, and one microsecond later it lands on 1, so the floor applies only below
// zero.
TEST(ClearDataTest, EachRangeReachesBackItsLengthAndEverythingReachesTheStart) {
  struct Case {
    ClearRange range;
    int64_t now;
    int64_t from;
  } cases[] = {
      {ClearRange::kLastHour, kNow, kNow - 3600 * kSecond},
      {ClearRange::kLastDay, kNow, kNow - 86400 * kSecond},
      {ClearRange::kLastWeek, kNow, kNow - 7 * 86400 * kSecond},
      {ClearRange::kEverything, kNow, 0},
      // A clock near its start never gives a time before it.
      {ClearRange::kLastHour, 10 * kSecond, 0},
      {ClearRange::kLastWeek, 3600 * kSecond, 0},
      {ClearRange::kLastHour, 3600 * kSecond, 0},
      {ClearRange::kLastHour, 3600 * kSecond + 1, 1},
  };
  for (const Case& c : cases) {
    // The ranges repeat across cases, so the enum value is printed to tell a failing case apart.
    SCOPED_TRACE(static_cast<int>(c.range));
    EXPECT_EQ(ClearFromUs(c.range, c.now), c.from);
  }
}

TEST(ClearDataTest, TheEngineIsGivenTheSameSpanAndZeroForEverything) {
  // Only the three bounded ranges are compared, because kEverything has a span of 0 yet starts at
  // 0 rather than at now.
  for (ClearRange range : {ClearRange::kLastHour, ClearRange::kLastDay, ClearRange::kLastWeek}) {
    EXPECT_EQ(kNow - ClearSpanUs(range), ClearFromUs(range, kNow));
  }
  EXPECT_EQ(ClearSpanUs(ClearRange::kEverything), 0);
}

TEST(ClearDataTest, NothingTickedIsNothingToDo) {
  ClearChoice choice;
  // A default-built choice has every kind unticked.
  EXPECT_FALSE(choice.Any());
  for (bool ClearChoice::*kind :
       {&ClearChoice::history, &ClearChoice::cookies, &ClearChoice::cache, &ClearChoice::session}) {
    ClearChoice one;
    // The pointer to member ticks one kind at a time, so each kind alone must make Any true.
    one.*kind = true;
    EXPECT_TRUE(one.Any());
  }
}

}  // namespace
}  // namespace orv
