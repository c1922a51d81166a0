// The <link> elements of a page, as the engine reads them out of its
// document, and the plain text they travel in from the page's process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// One <link> element. `href` is already resolved against the document's
// base address; the other values are the attributes as written (untrusted).
struct PageLink {
  std::string rel;
  std::string type;
  std::string href;
  std::string title;
  bool operator==(const PageLink&) const = default;
};

// At most this many links of a page are read; a page of a million links
// does not make a million records.
inline constexpr size_t kMaxPageLinks = 200;

// The text form: one line per link, its four values (rel, type, href,
// title) separated by tabs. Tabs and line breaks inside a value become
// spaces on the way in, so no value can make another record.
std::string PageLinksText(const std::vector<PageLink>& links);
// Reads the text form back; a line with fewer values leaves the rest empty,
// and no more than kMaxPageLinks links are taken.
std::vector<PageLink> ParsePageLinks(std::string_view text);

}  // namespace orv
