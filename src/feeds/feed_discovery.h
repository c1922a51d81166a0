// The feeds a page declares in its head (<link rel="alternate"
// type="application/rss+xml" href=...>), which Add RSS offers for the page.
#pragma once

#include <string>
#include <vector>

#include "common/page_links.h"

namespace orv {

struct PageFeed {
  std::string name;
  std::string url;
  bool operator==(const PageFeed&) const = default;
};

// The feeds among `links`, in the page's order: links whose rel holds the
// word "alternate" and whose type is RSS or Atom, with an http or https
// address (an address given twice counts once). Each is named by its title,
// else by `page_title`, blanks collapsed.
std::vector<PageFeed> DeclaredFeeds(const std::vector<PageLink>& links,
                                    const std::string& page_title);

}  // namespace orv
