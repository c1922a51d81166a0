/*
 * Picks out a page's feed links. A link is kept only when its rel, its type and its trimmed
 * address all pass, and a set of the addresses already taken keeps only the first link for each
 * address, with that link's name.
 */
#include "feeds/feed_discovery.h"

#include <cctype>
#include <set>

#include "common/text.h"

namespace orv {

namespace {

// Splits the lowered list on white space and looks for a whole word, so "Alternate stylesheet"
// holds "alternate" and "alternates" does not; `word` must be given in lower case.
bool HasWord(const std::string& list, const std::string& word) {
  const std::string lower = AsciiLower(list);
  size_t i = 0;
  while (i < lower.size()) {
    while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
    size_t end = i;
    while (end < lower.size() && !std::isspace(static_cast<unsigned char>(lower[end]))) ++end;
    if (lower.compare(i, end - i, word) == 0 && end > i) return true;
    i = end;
  }
  return false;
}

bool IsFeedType(const std::string& type) {
  // A media type may carry parameters ("; charset=utf-8").
  const std::string bare = AsciiLower(TrimBlanks(type.substr(0, type.find(';'))));
  return bare == "application/rss+xml" || bare == "application/atom+xml";
}

bool IsWebAddress(const std::string& url) {
  const std::string lower = AsciiLower(url);
  return lower.starts_with("http://") || lower.starts_with("https://");
}

}  // namespace

std::vector<PageFeed> DeclaredFeeds(const std::vector<PageLink>& links,
                                    const std::string& page_title) {
  std::vector<PageFeed> feeds;
  std::set<std::string> seen;
  for (const PageLink& link : links) {
    const std::string url = TrimBlanks(link.href);
    if (!HasWord(link.rel, "alternate") || !IsFeedType(link.type) || !IsWebAddress(url)) continue;
    if (!seen.insert(url).second) continue;
    std::string name = CollapseBlanks(link.title);
    if (name.empty()) name = CollapseBlanks(page_title);
    feeds.push_back({name, url});
  }
  return feeds;
}

}  // namespace orv
