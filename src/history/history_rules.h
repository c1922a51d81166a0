// What the history decides without a database or a window: which addresses
// are remembered, how typed text matches a page, how matches rank, and how
// visits fall into days. The store and the windows call these, so a rule
// lives here once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

// Microseconds since 1970-01-01 UTC: the history's clock.
using HistoryTime = int64_t;

// Whether a completed navigation to `address` is remembered: web and ftp
// addresses only. The blank page, about:, file:, data:, javascript: and
// the like are not.
bool IsRecordedAddress(std::string_view address);

// `text` in the form matching compares: lower case for ASCII and for the
// Latin, Greek and Cyrillic letters that have one; everything else as it is.
std::string FoldForMatch(std::string_view text);

// The typed text's words, folded, blanks between them dropped. Words that
// another word contains add nothing to the match and are left out.
std::vector<std::string> MatchWords(std::string_view typed);

// Whether every word occurs in `folded` (the folded address and title).
// No words match everything.
bool MatchesAllWords(std::string_view folded, const std::vector<std::string>& words);

// The haystack a page is matched against: address and title, folded.
std::string MatchText(std::string_view address, std::string_view title);

// The byte ranges [begin, end) of `text` where one of `words` occurs, case
// ignored, merged where they overlap and in order: what a row shows in bold.
std::vector<std::pair<size_t, size_t>> MatchedRanges(std::string_view text,
                                                     const std::vector<std::string>& words);

// How much a page weighs in the suggestions: every visit counts, recent
// ones more (a visit within four days counts fully, one older than three
// months a tenth).
double Frecency(int64_t visit_count, HistoryTime last_visit, HistoryTime now);

// A suggestion candidate: a page of the history, a favorite, or both.
struct Suggestion {
  std::string address;
  std::string title;
  int64_t visit_count = 0;
  HistoryTime last_visit = 0;
  bool favorite = false;

  bool operator==(const Suggestion&) const = default;
};

// The order of the list: higher frecency first; among equals favorites
// first, then the most recent visit, then the address.
bool RanksBefore(const Suggestion& a, const Suggestion& b, HistoryTime now);

// At most this many suggestions show.
inline constexpr size_t kMaxSuggestions = 8;

// Merges the history's best matches with the favorites that match (a
// favorite also in the history keeps its visits), keeps one row per
// address, ranks them and keeps at most `limit`. `typed` is matched here
// again, so `history` may hold more than matches.
std::vector<Suggestion> RankSuggestions(std::string_view typed, std::vector<Suggestion> history,
                                        const std::vector<Suggestion>& favorites, HistoryTime now,
                                        size_t limit = kMaxSuggestions);

// The local calendar day of `time` as yyyymmdd, for grouping visits.
int LocalDayOf(HistoryTime time);
// The day's heading in the history window: "Today", "Yesterday", or the
// date as "Weekday, d Month yyyy".
std::string DayHeading(int day, int today);

}  // namespace orv
