/*
 * Converts between OPML documents and feed-list entries. ReadOpml parses the bytes with libxml2
 * under a size limit and restrictive flags, checks for an opml root and walks every outline under
 * its body elements, reading names and addresses through Attribute, which keeps only literal text.
 * WriteOpml builds the document as a string, passing every value through AttributeText so the
 * output is UTF-8 with its line breaks kept. MergeFeeds appends only entries whose trimmed address
 * is new. Element and attribute names are matched without regard to ASCII case.
 */
#include "feeds/opml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <set>

#include "common/text.h"
#include "feeds/feed_list.h"

namespace orv {

namespace {

using DocPtr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// The node's name is lowercased before the comparison, so callers pass lowercase names, and
// <Outline> or <BODY> match too.
bool NameIs(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         AsciiLower(reinterpret_cast<const char*>(node->name)) == name;
}

// The attribute's text as the document wrote it. References to entities of
// the document's DTD stay out: they are untrusted and expanding them is
// what an entity bomb wants.
std::string Attribute(const xmlNode* element, const char* name) {
  // The first attribute whose lowercased name matches wins, and an absent attribute gives an empty
  // string. An entity reference inside the value is not a text node, so a value written as a&e;b
  // reads as ab.
  for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
    if (AsciiLower(reinterpret_cast<const char*>(attr->name)) != name) continue;
    std::string value;
    for (const xmlNode* part = attr->children; part; part = part->next) {
      if (part->type == XML_TEXT_NODE && part->content) {
        value += reinterpret_cast<const char*>(part->content);
      }
    }
    return value;
  }
  return "";
}

void CollectOutlines(const xmlNode* parent, ListEntries& feeds) {
  for (const xmlNode* node = parent->children; node; node = node->next) {
    if (!NameIs(node, "outline")) continue;
    // Only outlines with a non-blank xmlUrl become entries; their name falls back to the title,
    // then to the address itself.
    const std::string url = TrimBlanks(Attribute(node, "xmlurl"));
    if (!url.empty()) {
      std::string name = CollapseBlanks(Attribute(node, "text"));
      if (name.empty()) name = CollapseBlanks(Attribute(node, "title"));
      if (name.empty()) name = CollapseBlanks(url);
      feeds.push_back({name, 0, {url}});
    }
    // The XML library's nesting limit bounds this recursion.
    CollectOutlines(node, feeds);
  }
}

// Text as an attribute value: markup characters and line breaks as
// references, and the control characters XML cannot hold left out.
std::string AttributeText(const std::string& raw) {
  // Bytes that are not valid UTF-8 are read as Windows-1252 and converted, so the output matches
  // its UTF-8 declaration.
  const std::string text = IsValidUtf8(raw) ? raw : Cp1252ToUtf8(raw);
  std::string out;
  for (const char c : EscapeMarkup(text)) {
    switch (c) {
      // Tabs and line breaks become character references, because an XML reader turns literal ones
      // in an attribute value into spaces.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        // Other bytes below 0x20 are dropped. The bytes of multi-byte UTF-8 sequences are 0x80 and
        // above when read as unsigned, so they pass.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

}  // namespace

ListEntries ReadOpml(std::string_view bytes) {
  // Checked before parsing, which also keeps the size within the int that xmlReadMemory takes.
  if (bytes.size() > kMaxOpmlBytes) {
    throw OpmlError("The file is too large for a list of feeds.");
  }
  if (TrimBlanks(bytes).empty()) throw OpmlError("The file is empty.");
  // No XML_PARSE_NOENT (entities stay references), no DTD loading, no
  // network, and the library's default limits (no XML_PARSE_HUGE).
  DocPtr doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR),
             xmlFreeDoc);
  if (!doc) {
    const xmlError* error = xmlGetLastError();
    // libxml's last error message, with its blanks collapsed, is added to the text the user sees.
    std::string reason = error && error->message ? CollapseBlanks(error->message) : "";
    throw OpmlError("The file is not well-formed XML" + (reason.empty() ? "" : ": " + reason) +
                    ".");
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root || !NameIs(root, "opml")) {
    throw OpmlError("The file is not an OPML list of feeds.");
  }
  ListEntries feeds;
  // Only outlines inside a body child of the root are read; outlines anywhere else are ignored.
  for (const xmlNode* node = root->children; node; node = node->next) {
    if (NameIs(node, "body")) CollectOutlines(node, feeds);
  }
  return feeds;
}

std::string WriteOpml(const ListEntries& feeds, const std::string& title) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<opml version=\"2.0\">\n"
      "  <head>\n"
      "    <title>" +
      AttributeText(title) +
      "</title>\n"
      "  </head>\n"
      "  <body>\n";
  for (const ListEntry& feed : feeds) {
    // The same escaped caption is written as both text and title.
    const std::string name = AttributeText(feed.caption);
    out += "    <outline type=\"rss\" text=\"" + name + "\" title=\"" + name + "\" xmlUrl=\"" +
           AttributeText(FeedUrl(feed)) + "\"/>\n";
  }
  out +=
      "  </body>\n"
      "</opml>\n";
  return out;
}

FeedMerge MergeFeeds(ListEntries& list, const ListEntries& imported) {
  std::set<std::string> known;
  for (const ListEntry& feed : list) known.insert(TrimBlanks(FeedUrl(feed)));
  FeedMerge merge;
  for (const ListEntry& feed : imported) {
    // insert reports false for an address already known, including one seen earlier in imported.
    // With x in the list, importing "x ", y and y adds one entry and skips two.
    if (known.insert(TrimBlanks(FeedUrl(feed))).second) {
      list.push_back(feed);
      ++merge.added;
    } else {
      ++merge.skipped;
    }
  }
  return merge;
}

}  // namespace orv
