// Reading a news feed: RSS 2.0, RSS 1.0, Atom 1.0 and 0.3, fed piece by
// piece as it arrives, into the items the reader and the ticker show.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// One item (an Atom entry) as the reader shows it. Fields a feed leaves out
// are empty.
struct FeedItem {
  std::string title;
  std::string link;
  std::string description;
  std::string pub_date;
  std::string category;
  bool operator==(const FeedItem&) const = default;
};

// A feed that cannot be read; what() is the text the user is shown.
struct FeedError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// No feed comes near this; a larger one is refused before it is read.
inline constexpr size_t kMaxFeedBytes = 32u * 1024 * 1024;

// The message for a well-formed document that is no RSS or Atom feed.
inline constexpr char kNotAFeed[] = "The document is not a feed";

// Parses a feed as its bytes arrive. The parser trusts nothing: it never
// goes to the network, loads no DTD and no external entity, and keeps the
// XML library's limits on entity expansion and nesting. The items are the
// same however the bytes are split into pieces.
//
// Which items a feed has: when the document element's first child element
// holds an "item", that item and every element after it (RSS 2.0); else the
// document element's own "item" children (RSS 1.0) or "entry" children
// (Atom), from the first one on. Comments and other nodes that are not
// elements are passed over.
//
// A title, link, date or category is its element's text content, markup
// inside it left out, trimmed of white space at both ends; a description
// holding elements is taken as their markup. RSS falls back to dc:title,
// a permalink guid, content:encoded and dc:date; Atom takes the href of its
// alternate link (one without rel counts as alternate), the summary or else
// the content (type "xhtml" or mode "xml" as its markup, type "text" as
// escaped text, mode "base64" decoded), "updated", "published", "modified"
// or "issued" in that order, and the term of its "category". Every item
// link, and every href and src in a description, is resolved against the
// element's xml:base, else the feed's own address.
//
// Named HTML entities (&eacute;, &nbsp;) are read as their characters.
class FeedParser {
 public:
  // `address` is the feed's own address, the base of relative links; may
  // be empty. `charset`, when not empty, is the encoding the server
  // declared, which wins over the document's own declaration.
  explicit FeedParser(std::string address = "", std::string charset = "");
  ~FeedParser();
  FeedParser(const FeedParser&) = delete;
  FeedParser& operator=(const FeedParser&) = delete;

  // Takes the next piece. Throws FeedError once the feed exceeds
  // kMaxFeedBytes or is found not to be well-formed.
  void Feed(std::string_view chunk);
  // Ends the document and answers its items in document order. Throws
  // FeedError for a document that is empty, not well-formed or not a feed.
  // The items are read as their elements end, each piece's during its
  // Feed, so the work of a long feed is spread over its pieces and Finish
  // has little left to do.
  std::vector<FeedItem> Finish();

  size_t BytesSeen() const { return bytes_; }

 private:
  struct Impl;
  void Start();
  void Take(std::string_view chunk);
  void Push(std::string_view chunk, bool last);
  std::unique_ptr<Impl> impl_;
  size_t bytes_ = 0;
};

// The whole feed at once.
std::vector<FeedItem> ParseFeed(std::string_view bytes, const std::string& address = "");

// `markup` with the value of every href and src attribute resolved against
// `base`; values that are absolute or cannot be resolved stay as written.
std::string ResolveMarkupLinks(const std::string& markup, const std::string& base);

}  // namespace orv
