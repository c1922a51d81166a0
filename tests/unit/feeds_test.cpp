// Feeds as the reader and the ticker read them: the parser, the digest, the
// ticker line and the feed list's own rules.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/page_links.h"
#include "feeds/feed_digest.h"
#include "feeds/feed_discovery.h"
#include "feeds/feed_list.h"
#include "feeds/feed_parser.h"
#include "feeds/opml.h"

namespace orv {
namespace {

// The first item has every field. The second has no date and no category, and its description is
// CDATA with surrounding white space, so the digest covers full and empty blocks.
constexpr char kTwoItems[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0">
  <channel>
    <title>World</title>
    <item>
      <title>First</title>
      <link>http://example.test/1</link>
      <description>One &amp; only</description>
      <pubDate>Mon</pubDate>
      <category>Politics</category>
    </item>
    <item>
      <title>Second</title>
      <link>http://example.test/2</link>
      <description>
        <![CDATA[<b>bold</b> & <i>raw</i>]]>
      </description>
    </item>
  </channel>
</rss>)";

// The digest is built as the reader builds it: a header, one block per item carrying the feed's
// name, a footer, then one joined text.
std::string Digest(const std::vector<FeedItem>& items, const std::string& name) {
  DigestLines lines;
  AddDigestHeader(lines);
  for (const FeedItem& item : items) AddDigestItem(lines, item, name);
  AddDigestFooter(lines);
  return JoinDigestLines(lines);
}

// Each item adds ten lines, and the header and footer add six, so two items make 26.
TEST(FeedDigest, TwoItemFeedGivesTheTwentySixLinesByteForByte) {
  const std::string expected =
      "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n"
      "<hr size=\"1\" noshade>\r\n"
      "<p><font size=\"4\">\r\n"
      "<p><a href=\"http://example.test/1\">First</a></p>\r\n"
      "</font></p>\r\n"
      "<p><font size=\"2\">\r\n"
      "<font size=\"3\" color=\"#FF0000\">Mon </font> <font size=\"3\" color=\"#0080FF\"> "
      "Politics </font>\r\n"
      "<font color=\"#008040\" size=\"4\"><strong>World</strong></font></font>\r\n"
      "<p><font size=\"3\">\r\n"
      "One & only\r\n"
      "</font></p>\r\n"
      "<hr size=\"1\" noshade>\r\n"
      "<p><font size=\"4\">\r\n"
      "<p><a href=\"http://example.test/2\">Second</a></p>\r\n"
      "</font></p>\r\n"
      "<p><font size=\"2\">\r\n"
      // No date and no category: the fixed pieces with two blanks between.
      "<font size=\"3\" color=\"#FF0000\"> </font> <font size=\"3\" color=\"#0080FF\">  "
      "</font>\r\n"
      "<font color=\"#008040\" size=\"4\"><strong>World</strong></font></font>\r\n"
      "<p><font size=\"3\">\r\n"
      // CDATA goes in unescaped, so its markup renders.
      "<b>bold</b> & <i>raw</i>\r\n"
      "</font></p>\r\n"
      "</BODY>\r\n</HTML>\r\n";
  const std::string digest = Digest(ParseFeed(kTwoItems), "World");
  EXPECT_EQ(digest, expected);
  size_t lines = 0;
  // Each CRLF ends one line, the last line included, so counting the pairs counts the lines.
  for (size_t at = digest.find("\r\n"); at != std::string::npos; at = digest.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 26u);
}

TEST(FeedDigest, TextKeepsItsOwnScriptAndNonLatinCharacters) {
  // Cyrillic and CJK text pass through the parser and the digest as unchanged UTF-8.
  const auto items =
      ParseFeed("<rss><channel><item><title>Новости 新闻</title></item></channel></rss>");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "Новости 新闻");
  EXPECT_NE(Digest(items, "Лента").find(">Новости 新闻</a>"), std::string::npos);
}

TEST(FeedDigest, ALinkCannotLeaveItsAttribute) {
  FeedItem item;
  item.link = "http://x.test/\" style=\"position:fixed";
  item.title = "T";
  // The quotes are percent-encoded as %22, so the href value cannot close early and add a style
  // attribute.
  EXPECT_NE(Digest({item}, "F").find("<a href=\"http://x.test/%22 style=%22position:fixed\">T</a>"),
            std::string::npos);
}

TEST(TickerText, WorldMonTueExample) {
  const auto items = ParseFeed(
      "<rss><channel><item><pubDate>Mon</pubDate><title>A</title></item>"
      "<item><title>B</title><pubDate>Tue</pubDate></item>"
      "<item><title>C</title></item></channel></rss>");
  // The head is three spaces, the feed's name and " ::: ". Each item is its date, ":  ", its title
  // and " :::    ". The date is found wherever it sits in the item, and a missing one leaves the
  // colon alone.
  EXPECT_EQ(TickerText("World", items), "   World ::: Mon:  A :::    Tue:  B :::    :  C :::    ");
  EXPECT_EQ(TickerText("Empty", {}), "   Empty ::: ");
}

// Items compare as five fields in brace order: title, link, description, date, category.
TEST(FeedParser, ItemsOfEachShape) {
  struct Case {
    const char* what;
    const char* xml;
    std::vector<FeedItem> items;
  };
  // RSS 1.0 items sit beside the channel, not inside it. Atom takes the alternate link over self,
  // and updated over published. XHTML content keeps its markup without the wrapping div. In RSS
  // 2.0, elements with another namespace's prefix are ignored, and comments and processing
  // instructions between items are passed over.
  const Case cases[] = {
      {"RSS 1.0: items beside the channel, Dublin Core date and subject",
       R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
            xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/">
          <channel rdf:about="x"><title>Chan</title><items/></channel>
          <item rdf:about="1"><title>One</title><link>http://a/1</link>
            <description>d1</description><dc:date>2024-01-01</dc:date><dc:subject>S</dc:subject></item>
          <!-- between items -->
          <item rdf:about="2"><title>Two</title><link>http://a/2</link></item>
        </rdf:RDF>)",
       {{"One", "http://a/1", "d1", "2024-01-01", "S"}, {"Two", "http://a/2", "", "", ""}}},
      {"Atom: alternate link, summary or content, updated or published, category term",
       R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>F</title>
          <entry><title>E1</title><link rel="self" href="http://s"/>
            <link rel="alternate" href="http://e/1"/><summary>S1</summary>
            <updated>U1</updated><published>P1</published><category term="T1"/></entry>
          <entry><title type="html">E2</title><link href="http://e/2"/>
            <content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><p>Hi <b>there</b></p></div></content>
            <published>P2</published></entry>
        </feed>)",
       {{"E1", "http://e/1", "S1", "U1", "T1"},
        {"E2", "http://e/2", "<p>Hi <b>there</b></p>", "P2", ""}}},
      {"RSS 2.0: comments among the items are passed over, prefixed fields are not ours",
       R"(<rss xmlns:media="m"><channel><title>C</title><item><title>A</title>
            <media:title>not this</media:title></item><!-- c --><?pi x?><item><title>B</title></item>
          </channel></rss>)",
       {{"A", "", "", "", ""}, {"B", "", "", "", ""}}},
      {"a channel without items", "<rss><channel><title>C</title></channel></rss>", {}},
  };
  for (const Case& c : cases) {
    // No address is given, so relative links have nothing to resolve against.
    EXPECT_EQ(ParseFeed(c.xml), c.items) << c.what;
  }
}

TEST(FeedParser, ReadsFeedsAsPeoplePublishThem) {
  struct Case {
    const char* what;
    const char* address;
    const char* xml;
    std::vector<FeedItem> items;
  };
  // A title keeps only its text, trimmed at the ends, with inner line breaks kept. HTML entities
  // such as &eacute; and &nbsp; are decoded. A guid serves as the link only when it is a
  // permalink, and a real link wins over it. The description wins over content:encoded. Atom
  // passes over an alternate link without href and takes the related one. Atom 0.3 prefers
  // modified over issued. base64 content is decoded across a line break, and text/plain content
  // comes out escaped. Relative links resolve against the item's xml:base, else against the feed's
  // address, but not inside comments or other attributes.
  const Case cases[] = {
      {"markup in fields: a title's text, a description's markup",
       "",
       R"(<rss><channel><item><title> A <b>bold</b>
            title </title><description>Text <p>with <i>it</i></p></description></item>
          <item><description>a<![CDATA[<u>b</u>]]>c</description></item></channel></rss>)",
       {{"A bold\n            title", "", "Text <p>with <i>it</i></p>", "", ""},
        {"", "", "a<u>b</u>c", "", ""}}},
      {"HTML entities XML does not define",
       "",
       "<rss><channel><item><title>Caf&eacute;&nbsp;&mdash;&amp;&#233;</title>"
       "<link>http://e/?a=1&amp;b=&copy;</link></item></channel></rss>",
       {{"Café\u00a0—&é", "http://e/?a=1&b=©", "", "", ""}}},
      {"RSS fallbacks: dc:title, permalink guid, content:encoded, dc:date",
       "",
       R"(<rss xmlns:dc="http://purl.org/dc/elements/1.1/"
            xmlns:content="http://purl.org/rss/1.0/modules/content/"><channel>
          <item><dc:title>DC</dc:title><guid>http://e/perma</guid>
            <content:encoded><![CDATA[<p>Enc</p>]]></content:encoded><dc:date>D</dc:date></item>
          <item><title>T</title><guid isPermaLink="false">tag:x</guid><link/></item>
          <item><title>Both</title><link>http://e/l</link><guid>http://e/g</guid>
            <description>d</description><content:encoded>c</content:encoded></item>
        </channel></rss>)",
       {{"DC", "http://e/perma", "<p>Enc</p>", "D", ""},
        {"T", "", "", "", ""},
        {"Both", "http://e/l", "d", "", ""}}},
      {"Atom: XHTML title, alternate link preferred, no href no link, text shown as text",
       "",
       R"(<feed xmlns="http://www.w3.org/2005/Atom">
          <entry><title type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">An <em>X</em></div></title>
            <link rel="self" href="http://s"/><link href="http://e/1"/>
            <summary type="text">a &lt;b&gt; b</summary><published>P</published></entry>
          <entry><title>T</title><link rel="related" href="http://e/r"/><link rel="alternate"/>
            <content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"> <p>x</p> </div></content></entry>
          <entry><title>N</title><link/><updated>U</updated></entry>
        </feed>)",
       {{"An X", "http://e/1", "a &lt;b&gt; b", "P", ""},
        {"T", "http://e/r", "<p>x</p>", "", ""},
        {"N", "", "", "U", ""}}},
      {"Atom 0.3: issued and modified, alternate link, base64, escaped and xml content",
       "",
       R"(<feed version="0.3" xmlns="http://purl.org/atom/ns#">
          <entry><title>Z</title><link rel="alternate" type="text/html" href="http://e/03"/>
            <issued>I</issued><modified>M</modified>
            <content type="text/html" mode="base64">PHA+QmFzZSA2NDwvcD4=</content></entry>
          <entry><title>E</title><issued>I2</issued>
            <content type="text/html" mode="escaped">&lt;b&gt;e&lt;/b&gt;</content></entry>
          <entry><content mode="xml"><div xmlns="http://www.w3.org/1999/xhtml"><b>x</b></div></content></entry>
          <entry><title>W</title><content type="text/plain" mode="base64">PHA+IldyYX
            BwZWQiPC9wPg</content></entry>
        </feed>)",
       {{"Z", "http://e/03", "<p>Base 64</p>", "M", ""},
        {"E", "", "<b>e</b>", "I2", ""},
        {"", "", "<b>x</b>", "", ""},
        {"W", "", "&lt;p&gt;&quot;Wrapped&quot;&lt;/p&gt;", "", ""}}},
      {"relative links against xml:base, else the feed's address",
       "http://feed.test/f/rss.xml",
       R"(<rss><channel>
          <item xml:base="http://other.test/dir/"><link>page.html</link>
            <description>&lt;a href="../up.html"&gt;u&lt;/a&gt; &lt;IMG SRC='/i.png'&gt;</description></item>
          <item><link> /two </link><description><![CDATA[<a href=rel>r</a><a
            href="http://abs.test/">a</a><!-- <a href="c"> --><p title="src=x">]]></description></item>
        </channel></rss>)",
       {{"", "http://other.test/dir/page.html",
         "<a href=\"http://other.test/up.html\">u</a> <IMG SRC='http://other.test/i.png'>", "", ""},
        {"", "http://feed.test/two",
         "<a href=http://feed.test/f/rel>r</a><a\n            href=\"http://abs.test/\">a</a>"
         "<!-- <a href=\"c\"> --><p title=\"src=x\">",
         "", ""}}},
  };
  for (const Case& c : cases) {
    // The address is empty for the cases that need no resolving.
    EXPECT_EQ(ParseFeed(c.xml, c.address), c.items) << c.what;
  }
}

// The reader writes a description's markup back from the parser's events:
// escapes, namespaces, comments, instructions, references to declared
// entities and CDATA come out as the document has them.
TEST(FeedParser, MarkupInADescriptionIsWrittenAsTheDocumentHasIt) {
  // The internal subset declares co, so "&co;" is well-formed. The description's markup comes back
  // exactly, including the x: prefix bound on rss and the SVG default namespace.
  const auto items = ParseFeed(R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY co "Company">]>
<rss xmlns:x="urn:x"><channel><item><title>By &co; <b>now</b></title><description>
<p class="a&amp;b" title="say &quot;hi&quot;&#10;then" x:k="v">&co; <!-- note --><?app go?><br/><![CDATA[a]]]]><![CDATA[>b]]></p>
<svg xmlns="http://www.w3.org/2000/svg"><circle r="1"/></svg></description></item></channel></rss>)");
  ASSERT_EQ(items.size(), 1u);
  // A declared entity's text is never expanded into a field's text.
  EXPECT_EQ(items[0].title, "By  now");
  // Two CDATA sections that meet are one, and their "]]>" cannot end it.
  EXPECT_EQ(items[0].description,
            "<p class=\"a&amp;b\" title=\"say &quot;hi&quot;&#10;then\" x:k=\"v\">&co; <!-- note "
            "--><?app go?><br/><![CDATA[a]]]]><![CDATA[>b]]></p>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"1\"/></svg>");
  // A prefix the document never bound is part of the name.
  EXPECT_THROW(ParseFeed("<rdf:RDF><item><title>x</title></item></rdf:RDF>"), FeedError);
}

// Only the start of each message is checked, because the malformed case goes on with the XML
// library's own detail. Empty input has its own message, while white space alone counts as
// malformed XML.
TEST(FeedParser, SaysWhyItCannotRead) {
  struct Case {
    const char* what;
    std::string xml;
    std::string message;  // the start of the message shown
  };
  const Case cases[] = {
      {"not well-formed", "<rss><channel><item></channel></rss>",
       "The feed is not well-formed XML: "},
      {"empty", "", "The feed is empty."},
      {"only white space", "  \n", "The feed is not well-formed XML: "},
      {"a web page", "<!DOCTYPE html><html><head><title>x</title></head><body><br></body></html>",
       std::string(kNotAFeed) + ": it is a web page."},
      {"another XML document", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
       std::string(kNotAFeed) + ": its document element is <svg>."},
  };
  for (const Case& c : cases) {
    try {
      ParseFeed(c.xml);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const FeedError& e) {
      // rfind starting at 0 can only match at position 0, so this is a prefix test.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
    }
  }
}

// The items of `bytes` given to the parser `piece` bytes at a time.
std::vector<FeedItem> ReadInPieces(std::string_view bytes, size_t piece,
                                   const std::string& charset = "") {
  // The first argument is the feed's address, left empty. The second is a charset; when it is
  // given, it overrides the document's declaration, as the windows-1252 case shows.
  FeedParser parser("", charset);
  // substr clips the last piece, so 10 bytes in pieces of 7 arrive as 7 then 3.
  for (size_t at = 0; at < bytes.size(); at += piece) parser.Feed(bytes.substr(at, piece));
  // Finish completes the document and returns its items. Feed itself can already throw, as the
  // size limit shows.
  return parser.Finish();
}

// Every way the bytes may arrive: whole, and in pieces of one to seven.
void ExpectSameInEveryPieces(const std::string& bytes, const std::string& charset,
                             const std::vector<FeedItem>& expected, const std::string& what) {
  // Sizes of 1, 2, 3, 5 and 7 split the byte order mark and multi-byte characters at different
  // offsets. bytes.size() sends everything in one piece.
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{7}, bytes.size()}) {
    try {
      EXPECT_EQ(ReadInPieces(bytes, piece, charset), expected) << what << " in pieces of " << piece;
    } catch (const FeedError& e) {
      ADD_FAILURE() << what << " in pieces of " << piece << ": " << e.what();
    }
  }
}

// Each UTF-16 code unit becomes two bytes, high byte first for big-endian, with an optional byte
// order mark in front.
std::string Encoded(const std::u16string& text, bool big_endian, bool mark) {
  std::string out = mark ? (big_endian ? "\xfe\xff" : "\xff\xfe") : "";
  for (char16_t c : text) {
    // For example, U+2014 gives high 0x20 and low 0x14, written as 20 14 big-endian and 14 20
    // little-endian.
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  }
  return out;
}

TEST(FeedParser, EveryEncodingGivesTheSameItemsHoweverTheBytesArrive) {
  const std::vector<FeedItem> expected = {{"Café — ü", "http://e/1", "", "", ""}};
  // The same document goes out in each encoding with ENC replaced in its declaration. é, the em
  // dash and &uuml; must all come out as the same UTF-8 title.
  const std::u16string text =
      u"<?xml version=\"1.0\" encoding=\"ENC\"?><rss><channel><item><title>Caf\u00e9 \u2014 "
      u"&uuml;</title><link>http://e/1</link></item></channel></rss>";
  auto with = [&](const std::u16string& encoding) {
    std::u16string out = text;
    out.replace(out.find(u"ENC"), 3, encoding);
    return out;
  };
  ExpectSameInEveryPieces(Encoded(with(u"UTF-16"), false, true), "", expected, "UTF-16LE");
  ExpectSameInEveryPieces(Encoded(with(u"UTF-16"), true, true), "", expected, "UTF-16BE");
  std::string utf32;
  // Two zero bytes before each big-endian code unit make UTF-32BE without a mark. This holds only
  // because every character here lies in the BMP.
  for (char16_t c : with(u"UCS-4")) utf32 += std::string("\0\0", 2) + Encoded({c}, true, false);
  ExpectSameInEveryPieces(utf32, "", expected, "UTF-32BE");
  const std::string latin =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?><rss><channel><item><title>Caf\xe9 \x97 "
      "&uuml;</title><link>http://e/1</link></item></channel></rss>";
  // In windows-1252, 0xE9 is é and 0x97 is the em dash, matching the expected title.
  ExpectSameInEveryPieces(latin, "", expected, "declared windows-1252");
  // The server's word wins over the document's.
  std::string undeclared = latin;
  // The declaration now claims UTF-8, which these bytes are not, so only the charset passed in can
  // give the expected title.
  undeclared.replace(undeclared.find("windows-1252"), 12, "UTF-8");
  ExpectSameInEveryPieces(undeclared, "windows-1252", expected, "windows-1252 from the server");
}

TEST(FeedParser, EveryFixtureOfTheFuzzCorpusReadsTheSameInPiecesAndWhole) {
  size_t fixtures = 0;
  // ORV_FEED_CORPUS is a macro naming the corpus folder; every entry in it is read.
  for (const auto& entry : std::filesystem::directory_iterator(ORV_FEED_CORPUS)) {
    // The target reads its input as OPML too; those seeds are no feeds.
    if (entry.path().filename().string().starts_with("opml")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The file is read in binary, so no byte is translated.
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(file.empty()) << entry.path();
    // The first byte is the fuzz target's piece size; the feed follows.
    const std::string bytes = file.substr(1);
    std::vector<FeedItem> whole;
    // The whole parse serves as the reference that every piece size must reproduce. It must not
    // throw and must find at least one item.
    EXPECT_NO_THROW(whole = ParseFeed(bytes)) << entry.path();
    EXPECT_FALSE(whole.empty()) << entry.path();
    ExpectSameInEveryPieces(bytes, "", whole, entry.path().filename().string());
    ++fixtures;
  }
  // At least ten fixtures must be read, so an empty or wrong folder fails here.
  EXPECT_GE(fixtures, 10u);
}

TEST(FeedParser, EntitiesAreNeverExpandedFromOutside) {
  // An external entity is not loaded (the file exists on every system),
  // and a field that refers to one is not a single text.
  const std::string xxe =
      "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
      "<rss><channel><item><title>&x;</title></item></channel></rss>";
  try {
    // Either outcome passes: an error, or one item whose title is empty because the entity's text
    // is not inserted.
    const auto items = ParseFeed(xxe);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "");
  } catch (const FeedError& e) {
    SUCCEED() << e.what();
  }
  // Nested entities that would grow to gigabytes are stopped by the limits.
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b'; c <= 'k'; ++c) {
    laughs += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><rss><channel><item><title>&k;</title></item></channel></rss>";
  try {
    // Nothing is checked on the result; the call only has to finish.
    ParseFeed(laughs);
  } catch (const FeedError&) {
  }
}

TEST(FeedParser, ReadsPieceByPieceAndRefusesMoreThan32MiB) {
  const std::string xml = kTwoItems;
  // Seven-byte pieces must give the same items as one whole parse.
  EXPECT_EQ(ReadInPieces(xml, 7), ParseFeed(xml));

  FeedParser big;
  big.Feed("<rss><channel><item><description>");
  // The open description takes 1 MiB blocks until the total passes 32 MiB, so a Feed call throws
  // before the document can end.
  const std::string block(1024 * 1024, 'x');
  EXPECT_THROW(
      {
        for (int i = 0; i < 33; ++i) big.Feed(block);
      },
      FeedError);
}

TEST(FeedParser, UndecodableTextIsRefusedWhereverThePiecesEnd) {
  // Read as UCS-4: "<", a name character, "<", then code points beyond
  // Unicode. Split after nine bytes, the parser once stopped at the bad
  // characters without an error and left a document with no element.
  const std::string xml("\0\0\0<\0\x0dY\x08\0\0\0<\0\x0dY\x8f\x8f\x8f\x73\x0d\x8f\x8f\x8f\x73\x0dg",
                        26);
  // Every split, and the whole input, must raise FeedError.
  for (size_t piece : {size_t{1}, size_t{4}, size_t{9}, xml.size()}) {
    EXPECT_THROW(ReadInPieces(xml, piece), FeedError) << "pieces of " << piece;
  }
}

TEST(FeedParser, ABrokenDeclarationIsRefusedWhereverThePiecesEnd) {
  // An encoding name cut by a line end. Given the declaration a part at a
  // time, the parser once let it pass and read the feed.
  const std::u16string text =
      u"<?xml version=\"1.0\" encoding=\"UCS\r4\"?>\n<rss><channel><item><title>T</title>"
      u"</item></channel></rss>";
  // Every character here is ASCII, so copying the code units one by one gives valid UTF-8.
  const std::string utf8(text.begin(), text.end());
  std::string utf32;
  for (char16_t c : text) utf32 += std::string("\0\0", 2) + Encoded({c}, true, false);
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-8", utf8}, {"UTF-16LE", Encoded(text, false, false)}, {"UTF-32BE", utf32}};
  for (const auto& [what, xml] : cases) {
    // Each piece size from 1 to 9 cuts the declaration at different places, and the whole text is
    // tried after.
    for (size_t piece = 1; piece <= 9; ++piece) {
      EXPECT_THROW(ReadInPieces(xml, piece), FeedError) << what << " in pieces of " << piece;
    }
    EXPECT_THROW(ParseFeed(xml), FeedError) << what << " whole";
  }
}

// from is the selected index and to the index the button moves it to. Up on the first entry wraps
// it to the end, and down on the last leaves it there. The result is the moved entry's new index,
// or -1 when nothing is selected.
TEST(FeedList, MoveAsTheButtonsDo) {
  struct Case {
    const char* what;
    int from;
    int to;
    std::string order;
    int selected;
  };
  const Case cases[] = {
      {"up on the first goes to the end", 0, -1, "BCDA", 3},
      {"up on the second", 1, 0, "BACD", 0},
      {"down on the first", 0, 2, "BACD", 1},
      {"down on the third", 2, 4, "ABDC", 3},
      {"down on the last stays last", 3, 5, "ABCD", 3},
      {"nothing selected", -1, -2, "ABCD", -1},
  };
  for (const Case& c : cases) {
    ListEntries list;
    for (const char* name : {"A", "B", "C", "D"})
      list.push_back({name, 0, {std::string("u") + name}});
    const int moved = MoveListEntry(list, c.from, c.to);
    std::string order;
    for (const ListEntry& e : list) {
      order += e.caption;
      // Each entry's sub-items must still be "u" plus its own caption, so a move never parts a
      // caption from its address.
      EXPECT_EQ(e.sub_items, std::vector<std::string>{"u" + e.caption}) << c.what;
    }
    EXPECT_EQ(order, c.order) << c.what;
    EXPECT_EQ(moved, c.selected) << c.what;
  }
}

TEST(FeedList, NamesMatchIgnoringTheCaseOfLatinLettersOnly) {
  // The first match wins: "news" finds "News" at index 1 before the exact "news" at 2. Only ASCII
  // letters fold, so "über" misses "Über", and a prefix such as "new" is no match.
  const ListEntries feeds = {
      {"Sport", 0, {"s"}}, {"News", 0, {"n1"}}, {"news", 0, {"n2"}}, {"Über", 0, {"u"}}};
  EXPECT_EQ(FindFeedByName(feeds, "news"), 1);
  EXPECT_EQ(FindFeedByName(feeds, "NEWS"), 1);
  EXPECT_EQ(FindFeedByName(feeds, "Über"), 3);
  EXPECT_EQ(FindFeedByName(feeds, "über"), -1);
  EXPECT_EQ(FindFeedByName(feeds, "new"), -1);
  // A feed's address is held as a sub-item; with none, FeedUrl gives an empty string.
  EXPECT_EQ(FeedUrl({"no url", 0, {}}), "");
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A link counts only when its rel holds the word "alternate", in any case, and its type is RSS or
// Atom, in any case and with parameters allowed. Its href must be http or https. A repeated
// address keeps only its first entry. Titles have white space collapsed and trimmed, and a missing
// title takes the page's title, collapsed too.
TEST(FeedDiscovery, OnlyRssAndAtomAlternatesOfTheWebAreFeeds) {
  const std::vector<PageLink> links = {
      {"stylesheet", "text/css", "http://site.test/a.css", ""},
      {"Alternate", "application/RSS+xml", "http://site.test/rss", "  News\n feed "},
      {"alternate", "application/atom+xml; charset=utf-8", "https://site.test/atom", ""},
      {"alternate home", "application/rss+xml", "http://site.test/rss", "Again"},
      {"alternates", "application/rss+xml", "http://site.test/no1", "Not the word"},
      {"alternate", "text/html", "http://site.test/fr", "French"},
      {"alternate", "application/rss+xml", "javascript:alert(1)", "Script"},
      {"alternate", "application/rss+xml", "file:///etc/passwd", "Local"},
      {"alternate", "application/rss+xml", "", "No address"},
  };
  EXPECT_EQ(DeclaredFeeds(links, "The  page"),
            (std::vector<PageFeed>{{"News feed", "http://site.test/rss"},
                                   {"The page", "https://site.test/atom"}}));
  // No links give no feeds.
  EXPECT_TRUE(DeclaredFeeds({}, "The page").empty());
}

// A record is one line of tab-separated fields, as the hand-built input below shows. Tabs,
// newlines and returns inside a value become spaces, so a value cannot start a field or a record.
// An all-empty link survives the round trip.
TEST(PageLinks, ValuesCannotMakeAnotherRecord) {
  const std::vector<PageLink> links = {
      {"alternate", "application/rss+xml", "http://a.test/", "Two\tlines\nof\rtitle"},
      {"", "", "", ""}};
  const std::vector<PageLink> read = ParsePageLinks(PageLinksText(links));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0],
            (PageLink{"alternate", "application/rss+xml", "http://a.test/", "Two lines of title"}));
  EXPECT_EQ(read[1], PageLink{});
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "alternate\ttype\thref\ttitle\n";
  // A thousand records are offered, and only kMaxPageLinks are kept.
  EXPECT_EQ(ParsePageLinks(many).size(), kMaxPageLinks);
}

TEST(Opml, NestedOutlinesFlattenInOrderAndFoldersGiveNothing) {
  // The caption takes text before title, then falls back to the address. Folders, and a
  // type="link" outline with only url, give nothing. Attribute names match in any case, as TEXT
  // and XMLURL show. Spaces around an address are trimmed, and the line break with the following
  // spaces in a caption collapses to one space.
  const std::string opml = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<opml version="2.0"><head><title>Mine</title></head><body>
  <outline text="First" title="Ignored" xmlUrl=" http://a.test/rss "/>
  <outline text="Folder">
    <outline title="Only a title" type="rss" xmlUrl="http://b.test/atom"/>
    <outline text="Deeper"><outline xmlUrl="http://c.test/feed"/></outline>
    <outline text="A web page" type="link" url="http://d.test/"/>
  </outline>
  <outline TEXT="Caf&#233; &amp; co
   news" XMLURL="http://e.test/f?a=1&amp;b=2"/>
</body></opml>)";
  // Nesting depth is dropped: feeds come out in document order however deeply they sit.
  EXPECT_EQ(ReadOpml(opml), (ListEntries{{"First", 0, {"http://a.test/rss"}},
                                         {"Only a title", 0, {"http://b.test/atom"}},
                                         {"http://c.test/feed", 0, {"http://c.test/feed"}},
                                         {"Caf\u00e9 & co news", 0, {"http://e.test/f?a=1&b=2"}}}));
}

TEST(Opml, SaysWhyItCannotRead) {
  // Each message must name its reason: empty input, malformed XML, a document element other than
  // opml, or more than kMaxOpmlBytes.
  const std::pair<std::string, std::string> cases[] = {
      {"", "empty"},
      {"<opml><body><outline", "not well-formed"},
      {"<rss version=\"2.0\"><channel/></rss>", "not an OPML"},
      {std::string(kMaxOpmlBytes + 1, ' '), "too large"},
  };
  for (const auto& [bytes, says] : cases) {
    try {
      ReadOpml(bytes);
      ADD_FAILURE() << "read: " << bytes.substr(0, 40);
    } catch (const OpmlError& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
}

TEST(Opml, HostileFilesReadNothingFromOutsideAndStayBounded) {
  // An external entity is never loaded (the file exists on every system).
  const std::string xxe =
      "<?xml version=\"1.0\"?><!DOCTYPE opml [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<opml><body><outline text=\"a&x;b\" xmlUrl=\"http://a.test/\"/></body></opml>";
  try {
    const ListEntries feeds = ReadOpml(xxe);
    // Either outcome passes: an error, or one feed whose caption shows no text from the external
    // file. "root" is looked for as a word that file holds on ordinary systems.
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_EQ(feeds[0].caption.find("root"), std::string::npos);
  } catch (const OpmlError&) {
  }
  // Entities that would grow to gigabytes in an attribute and in text.
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE opml [<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b'; c <= 'k'; ++c) {
    laughs += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += "\">";
  }
  laughs +=
      "]><opml><head><title>&k;</title></head><body>"
      "<outline text=\"&k;\" xmlUrl=\"http://a.test/&k;\"/></body></opml>";
  try {
    for (const ListEntry& feed : ReadOpml(laughs)) {
      EXPECT_LT(feed.caption.size() + FeedUrl(feed).size(), 1000u);
    }
  } catch (const OpmlError&) {
  }
  // Nesting deeper than the XML library allows is refused, not recursed.
  std::string deep = "<opml><body>";
  // 100000 nested outlines, each with an address, pass the XML library's depth limit, so ReadOpml
  // must throw.
  for (int i = 0; i < 100000; ++i) deep += "<outline xmlUrl=\"http://a.test/\">";
  for (int i = 0; i < 100000; ++i) deep += "</outline>";
  deep += "</body></opml>";
  EXPECT_THROW(ReadOpml(deep), OpmlError);
}

TEST(Opml, WrittenListReadsBackWithAPlainXmlParse) {
  // The captions hold XML's special characters, a tab and a control character, and the last feed
  // has no address, to test WriteOpml's escaping.
  const ListEntries feeds = {{"News & \"views\" <daily>", 0, {"http://a.test/rss?x=1&y=2"}},
                             {"Tab\there\x01", 0, {"https://b.test/atom"}},
                             {"No address", 0, {}}};
  const std::string opml = WriteOpml(feeds, "Mine");
  xmlDoc* doc =
      xmlReadMemory(opml.data(), static_cast<int>(opml.size()), nullptr, nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr) << opml;
  const xmlNode* root = xmlDocGetRootElement(doc);
  EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "opml");
  xmlChar* version = xmlGetProp(root, BAD_CAST "version");
  EXPECT_STREQ(reinterpret_cast<const char*>(version), "2.0");
  xmlFree(version);
  // Only outlines directly under body are collected, as (text, xmlUrl) pairs.
  std::vector<std::pair<std::string, std::string>> outlines;
  for (const xmlNode* body = root->children; body; body = body->next) {
    if (body->type != XML_ELEMENT_NODE || xmlStrcmp(body->name, BAD_CAST "body")) continue;
    for (const xmlNode* o = body->children; o; o = o->next) {
      if (o->type != XML_ELEMENT_NODE) continue;
      xmlChar* text = xmlGetProp(o, BAD_CAST "text");
      xmlChar* url = xmlGetProp(o, BAD_CAST "xmlUrl");
      outlines.emplace_back(reinterpret_cast<const char*>(text),
                            reinterpret_cast<const char*>(url));
      // Strings from xmlGetProp belong to the caller and are released with xmlFree.
      xmlFree(text);
      xmlFree(url);
    }
  }
  xmlFreeDoc(doc);
  // The control character is gone, since XML 1.0 cannot hold it. The tab reads back as a tab,
  // which attribute normalization allows only when it was written as a character reference. The
  // feed with no address still gets an empty xmlUrl.
  EXPECT_EQ(outlines, (std::vector<std::pair<std::string, std::string>>{
                          {"News & \"views\" <daily>", "http://a.test/rss?x=1&y=2"},
                          {"Tab\there", "https://b.test/atom"},
                          {"No address", ""}}));
  // Read back, a feed without an address is no feed.
  EXPECT_EQ(ReadOpml(opml),
            (ListEntries{{"News & \"views\" <daily>", 0, {"http://a.test/rss?x=1&y=2"}},
                         {"Tab here", 0, {"https://b.test/atom"}}}));
}

TEST(Opml, MergeSkipsAddressesAlreadyInTheListOrTheImport) {
  // An entry with no address takes no part in the comparison.
  ListEntries list = {{"A", 0, {"http://a.test/"}}, {"Empty", 0, {}}};
  const FeedMerge merge = MergeFeeds(list, {{"A again", 0, {" http://a.test/ "}},
                                            {"B", 0, {"http://b.test/"}},
                                            {"B twice", 0, {"http://b.test/"}},
                                            {"b in capitals", 0, {"http://B.test/"}}});
  EXPECT_EQ(merge.added, 2);
  EXPECT_EQ(merge.skipped, 2);
  EXPECT_EQ(list, (ListEntries{{"A", 0, {"http://a.test/"}},
                               {"Empty", 0, {}},
                               {"B", 0, {"http://b.test/"}},
                               {"b in capitals", 0, {"http://B.test/"}}}));
}

}  // namespace
}  // namespace orv
