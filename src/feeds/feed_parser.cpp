#include "feeds/feed_parser.h"

#include <libxml/HTMLparser.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>

#include "common/text.h"

namespace orv {

namespace {

const char* NameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

bool IsNamed(const xmlNode* node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && std::strcmp(NameOf(node), name) == 0;
}

// A feed's own fields are unprefixed: "title" in no namespace or in the
// feed's default one, never "media:title" or "itunes:category".
bool IsField(const xmlNode* node, const char* name) {
  return IsNamed(node, name) && (!node->ns || !node->ns->prefix);
}

bool InNamespace(const xmlNode* node, const char* name, const char* href) {
  return IsNamed(node, name) && node->ns && node->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), href) == 0;
}

constexpr char kDublinCore[] = "http://purl.org/dc/elements/1.1/";
constexpr char kContentModule[] = "http://purl.org/rss/1.0/modules/content/";

const xmlNode* FirstElement(const xmlNode* node) {
  while (node && node->type != XML_ELEMENT_NODE) node = node->next;
  return node;
}

template <typename Match>
const xmlNode* FindChild(const xmlNode* parent, Match match) {
  for (const xmlNode* c = parent->children; c; c = c->next) {
    if (match(c)) return c;
  }
  return nullptr;
}

const xmlNode* Field(const xmlNode* item, const char* name) {
  return FindChild(item, [name](const xmlNode* c) { return IsField(c, name); });
}

const xmlNode* DublinCore(const xmlNode* item, const char* name) {
  return FindChild(item, [name](const xmlNode* c) { return InNamespace(c, name, kDublinCore); });
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string Trimmed(std::string text) {
  size_t end = text.size();
  while (end > 0 && IsSpace(text[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && IsSpace(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

bool IsText(const xmlNode* node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// The text inside an element and its descendants. References to entities
// the document declares are left out: expanding them here would bypass the
// parser's limits.
void CollectText(const xmlNode* node, std::string& out) {
  for (const xmlNode* c = node->children; c; c = c->next) {
    if (IsText(c)) {
      if (c->content) out += reinterpret_cast<const char*>(c->content);
    } else if (c->type == XML_ELEMENT_NODE) {
      CollectText(c, out);
    }
  }
}

std::string TextOf(const xmlNode* element) {
  if (!element) return "";
  std::string out;
  CollectText(element, out);
  return Trimmed(std::move(out));
}

std::string Attribute(const xmlNode* element, const char* name) {
  xmlChar* value = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name));
  std::string out = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return out;
}

bool HasElementChild(const xmlNode* element) { return FirstElement(element->children) != nullptr; }

// The markup of an element's children, as written.
std::string ChildMarkup(const xmlNode* element) {
  std::string out;
  xmlBuffer* buffer = xmlBufferCreate();
  if (!buffer) throw FeedError("Out of memory");
  for (const xmlNode* c = element->children; c; c = c->next) {
    xmlBufferEmpty(buffer);
    if (xmlNodeDump(buffer, element->doc, const_cast<xmlNode*>(c), 0, 0) >= 0) {
      out.append(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                 static_cast<size_t>(xmlBufferLength(buffer)));
    }
  }
  xmlBufferFree(buffer);
  return Trimmed(std::move(out));
}

// Atom's base64 content comes wrapped in lines and may lack its padding.
std::string DecodeBase64(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c == '=') break;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
        c == '/') {
      digits += c;
    }
  }
  // A last single digit holds no whole byte.
  if (digits.size() % 4 == 1) digits.pop_back();
  while (digits.size() % 4 != 0) digits += '=';
  return Base64Decode(digits).value_or("");
}

// A description: markup when it holds elements, else its text as written
// (RSS descriptions carry HTML as escaped text or CDATA).
std::string DescriptionOf(const xmlNode* element) {
  if (!element) return "";
  return HasElementChild(element) ? ChildMarkup(element) : TextOf(element);
}

// Atom's text constructs and Atom 0.3's content modes.
std::string AtomTextOf(const xmlNode* element) {
  const std::string type = Attribute(element, "type");
  const std::string mode = Attribute(element, "mode");
  if (mode == "base64") {
    const std::string decoded = Trimmed(DecodeBase64(TextOf(element)));
    return type.rfind("text/plain", 0) == 0 ? EscapeMarkup(decoded) : decoded;
  }
  if (type == "xhtml" || mode == "xml") {
    const xmlNode* inner = FirstElement(element->children);
    if (inner && IsNamed(inner, "div") && !FirstElement(inner->next)) return ChildMarkup(inner);
    return ChildMarkup(element);
  }
  if (type == "text" || type == "text/plain") return EscapeMarkup(TextOf(element));
  return DescriptionOf(element);
}

std::string BaseOf(const xmlNode* node) {
  xmlChar* base = xmlNodeGetBase(node->doc, node);
  std::string out = base ? reinterpret_cast<const char*>(base) : "";
  xmlFree(base);
  return out;
}

std::string Resolved(const std::string& link, const std::string& base) {
  if (link.empty() || base.empty()) return link;
  xmlChar* uri = xmlBuildURI(reinterpret_cast<const xmlChar*>(link.c_str()),
                             reinterpret_cast<const xmlChar*>(base.c_str()));
  std::string out = uri ? reinterpret_cast<const char*>(uri) : link;
  xmlFree(uri);
  return out;
}

std::string LinkFrom(const xmlNode* element, const std::string& link) {
  return Resolved(link, element ? BaseOf(element) : "");
}

std::string DescriptionLinksResolved(const xmlNode* element, std::string markup) {
  if (!element || markup.find('<') == std::string::npos) return markup;
  const std::string base = BaseOf(element);
  return base.empty() ? markup : ResolveMarkupLinks(markup, base);
}

FeedItem RssItem(const xmlNode* item) {
  FeedItem out;
  const xmlNode* title = Field(item, "title");
  if (!title) title = DublinCore(item, "title");
  out.title = TextOf(title);
  const xmlNode* link = Field(item, "link");
  out.link = TextOf(link);
  if (out.link.empty()) {
    // A guid is a permanent address of the item unless it says otherwise.
    const xmlNode* guid = Field(item, "guid");
    if (guid && Attribute(guid, "isPermaLink") != "false") {
      link = guid;
      out.link = TextOf(guid);
    }
  }
  out.link = LinkFrom(link, out.link);
  const xmlNode* description = Field(item, "description");
  if (!description) {
    description =
        FindChild(item, [](const xmlNode* c) { return InNamespace(c, "encoded", kContentModule); });
  }
  out.description = DescriptionLinksResolved(description, DescriptionOf(description));
  // RSS 1.0 dates and subjects are Dublin Core elements.
  const xmlNode* date = Field(item, "pubDate");
  if (!date) date = DublinCore(item, "date");
  out.pub_date = TextOf(date);
  const xmlNode* category = Field(item, "category");
  if (!category) category = DublinCore(item, "subject");
  out.category = TextOf(category);
  return out;
}

FeedItem AtomEntry(const xmlNode* entry) {
  FeedItem out;
  const xmlNode* title = Field(entry, "title");
  if (title) {
    const std::string type = Attribute(title, "type");
    out.title = type == "xhtml" || Attribute(title, "mode") == "xml" || type == "text/plain" ||
                        type == "text"
                    ? TextOf(title)
                    : Trimmed(AtomTextOf(title));
  } else {
    out.title = TextOf(DublinCore(entry, "title"));
  }
  // The alternate link: one marked so, or one without rel; else any. A
  // link without an address is no link.
  const xmlNode* link = nullptr;
  const xmlNode* other = nullptr;
  for (const xmlNode* c = entry->children; c && !link; c = c->next) {
    if (!IsField(c, "link") || Attribute(c, "href").empty()) continue;
    const std::string rel = Attribute(c, "rel");
    if (rel.empty() || rel == "alternate") {
      link = c;
    } else if (!other) {
      other = c;
    }
  }
  if (!link) link = other;
  if (link) out.link = LinkFrom(link, Trimmed(Attribute(link, "href")));
  const xmlNode* text = Field(entry, "summary");
  if (!text) text = Field(entry, "content");
  if (text) out.description = DescriptionLinksResolved(text, AtomTextOf(text));
  const xmlNode* date = nullptr;
  for (const char* name : {"updated", "published", "modified", "issued"}) {
    if (!date) date = Field(entry, name);
  }
  if (!date) date = DublinCore(entry, "date");
  out.pub_date = TextOf(date);
  if (const xmlNode* category = Field(entry, "category"))
    out.category = Trimmed(Attribute(category, "term"));
  return out;
}

bool IsFeedRoot(const xmlNode* root) {
  return IsNamed(root, "rss") || IsNamed(root, "RDF") || IsNamed(root, "feed");
}

bool IsWebPage(xmlDoc* doc) {
  if (!doc) return false;
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (root && xmlStrcasecmp(root->name, BAD_CAST "html") == 0) return true;
  return doc->intSubset && doc->intSubset->name &&
         xmlStrcasecmp(doc->intSubset->name, BAD_CAST "html") == 0;
}

// Why a well-formed document gives no items, or "" for a feed.
std::string NotAFeedReason(xmlDoc* doc) {
  if (IsWebPage(doc)) return std::string(kNotAFeed) + ": it is a web page.";
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (!IsFeedRoot(root)) {
    return std::string(kNotAFeed) + ": its document element is <" + NameOf(root) + ">.";
  }
  return "";
}

std::string ParserMessage(xmlParserCtxt* context) {
  const xmlError* error = xmlCtxtGetLastError(context);
  if (!error || !error->message) return "The feed is not a well-formed XML document.";
  std::string text = error->message;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (error->line > 0) text += " (line " + std::to_string(error->line) + ")";
  return "The feed is not well-formed XML: " + text;
}

// Errors are kept in the context and told to the user by the program, not
// printed on stderr.
void KeepQuiet(void*, xmlErrorPtr) {}

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// An HTML entity XML does not define, as a predefined entity: the parser
// puts its characters in the text, as it does for &amp;. Made once for the
// process and never freed.
xmlEntity* HtmlEntity(const xmlChar* name) {
  const htmlEntityDesc* known = htmlEntityLookup(name);
  if (!known) return nullptr;
  // Never destroyed either, so the entities stay reachable to the end.
  static auto* lock = new std::mutex;
  static auto* made = new std::map<std::string, xmlEntity*>;
  const std::lock_guard<std::mutex> hold(*lock);
  xmlEntity*& entity = (*made)[reinterpret_cast<const char*>(name)];
  if (!entity) {
    std::string text;
    AppendUtf8(text, known->value);
    entity = xmlNewEntity(nullptr, name, XML_INTERNAL_PREDEFINED_ENTITY, nullptr, nullptr,
                          reinterpret_cast<const xmlChar*>(text.c_str()));
  }
  return entity;
}

xmlEntity* LookUpEntity(void* context, const xmlChar* name) {
  if (xmlEntity* declared = xmlSAX2GetEntity(context, name)) return declared;
  return HtmlEntity(name);
}

// Adjacent pieces of text or CDATA become one node, so that an item
// reads the same however its bytes were split as they arrived.
void MergeText(xmlNode* node) {
  for (xmlNode* c = node->children; c;) {
    xmlNode* next = c->next;
    if (c->type == XML_ELEMENT_NODE) {
      MergeText(c);
    } else if (next && next->type == c->type && IsText(c)) {
      xmlNodeAddContent(c, next->content);
      xmlUnlinkNode(next);
      xmlFreeNode(next);
      continue;
    }
    c = next;
  }
}

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool SameName(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != b[i]) return false;
  }
  return true;
}

// A resolved address in place of an attribute value: the characters that
// would end the value are escaped.
std::string ForAttribute(const std::string& uri, char quote) {
  std::string out;
  for (char c : uri) {
    if (c == quote || (quote == 0 && (IsSpace(c) || c == '>' || c == '"' || c == '\''))) {
      static const char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ResolveMarkupLinks(const std::string& markup, const std::string& base) {
  if (base.empty()) return markup;
  std::string out;
  out.reserve(markup.size() + 64);
  const size_t n = markup.size();
  size_t i = 0;
  auto skip_to = [&](const char* end) {
    const size_t at = markup.find(end, i);
    const size_t stop = at == std::string::npos ? n : at + std::strlen(end);
    out.append(markup, i, stop - i);
    i = stop;
  };
  while (i < n) {
    const size_t open = markup.find('<', i);
    if (open == std::string::npos || open + 1 >= n) {
      out.append(markup, i, std::string::npos);
      break;
    }
    out.append(markup, i, open - i);
    i = open;
    if (markup.compare(i, 4, "<!--") == 0) {
      skip_to("-->");
      continue;
    }
    if (!IsAsciiAlpha(markup[i + 1])) {
      out += '<';
      ++i;
      continue;
    }
    // A start tag: its name, then its attributes up to the closing '>'.
    size_t j = i + 1;
    while (j < n && !IsSpace(markup[j]) && markup[j] != '>' && markup[j] != '/') ++j;
    out.append(markup, i, j - i);
    i = j;
    while (i < n && markup[i] != '>') {
      if (IsSpace(markup[i]) || markup[i] == '/') {
        out += markup[i++];
        continue;
      }
      size_t name_end = i;
      while (name_end < n && !IsSpace(markup[name_end]) && markup[name_end] != '=' &&
             markup[name_end] != '>' && markup[name_end] != '/')
        ++name_end;
      if (name_end == i) ++name_end;
      const std::string_view name(markup.data() + i, name_end - i);
      out.append(markup, i, name_end - i);
      i = name_end;
      size_t k = i;
      while (k < n && IsSpace(markup[k])) ++k;
      if (k >= n || markup[k] != '=') continue;
      ++k;
      while (k < n && IsSpace(markup[k])) ++k;
      out.append(markup, i, k - i);
      i = k;
      if (i >= n) break;
      char quote = 0;
      size_t value_begin = i;
      size_t value_end;
      if (markup[i] == '"' || markup[i] == '\'') {
        quote = markup[i];
        value_begin = i + 1;
        value_end = markup.find(quote, value_begin);
        if (value_end == std::string::npos) value_end = n;
      } else {
        value_end = value_begin;
        while (value_end < n && !IsSpace(markup[value_end]) && markup[value_end] != '>') {
          ++value_end;
        }
      }
      std::string value = markup.substr(value_begin, value_end - value_begin);
      if (SameName(name, "href") || SameName(name, "src")) {
        const std::string resolved = Resolved(Trimmed(value), base);
        if (resolved != Trimmed(value)) value = ForAttribute(resolved, quote);
      }
      if (quote) out += quote;
      out += value;
      i = value_end;
      if (quote && i < n) out += markup[i++];
    }
    if (i < n) out += markup[i++];
  }
  return out;
}

struct FeedParser::Impl {
  ~Impl() {
    if (context) {
      if (context->myDoc) xmlFreeDoc(context->myDoc);
      context->myDoc = nullptr;
      xmlFreeParserCtxt(context);
    }
  }
  std::string address;
  std::string charset;
  // The first bytes, held until there are enough to tell the encoding.
  std::string head;
  // UTF-32 goes to the parser in whole characters only: its decoder loses
  // a character split between two pieces.
  size_t unit = 1;
  std::string carry;
  xmlParserCtxt* context = nullptr;
  bool failed = false;

  // Items are read as their elements end, while their nodes are fresh,
  // and their content is freed at once: a long feed never stands whole in
  // memory, and the work is spread over the pieces as they arrive.
  //
  // Which elements are items follows the rules in feed_parser.h: an
  // element of the root's first child element that is an "item", or comes
  // after one (RSS 2.0); else, once that first child has ended without
  // one, the root's own "item" (RSS 1.0) or "entry" (Atom) children.
  void ElementEnded(xmlNode* node);
  void Read(xmlNode* node, bool atom);
  // The parser's end of an element, then the item's reading.
  static void EndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                         const xmlChar* uri);
  std::vector<FeedItem> items;
  // Whether the document element is a feed's: unknown (-1), no, yes.
  int feed_root = -1;
  // The root's first child element held an item; from the first one on,
  // every element in it is read as one, and the root's own are not.
  bool channel_items = false;
  // What a callback could not throw through the XML library.
  std::exception_ptr error;
};

void FeedParser::Impl::ElementEnded(xmlNode* node) {
  xmlNode* parent = node->parent;
  if (!parent || parent->type != XML_ELEMENT_NODE) return;
  xmlDoc* doc = node->doc;
  xmlNode* root = xmlDocGetRootElement(doc);
  if (parent != root && parent->parent != root) return;
  if (feed_root < 0) {
    feed_root = NotAFeedReason(doc).empty() ? 1 : 0;
    // Relative links resolve against the feed's own address.
    if (feed_root && !address.empty()) {
      xmlFree(const_cast<xmlChar*>(doc->URL));
      doc->URL = xmlStrdup(reinterpret_cast<const xmlChar*>(address.c_str()));
    }
  }
  if (!feed_root) return;
  if (parent != root) {
    // Inside a child of the root: only its first child element holds items.
    if (parent != FirstElement(root->children)) return;
    if (channel_items || IsField(node, "item")) {
      channel_items = true;
      Read(node, false);
    }
    return;
  }
  if (channel_items) return;
  const bool atom = IsField(root, "feed");
  if (atom ? IsField(node, "entry") : IsField(node, "item")) Read(node, atom);
}

void FeedParser::Impl::Read(xmlNode* node, bool atom) {
  MergeText(node);
  items.push_back(atom ? AtomEntry(node) : RssItem(node));
  // The element stays, empty, as the parser may still refer to it; what
  // it held goes now.
  xmlNode* content = node->children;
  node->children = nullptr;
  node->last = nullptr;
  xmlFreeNodeList(content);
}

void FeedParser::Impl::EndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                                  const xmlChar* uri) {
  auto* context = static_cast<xmlParserCtxt*>(ctx);
  xmlNode* node = context->node;
  xmlSAX2EndElementNs(ctx, localname, prefix, uri);
  auto* impl = static_cast<FeedParser::Impl*>(context->_private);
  if (!impl || !node || impl->error || !context->wellFormed) return;
  try {
    impl->ElementEnded(node);
  } catch (...) {
    // Nothing may unwind through the XML library: the parse stops and the
    // error is thrown once it has returned.
    impl->error = std::current_exception();
    xmlStopParser(context);
  }
}

FeedParser::FeedParser(std::string address, std::string charset) : impl_(std::make_unique<Impl>()) {
  impl_->address = std::move(address);
  impl_->charset = std::move(charset);
}

FeedParser::~FeedParser() = default;

// Makes the parser once the first bytes are in: from its first four, the
// parser tells UTF-16 and UTF-32 from the rest.
void FeedParser::Start() {
  xmlCharEncodingHandler* declared =
      impl_->charset.empty() ? nullptr : xmlFindCharEncodingHandler(impl_->charset.c_str());
  const std::string head = std::move(impl_->head);
  impl_->head.clear();
  const size_t first = declared ? 0 : std::min<size_t>(head.size(), 4);
  if (head.size() >= 4) {
    const xmlCharEncoding found =
        xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(head.data()), 4);
    if (found == XML_CHAR_ENCODING_UCS4BE || found == XML_CHAR_ENCODING_UCS4LE ||
        found == XML_CHAR_ENCODING_UCS4_2143 || found == XML_CHAR_ENCODING_UCS4_3412)
      impl_->unit = 4;
  }
  impl_->context =
      xmlCreatePushParserCtxt(nullptr, nullptr, head.data(), static_cast<int>(first), nullptr);
  if (!impl_->context) throw FeedError("Out of memory");
  // No network, no DTD, no entity substitution (so no external entity is
  // ever fetched), and the default limits (no XML_PARSE_HUGE). White space
  // is kept: dropping it depends on what follows, which a piece may not
  // hold yet.
  int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
  if (declared) options |= XML_PARSE_IGNORE_ENC;
  xmlCtxtUseOptions(impl_->context, options);
  impl_->context->loadsubset = 0;
  impl_->context->replaceEntities = 0;
  impl_->context->validate = 0;
  impl_->context->_private = impl_.get();
  if (impl_->context->sax) {
    impl_->context->sax->serror = KeepQuiet;
    impl_->context->sax->getEntity = LookUpEntity;
    impl_->context->sax->endElementNs = Impl::EndElement;
  }
  if (declared) xmlSwitchToEncoding(impl_->context, declared);
  Take(std::string_view(head).substr(first));
}

void FeedParser::Push(std::string_view chunk, bool last) {
  do {
    const int piece = static_cast<int>(std::min<size_t>(chunk.size(), INT_MAX / 2));
    const int status =
        xmlParseChunk(impl_->context, chunk.data(), piece, last && piece == int(chunk.size()));
    if (impl_->error) {
      impl_->failed = true;
      std::rethrow_exception(impl_->error);
    }
    if (status != 0 || !impl_->context->wellFormed) {
      impl_->failed = true;
      if (IsWebPage(impl_->context->myDoc)) {
        throw FeedError(std::string(kNotAFeed) + ": it is a web page.");
      }
      throw FeedError(ParserMessage(impl_->context));
    }
    chunk.remove_prefix(static_cast<size_t>(piece));
  } while (!chunk.empty());
}

void FeedParser::Feed(std::string_view chunk) {
  if (impl_->failed) throw FeedError("The feed could not be read.");
  bytes_ += chunk.size();
  if (bytes_ > kMaxFeedBytes) {
    impl_->failed = true;
    throw FeedError("The feed is larger than 32 MiB and is not read.");
  }
  if (chunk.empty()) return;
  if (!impl_->context) {
    impl_->head.append(chunk);
    if (impl_->head.size() >= 4) Start();
    return;
  }
  Take(chunk);
}

void FeedParser::Take(std::string_view chunk) {
  if (impl_->unit == 1) {
    if (!chunk.empty()) Push(chunk, false);
    return;
  }
  impl_->carry.append(chunk);
  const size_t whole = impl_->carry.size() - impl_->carry.size() % impl_->unit;
  const std::string ready = impl_->carry.substr(0, whole);
  impl_->carry.erase(0, whole);
  if (!ready.empty()) Push(ready, false);
}

std::vector<FeedItem> FeedParser::Finish() {
  if (impl_->failed) throw FeedError("The feed could not be read.");
  if (bytes_ == 0) {
    impl_->failed = true;
    throw FeedError("The feed is empty.");
  }
  if (!impl_->context) Start();
  impl_->failed = true;
  Push(impl_->carry, true);
  // A parser stopped by characters it cannot decode may keep its document
  // marked well-formed, with no element in it: the element tells that it
  // did not get to the end.
  xmlDoc* doc = impl_->context->myDoc;
  if (!doc || !xmlDocGetRootElement(doc)) throw FeedError(ParserMessage(impl_->context));
  const std::string not_a_feed = NotAFeedReason(doc);
  if (!not_a_feed.empty()) throw FeedError(not_a_feed);
  return std::move(impl_->items);
}

std::vector<FeedItem> ParseFeed(std::string_view bytes, const std::string& address) {
  FeedParser parser(address);
  parser.Feed(bytes);
  return parser.Finish();
}

}  // namespace orv
