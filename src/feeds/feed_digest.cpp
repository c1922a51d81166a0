#include "feeds/feed_digest.h"

#include "common/text.h"

namespace orv {

void DigestLines::Add(std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) text_ += part;
  LineEnded();
}

void AddDigestHeader(DigestLines& lines) {
  for (const char* line : {"<HTML>", "<HEAD>", "</HEAD>", "<BODY>"}) lines.Add({line});
}

namespace {

// A link stays inside its quoted attribute: a quote in it is the same
// address written with its percent code.
void AppendQuotedLink(std::string& out, const std::string& link) {
  size_t from = 0;
  for (size_t quote = link.find('"'); quote != std::string::npos;
       from = quote + 1, quote = link.find('"', from)) {
    out.append(link, from, quote - from);
    out += "%22";
  }
  out.append(link, from, std::string::npos);
}

}  // namespace

void AddDigestItem(DigestLines& lines, const FeedItem& item, const std::string& feed_name) {
  lines.Add({"<hr size=\"1\" noshade>"});
  lines.Add({"<p><font size=\"4\">"});
  std::string& text = lines.Open();
  text += "<p><a href=\"";
  AppendQuotedLink(text, item.link);
  text += "\">";
  text += item.title;
  text += "</a></p>";
  lines.LineEnded();
  lines.Add({"</font></p>"});
  // This paragraph stays open; the next block's rule ends it. Its font is
  // closed after the feed's name: left open, every item would nest one
  // font deeper, and a long feed would take the engine minutes to lay out.
  lines.Add({"<p><font size=\"2\">"});
  lines.Add({"<font size=\"3\" color=\"#FF0000\">", item.pub_date,
             " </font> <font size=\"3\" color=\"#0080FF\"> ", item.category, " </font>"});
  lines.Add({"<font color=\"#008040\" size=\"4\"><strong>", feed_name, "</strong></font></font>"});
  lines.Add({"<p><font size=\"3\">"});
  lines.Add({item.description});
  lines.Add({"</font></p>"});
}

void AddDigestItems(DigestLines& lines, const std::vector<FeedItem>& items,
                    const std::string& feed_name, const std::function<void()>& pace) {
  // The fixed text of a block, and what its item brings.
  size_t bytes = 0;
  for (const FeedItem& item : items) {
    bytes += 400 + feed_name.size() + item.title.size() + item.link.size() +
             item.description.size() + item.pub_date.size() + item.category.size();
  }
  lines.Reserve(bytes);
  for (size_t i = 0; i < items.size(); ++i) {
    AddDigestItem(lines, items[i], feed_name);
    if (pace && i % 500 == 499) pace();
  }
}

void AddDigestFailure(DigestLines& lines, const std::string& feed_name, const std::string& reason) {
  lines.Add({"<hr size=\"1\" noshade><p><font color=\"#008040\" size=\"4\"><strong>",
             EscapeMarkup(feed_name), "</strong></font> <font size=\"3\" color=\"#FF0000\">",
             EscapeMarkup(reason), "</font></p>"});
}

void AddDigestFooter(DigestLines& lines) {
  lines.Add({"</BODY>"});
  lines.Add({"</HTML>"});
}

std::string JoinDigestLines(DigestLines lines) { return std::move(lines).Text(); }

std::string TickerText(const std::string& feed_name, const std::vector<FeedItem>& items) {
  std::string out = "   " + feed_name + " ::: ";
  for (const FeedItem& item : items) {
    out += item.pub_date;
    out += ":  ";
    out += item.title;
    out += " :::    ";
  }
  return out;
}

}  // namespace orv
