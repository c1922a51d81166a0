// The zoom of each site, the session file and the base64 it keeps
// histories in.
#include <gtest/gtest.h>

#include "common/link_opening.h"
#include "common/text.h"
#include "shell/site_zoom.h"
#include "shell/tab_session.h"

namespace orv {
namespace {

// The expected site is the lowercased host, without user info, port, path, query or fragment. It
// is empty for a non-web scheme, for text without a scheme, for a bracketed IPv6 host, for a host
// containing '=', and for an empty host.
TEST(SiteZoomTest, TheSiteIsTheHostOfAWebAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://Example.COM/a?b#c", "example.com"},
      {"https://user:pw@example.com:8080/", "example.com"},
      {"http://example.com", "example.com"},
      {"file:///home/x.html", ""},
      {"about:blank", ""},
      {"example.com", ""},
      {"http://[::1]:8080/", ""},
      {"http://a=b.test/", ""},
      {"http:///", ""},
  };
  for (const auto& [address, site] : cases) EXPECT_EQ(SiteZoom::SiteOf(address), site) << address;
}

// Values that lie off the ladder move to their neighbours: 1.2 goes up to 1.25 and down to 1.1.
// Steps past either end stop at 0.3 or 3.0, and 9.0 stepped down once lands on 3.0.
TEST(SiteZoomTest, StepsClimbTheLadderAndStopAtItsEnds) {
  const struct {
    double from;
    int steps;
    double to;
  } cases[] = {
      {1.0, 1, 1.1}, {1.0, -1, 0.9}, {1.0, 3, 1.5}, {1.2, 1, 1.25}, {1.2, -1, 1.1},
      {3.0, 1, 3.0}, {0.3, -1, 0.3}, {0.1, 1, 0.3}, {9.0, -1, 3.0}, {0.67, -2, 0.3},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(SiteZoom::Step(c.from, c.steps), c.to) << c.from << " by " << c.steps;
  }
}

// Zooms are stored as percentages, so 150 reads as 1.5, while 900 and a non-number both read as
// 1.0. Write then keeps only sites whose zoom differs from 1.0, which drops huge.test and
// word.test as well. It writes 0.8 as 80 and leaves other sections untouched.
TEST(SiteZoomTest, KeepsSitesAcrossAFileAndDropsWhatIsNoZoom) {
  IniFile file =
      IniFile::Parse("[Zoom]\nold.test=150\nhuge.test=900\nword.test=abc\n[Other]\nkeep=1\n");
  SiteZoom zoom = SiteZoom::Read(file);
  EXPECT_DOUBLE_EQ(zoom.ZoomOf("old.test"), 1.5);
  EXPECT_DOUBLE_EQ(zoom.ZoomOf("huge.test"), 1.0);
  EXPECT_DOUBLE_EQ(zoom.ZoomOf("word.test"), 1.0);
  zoom.Set("new.test", 0.8);
  zoom.Set("old.test", 1.0);  // back to 100 %: forgotten
  zoom.Set("", 2.0);          // no site: nothing kept
  zoom.Write(file);
  const IniFile again = IniFile::Parse(file.Serialize());
  EXPECT_EQ(again.Keys("Zoom"), (std::vector<std::string>{"new.test"}));
  EXPECT_EQ(again.ReadInteger("Zoom", "new.test", 0), 80);
  EXPECT_EQ(again.ReadInteger("Other", "keep", 0), 1);
}

// Lengths 0 to 69 cover every remainder modulo 3, so encodings with zero, one and two padding
// characters all round-trip. The bad inputs are a length that is not a multiple of four, '='
// before the data ends, a character outside the alphabet, a leading '=', and padding in the
// middle.
TEST(Base64Test, RoundTripsEveryLengthAndRefusesWhatIsNotBase64) {
  std::string bytes;
  for (int i = 0; i < 70; ++i) {
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << i;
    bytes += static_cast<char>(i * 37);
  }
  EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(Base64Encode("fo"), "Zm8=");
  for (const char* bad : {"Zm9", "Zm=v", "Zm9v!A==", "=AAA", "Zg==Zg=="}) {
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
  }
}

TEST(TabSessionTest, RoundTripsTabsHistoriesAndTheActiveOne) {
  TabSession session;
  // The string is built with an explicit length of 13 so its NUL byte is kept. The newline and
  // bracketed text check that a binary history survives the ini-like format.
  session.tabs = {{"http://a.test/", std::string("\0\1binary\n[x]=", 13)},
                  {"http://b.test/?q=1;2", ""},
                  {"http://c.test/", "state"}};
  session.active = 2;
  const auto read = ParseSession(SerializeSession(session));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, session);
  session.closed = true;
  EXPECT_TRUE(ParseSession(SerializeSession(session))->closed);
}

TEST(TabSessionTest, ADamagedFileGivesWhatCanBeRead) {
  EXPECT_EQ(ParseSession(""), std::nullopt);
  EXPECT_EQ(ParseSession("\xff\xfe garbage"), std::nullopt);
  // Count says 4 but only three tab sections exist, and Tab1 has no address. Active=2 names Tab2,
  // which becomes index 1 once Tab1 is dropped.
  const auto read = ParseSession(
      "[Session]\nCount=4\nActive=2\n[Tab0]\nAddress=http://a.test/\nHistory=!!\n"
      "[Tab1]\nAddress=\n[Tab2]\nAddress=http://c.test/\nHistory=c3RhdGU=\n");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->tabs.size(), 2u) << "the tab without an address is left out";
  EXPECT_EQ(read->tabs[0].state, "") << "a history that is not base64 is dropped";
  EXPECT_EQ(read->tabs[1].state, "state");
  EXPECT_EQ(read->active, 1);
  EXPECT_FALSE(read->closed);
  // An oversized count gives an empty session rather than a failure.
  const auto huge = ParseSession("[Session]\nCount=999999999\n");
  ASSERT_TRUE(huge);
  EXPECT_TRUE(huge->tabs.empty());
}

// The middle button or Ctrl opens a background tab, and Shift with either of them, or on its own,
// makes it a foreground tab.
TEST(LinkOpeningTest, TheButtonAndModifiersChooseTheTab) {
  EXPECT_EQ(LinkOpeningFor(1, false, false), LinkOpening::kHere);
  EXPECT_EQ(LinkOpeningFor(2, false, false), LinkOpening::kBackgroundTab);
  EXPECT_EQ(LinkOpeningFor(1, true, false), LinkOpening::kBackgroundTab);
  EXPECT_EQ(LinkOpeningFor(1, true, true), LinkOpening::kForegroundTab);
  EXPECT_EQ(LinkOpeningFor(2, false, true), LinkOpening::kForegroundTab);
  EXPECT_EQ(LinkOpeningFor(1, false, true), LinkOpening::kForegroundTab);
}

}  // namespace
}  // namespace orv
