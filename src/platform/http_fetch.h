// The limits of fetching a small resource (a site icon) into memory; see
// SoupHttpService::Fetch.
#pragma once

#include <cstddef>

namespace orv {

struct FetchLimits {
  // A body larger than this is refused.
  size_t max_bytes = 1024 * 1024;
  // An exchange that sends nothing for this long is given up.
  int stall_timeout_s = 30;
};

}  // namespace orv
