/*
 * Runs one download and feeds its pieces to a parser as they arrive. The response callback refuses
 * a status outside 200 to 299 and notes the charset and announced length; the chunk callback makes
 * the parser on the first piece, with that charset, and keeps a parser error instead of throwing
 * it through the download. Once the download returns, a kept parser error is thrown first, then a
 * failed download, then an answer that brought no bytes.
 */
#include "feeds/feed_fetch.h"

#include <optional>
#include <string_view>

#include "platform/http_service.h"

namespace orv {

std::vector<FeedItem> FetchFeed(HttpService& http, const std::string& url,
                                const std::string& destination,
                                const FeedFetchOptions& fetch_options) {
  const std::string failed = "The feed \"" + url + "\" could not be downloaded";
  std::optional<FeedParser> parser;
  std::optional<FeedError> error;
  std::string charset;
  long long length = -1;
  std::string reason;
  DownloadOptions options;
  // The parser refuses a feed that is too large, with its own message.
  options.max_bytes = kMaxFeedBytes + kMaxFeedBytes / 2;
  options.durable = false;
  options.total_timeout_ms = fetch_options.time_limit_ms;
  options.failure = &reason;
  options.on_response = [&](const DownloadResponse& response) {
    // A file read from disk has no status.
    if (response.status != 0 && (response.status < 200 || response.status > 299)) {
      reason = "the server answered HTTP " + std::to_string(response.status) +
               (response.reason.empty() ? "" : " " + response.reason);
      return false;
    }
    charset = response.charset;
    length = response.length;
    return true;
  };
  options.on_chunk = [&](std::string_view chunk) {
    try {
      if (!parser) parser.emplace(url, charset);
      parser->Feed(chunk);
      if (fetch_options.progress) fetch_options.progress(parser->BytesSeen(), length);
      return true;
    } catch (const FeedError& e) {
      error = e;
      return false;
    }
  };
  const bool downloaded = http.DownloadToFile(url, destination, options);
  if (error) throw *error;
  if (!downloaded) {
    // The reason becomes the end of a sentence: a reason "timed out" gives "...could not be
    // downloaded: timed out."
    if (!reason.empty() && reason.back() != '.') reason += '.';
    throw FeedDownloadError(failed + (reason.empty() ? "." : ": " + reason));
  }
  if (!parser) throw FeedDownloadError(failed + ": the server sent an empty answer.");
  return parser->Finish();
}

}  // namespace orv
