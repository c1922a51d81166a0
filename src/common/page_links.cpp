/*
 * Writes links into the tab-and-line text form and reads them back. Flattened keeps every value
 * free of both separators, so each link stays one line of four fields.
 */
#include "common/page_links.h"

namespace orv {

namespace {

std::string Flattened(const std::string& value) {
  std::string out = value;
  for (char& c : out) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

}  // namespace

std::string PageLinksText(const std::vector<PageLink>& links) {
  std::string text;
  for (const PageLink& link : links) {
    text += Flattened(link.rel) + '\t' + Flattened(link.type) + '\t' + Flattened(link.href) + '\t' +
            Flattened(link.title) + '\n';
  }
  return text;
}

std::vector<PageLink> ParsePageLinks(std::string_view text) {
  std::vector<PageLink> links;
  // Empty lines are skipped and do not count toward kMaxPageLinks.
  while (!text.empty() && links.size() < kMaxPageLinks) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty()) continue;
    PageLink link;
    std::string* const fields[] = {&link.rel, &link.type, &link.href, &link.title};
    // Fields fill in order until the tabs run out, and text after a fourth tab is dropped.
    for (std::string* field : fields) {
      const size_t tab = line.find('\t');
      *field = std::string(line.substr(0, tab));
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
    links.push_back(std::move(link));
  }
  return links;
}

}  // namespace orv
