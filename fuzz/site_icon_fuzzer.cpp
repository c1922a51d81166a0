// libFuzzer target: taking a site icon's image out of arbitrary bytes. What
// comes out is never larger than what went in plus the one header it adds.
// Build and run with scripts/fuzz.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/site_icons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string image = orv::SiteIconImage(bytes);
  if (image.size() > size + 22) std::abort();
  return 0;
}
