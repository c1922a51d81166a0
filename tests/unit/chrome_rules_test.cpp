// Rules of the window chrome that need no display.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/site_icons.h"
#include "shell/transparency.h"

namespace orv {
namespace {

// An icon file with one entry per image, each given as (side, data).
std::string IconFile(const std::vector<std::pair<int, std::string>>& images) {
  auto le = [](uint32_t value, int size) {
    std::string out;
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
  };
  std::string header = le(0, 2) + le(1, 2) + le(static_cast<uint32_t>(images.size()), 2);
  std::string data;
  size_t offset = 6 + 16 * images.size();
  for (const auto& [side, bytes] : images) {
    header += static_cast<char>(side % 256);
    header += static_cast<char>(side % 256);
    header += le(0, 2) + le(1, 2) + le(32, 2);
    header += le(static_cast<uint32_t>(bytes.size()), 4) + le(static_cast<uint32_t>(offset), 4);
    data += bytes;
    offset += bytes.size();
  }
  return header + data;
}

TEST(SiteIcons, TheImageNearestAboveSixteenPixelsIsTakenOutOfAnIconFile) {
  const std::string png = "\x89PNG\r\n\x1a\n";
  const std::string png16 = png + "sixteen", png32 = png + "thirty-two", png256 = png + "big";
  // Several sizes: 16 wins; without it, the smallest above; all smaller, the largest.
  EXPECT_EQ(SiteIconImage(IconFile({{32, png32}, {16, png16}, {256, png256}})), png16);
  EXPECT_EQ(SiteIconImage(IconFile({{256, png256}, {32, png32}})), png32);
  EXPECT_EQ(SiteIconImage(IconFile({{8, png + "8"}, {12, png + "12"}})), png + "12");
  // A bitmap entry comes as an icon file of its own, its data at offset 22.
  const std::string bitmap = std::string("\x28\0\0\0", 4) + "pixels";
  EXPECT_EQ(SiteIconImage(IconFile({{64, png + "64"}, {16, bitmap}})), IconFile({{16, bitmap}}));
  // Not an icon file, or a damaged one: given back as it came.
  const std::string kept[] = {
      png16,
      "GIF89a",
      "",
      std::string("\0\0\1\0\xff\xff", 6),     // more entries than bytes
      IconFile({{16, png16}}).substr(0, 30),  // data cut off
      std::string("\0\0\1\0\1\0", 6) + std::string(8, '\x10') + std::string(8, '\xff'),
  };
  for (const std::string& file : kept) EXPECT_EQ(SiteIconImage(file), file);
}

TEST(SiteIcons, OnlyPlainHttpPagesAskTheirHostsRoot) {
  struct Case {
    const char* page;
    const char* icon;
  } cases[] = {
      {"http://host.test/a/b.html", "http://host.test/favicon.ico"},
      {"HTTP://Host.test:8080/x?y=/z", "http://Host.test:8080/favicon.ico"},
      {"http://host.test", "http://host.test/favicon.ico"},
      {"http://host.test?q=1", "http://host.test/favicon.ico"},
      {"https://secure.test/", ""},
      {"https://secure.test/?u=http://other.test/", ""},
      {"file:///home/user/page.html", ""},
      {"about:blank", ""},
      {"http:///nohost", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SiteIconAddress(c.page), c.icon) << c.page;
}

TEST(Transparency, TheTrackBarRunsAgainstTheValue) {
  EXPECT_EQ(TrackBarPositionForValue(155), 100);
  EXPECT_EQ(TrackBarPositionForValue(255), 0);
  EXPECT_EQ(TrackBarPositionForValue(0), 250) << "as far as the bar reaches";
  EXPECT_EQ(ValueForTrackBarPosition(200), 55);
  EXPECT_EQ(ValueForTrackBarPosition(TrackBarPositionForValue(100)), 100);
}

}  // namespace
}  // namespace orv
