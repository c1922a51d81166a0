#include "feeds/feed_parser.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>

#include "common/text.h"

namespace orv {

namespace {

constexpr char kDublinCore[] = "http://purl.org/dc/elements/1.1/";
constexpr char kContentModule[] = "http://purl.org/rss/1.0/modules/content/";
constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";

const char* Chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

bool Is(const xmlChar* text, const char* name) {
  return text && std::strcmp(Chars(text), name) == 0;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string Trimmed(std::string text) {
  size_t end = text.size();
  while (end > 0 && IsSpace(text[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && IsSpace(text[begin])) ++begin;
  if (begin == 0 && end == text.size()) return text;
  return text.substr(begin, end - begin);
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

std::string Resolved(const std::string& link, const std::string& base) {
  if (link.empty() || base.empty()) return link;
  xmlChar* uri = xmlBuildURI(reinterpret_cast<const xmlChar*>(link.c_str()),
                             reinterpret_cast<const xmlChar*>(base.c_str()));
  std::string out = uri ? Chars(uri) : link;
  xmlFree(uri);
  return out;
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
  xmlEntity*& entity = (*made)[Chars(name)];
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

// An attribute's value as the parser hands it over while it leaves entity
// references alone: an ampersand comes as "&#38;", and a reference to an
// entity the document declares as "&name;". The text leaves such references
// out, as it does in elements; markup keeps them as written.
void AppendAttributeText(std::string& out, const xmlChar* begin, const xmlChar* end) {
  const char* at = Chars(begin);
  const char* stop = Chars(end);
  while (at < stop) {
    const char* amp = static_cast<const char*>(std::memchr(at, '&', stop - at));
    if (!amp) {
      out.append(at, stop);
      return;
    }
    out.append(at, amp);
    const char* semi = static_cast<const char*>(std::memchr(amp, ';', stop - amp));
    if (!semi) return;
    if (semi - amp == 4 && std::memcmp(amp, "&#38", 4) == 0) out += '&';
    at = semi + 1;
  }
}

// Text escaped as markup writes it in an element.
void AppendEscapedText(std::string& out, const char* text, size_t size) {
  const char* run = text;
  const char* stop = text + size;
  for (const char* c = text; c < stop; ++c) {
    const char* with = nullptr;
    switch (*c) {
      case '<':
        with = "&lt;";
        break;
      case '>':
        with = "&gt;";
        break;
      case '&':
        with = "&amp;";
        break;
      case '\r':
        with = "&#13;";
        break;
      default:
        continue;
    }
    out.append(run, c);
    out += with;
    run = c + 1;
  }
  out.append(run, stop);
}

// An attribute's value, as the parser hands it over, escaped for a quoted
// value in markup.
void AppendEscapedAttribute(std::string& out, const xmlChar* begin, const xmlChar* end) {
  for (const char* c = Chars(begin); c < Chars(end); ++c) {
    switch (*c) {
      case '&':
        if (end - reinterpret_cast<const xmlChar*>(c) >= 5 && std::memcmp(c, "&#38;", 5) == 0) {
          out += "&amp;";
          c += 4;
        } else {
          // A declared entity's reference, as written.
          const char* semi = static_cast<const char*>(std::memchr(c, ';', Chars(end) - c));
          if (!semi) return;
          out.append(c, semi + 1);
          c = semi;
        }
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += *c;
    }
  }
}

void AppendName(std::string& out, const xmlChar* prefix, const xmlChar* localname) {
  if (prefix) {
    out += Chars(prefix);
    out += ':';
  }
  out += Chars(localname);
}

// The fields of an item the reader may show. One element can be two of them
// (a "title" whose default namespace is Dublin Core's is also dc:title).
enum Slot : int {
  kTitle,
  kDcTitle,
  kLink,
  kGuid,
  kDescription,
  kEncoded,
  kPubDate,
  kDcDate,
  kCategory,
  kDcSubject,
  kSummary,
  kContent,
  kUpdated,
  kPublished,
  kModified,
  kIssued,
  kSlots
};

// What a field's element held: its text, and its children's markup where
// the field may show markup.
struct Capture {
  std::string text;
  std::string markup;
  bool want_markup = false;
  int child_elements = 0;
  bool first_child_is_div = false;
  // The markup of the first child element's content, from its start tag's
  // end to its end tag; empty when it had no content.
  size_t inner_begin = 0;
  size_t inner_end = 0;
  std::string type, mode, is_perma_link, term;
  // The element's base, its own xml:base included.
  std::string base;

  void Clear() {
    text.clear();
    markup.clear();
    want_markup = false;
    child_elements = 0;
    first_child_is_div = false;
    inner_begin = inner_end = 0;
    type.clear();
    mode.clear();
    is_perma_link.clear();
    term.clear();
    base.clear();
  }
  // The children's markup; `inner` takes that of a lone "div" child's
  // content instead, the way Atom wraps XHTML.
  std::string ChildMarkup(bool inner) const {
    if (inner && child_elements == 1 && first_child_is_div)
      return Trimmed(markup.substr(inner_begin, inner_end - inner_begin));
    return Trimmed(markup);
  }
  // A description: markup when it holds elements, else its text as written
  // (RSS descriptions carry HTML as escaped text or CDATA).
  std::string Description() const {
    return child_elements > 0 ? ChildMarkup(false) : Trimmed(text);
  }
  // Atom's text constructs and Atom 0.3's content modes.
  std::string AtomText() const {
    if (mode == "base64") {
      const std::string decoded = Trimmed(DecodeBase64(text));
      return type.rfind("text/plain", 0) == 0 ? EscapeMarkup(decoded) : decoded;
    }
    if (type == "xhtml" || mode == "xml") return ChildMarkup(true);
    if (type == "text" || type == "text/plain") return EscapeMarkup(Trimmed(text));
    return Description();
  }
  std::string LinksResolved(std::string shown) const {
    if (base.empty() || shown.find('<') == std::string::npos) return shown;
    return ResolveMarkupLinks(shown, base);
  }
};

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
  // The first bytes, held until there are enough to tell the encoding and
  // the XML declaration is whole (see HeadIsWhole).
  std::string head;
  // UTF-32 goes to the parser in whole characters only: its decoder loses
  // a character split between two pieces.
  size_t unit = 1;
  std::string carry;
  xmlParserCtxt* context = nullptr;
  bool failed = false;
  // What a callback could not throw through the XML library.
  std::exception_ptr error;
  std::vector<FeedItem> items;

  // The items are read from the parser's events as they come: no tree is
  // built, a long feed never stands whole in memory, and the work is spread
  // over the pieces as they arrive.
  //
  // Which elements are items follows the rules in feed_parser.h: an
  // element of the root's first child element that is an "item", or comes
  // after one (RSS 2.0); else the root's own "item" (RSS 1.0) or "entry"
  // (Atom) children.
  void StartElement(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int namespace_count, const xmlChar** namespaces, int attribute_count,
                    const xmlChar** attributes);
  void EndElement(const xmlChar* localname, const xmlChar* prefix);
  void Text(const char* text, size_t size, bool cdata);
  void Markup(const char* begin, const xmlChar* name, const xmlChar* rest, const char* end);

  bool IsWebPage() const;
  // Why the document gives no items, or "" for a feed.
  std::string NotAFeedReason() const;

  // The document element.
  bool root_seen = false;
  std::string root_name;
  bool feed_root = false;
  bool atom = false;
  // Elements open now; the document element is at depth 1.
  int depth = 0;
  // The root's first child element has begun; it is open now.
  bool first_child_seen = false;
  bool in_first_child = false;
  // The root's first child element held an item; from the first one on,
  // every element in it is read as one, and the root's own are not.
  bool channel_items = false;
  // The xml:base values of the open elements, innermost last, each with
  // its element's depth.
  std::vector<std::pair<int, std::string>> bases;
  // The base of the element open now.
  std::string Base() const;

  // The parser's callbacks.
  static Impl* ReaderOf(void* ctx);
  template <typename Step>
  static void Guarded(Impl* impl, Step step);
  static void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                             const xmlChar* uri, int namespace_count, const xmlChar** namespaces,
                             int attribute_count, int defaulted, const xmlChar** attributes);
  static void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                           const xmlChar* uri);
  static void OnText(void* ctx, const xmlChar* text, int size);
  static void OnCdata(void* ctx, const xmlChar* text, int size);
  static void OnReference(void* ctx, const xmlChar* name);
  static void OnComment(void* ctx, const xmlChar* text);
  static void OnInstruction(void* ctx, const xmlChar* target, const xmlChar* data);

 private:
  void BeginItem(bool atom_entry);
  void EndItem();
  void BeginField(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                  int attribute_count, const xmlChar** attributes);
  const Capture* Filled(Slot slot) const {
    return slot_[slot] < 0 ? nullptr : &captures_[slot_[slot]];
  }
  FeedItem RssItem() const;
  FeedItem AtomEntry() const;
  // Markup of the field being read.
  void CloseStartTag();
  void CloseCdata();

  // The item being read: its depth, 0 for none.
  int item_depth_ = 0;
  bool item_atom_ = false;
  std::array<int, kSlots> slot_{};
  std::vector<Capture> captures_;
  size_t captures_used_ = 0;
  // The item's child being read, when it is a field.
  Capture* field_ = nullptr;
  // An Atom entry's links: its alternate, else another.
  bool have_link_ = false, have_other_ = false;
  std::string link_href_, link_base_, other_href_, other_base_;
  // A start tag written up to its attributes waits for its end: ">" once
  // content follows, "/>" when none does. `tag_depth_` is its element's.
  bool tag_open_ = false;
  int tag_depth_ = 0;
  // A CDATA section is open in the markup, its content from here.
  bool in_cdata_ = false;
  size_t cdata_from_ = 0;
};

bool FeedParser::Impl::IsWebPage() const {
  if (root_seen &&
      xmlStrcasecmp(reinterpret_cast<const xmlChar*>(root_name.c_str()), BAD_CAST "html") == 0)
    return true;
  const xmlDoc* doc = context ? context->myDoc : nullptr;
  return doc && doc->intSubset && doc->intSubset->name &&
         xmlStrcasecmp(doc->intSubset->name, BAD_CAST "html") == 0;
}

// As the XML library reckons a base: the element's own xml:base, resolved
// against its ancestors' one by one, innermost first, then against the
// feed's own address; none when a step cannot be resolved. A base that
// becomes an absolute http, ftp or urn address stops there.
std::string FeedParser::Impl::Base() const {
  // Relative links resolve against the feed's own address.
  if (bases.empty()) return feed_root ? address : std::string();
  auto settled = [](const std::string& base) {
    return base.rfind("http://", 0) == 0 || base.rfind("ftp://", 0) == 0 ||
           base.rfind("urn:", 0) == 0;
  };
  auto step = [](const std::string& inner, const std::string& outer, std::string& out) {
    xmlChar* uri = xmlBuildURI(reinterpret_cast<const xmlChar*>(inner.c_str()),
                               reinterpret_cast<const xmlChar*>(outer.c_str()));
    if (!uri) return false;
    out = Chars(uri);
    xmlFree(uri);
    return true;
  };
  std::string base = bases.back().second;
  if (settled(base)) return base;
  for (size_t i = bases.size() - 1; i-- > 0;) {
    if (!step(base, bases[i].second, base)) return "";
    if (settled(base)) return base;
  }
  if (!feed_root || address.empty()) return base;
  return step(base, address, base) ? base : "";
}

std::string FeedParser::Impl::NotAFeedReason() const {
  if (IsWebPage()) return std::string(kNotAFeed) + ": it is a web page.";
  if (!feed_root) {
    return std::string(kNotAFeed) + ": its document element is <" + root_name + ">.";
  }
  return "";
}

void FeedParser::Impl::StartElement(const xmlChar* localname, const xmlChar* prefix,
                                    const xmlChar* uri, int namespace_count,
                                    const xmlChar** namespaces, int attribute_count,
                                    const xmlChar** attributes) {
  ++depth;
  if (depth == 1) {
    root_seen = true;
    root_name = Chars(localname);
    feed_root =
        !IsWebPage() && (Is(localname, "rss") || Is(localname, "RDF") || Is(localname, "feed"));
    atom = feed_root && !prefix && Is(localname, "feed");
  }
  for (int i = 0; i < attribute_count; ++i) {
    const xmlChar** a = attributes + 5 * i;
    if (Is(a[0], "base") && Is(a[2], kXmlNamespace)) {
      std::string base;
      AppendAttributeText(base, a[3], a[4]);
      bases.emplace_back(depth, std::move(base));
      break;
    }
  }
  if (!feed_root) return;
  if (depth == 2) {
    if (!first_child_seen) first_child_seen = in_first_child = true;
    if (!channel_items && !prefix && Is(localname, atom ? "entry" : "item")) BeginItem(atom);
    return;
  }
  if (depth == 3 && in_first_child && (channel_items || (!prefix && Is(localname, "item")))) {
    // An item of the channel; the root's first child, when read as an
    // item itself, is not one after all.
    channel_items = true;
    BeginItem(false);
    return;
  }
  if (!item_depth_ || depth <= item_depth_) return;
  if (depth == item_depth_ + 1) {
    BeginField(localname, prefix, uri, attribute_count, attributes);
    return;
  }
  if (!field_ || !field_->want_markup) return;
  Capture& f = *field_;
  CloseStartTag();
  CloseCdata();
  if (depth == item_depth_ + 2 && ++f.child_elements == 1)
    f.first_child_is_div = Is(localname, "div");
  f.markup += '<';
  AppendName(f.markup, prefix, localname);
  for (int i = 0; i < namespace_count; ++i) {
    const xmlChar* ns_prefix = namespaces[2 * i];
    const xmlChar* ns_uri = namespaces[2 * i + 1];
    f.markup += ns_prefix ? " xmlns:" : " xmlns";
    if (ns_prefix) f.markup += Chars(ns_prefix);
    f.markup += "=\"";
    if (ns_uri) AppendEscapedAttribute(f.markup, ns_uri, ns_uri + xmlStrlen(ns_uri));
    f.markup += '"';
  }
  for (int i = 0; i < attribute_count; ++i) {
    const xmlChar** a = attributes + 5 * i;
    f.markup += ' ';
    AppendName(f.markup, a[1], a[0]);
    f.markup += "=\"";
    AppendEscapedAttribute(f.markup, a[3], a[4]);
    f.markup += '"';
  }
  tag_open_ = true;
  tag_depth_ = depth;
}

void FeedParser::Impl::EndElement(const xmlChar* localname, const xmlChar* prefix) {
  if (field_ && depth > item_depth_ + 1 && field_->want_markup) {
    Capture& f = *field_;
    CloseCdata();
    const bool first_child = depth == item_depth_ + 2 && f.child_elements == 1;
    if (tag_open_) {
      tag_open_ = false;
      if (first_child) f.inner_begin = f.inner_end = f.markup.size();
      f.markup += "/>";
    } else {
      if (first_child) f.inner_end = f.markup.size();
      f.markup += "</";
      AppendName(f.markup, prefix, localname);
      f.markup += '>';
    }
  } else if (field_ && depth == item_depth_ + 1) {
    CloseStartTag();
    CloseCdata();
    field_ = nullptr;
  } else if (item_depth_ && depth == item_depth_) {
    EndItem();
  }
  if (depth == 2) in_first_child = false;
  if (!bases.empty() && bases.back().first == depth) bases.pop_back();
  --depth;
}

void FeedParser::Impl::Text(const char* text, size_t size, bool cdata) {
  if (!field_) return;
  Capture& f = *field_;
  f.text.append(text, size);
  if (!f.want_markup) return;
  CloseStartTag();
  if (!cdata) {
    CloseCdata();
    AppendEscapedText(f.markup, text, size);
    return;
  }
  if (!in_cdata_) {
    f.markup += "<![CDATA[";
    in_cdata_ = true;
    cdata_from_ = f.markup.size();
  }
  // Sections that follow one another are one, as in the document's text;
  // a "]]>" their joining makes is split so that it cannot end it.
  const size_t from = std::max(cdata_from_, f.markup.size() - std::min<size_t>(f.markup.size(), 2));
  f.markup.append(text, size);
  for (size_t at = f.markup.find("]]>", from); at != std::string::npos;
       at = f.markup.find("]]>", at + 15)) {
    f.markup.replace(at, 3, "]]]]><![CDATA[>");
  }
}

// A comment, a processing instruction or a reference to an entity the
// document declares, in a field's markup as written; never in its text.
void FeedParser::Impl::Markup(const char* begin, const xmlChar* name, const xmlChar* rest,
                              const char* end) {
  if (!field_ || !field_->want_markup) return;
  CloseStartTag();
  CloseCdata();
  std::string& out = field_->markup;
  out += begin;
  if (name) out += Chars(name);
  if (rest && *rest) {
    if (name) out += ' ';
    out += Chars(rest);
  }
  out += end;
}

void FeedParser::Impl::CloseStartTag() {
  if (!tag_open_) return;
  tag_open_ = false;
  Capture& f = *field_;
  f.markup += '>';
  if (tag_depth_ == item_depth_ + 2 && f.child_elements == 1) f.inner_begin = f.markup.size();
}

void FeedParser::Impl::CloseCdata() {
  if (!in_cdata_) return;
  in_cdata_ = false;
  field_->markup += "]]>";
}

void FeedParser::Impl::BeginItem(bool atom_entry) {
  item_depth_ = depth;
  item_atom_ = atom_entry;
  slot_.fill(-1);
  captures_used_ = 0;
  field_ = nullptr;
  tag_open_ = in_cdata_ = false;
  have_link_ = have_other_ = false;
}

void FeedParser::Impl::BeginField(const xmlChar* localname, const xmlChar* prefix,
                                  const xmlChar* uri, int attribute_count,
                                  const xmlChar** attributes) {
  // A feed's own fields are unprefixed: "title" in no namespace or in the
  // feed's default one, never "media:title" or "itunes:category".
  const bool own = !prefix;
  const bool dublin_core = Is(uri, kDublinCore);
  Slot slots[2];
  int count = 0;
  auto take = [&](bool match, Slot slot) {
    if (match && slot_[slot] < 0) slots[count++] = slot;
  };
  if (own && Is(localname, "title")) take(true, kTitle);
  if (dublin_core) {
    take(Is(localname, "title"), kDcTitle);
    take(Is(localname, "date"), kDcDate);
    take(!item_atom_ && Is(localname, "subject"), kDcSubject);
  }
  if (own && !item_atom_) {
    take(Is(localname, "link"), kLink);
    take(Is(localname, "guid"), kGuid);
    take(Is(localname, "description"), kDescription);
    take(Is(localname, "pubDate"), kPubDate);
    take(Is(localname, "category"), kCategory);
  }
  if (!item_atom_) take(Is(localname, "encoded") && Is(uri, kContentModule), kEncoded);
  if (own && item_atom_) {
    if (Is(localname, "link")) {
      // The alternate link: one marked so, or one without rel; else any.
      // A link without an address is no link.
      std::string href, rel;
      for (int i = 0; i < attribute_count; ++i) {
        const xmlChar** a = attributes + 5 * i;
        // Only the attributes of no prefix: "p:rel" is another one.
        if (a[1]) continue;
        if (Is(a[0], "href")) AppendAttributeText(href, a[3], a[4]);
        if (Is(a[0], "rel")) AppendAttributeText(rel, a[3], a[4]);
      }
      if (have_link_ || href.empty()) return;
      if (rel.empty() || rel == "alternate") {
        have_link_ = true;
        link_href_ = Trimmed(std::move(href));
        link_base_ = Base();
      } else if (!have_other_) {
        have_other_ = true;
        other_href_ = Trimmed(std::move(href));
        other_base_ = Base();
      }
      return;
    }
    take(Is(localname, "summary"), kSummary);
    take(Is(localname, "content"), kContent);
    take(Is(localname, "updated"), kUpdated);
    take(Is(localname, "published"), kPublished);
    take(Is(localname, "modified"), kModified);
    take(Is(localname, "issued"), kIssued);
    take(Is(localname, "category"), kCategory);
  }
  if (count == 0) return;
  if (captures_used_ == captures_.size()) captures_.emplace_back();
  Capture& f = captures_[captures_used_];
  f.Clear();
  for (int i = 0; i < count; ++i) slot_[slots[i]] = static_cast<int>(captures_used_);
  ++captures_used_;
  for (int i = 0; i < attribute_count; ++i) {
    const xmlChar** a = attributes + 5 * i;
    if (a[1]) continue;
    std::string* value = Is(a[0], "type")          ? &f.type
                         : Is(a[0], "mode")        ? &f.mode
                         : Is(a[0], "isPermaLink") ? &f.is_perma_link
                         : Is(a[0], "term")        ? &f.term
                                                   : nullptr;
    if (value) AppendAttributeText(*value, a[3], a[4]);
  }
  for (int i = 0; i < count; ++i) {
    const Slot s = slots[i];
    if (s == kLink || s == kGuid || s == kDescription || s == kEncoded || s == kSummary ||
        s == kContent) {
      f.base = Base();
      break;
    }
  }
  const bool atom_text = f.mode != "base64" && f.type != "text" && f.type != "text/plain";
  for (int i = 0; i < count; ++i) {
    const Slot s = slots[i];
    if (s == kDescription || s == kEncoded ||
        (item_atom_ && atom_text && (s == kTitle || s == kSummary || s == kContent)))
      f.want_markup = true;
  }
  field_ = &f;
}

void FeedParser::Impl::EndItem() {
  // Read only while the parse is sound; the document fails otherwise.
  if (context->wellFormed) items.push_back(item_atom_ ? AtomEntry() : RssItem());
  item_depth_ = 0;
  field_ = nullptr;
}

FeedItem FeedParser::Impl::RssItem() const {
  FeedItem out;
  const Capture* title = Filled(kTitle);
  if (!title) title = Filled(kDcTitle);
  if (title) out.title = Trimmed(title->text);
  const Capture* link = Filled(kLink);
  if (link) out.link = Trimmed(link->text);
  if (out.link.empty()) {
    // A guid is a permanent address of the item unless it says otherwise.
    const Capture* guid = Filled(kGuid);
    if (guid && guid->is_perma_link != "false") {
      link = guid;
      out.link = Trimmed(guid->text);
    }
  }
  if (link) out.link = Resolved(out.link, link->base);
  const Capture* description = Filled(kDescription);
  if (!description) description = Filled(kEncoded);
  if (description) out.description = description->LinksResolved(description->Description());
  // RSS 1.0 dates and subjects are Dublin Core elements.
  const Capture* date = Filled(kPubDate);
  if (!date) date = Filled(kDcDate);
  if (date) out.pub_date = Trimmed(date->text);
  const Capture* category = Filled(kCategory);
  if (!category) category = Filled(kDcSubject);
  if (category) out.category = Trimmed(category->text);
  return out;
}

FeedItem FeedParser::Impl::AtomEntry() const {
  FeedItem out;
  if (const Capture* title = Filled(kTitle)) {
    const std::string& type = title->type;
    out.title = type == "xhtml" || title->mode == "xml" || type == "text/plain" || type == "text"
                    ? Trimmed(title->text)
                    : Trimmed(title->AtomText());
  } else if (const Capture* dc_title = Filled(kDcTitle)) {
    out.title = Trimmed(dc_title->text);
  }
  if (have_link_) {
    out.link = Resolved(link_href_, link_base_);
  } else if (have_other_) {
    out.link = Resolved(other_href_, other_base_);
  }
  const Capture* text = Filled(kSummary);
  if (!text) text = Filled(kContent);
  if (text) out.description = text->LinksResolved(text->AtomText());
  const Capture* date = nullptr;
  for (Slot slot : {kUpdated, kPublished, kModified, kIssued, kDcDate}) {
    if (!date) date = Filled(slot);
  }
  if (date) out.pub_date = Trimmed(date->text);
  if (const Capture* category = Filled(kCategory)) out.category = Trimmed(category->term);
  return out;
}

namespace {

// A prefix the document never bound is part of the element's name, which
// is then in no namespace: <rdf:RDF> without its xmlns:rdf is no RDF root.
void UnboundPrefix(xmlParserCtxt* context, const xmlChar*& localname, const xmlChar*& prefix,
                   const xmlChar* uri) {
  if (!prefix || uri) return;
  if (const xmlChar* name = xmlDictQLookup(context->dict, prefix, localname)) {
    localname = name;
    prefix = nullptr;
  }
}

}  // namespace

// The parser's events reach the reader only from the document itself. The
// parser also runs them for the text of an entity the document declares, in
// a context of its own, when it first checks that text: those build the
// entity's nodes, as the library does, so that the text is read once and
// each later reference is only a reference. The reader leaves that text out.
FeedParser::Impl* FeedParser::Impl::ReaderOf(void* ctx) {
  auto* context = static_cast<xmlParserCtxt*>(ctx);
  auto* impl = static_cast<FeedParser::Impl*>(context->_private);
  return impl && impl->context == context ? impl : nullptr;
}

// Nothing may unwind through the XML library: the parse stops and the
// error is thrown once it has returned.
template <typename Step>
void FeedParser::Impl::Guarded(Impl* impl, Step step) {
  if (impl->error) return;
  try {
    step();
  } catch (...) {
    impl->error = std::current_exception();
    xmlStopParser(impl->context);
  }
}

void FeedParser::Impl::OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                                      const xmlChar* uri, int namespace_count,
                                      const xmlChar** namespaces, int attribute_count,
                                      int defaulted, const xmlChar** attributes) {
  Impl* impl = ReaderOf(ctx);
  if (!impl) {
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, namespace_count, namespaces, attribute_count,
                          defaulted, attributes);
    return;
  }
  Guarded(impl, [&] {
    UnboundPrefix(impl->context, localname, prefix, uri);
    impl->StartElement(localname, prefix, uri, namespace_count, namespaces, attribute_count,
                       attributes);
  });
}

void FeedParser::Impl::OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                                    const xmlChar* uri) {
  Impl* impl = ReaderOf(ctx);
  if (!impl) {
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
    return;
  }
  Guarded(impl, [&] {
    UnboundPrefix(impl->context, localname, prefix, uri);
    impl->EndElement(localname, prefix);
  });
}

void FeedParser::Impl::OnText(void* ctx, const xmlChar* text, int size) {
  Impl* impl = ReaderOf(ctx);
  if (!impl) {
    xmlSAX2Characters(ctx, text, size);
    return;
  }
  Guarded(impl, [&] { impl->Text(Chars(text), static_cast<size_t>(size), false); });
}

void FeedParser::Impl::OnCdata(void* ctx, const xmlChar* text, int size) {
  Impl* impl = ReaderOf(ctx);
  if (!impl) {
    xmlSAX2CDataBlock(ctx, text, size);
    return;
  }
  Guarded(impl, [&] { impl->Text(Chars(text), static_cast<size_t>(size), true); });
}

void FeedParser::Impl::OnReference(void* ctx, const xmlChar* name) {
  Impl* impl = ReaderOf(ctx);
  if (!impl) {
    xmlSAX2Reference(ctx, name);
    return;
  }
  Guarded(impl, [&] { impl->Markup("&", name, nullptr, ";"); });
}

// Comments and instructions of the declarations are the library's.
void FeedParser::Impl::OnComment(void* ctx, const xmlChar* text) {
  Impl* impl = ReaderOf(ctx);
  if (!impl || impl->context->inSubset) {
    xmlSAX2Comment(ctx, text);
    return;
  }
  Guarded(impl, [&] { impl->Markup("<!--", nullptr, text, "-->"); });
}

void FeedParser::Impl::OnInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  Impl* impl = ReaderOf(ctx);
  if (!impl || impl->context->inSubset) {
    xmlSAX2ProcessingInstruction(ctx, target, data);
    return;
  }
  Guarded(impl, [&] { impl->Markup("<?", target, data, "?>"); });
}

FeedParser::FeedParser(std::string address, std::string charset) : impl_(std::make_unique<Impl>()) {
  impl_->address = std::move(address);
  impl_->charset = std::move(charset);
}

FeedParser::~FeedParser() = default;

namespace {

// The parser reads an XML declaration it has only part of differently from
// the whole one: a broken declaration split across pieces can pass where
// read whole it fails. So a document that opens with "<?" is held until its
// "?>" is in (or 4 KiB are, far more than any declaration needs), in the
// encoding its first four bytes tell.
constexpr size_t kHeadLimit = 4096;

bool HeadIsWhole(std::string_view head) {
  if (head.size() < 4) return false;
  if (head.size() >= kHeadLimit) return true;
  // "<?" and "?>" as the encoding writes them, and the mark it may open with.
  std::string_view mark, open, close;
  switch (xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(head.data()), 4)) {
    case XML_CHAR_ENCODING_UTF8:
    case XML_CHAR_ENCODING_NONE:
      mark = "\xEF\xBB\xBF", open = "<?", close = "?>";
      break;
    case XML_CHAR_ENCODING_UTF16LE:
      mark = "\xFF\xFE", open = {"<\0?\0", 4}, close = {"?\0>\0", 4};
      break;
    case XML_CHAR_ENCODING_UTF16BE:
      mark = "\xFE\xFF", open = {"\0<\0?", 4}, close = {"\0?\0>", 4};
      break;
    case XML_CHAR_ENCODING_UCS4LE:
      mark = {"\xFF\xFE\0\0", 4}, open = {"<\0\0\0?\0\0\0", 8}, close = {"?\0\0\0>\0\0\0", 8};
      break;
    case XML_CHAR_ENCODING_UCS4BE:
      mark = {"\0\0\xFE\xFF", 4}, open = {"\0\0\0<\0\0\0?", 8}, close = {"\0\0\0?\0\0\0>", 8};
      break;
    default:
      return true;
  }
  if (head.starts_with(mark)) head.remove_prefix(mark.size());
  if (head.size() < open.size()) return false;
  if (!head.starts_with(open)) return true;
  return head.find(close, open.size()) != std::string_view::npos;
}

}  // namespace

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
  if (xmlSAXHandler* sax = impl_->context->sax) {
    // The document and its declarations are the library's own; the
    // content is the reader's, and no tree of it is built.
    sax->serror = KeepQuiet;
    sax->getEntity = LookUpEntity;
    sax->startElementNs = Impl::OnStartElement;
    sax->endElementNs = Impl::OnEndElement;
    sax->characters = Impl::OnText;
    sax->ignorableWhitespace = Impl::OnText;
    sax->cdataBlock = Impl::OnCdata;
    sax->reference = Impl::OnReference;
    sax->comment = Impl::OnComment;
    sax->processingInstruction = Impl::OnInstruction;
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
      if (impl_->IsWebPage()) throw FeedError(std::string(kNotAFeed) + ": it is a web page.");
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
    if (HeadIsWhole(impl_->head)) Start();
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
  if (!impl_->root_seen) throw FeedError(ParserMessage(impl_->context));
  const std::string not_a_feed = impl_->NotAFeedReason();
  if (!not_a_feed.empty()) throw FeedError(not_a_feed);
  return std::move(impl_->items);
}

std::vector<FeedItem> ParseFeed(std::string_view bytes, const std::string& address) {
  FeedParser parser(address);
  parser.Feed(bytes);
  return parser.Finish();
}

}  // namespace orv
