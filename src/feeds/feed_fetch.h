// Downloading one feed and reading it as it arrives: the step the reader and
// the ticker share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "feeds/feed_parser.h"

namespace orv {

class HttpService;

// A feed whose download failed, as opposed to one that came but cannot be
// read.
struct FeedDownloadError : FeedError {
  using FeedError::FeedError;
};

// The longest a feed's whole download may take, however steadily it comes.
inline constexpr int kFeedTimeLimitMs = 60000;

struct FeedFetchOptions {
  int time_limit_ms = kFeedTimeLimitMs;
  // Told the bytes received so far and the length the server announced
  // (-1 when none), after every piece.
  std::function<void(size_t received, long long length)> progress;
};

// Downloads the feed at `url` into `destination` and reads it as it arrives,
// relative links resolved against `url` and text decoded as the server or
// the document declares. Throws FeedDownloadError when the download fails
// (an HTTP status other than success, the network's reason, the time limit,
// an empty answer), FeedError when what came cannot be read; what() says
// which and why. The file is left for the caller.
std::vector<FeedItem> FetchFeed(HttpService& http, const std::string& url,
                                const std::string& destination,
                                const FeedFetchOptions& fetch_options = {});

}  // namespace orv
