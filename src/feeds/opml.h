// Feed lists exchanged with other feed readers: OPML 2.0 outlines, each
// feed an <outline> with a text (or title) and an xmlUrl.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "favorites/list_file.h"

namespace orv {

// A file that cannot be read as OPML; what() is the text the user is shown.
struct OpmlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// No list of feeds comes near this; a larger file is refused unread.
inline constexpr size_t kMaxOpmlBytes = 8u * 1024 * 1024;

// The feeds of an OPML document as feed-list entries, in document order:
// every <outline> with an xmlUrl, however deep in other outlines, named by
// its text, else its title, else its address. Outlines without an address
// (folders) give nothing themselves. The document is read like a feed: no
// network, no DTD, no external entity, the XML library's limits on; entity
// references of the document's own DTD are left out of the values. Throws
// OpmlError for a document that is not well-formed or not OPML.
ListEntries ReadOpml(std::string_view bytes);

// `feeds` as an OPML 2.0 document (UTF-8) titled `title`, one outline per
// feed with text, title and xmlUrl.
std::string WriteOpml(const ListEntries& feeds, const std::string& title);

struct FeedMerge {
  int added = 0;
  int skipped = 0;
};

// Appends to `list` each of `imported` whose address (blanks at the ends
// aside) is not in it yet, in order; the others are counted as skipped.
FeedMerge MergeFeeds(ListEntries& list, const ListEntries& imported);

}  // namespace orv
