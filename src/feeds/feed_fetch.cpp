#include "feeds/feed_fetch.h"

#include <optional>
#include <string_view>

#include "platform/http_service.h"
#include "platform/main_loop.h"

namespace orv {

std::vector<FeedItem> FetchFeed(HttpService& http, const std::string& url,
                                const std::string& destination) {
  FeedParser parser;
  std::optional<FeedError> error;
  DownloadOptions options;
  // The parser refuses a feed that is too large, with its own message.
  options.max_bytes = kMaxFeedBytes + kMaxFeedBytes / 2;
  options.durable = false;
  options.on_chunk = [&](std::string_view chunk) {
    try {
      parser.Feed(chunk);
      return true;
    } catch (const FeedError& e) {
      error = e;
      return false;
    }
  };
  const bool downloaded = http.DownloadToFile(url, destination, options);
  if (error) throw *error;
  if (!downloaded) throw FeedDownloadError("The feed \"" + url + "\" could not be downloaded.");
  // A long feed's items are taken out with the window still answering.
  return parser.Finish([] { ProcessPendingEvents(); });
}

}  // namespace orv
