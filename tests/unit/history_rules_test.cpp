/*
 * Checks the pure history rules: which addresses are recorded, case folding, splitting typed text
 * into words, matching words against a page, finding matched byte ranges, ranking suggestions and
 * naming days. Every test feeds fixed inputs and compares against literal expected values, so no
 * clock, file or database is involved. Times are given against the fixed kNow below.
 */
#include "history/history_rules.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// HistoryTime counts microseconds: a day is 24*60*60 seconds times one million, 86,400,000,000.
// kNow is a fixed instant, so ranking never depends on the real clock.
constexpr HistoryTime kDay = 24LL * 60 * 60 * 1000 * 1000;
constexpr HistoryTime kNow = 1'800'000'000LL * 1000 * 1000;

// Only http and https addresses with a host are expected to pass. The scheme matches in any case,
// and an empty host, a leading space or any other scheme is refused.
TEST(HistoryRules, OnlyWebAddressesAreRecorded) {
  struct Case {
    const char* address;
    bool recorded;
  } cases[] = {
      {"http://example.com/", true},
      {"HTTPS://Example.com/a?b#c", true},
      {"https://127.0.0.1:8080", true},
      {"", false},
      {"about:blank", false},
      {"about:", false},
      {"file:///home/u/page.html", false},
      {"data:text/html,hi", false},
      {"javascript:alert(1)", false},
      {"http://", false},
      {"http:///path", false},
      {"ftp://example.com/", false},
      {"webkit://gpu", false},
      {" http://example.com/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRecordedAddress(c.address), c.recorded) << c.address;
}

TEST(HistoryRules, FoldingIgnoresCaseAndKeepsByteOffsets) {
  EXPECT_EQ(FoldForMatch("HeLLo ÄÖÜ É Ω Я Ÿ Ł"), "hello äöü é ω я ÿ ł");
  // Characters without a lower case, and bytes that are not UTF-8, stay.
  EXPECT_EQ(FoldForMatch("× 中文 \xff\xfe"), "× 中文 \xff\xfe");
  const std::string mixed = "Straße ÆØÅ ΣΑΣ";
  // Folding must keep the byte length so that offsets found in folded text point at the same
  // characters in the original. Each character here folds to one of equal byte length or stays as
  // it is.
  EXPECT_EQ(FoldForMatch(mixed).size(), mixed.size());
}

TEST(HistoryRules, WordsAreFoldedAndRedundantOnesDropped) {
  EXPECT_EQ(MatchWords("  Foo\tbar  "), (std::vector<std::string>{"foo", "bar"}));
  // The duplicate in other case goes, and so does "new", since any text containing "news" contains
  // it too.
  EXPECT_EQ(MatchWords("news new NEWS"), (std::vector<std::string>{"news"}));
  EXPECT_TRUE(MatchWords(" \t ").empty());
}

// Typed text against pages: every word in the address or the title, case
// ignored, in any order.
TEST(HistoryRules, MatchTable) {
  struct Case {
    const char* typed;
    const char* address;
    const char* title;
    bool matches;
  } cases[] = {
      {"exam", "http://example.com/", "", true},
      {"EXAM", "http://example.com/", "", true},
      {"weather", "http://example.com/w", "Weather Today", true},
      {"today exam", "http://example.com/w", "Weather Today", true},
      {"today rain", "http://example.com/w", "Weather Today", false},
      {"münchen", "http://m.de/", "MÜNCHEN Wetter", true},
      {"com/weather", "http://example.com/", "Weather", false},
      {"", "http://example.com/", "", true},
      {"eweather", "http://example.com/", "Weather", false},
  };
  for (const Case& c : cases) {
    // MatchText joins address and title so that no word can run from one into the other: "com/"
    // lies at the end of the address and "weather" in the title, so "com/weather" fails. Empty
    // typed text yields no words and matches every page.
    EXPECT_EQ(MatchesAllWords(MatchText(c.address, c.title), MatchWords(c.typed)), c.matches)
        << c.typed << " / " << c.address << " / " << c.title;
  }
}

TEST(HistoryRules, MatchedRangesAreMergedAndInOrder) {
  using Ranges = std::vector<std::pair<size_t, size_t>>;
  EXPECT_EQ(MatchedRanges("http://News.example.com/news", MatchWords("news")),
            (Ranges{{7, 11}, {24, 28}}));
  // "abc" covers 0 to 3 and "cde" covers 2 to 5; overlapping ranges merge into one, 0 to 5.
  EXPECT_EQ(MatchedRanges("abcdef", MatchWords("abc cde")), (Ranges{{0, 5}}));
  // Ä is two bytes in UTF-8, so two characters end at byte 3.
  EXPECT_EQ(MatchedRanges("Äpfel", MatchWords("äp")), (Ranges{{0, 3}}));
  EXPECT_TRUE(MatchedRanges("abc", {}).empty());
}

TEST(HistoryRules, RankTable) {
  const Suggestion often_old{"http://a/", "A", 20, kNow - 200 * kDay, false};
  const Suggestion few_recent{"http://b/", "B", 3, kNow - kDay, false};
  const Suggestion once_recent{"http://c/", "C", 1, kNow - kDay, false};
  const Suggestion once_recent_favorite{"http://d/", "D", 1, kNow - 2 * kDay, true};
  const Suggestion never_favorite{"http://e/", "E", 0, 0, true};
  const Suggestion once_older{"http://f/", "F", 1, kNow - 2 * kDay, false};
  struct Case {
    const Suggestion& first;
    const Suggestion& second;
  } cases[] = {
      {few_recent, often_old},              // 300 against 200
      {few_recent, once_recent},            // more visits
      {once_recent_favorite, once_recent},  // equal weight: the favorite first
      {once_recent, once_older},            // equal weight, neither favorite: the newer
      {once_recent, never_favorite},        // a visit beats a favorite never visited
  };
  for (const Case& c : cases) {
    // Each pair is checked in both directions, so a case passes only if the order is strict and
    // not a tie.
    EXPECT_TRUE(RanksBefore(c.first, c.second, kNow)) << c.first.address << c.second.address;
    EXPECT_FALSE(RanksBefore(c.second, c.first, kNow)) << c.first.address << c.second.address;
  }
}

// Twelve history pages match "news" with visit counts 1 to 12, one heavily visited page does not
// match, and favorites overlap, stand alone or fail to match.
TEST(HistoryRules, SuggestionsMergeFavoritesAndKeepAtMostEight) {
  std::vector<Suggestion> history;
  for (int i = 0; i < 12; ++i) {
    history.push_back({"http://news" + std::to_string(i) + "/", "News", i + 1, kNow, false});
  }
  history.push_back({"http://other/", "Sport", 99, kNow, false});
  const std::vector<Suggestion> favorites = {
      {"http://news11/", "My news", 0, 0, true},      // also in the history
      {"http://fav-news/", "Fav", 0, 0, true},        // only a favorite
      {"http://unrelated/", "Unrelated", 0, 0, true}  // no match
  };
  // Thirteen pages match, twelve from history plus the favorite that exists only as a favorite;
  // the cap keeps the eight most visited.
  const auto rows = RankSuggestions("NEWS", history, favorites, kNow);
  ASSERT_EQ(rows.size(), kMaxSuggestions);
  // The page found in both lists comes back once, flagged as a favorite but keeping its history
  // title rather than the favorite's.
  EXPECT_EQ(rows[0].address, "http://news11/");
  EXPECT_TRUE(rows[0].favorite);
  EXPECT_EQ(rows[0].title, "News");
  EXPECT_EQ(rows[1].address, "http://news10/");
  EXPECT_FALSE(rows[1].favorite);
  for (const auto& row : rows) EXPECT_NE(row.address, "http://other/");

  // Only the favorite's title contains "fav", so a favorite alone still yields a row.
  const auto few = RankSuggestions("fav", history, favorites, kNow);
  ASSERT_EQ(few.size(), 1u);
  EXPECT_EQ(few[0].address, "http://fav-news/");
}

TEST(HistoryRules, DayHeadings) {
  // Days are passed as yyyymmdd integers. The year-end case shows that "Yesterday" follows the
  // calendar, not a difference of the two numbers.
  EXPECT_EQ(DayHeading(20261213, 20261213), "Today");
  EXPECT_EQ(DayHeading(20261212, 20261213), "Yesterday");
  EXPECT_EQ(DayHeading(20261231, 20270101), "Yesterday");
  EXPECT_EQ(DayHeading(20261210, 20261213), "Thursday, 10 December 2026");
  // Midnight local time divides days.
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from zero; tm_isdst of -1 lets mktime decide daylight
  // saving time.
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 13;
  t.tm_isdst = -1;
  const HistoryTime midnight = static_cast<HistoryTime>(std::mktime(&t)) * 1000 * 1000;
  EXPECT_EQ(LocalDayOf(midnight), 20261213);
  // One microsecond before local midnight already belongs to the previous day.
  EXPECT_EQ(LocalDayOf(midnight - 1), 20261212);
}

}  // namespace
}  // namespace orv
