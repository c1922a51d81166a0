// The list file byte for byte, its reader on damaged files, and the sort of
// the favorites window.
#include "favorites/list_file.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "favorites/favorites_sort.h"

namespace orv {
namespace {

using namespace std::string_literals;

// Builds a favorites entry with image 0 and the URL as its one sub-item. The sort test below
// places an entry with no sub-items among those whose URL is empty.
ListEntry Fav(std::string name, std::string url) { return {std::move(name), 0, {std::move(url)}}; }

// Renders each byte as two upper-case hex digits, with pairs split by one space, so a failing case
// shows which byte differs. Going through unsigned char makes a byte such as 0xFE index the digits
// as 15 and 14 rather than as a negative value.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The cases pin this layout: the signature, a two-byte little-endian entry count, then per entry a
// two-byte sub-item count, a four-byte little-endian image, a two-byte caption length and its
// bytes, and each sub-item as a two-byte length and its bytes. Each case must also read back as
// the same list.
TEST(ListFileTest, WritesTheFormatByteForByte) {
  struct Case {
    const char* what;
    ListEntries list;
    std::string hex;
  };
  // Worked numbers: image -2 is stored in two's complement as FE FF FF FF, image 258 (0x0102) as
  // 02 01 00 00, and an empty caption or sub-item is only a zero length, 00 00, with no bytes
  // after it.
  const Case cases[] = {
      {"empty list", {}, "4C 56 46 00 00"},
      {"one entry", {Fav("A", "u")}, "4C 56 46 01 00 01 00 00 00 00 00 01 00 41 01 00 75"},
      {"no sub-items, negative image",
       {{"B", -2, {}}},
       "4C 56 46 01 00 00 00 FE FF FF FF 01 00 42"},
      {"two sub-items, empty caption",
       {{"", 258, {"x", ""}}},
       "4C 56 46 01 00 02 00 02 01 00 00 00 00 01 00 78 00 00"},
  };
  for (const Case& c : cases) {
    const std::string bytes = SerializeListFile(c.list);
    EXPECT_EQ(Hex(bytes), c.hex) << c.what;
    const ListFileRead back = ParseListFile(bytes);
    EXPECT_EQ(back.status, ListFileStatus::kLoaded) << c.what;
    EXPECT_EQ(back.entries, c.list) << c.what;
  }
}

TEST(ListFileTest, RoundTripKeepsOrderImagesAndNonAsciiText) {
  const ListEntries list = {Fav("Zürich — Stadt", "http://zh.example/ä"),
                            {"B", 7, {"b", "2nd", "3rd"}},
                            Fav("日本語", ""),
                            Fav("A", "http://a/")};
  // Order, a non-zero image, three sub-items, an empty URL and multi-byte text all survive being
  // written and read again.
  const ListFileRead back = ParseListFile(SerializeListFile(list));
  EXPECT_EQ(back.status, ListFileStatus::kLoaded);
  EXPECT_EQ(back.entries, list);
  // Lengths are byte counts of the UTF-8 text.
  EXPECT_EQ(SerializeListFile({Fav("ü", "")}).substr(11, 2), "\x02\x00"s);
}

TEST(ListFileTest, WrongSignatureIsNotAListFile) {
  // These are a lower-case signature, a file too short for a signature, an empty file and a wrong
  // third byte. Each gives kNotListFile and no entries.
  for (const std::string& bytes : {"lvf\x00\x00"s, "LV"s, ""s, "LVX\x01\x00"s}) {
    const ListFileRead r = ParseListFile(bytes);
    EXPECT_EQ(r.status, ListFileStatus::kNotListFile) << Hex(bytes);
    EXPECT_TRUE(r.entries.empty());
  }
  // Only a missing file has its own message. Damaged files get this same text (see the truncated
  // and overrun tests below), and kLoaded gives an empty string.
  EXPECT_EQ(ListFileMessage(ListFileStatus::kNotListFile, "2favlist.ovf"),
            "\"2favlist.ovf\" is not a ListView file!");
  EXPECT_EQ(ListFileMessage(ListFileStatus::kMissing, "2rss.ovf"),
            "File \"2rss.ovf\" does not exist!");
  EXPECT_EQ(ListFileMessage(ListFileStatus::kLoaded, "x"), "");
}

TEST(ListFileTest, NulCutsTheTextButTheNextRecordStillReads) {
  // Caption "A\0B" (length 3) and URL "u\0\0v" (length 4), then a second entry.
  const std::string bytes =
      "LVF\x02\x00"
      "\x01\x00\x00\x00\x00\x00\x03\x00"
      "A\0B"
      "\x04\x00"
      "u\0\0v"
      "\x01\x00\x05\x00\x00\x00\x01\x00"
      "C"
      "\x01\x00"
      "w"s;
  // The reader must step over each text by its stored length even though the text kept stops at
  // the first NUL. The second entry reading as "C", image 5, "w" shows the cursor moved past all
  // four bytes of "u\0\0v".
  const ListFileRead r = ParseListFile(bytes);
  ASSERT_EQ(r.status, ListFileStatus::kLoaded);
  const ListEntries expected = {Fav("A", "u"), {"C", 5, {"w"}}};
  EXPECT_EQ(r.entries, expected);
}

// Bytes that are not valid UTF-8 are decoded as Windows-1252. Here 0xE9 becomes "é", which is two
// UTF-8 bytes, so the 4 stored bytes become a 5-byte caption.
TEST(ListFileTest, TextThatIsNotUtf8IsReadAsWindows1252) {
  const std::string bytes =
      "LVF\x01\x00\x01\x00\x00\x00\x00\x00\x04\x00"
      "Caf\xE9"
      "\x01\x00"
      "u"s;
  const ListFileRead r = ParseListFile(bytes);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].caption, "Café");
  // A longest text that grows in decoding is cut at a character, so the list
  // that was read can still be written.
  const std::string wide =
      "LVF\x01\x00\x00\x00\x00\x00\x00\x00\xFF\xFF"s + std::string(65535, '\xE9');
  // 65535 bytes of 0xE9 would decode to 131070 bytes. The reader stops at a whole character, so
  // 65534 is 32767 two-byte "é"s. One more would need 65536 bytes, which a two-byte length cannot
  // hold, and so the next line can write the result again.
  const ListFileRead w = ParseListFile(wide);
  ASSERT_EQ(w.entries.size(), 1u);
  EXPECT_EQ(w.entries[0].caption.size(), 65534u);
  EXPECT_EQ(ParseListFile(SerializeListFile(w.entries)).entries, w.entries);
}

// Every cut from 3 bytes (the full signature) to one byte short of the file must report
// kTruncated. It must also keep exactly the entries whose records end at or before the cut.
TEST(ListFileTest, EveryTruncationKeepsTheCompleteEntriesAndReports) {
  const ListEntries list = {
      Fav("First", "http://1/"), {"Second", 3, {}}, Fav("Third", "http://3/")};
  const std::string bytes = SerializeListFile(list);
  // Where each record ends: 5 + (8 + 5 + 2 + 9), + (8 + 6), + (8 + 5 + 2 + 9).
  const size_t ends[] = {29, 43, 67};
  ASSERT_EQ(bytes.size(), ends[2]);
  for (size_t cut = 3; cut < bytes.size(); ++cut) {
    const ListFileRead r = ParseListFile(std::string_view(bytes).substr(0, cut));
    size_t complete = 0;
    while (complete < 3 && ends[complete] <= cut) ++complete;
    EXPECT_EQ(r.status, ListFileStatus::kTruncated) << "cut at " << cut;
    ASSERT_EQ(r.entries.size(), complete) << "cut at " << cut;
    EXPECT_TRUE(std::equal(r.entries.begin(), r.entries.end(), list.begin())) << "cut at " << cut;
  }
  EXPECT_EQ(ListFileMessage(ListFileStatus::kTruncated, "2favlist.ovf"),
            "\"2favlist.ovf\" is not a ListView file!");
}

TEST(ListFileTest, RecordsPastTheCountAreReadAndTheFileReportedDamaged) {
  // A writer that kept only the low 16 bits of 65537 stored the count 1.
  ListEntries wrapped;
  for (int i = 0; i < 65537; ++i) wrapped.push_back(Fav("n" + std::to_string(i), "u"));
  // Only the first record carries the file header. Every later record is appended with its five
  // header bytes removed by substr(5), so the stored count stays 1 while 65537 records follow.
  std::string bytes = SerializeListFile({wrapped[0]});
  for (size_t i = 1; i < wrapped.size(); ++i) bytes += SerializeListFile({wrapped[i]}).substr(5);
  ListFileRead r = ParseListFile(bytes);
  // The reader keeps reading whole records past the announced count, returns all of them, and
  // flags the file as kOverrun.
  EXPECT_EQ(r.status, ListFileStatus::kOverrun);
  EXPECT_EQ(r.entries, wrapped);
  EXPECT_EQ(ListFileMessage(ListFileStatus::kOverrun, "2favlist.ovf"),
            "\"2favlist.ovf\" is not a ListView file!");
  // What was read cannot be written back as it is: the writer refuses
  // rather than storing a count it cannot hold.
  EXPECT_THROW(SerializeListFile(r.entries), ListFileLimitError);

  // Trailing bytes: whole records are kept, a partial one and garbage are not.
  const ListEntries two = {Fav("A", "a"), Fav("B", "b")};
  const std::string whole = SerializeListFile(two);
  const std::string extra = SerializeListFile({Fav("C", "c")}).substr(5);
  struct Case {
    std::string tail;
    size_t entries;
  };
  // One extra record gives 3 entries and two give 4. The first 7 bytes of a record are not a whole
  // record, so they are dropped. A stray byte after a record, or a lone NUL, keeps only the whole
  // records. Any bytes past the counted entries report kOverrun.
  const Case cases[] = {
      {extra, 3}, {extra + extra, 4}, {extra.substr(0, 7), 2}, {extra + "\x01"s, 3}, {"\0"s, 2}};
  for (const Case& c : cases) {
    r = ParseListFile(whole + c.tail);
    EXPECT_EQ(r.status, ListFileStatus::kOverrun) << Hex(c.tail);
    ASSERT_EQ(r.entries.size(), c.entries) << Hex(c.tail);
    EXPECT_TRUE(std::equal(two.begin(), two.end(), r.entries.begin())) << Hex(c.tail);
    if (c.entries > 2) {
      EXPECT_EQ(r.entries[2], Fav("C", "c"));
    }
  }
}

TEST(ListFileTest, HostileCountsAllocateNothingTheFileCannotHold) {
  // 65535 entries announced, each with 65535 sub-items, in a few bytes.
  const ListFileRead r = ParseListFile("LVF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00"s);
  EXPECT_EQ(r.status, ListFileStatus::kTruncated);
  EXPECT_TRUE(r.entries.empty());
  EXPECT_LE(r.entries.capacity(), 1u);
}

TEST(ListFileTest, ListsBeyondTheFormatAreRefusedNotCut) {
  const std::string long_text(kMaxListTextBytes + 1, 'x');
  const ListEntries too_long_name = {Fav(long_text, "u")};
  const ListEntries too_long_url = {Fav("a", long_text)};
  const ListEntries too_many(kMaxListEntries + 1, Fav("a", "u"));
  const ListEntries too_many_columns = {{"a", 0, std::vector<std::string>(kMaxListSubItems + 1)}};
  // Each list is exactly one over a single limit, and each must throw instead of being shortened.
  for (const ListEntries* list : {&too_long_name, &too_long_url, &too_many, &too_many_columns}) {
    EXPECT_THROW(SerializeListFile(*list), ListFileLimitError);
  }
  // The limits themselves still fit.
  const ListEntries at_limit = {Fav(std::string(kMaxListTextBytes, 'n'), "u")};
  EXPECT_EQ(ParseListFile(SerializeListFile(at_limit)).entries, at_limit);
  EXPECT_EQ(ParseListFile(SerializeListFile(ListEntries(kMaxListEntries))).entries.size(),
            kMaxListEntries);
}

// Collects the captions in list order so sort results compare as plain names.
std::vector<std::string> Names(const ListEntries& list) {
  std::vector<std::string> out;
  for (const ListEntry& e : list) out.push_back(e.caption);
  return out;
}

TEST(FavoritesSortTest, OrdersByColumnAndDirectionWithEmptyUrlsFirst) {
  const ListEntries list = {Fav("beta", "http://c.test/"),
                            Fav("Alpha", "http://B.test/"),
                            Fav("no url 2", ""),
                            Fav("gamma", "http://a.test/"),
                            {"bare", 0, {}},
                            Fav("alpha", "http://b.test/")};
  // The key lower-cases ASCII, so "Alpha"/"alpha" and "B.test"/"b.test" tie. The expected lists
  // keep such ties in input order in both directions. Entries with an empty URL or no sub-items
  // come first in both directions and among themselves follow their captions in the chosen
  // direction, e.g. "bare" before "no url 2" when ascending.
  const CollationKey key = [](std::string_view s) { return AsciiLower(s); };
  struct Case {
    FavoritesColumn column;
    bool descending;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {FavoritesColumn::kBookmarks, true, {"no url 2", "bare", "gamma", "beta", "Alpha", "alpha"}},
      {FavoritesColumn::kBookmarks, false, {"bare", "no url 2", "Alpha", "alpha", "beta", "gamma"}},
      {FavoritesColumn::kUrl, true, {"no url 2", "bare", "beta", "Alpha", "alpha", "gamma"}},
      {FavoritesColumn::kUrl, false, {"bare", "no url 2", "gamma", "Alpha", "alpha", "beta"}},
  };
  for (const Case& c : cases) {
    ListEntries sorted = list;
    SortFavorites(sorted, c.column, c.descending, key);
    EXPECT_EQ(Names(sorted), c.names) << static_cast<int>(c.column) << " " << c.descending;
  }
}

}  // namespace
}  // namespace orv
