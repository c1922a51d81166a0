#include "shell/site_icons.h"

#include <cstdint>

#include "common/text.h"

namespace orv {

std::string SiteIconAddress(std::string_view page) {
  // Only a page whose own scheme is http asks for an icon; an https page
  // that merely mentions "http://" further on does not.
  if (!AsciiLower(page.substr(0, 7)).starts_with("http://")) return "";
  const std::string_view rest = page.substr(7);
  // The host alone; an address without a path still has its root.
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty()) return "";
  return "http://" + std::string(host) + "/favicon.ico";
}

namespace {

uint32_t ReadLe(std::string_view bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

}  // namespace

std::string SiteIconImage(std::string_view file) {
  constexpr size_t kHeader = 6;
  constexpr size_t kEntry = 16;
  // Reserved 0, type 1 (icon) or 2 (cursor), then the count.
  if (file.size() < kHeader || ReadLe(file, 0, 2) != 0) return std::string(file);
  const uint32_t type = ReadLe(file, 2, 2);
  const uint32_t count = ReadLe(file, 4, 2);
  if ((type != 1 && type != 2) || count == 0 || file.size() < kHeader + count * kEntry) {
    return std::string(file);
  }
  // The entry to show: the smallest of 16 pixels or more, else the largest.
  int best = -1;
  uint32_t best_side = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = kHeader + i * kEntry;
    const uint32_t size = ReadLe(file, entry + 8, 4);
    const uint32_t offset = ReadLe(file, entry + 12, 4);
    if (offset > file.size() || size == 0 || size > file.size() - offset) continue;
    uint32_t side = static_cast<unsigned char>(file[entry]);
    if (side == 0) side = 256;
    const bool better = best < 0 || (side >= 16 && (best_side < 16 || side < best_side)) ||
                        (side < 16 && best_side < 16 && side > best_side);
    if (better) {
      best = static_cast<int>(i);
      best_side = side;
    }
  }
  if (best < 0) return std::string(file);
  const size_t entry = kHeader + static_cast<size_t>(best) * kEntry;
  const uint32_t size = ReadLe(file, entry + 8, 4);
  const uint32_t offset = ReadLe(file, entry + 12, 4);
  const std::string_view image = file.substr(offset, size);
  if (image.starts_with("\x89PNG\r\n\x1a\n")) return std::string(image);
  // A bitmap: an icon file of that entry alone, its data right after it.
  std::string single(file.substr(0, 4));
  single += std::string("\x01\x00", 2);
  single += file.substr(entry, 12);
  single += std::string("\x16\x00\x00\x00", 4);  // the data's offset: 6 + 16
  single += image;
  return single;
}

}  // namespace orv
