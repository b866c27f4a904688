// EPUB books: small ones built for the exact case, and real ones written by
// pandoc and LibreOffice (fixtures/README.md says how).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "converter/readers/epub/book_package.h"
#include "converter/readers/epub/epub_reader.h"
#include "platform/unicode/utf8.h"
#include "tests/support/fixture_files.h"
#include "tests/support/zip_writer.h"

namespace scrivo {
namespace {

using testsupport::ZipMember;

// The container names OEBPS/content.opf, so a book that includes it must keep its package document
// under OEBPS/. Books built without this member have their package document found by its extension
// instead.
const char* const kContainer =
    R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">)"
    R"(<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>)"
    R"(</rootfiles></container>)";

// Wraps a body in a complete XHTML document whose head holds a title and any extra head markup.
// The title never appears in the expected texts, so nothing in the head is read as text;
// Chapter("<p>x</p>") reads as "x\r\n".
std::string Chapter(const std::string& body, const std::string& head = "") {
  return R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head><title>T</title>)" +
         head + "</head><body>" + body + "</body></html>";
}

// A package document with these manifest items (id, href) and spine ids.
std::string Opf(const std::vector<std::pair<std::string, std::string>>& items,
                const std::vector<std::string>& spine) {
  std::string opf = R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0"><manifest>)";
  // Every item gets the XHTML media type. Ids and hrefs go in unescaped, so a test can put a
  // percent-escape, a fragment or a ".." step into an href.
  for (const auto& [id, href] : items) {
    opf += "<item id=\"" + id + "\" href=\"" + href + "\" media-type=\"application/xhtml+xml\"/>";
  }
  opf += "</manifest><spine>";
  for (const std::string& id : spine) opf += "<itemref idref=\"" + id + "\"/>";
  return opf + "</spine></package>";
}

// Puts the mimetype member ahead of the caller's members and serves the zip bytes as a file named
// book.epub. Whether container.xml is present is left to the caller.
InputFile Book(std::vector<ZipMember> members) {
  members.insert(members.begin(), ZipMember{"mimetype", "application/epub+zip", false});
  const std::string zip = testsupport::BuildZip(members);
  return InputFile::FromBytes("book.epub", {zip.begin(), zip.end()});
}

// Returns "<null>" for a failed read, so in EXPECT_EQ a failure shows as a string no chapter could
// produce. maxText becomes the reader's text budget.
std::string Text(const InputFile& file, std::size_t maxText = limits::kMaxTextBytes) {
  const ReadResult result = EpubReader(maxText).Read(file);
  return result ? result.text : "<null>";
}

TEST(EpubBook, ChaptersInSpineOrderOnly) {
  const InputFile book = Book({
      {"META-INF/container.xml", kContainer},
      {"OEBPS/content.opf",
       Opf({{"nav", "nav.xhtml"}, {"c1", "text/one.xhtml"}, {"c2", "text/two%20b.xhtml#start"},
            {"c3", "../../outside.xhtml"}, {"gone", "missing.xhtml"}},
           {"c2", "gone", "c1", "c3", "unknown"})},
      {"OEBPS/nav.xhtml", Chapter("<nav><ol><li>Contents entry</li></ol></nav>")},
      {"OEBPS/text/one.xhtml", Chapter("<p>One</p>")},
      {"OEBPS/text/two b.xhtml", Chapter("<p>Two</p>")},
      {"outside.xhtml", Chapter("<p>Outside</p>")},
  });
  // The spine c2, gone, c1, c3, unknown gives only Two, then One. "text/two%20b.xhtml#start"
  // resolves to "OEBPS/text/two b.xhtml"; "gone" names a member the archive lacks; c3 resolves
  // outside the archive and "unknown" has no manifest item, and both are dropped without a word;
  // nav is not read because the spine does not list it.
  const ReadResult result = EpubReader().Read(book);
  EXPECT_EQ(result.text, "Two\r\nOne\r\n");
  EXPECT_TRUE(result.Partial());
  // Only the absent member is reported, by its path resolved against the package document's
  // folder, and that one warning makes the result partial.
  EXPECT_EQ(result.warnings, std::vector<std::string>{"OEBPS/missing.xhtml: missing"});
}

TEST(EpubBook, NavigationReadWhenTheSpineListsIt) {
  // Once the spine lists nav, its entries are ordinary text, read before c1 in spine order.
  const InputFile book = Book({
      {"content.opf", Opf({{"nav", "nav.xhtml"}, {"c1", "c1.xhtml"}}, {"nav", "c1"})},
      {"nav.xhtml", Chapter("<nav><ol><li>Contents entry</li></ol></nav>")},
      {"c1.xhtml", Chapter("<p>Body</p>")},
  });
  // No container: the package document is found by its extension.
  EXPECT_EQ(Text(book), "Contents entry\r\nBody\r\n");
}

TEST(EpubChapter, BlocksBreaksCellsAndEntities) {
  struct Case {
    const char* what;
    std::string chapter;
    std::string expected;
  };
  // In the ruby case the rt text goes in parentheses after its base, trimmed, so " きょう " becomes
  // (きょう), and rp is dropped. In the cut case, Chapter's fixed parts come to 116 characters before
  // the body, so 140 characters end right after </body>, leaving the second <p> and </html>
  // unclosed.
  const Case cases[] = {
      {"blocks as lines, inline elements joined, white space collapsed",
       Chapter("<h1>Title</h1><p>one <em>two</em>\n   three</p><div>four<p>five</p>six</div>"),
       "Title\r\none two three\r\nfour\r\nfive\r\nsix\r\n"},
      {"<br> breaks a line, twice gives an empty one",
       Chapter("<p>a<br/>b<br/><br/>c</p>"), "a\r\nb\r\n\r\nc\r\n"},
      {"head, scripts and styles left out; ruby as base(reading), without its rp",
       Chapter("<p>A<script>var x = 1;</script>B<style>p{}</style></p><p><ruby>漢<rp>(</rp><rt>かん</rt>"
               "<rp>)</rp></ruby>字 <ruby>東<rt>とう</rt>京<rt> きょう </rt></ruby></p>",
               "<style>body{}</style>"),
       "AB\r\n漢(かん)字 東(とう)京(きょう)\r\n"},
      {"table cells separated by tabs, their paragraphs on the row's line",
       Chapter("<table><tr><th>Name</th><th>Age</th></tr><tr><td><p>Ann</p><p>Lee</p></td><td>7</td></tr>"
               "</table>"),
       "Name\tAge\r\nAnn Lee\t7\r\n"},
      {"pre keeps its spaces and lines", Chapter("<pre>a   b\r\n  c</pre><p>d</p>"), "a   b\r\n  c\r\nd\r\n"},
      {"named entities without a DTD, numeric ones, no-break space as a blank",
       Chapter("<p>caf&eacute;&nbsp;&mdash; &#x65E5;&#26412; &amp; &unknownname;x &alpha; &minus; &hearts;</p>"),
       "café — 日本 & x α − ♥\r\n"},
      {"a prefix nobody declared is part of the name (pandoc's epub:type)",
       Chapter(R"(<p>Cited.<a href="#n1" epub:type="noteref">1</a> More.</p><section epub:type="footnotes">)"
               R"(<ol><li epub:type="footnote"><p>The note.</p></li></ol></section>)"),
       "Cited.1 More.\r\nThe note.\r\n"},
      {"named entities with the XHTML DTD",
       R"(<?xml version="1.0"?><!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" )"
       R"("http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd"><html xmlns="http://www.w3.org/1999/xhtml">)"
       R"(<body><p>&hellip;&rsquo;&trade;</p></body></html>)",
       "…’™\r\n"},
      {"a chapter cut short keeps its text", Chapter("<p>kept</p><p>cut").substr(0, 120 + 20),
       "kept\r\ncut\r\n"},
      {"footnote back-links are not text",
       Chapter(R"(<aside><p>Note. <a href="#r1" role="doc-backlink">↩︎</a></p></aside>)"), "Note.\r\n"},
  };
  for (const Case& c : cases) {
    // Each case is a one-chapter book without a container, so the expected text is exactly that
    // chapter's.
    const InputFile book = Book({{"content.opf", Opf({{"c", "c.xhtml"}}, {"c"})}, {"c.xhtml", c.chapter}});
    EXPECT_EQ(Text(book), c.expected) << c.what;
  }
}

// What cannot be read fails with the reason; a chapter that is missing or
// breaks off keeps what was read, names itself, and the book is partial.
TEST(EpubBook, ReasonsReachTheResult) {
  // Three chapters, a, b and c, in spine order; the cases below drop or damage some of them to see
  // which reasons come through.
  const std::string opf = Opf({{"a", "a.xhtml"}, {"b", "b.xhtml"}, {"c", "c.xhtml"}}, {"a", "b", "c"});
  struct Case {
    const char* what;
    InputFile book;
    ReadStatus status;
    std::string text;
    std::vector<std::string> reasons;  // the error, or the warnings
  };
  // The container case fails even though content.opf exists at the root, because the named
  // OEBPS/content.opf is absent and no fallback is tried. In the broken case </body> closes over
  // an open <p>, which the parser reports as a mismatched tag, yet "cut" is kept. An empty chapter
  // reads as an empty book, not as a failure.
  const Case cases[] = {
      {"not a zip archive", InputFile::FromBytes("x.epub", {'n', 'o', 't'}), ReadStatus::kFailed, "",
       {"not an EPUB book: not a zip archive"}},
      {"no package document", Book({{"c.xhtml", Chapter("<p>x</p>")}}), ReadStatus::kFailed, "",
       {"not an EPUB book: no package document (META-INF/container.xml names none)"}},
      {"the package document the container names is missing",
       Book({{"META-INF/container.xml", kContainer}, {"content.opf", opf}}), ReadStatus::kFailed, "",
       {"OEBPS/content.opf: missing"}},
      {"a missing chapter and a broken one",
       Book({{"content.opf", opf}, {"a.xhtml", Chapter("<p>one</p>")}, {"c.xhtml", Chapter("<p>kept</p><p>cut")}}),
       ReadStatus::kPartial, "one\r\nkept\r\ncut\r\n",
       {"b.xhtml: missing", "c.xhtml: mismatched tag at line 1"}},
      {"chapters that are not XHTML at all (as a DRM scheme leaves them)",
       Book({{"content.opf", Opf({{"c", "c.xhtml"}}, {"c"})}, {"c.xhtml", "\x93\xf1\x02garbage"},
             {"META-INF/encryption.xml", "<encryption/>"}}),
       ReadStatus::kFailed, "",
       {"no chapter could be read; the book is encrypted (META-INF/encryption.xml): c.xhtml: not well-formed "
        "(invalid token) at line 1"}},
      {"an empty chapter is an empty book",
       Book({{"content.opf", Opf({{"c", "c.xhtml"}}, {"c"})}, {"c.xhtml", Chapter("")}}), ReadStatus::kRead, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult result = EpubReader().Read(c.book);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.text, c.text);
    // A failed result is compared by its single error and any other by its warnings, so one list
    // of reasons serves both kinds of case.
    EXPECT_EQ(result.Failed() ? std::vector<std::string>{result.error} : result.warnings, c.reasons);
  }
}

TEST(EpubBook, FailuresAndBounds) {

  // Many chapters end with the document's budget; a chapter listed twice is
  // read once.
  std::string big;
  // Each paragraph is eight three-byte characters plus "\r\n", 26 bytes, so one chapter yields
  // 52000 bytes. The 100000-byte budget therefore runs out inside the second chapter.
  for (int i = 0; i < 2000; ++i) big += "<p>日本語のテキスト</p>";
  std::vector<ZipMember> members;
  std::vector<std::pair<std::string, std::string>> items;
  std::vector<std::string> spine;
  for (int i = 0; i < 50; ++i) {
    const std::string id = "c" + std::to_string(i);
    items.emplace_back(id, id + ".xhtml");
    // Every id is listed twice in a row in the spine.
    spine.insert(spine.end(), {id, id});
    members.emplace_back(id + ".xhtml", Chapter(big));
  }
  members.emplace_back("content.opf", Opf(items, spine));
  const InputFile book = Book(members);
  const ReadResult cut = EpubReader(100000).Read(book);
  EXPECT_TRUE(cut.Partial());
  EXPECT_EQ(cut.warnings, std::vector<std::string>{TextLimitReason(100000)});
  // The cut text stays within the budget, ends within 1000 bytes of it, and never stops inside a
  // UTF-8 sequence.
  EXPECT_LE(cut.text.size(), 100000u);
  EXPECT_GT(cut.text.size(), 99000u);
  EXPECT_TRUE(platform::unicode::IsValidUtf8(cut.text));

  // Item d's href "./c.xhtml#x" resolves to the same member as c. Repeats are therefore recognised
  // by resolved path, not by id, and three spine entries give one "once".
  const InputFile twice = Book({{"content.opf", Opf({{"c", "c.xhtml"}, {"d", "./c.xhtml#x"}}, {"c", "c", "d"})},
                                {"c.xhtml", Chapter("<p>once</p>")}});
  EXPECT_EQ(Text(twice), "once\r\n");

  // Thousands of chapters the archive lacks, in an archive of thousands of
  // entries: each is looked up once, by name.
  std::vector<ZipMember> many{{"c.xhtml", Chapter("<p>found</p>")}};
  std::vector<std::pair<std::string, std::string>> missing{{"c", "c.xhtml"}};
  // Empty filler members make the archive large, so each of the 30000 failed lookups has thousands
  // of names to search.
  for (int i = 0; i < 3000; ++i) many.emplace_back("filler" + std::to_string(i), "", false);
  // 30000 manifest items name members that do not exist; with c first, the spine holds 30001
  // entries.
  for (int i = 0; i < 30000; ++i) missing.emplace_back("m" + std::to_string(i), "m" + std::to_string(i) + ".xhtml");
  std::vector<std::string> order;
  for (const auto& item : missing) order.push_back(item.first);
  many.emplace_back("content.opf", Opf(missing, order));
  const ReadResult found = EpubReader().Read(Book(many));
  EXPECT_EQ(found.text, "found\r\n");
  // Each missing chapter a reason, up to a point.
  ASSERT_EQ(found.warnings.size(), 21u);
  EXPECT_EQ(found.warnings[0], "m0.xhtml: missing");
  EXPECT_EQ(found.warnings[20], "29980 more chapters missing or broken");
}

TEST(EpubBook, HrefsResolveInsideTheArchive) {
  struct Case {
    const char* base;
    const char* href;
    const char* expected;
  };
  // The href is joined to the package document's folder; "." and ".." steps and the fragment are
  // removed and %20 is decoded. A path that climbs above the archive root, an absolute path or a
  // URL gives "" instead of a name.
  const Case cases[] = {
      {"OEBPS/content.opf", "text/c1.xhtml", "OEBPS/text/c1.xhtml"},
      {"OEBPS/content.opf", "./a/../b%20c.xhtml#frag", "OEBPS/b c.xhtml"},
      {"content.opf", "c1.xhtml", "c1.xhtml"},
      {"OEBPS/content.opf", "../../etc/passwd", ""},
      {"OEBPS/content.opf", "/abs.xhtml", ""},
      {"OEBPS/content.opf", "http://example.com/c.xhtml", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(epub::ResolveHref(c.base, c.href), c.expected) << c.href;
}

// Joins the build-defined fixture folder and a file name.
std::string Fixture(const std::string& name) { return std::string(TEST_FIXTURE_DIR) + "/" + name; }

TEST(EpubRealBooks, PandocAndLibreOffice) {
  struct Case {
    const char* file;
    std::string expected;
  };
  const Case cases[] = {
      {"book.epub",
       "The Little Book\r\nA. Writer\r\nChapter One\r\n"
       "It was a dark and stormy night — the rain fell in torrents.1\r\n"
       "东京 and 東京都の天気は晴れです。\r\nfirst item\r\nsecond item\r\nFruit\tCount\r\napple\t3\r\n"
       "りんご\t5\r\nExcept at occasional intervals.\r\nChapter Two\r\nA line\r\nbroken here.\r\n"
       "code   block\r\n  indented\r\n"},
      {"japanese.epub",
       "吾輩は猫である\r\n吾輩は猫である。名前はまだ無い。\r\n"
       "どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。1\r\n"
       "名前\t年齢\r\n太郎\t12\r\n花子\t9\r\n夏目漱石の小説の冒頭。\r\n"},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    // Through the converter, under a name without its extension's case.
    DocumentConverter converter(Formats());
    ConvertOptions options;
    const auto text = converter.Convert(dir.Write(std::string("Book.EPUB"), testsupport::ReadFileBytes(Fixture(c.file))),
                                        options);
    ASSERT_TRUE(text) << c.file;
    EXPECT_EQ(text.encoding, TextEncoding::kUtf8);
    EXPECT_EQ(text.text, c.expected) << c.file;
  }
  // LibreOffice's export: one section, the footnotes as asides at its end.
  const auto file = InputFile::Open(Fixture("report.epub"));
  ASSERT_TRUE(file);
  // This book is read directly, and its text is checked by its start and by fragments found
  // anywhere. The note marker and the footnote text are thus checked where they land, without
  // fixing the whole text.
  const ReadResult result = EpubReader().Read(*file);
  ASSERT_TRUE(result);
  const std::string& text = result.text;
  EXPECT_TRUE(text.starts_with(
      "Report on the harvest\r\nThe first paragraph, in English.1 It goes on.\r\n東京都の天気は晴(は)れです。\r\n"));
  EXPECT_NE(text.find("Item\tCount\r\npears\t12\r\n"), std::string::npos);
  EXPECT_NE(text.find("1A footnote about apples."), std::string::npos);
}

// pandoc with a template made from its HTML one writes epub:type without
// declaring the prefix: every chapter is read to its end, notes included.
TEST(EpubRealBooks, PandocWithUndeclaredEpubPrefix) {
  const auto file = InputFile::Open(Fixture("notes.epub"));
  ASSERT_TRUE(file);
  const ReadResult result = EpubReader().Read(*file);
  // The streamed message shows the first warning, or the error when there are none, so a partial
  // read names what stopped it.
  EXPECT_EQ(result.status, ReadStatus::kRead) << (result.warnings.empty() ? result.error : result.warnings[0]);
  EXPECT_EQ(result.text,
            "Notes and Readings\r\nA. Writer\r\n"
            "First chapter\r\nFirst chapter\r\n"  // the template's title block, then the heading
            "A sentence with a note.1 The text goes on after the citation.\r\n"
            "日本語の漢字(かんじ)にはふりがながあります。\r\n"
            "The first note, with emphasis.\r\n"
            "Second chapter\r\nSecond chapter\r\n"
            "Another paragraph cites a second note.1\r\n"
            "First item\r\nSecond item\r\n"
            "The second note.\r\n");
  const DocumentMetadata& m = result.metadata;
  EXPECT_EQ(m.title, "Notes and Readings");
  EXPECT_EQ(m.author, "A. Writer");
  EXPECT_EQ(m.subject, "Footnotes");
  EXPECT_EQ(m.language, "en");
  EXPECT_EQ(m.created.size(), 20u);  // pandoc's time of making, "2026-12-15T23:50:39Z"
  // The book's one date serves as both created and modified.
  EXPECT_EQ(m.modified, m.created);
  // The publisher is the only extra entry; the fields read above are not repeated in extra.
  EXPECT_EQ(m.extra, (std::vector<std::pair<std::string, std::string>>{{"publisher", "Small Press"}}));
}

// The package document's metadata, EPUB 3 and EPUB 2 forms.
TEST(EpubBook, MetadataOfThePackageDocument) {
  // An EPUB 2 package with two titles, two creators, two subjects, two dated events and a
  // generator meta.
  const std::string opf =
      R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="2.0">)"
      R"(<metadata xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf">)"
      R"(<dc:title> The   Book </dc:title><dc:title>Subtitle</dc:title><dc:creator opf:role="aut">Ann</dc:creator>)"
      R"(<dc:creator>Bob</dc:creator><dc:subject>Fiction</dc:subject><dc:subject>Cats</dc:subject>)"
      R"(<dc:language>ja</dc:language><dc:date opf:event="publication">2011-05</dc:date>)"
      R"(<dc:date opf:event="modification">2012-01-02</dc:date><dc:publisher>Press</dc:publisher>)"
      R"(<dc:description>About cats.</dc:description><meta name="generator" content="Sigil 0.9"/>)"
      R"(</metadata><manifest><item id="c" href="c.xhtml" media-type="application/xhtml+xml"/></manifest>)"
      R"(<spine><itemref idref="c"/></spine></package>)";
  const ReadResult result = EpubReader().Read(Book({{"content.opf", opf}, {"c.xhtml", Chapter("<p>x</p>")}}));
  ASSERT_TRUE(result);
  const DocumentMetadata& m = result.metadata;
  // Only the first title counts, with its inner spaces collapsed and its ends trimmed. Creators
  // are joined with "; " and subjects with ", ".
  EXPECT_EQ(m.title, "The Book");
  EXPECT_EQ(m.author, "Ann; Bob");
  EXPECT_EQ(m.subject, "Fiction, Cats");
  EXPECT_EQ(m.language, "ja");
  // The publication event fills created and the modification event fills modified. The generator
  // meta becomes application, and publisher and description go to extra in document order.
  EXPECT_EQ(m.created, "2011-05");
  EXPECT_EQ(m.modified, "2012-01-02");
  EXPECT_EQ(m.application, "Sigil 0.9");
  EXPECT_EQ(m.extra,
            (std::vector<std::pair<std::string, std::string>>{{"publisher", "Press"}, {"description", "About cats."}}));
}

}  // namespace
}  // namespace scrivo
