// Downloading one feed and reading it as it arrives: the step the reader and
// the ticker share.
#pragma once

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

// Downloads the feed at `url` into `destination` and reads it as it arrives.
// Throws FeedError with the text the user is shown when the feed cannot be
// read, FeedDownloadError when it cannot be fetched. The file is left for
// the caller.
std::vector<FeedItem> FetchFeed(HttpService& http, const std::string& url,
                                const std::string& destination);

}  // namespace orv
