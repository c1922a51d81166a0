/*
 * Decides, without a database or a window, which addresses are recorded, how typed text is folded
 * and matched against a page's address and title, how matching pages rank, and which day heading a
 * visit falls under. MatchWords turns the typed text into folded words. MatchText builds the
 * folded text a page is searched in, and MatchesAllWords tests it. MatchedRanges finds the spans
 * to show in bold. RankSuggestions dedupes candidates by address and sorts them with RanksBefore,
 * which weighs visits by age through Frecency.
 */
#include "history/history_rules.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "common/text.h"

namespace orv {

namespace {

// One day in HistoryTime units (microseconds): 86,400,000,000.
constexpr HistoryTime kDay = 24LL * 60 * 60 * 1000 * 1000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The lower-case partner of a code point, or the code point itself. Every
// pair here has the same UTF-8 length, so folding keeps byte offsets.
char32_t LowerOf(char32_t c) {
  // Only A to Z move in ASCII, by 32: 'Q' (0x51) becomes 'q' (0x71).
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // Latin-1 capitals move by 32, so U+00C9 becomes U+00E9; 0xD7 in the middle of the range is left
  // alone.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // In these blocks each capital is directly followed by its small letter; here the capitals sit
  // on even code points, so U+0100 becomes U+0101 and U+0101 stays.
  if (c >= 0x100 && c <= 0x137) return (c % 2 == 0) ? c + 1 : c;
  // Here the capitals sit on odd code points, so U+0139 becomes U+013A.
  if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return (c % 2 == 0) ? c + 1 : c;
  // The single pair in this table whose partner lies in another block; both code points still take
  // two UTF-8 bytes.
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  // 0x3A2 is skipped, as it has no capital letter to move.
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  // The final sigma folds to the ordinary small sigma, so a word typed with either form matches
  // both.
  if (c == 0x3C2) return 0x3C3;  // final sigma
  // The first sixteen Cyrillic capitals map 80 higher (0x400 to 0x450); the next thirty-two map 32
  // higher (0x410 to 0x430).
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  return c;
}

}  // namespace

bool IsRecordedAddress(std::string_view address) {
  const std::string lower = AsciiLower(address.substr(0, 8));
  size_t host = 0;
  if (lower.rfind("http://", 0) == 0) {
    host = 7;
  } else if (lower.rfind("https://", 0) == 0) {
    host = 8;
  } else {
    return false;
  }
  return address.size() > host && address[host] != '/';
}

// Folds in place on a copy, one code point at a time. Because each partner keeps its byte length,
// offsets into the result are offsets into `text`.
std::string FoldForMatch(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b < 0x80) {
      if (b >= 'A' && b <= 'Z') out[i] = static_cast<char>(b + 32);
      ++i;
      continue;
    }
    // Only two-byte sequences have a partner; anything else (longer
    // sequences, stray bytes) is passed over unchanged.
    if ((b & 0xE0) == 0xC0 && i + 1 < out.size() &&
        (static_cast<unsigned char>(out[i + 1]) & 0xC0) == 0x80) {
      // Decodes the two-byte sequence: C3 84 gives (0x03 << 6) | 0x04 = 0xC4.
      const char32_t c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(out[i + 1]) & 0x3F);
      const char32_t lower = LowerOf(c);
      // The partner is written back only if it still needs exactly two bytes. An overlong sequence
      // that decodes below 0x80 is left as it is, so the output length never changes.
      if (lower != c && lower >= 0x80 && lower < 0x800) {
        // Re-encodes: 0xE4 gives C3 A4.
        out[i] = static_cast<char>(0xC0 | (lower >> 6));
        out[i + 1] = static_cast<char>(0x80 | (lower & 0x3F));
      }
      i += 2;
      continue;
    }
    ++i;
  }
  return out;
}

// Splits `typed` on spaces, tabs and line breaks and folds each piece. Blank or empty input gives
// no words, which MatchesAllWords treats as matching every page.
std::vector<std::string> MatchWords(std::string_view typed) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < typed.size()) {
    while (i < typed.size() && IsBlank(typed[i])) ++i;
    const size_t start = i;
    while (i < typed.size() && !IsBlank(typed[i])) ++i;
    if (i > start) words.push_back(FoldForMatch(typed.substr(start, i - start)));
  }
  // Longest first, so that a word another one holds is seen after it.
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::vector<std::string> kept;
  for (std::string& word : words) {
    // "foo foobar" sorts to "foobar", "foo". Then "foo" is found inside the kept "foobar" and
    // dropped. A repeated word is dropped the same way.
    const bool covered = std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
      return k.find(word) != std::string::npos;
    });
    if (!covered) kept.push_back(std::move(word));
  }
  return kept;
}

// All words must occur, in any order and possibly overlapping. An empty `words` gives true.
bool MatchesAllWords(std::string_view folded, const std::vector<std::string>& words) {
  return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    return folded.find(word) != std::string_view::npos;
  });
}

std::string MatchText(std::string_view address, std::string_view title) {
  std::string text;
  text.reserve(address.size() + title.size() + 1);
  text.append(address);
  // A line break cannot be typed into the address bar, so no word spans
  // the two.
  text.push_back('\n');
  text.append(title);
  return FoldForMatch(text);
}

std::vector<std::pair<size_t, size_t>> MatchedRanges(std::string_view text,
                                                     const std::vector<std::string>& words) {
  // Folding keeps byte lengths, so offsets found in `folded` index `text` directly. `words` must
  // already be folded, as MatchWords makes them.
  const std::string folded = FoldForMatch(text);
  std::vector<std::pair<size_t, size_t>> ranges;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    // The search restarts one byte after each hit, so overlapping occurrences are all found.
    for (size_t at = folded.find(word); at != std::string::npos; at = folded.find(word, at + 1)) {
      ranges.emplace_back(at, at + word.size());
    }
  }
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<size_t, size_t>> merged;
  for (const auto& range : ranges) {
    // Ranges that touch also merge: for "abab" and the word "ab", [0,2) and [2,4) become [0,4).
    if (!merged.empty() && range.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

// The visit count times a weight set by the age of the last visit. With 3 visits, the last 10 days
// ago, the result is 3 × 70 = 210. A negative count counts as 0, and a last visit in the future
// counts as recent (weight 100).
double Frecency(int64_t visit_count, HistoryTime last_visit, HistoryTime now) {
  const HistoryTime age = now - last_visit;
  double weight = 10;
  if (age <= 4 * kDay) {
    weight = 100;
  } else if (age <= 14 * kDay) {
    weight = 70;
  } else if (age <= 31 * kDay) {
    weight = 50;
  } else if (age <= 90 * kDay) {
    weight = 30;
  }
  return static_cast<double>(std::max<int64_t>(visit_count, 0)) * weight;
}

// Each step breaks ties of the one before, ending with the address. Two rows with different
// addresses are therefore never equal, and the sort order does not depend on the input order.
bool RanksBefore(const Suggestion& a, const Suggestion& b, HistoryTime now) {
  const double fa = Frecency(a.visit_count, a.last_visit, now);
  const double fb = Frecency(b.visit_count, b.last_visit, now);
  if (fa != fb) return fa > fb;
  if (a.favorite != b.favorite) return a.favorite;
  if (a.last_visit != b.last_visit) return a.last_visit > b.last_visit;
  return a.address < b.address;
}

// `history` rows are added before `favorites`, so on a duplicate address the history row's title
// is kept unless it is empty. Rows with an empty address or without every word are skipped.
std::vector<Suggestion> RankSuggestions(std::string_view typed, std::vector<Suggestion> history,
                                        const std::vector<Suggestion>& favorites, HistoryTime now,
                                        size_t limit) {
  const std::vector<std::string> words = MatchWords(typed);
  std::vector<Suggestion> rows;
  std::map<std::string, size_t> row_of;
  auto add = [&](const Suggestion& s) {
    if (s.address.empty() || !MatchesAllWords(MatchText(s.address, s.title), words)) return;
    // `row_of` maps an address to its index in `rows`, so a second candidate for the same address
    // merges into the first.
    auto [it, added] = row_of.emplace(s.address, rows.size());
    if (added) {
      rows.push_back(s);
      return;
    }
    Suggestion& row = rows[it->second];
    row.favorite = row.favorite || s.favorite;
    row.visit_count = std::max(row.visit_count, s.visit_count);
    row.last_visit = std::max(row.last_visit, s.last_visit);
    if (row.title.empty()) row.title = s.title;
  };
  for (const Suggestion& s : history) add(s);
  for (const Suggestion& s : favorites) add(s);
  std::sort(rows.begin(), rows.end(),
            [now](const Suggestion& a, const Suggestion& b) { return RanksBefore(a, b, now); });
  // Trims only after ranking, so the best `limit` rows stay.
  if (rows.size() > limit) rows.resize(limit);
  return rows;
}

// Converts microseconds to whole seconds, rounding toward minus infinity: -1 gives -1 second, not
// 0. The result is year × 10000 + month × 100 + day in local time, or 0 when localtime_r fails.
int LocalDayOf(HistoryTime time) {
  // Whole seconds, rounded down also before 1970.
  const std::time_t seconds =
      static_cast<std::time_t>(time >= 0 ? time / 1000000 : -((-time + 999999) / 1000000));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return 0;
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// `day` and `today` use LocalDayOf's yyyymmdd form. Dates are rebuilt at noon with tm_isdst = -1,
// so a daylight-saving shift cannot move mktime's result onto another day.
std::string DayHeading(int day, int today) {
  if (day == today) return "Today";
  auto to_tm = [](int d) {
    std::tm t{};
    t.tm_year = d / 10000 - 1900;
    t.tm_mon = d / 100 % 100 - 1;
    t.tm_mday = d % 100;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return t;
  };
  std::tm yesterday = to_tm(today);
  // Day 0 or less is normalised by mktime into the last day of the previous month or year.
  yesterday.tm_mday -= 1;
  std::mktime(&yesterday);
  if (day ==
      (yesterday.tm_year + 1900) * 10000 + (yesterday.tm_mon + 1) * 100 + yesterday.tm_mday) {
    return "Yesterday";
  }
  std::tm t = to_tm(day);
  // mktime is called here only for its side effect of filling tm_wday.
  std::mktime(&t);
  static const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  return std::string(kWeekdays[t.tm_wday % 7]) + ", " + std::to_string(t.tm_mday) + " " +
         kMonths[t.tm_mon % 12] + " " + std::to_string(t.tm_year + 1900);
}

}  // namespace orv
