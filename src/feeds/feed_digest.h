// What a feed becomes: the reader's digest page, and the ticker's line.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "feeds/feed_parser.h"

namespace orv {

// The digest as it is built: its text, every line ended with CR LF as it
// is added, and how many lines it has.
class DigestLines {
 public:
  // One line made of `parts`.
  void Add(std::initializer_list<std::string_view> parts);
  size_t size() const { return count_; }
  // Room for about `bytes` more bytes.
  void Reserve(size_t bytes) {
    const size_t need = text_.size() + bytes;
    if (need > text_.capacity()) text_.reserve(std::max(need, 2 * text_.capacity()));
  }
  const std::string& Text() const& { return text_; }
  std::string Text() && { return std::move(text_); }
  // The text being built, for a line written in pieces; the one who writes
  // ends the line with LineEnded().
  std::string& Open() { return text_; }
  void LineEnded() {
    text_ += "\r\n";
    ++count_;
  }

 private:
  std::string text_;
  size_t count_ = 0;
};
// How much of a digest's file is written in one go: a long digest is
// written between the window's events.
inline constexpr size_t kDigestPieceBytes = 512 * 1024;

void AddDigestHeader(DigestLines& lines);
// The ten lines of one item's block. Title, link and description go in as
// they stand, so a description's markup renders as markup.
void AddDigestItem(DigestLines& lines, const FeedItem& item, const std::string& feed_name);
// Every item's block; `pace`, when given, runs after every few hundred.
void AddDigestItems(DigestLines& lines, const std::vector<FeedItem>& items,
                    const std::string& feed_name, const std::function<void()>& pace = {});
// One line in place of the items of a feed that cannot be read: its name
// and the reason, both shown as text.
void AddDigestFailure(DigestLines& lines, const std::string& feed_name, const std::string& reason);
void AddDigestFooter(DigestLines& lines);
// The digest's text.
std::string JoinDigestLines(DigestLines lines);

// The ticker's line for the feed `feed_name`.
std::string TickerText(const std::string& feed_name, const std::vector<FeedItem>& items);

}  // namespace orv
