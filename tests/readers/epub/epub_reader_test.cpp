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

const char* const kContainer =
    R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">)"
    R"(<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>)"
    R"(</rootfiles></container>)";

std::string Chapter(const std::string& body, const std::string& head = "") {
  return R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head><title>T</title>)" +
         head + "</head><body>" + body + "</body></html>";
}

// A package document with these manifest items (id, href) and spine ids.
std::string Opf(const std::vector<std::pair<std::string, std::string>>& items,
                const std::vector<std::string>& spine) {
  std::string opf = R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0"><manifest>)";
  for (const auto& [id, href] : items) {
    opf += "<item id=\"" + id + "\" href=\"" + href + "\" media-type=\"application/xhtml+xml\"/>";
  }
  opf += "</manifest><spine>";
  for (const std::string& id : spine) opf += "<itemref idref=\"" + id + "\"/>";
  return opf + "</spine></package>";
}

InputFile Book(std::vector<ZipMember> members) {
  members.insert(members.begin(), ZipMember{"mimetype", "application/epub+zip", false});
  const std::string zip = testsupport::BuildZip(members);
  return InputFile::FromBytes("book.epub", {zip.begin(), zip.end()});
}

std::string Text(const InputFile& file, std::size_t maxText = limits::kMaxTextBytes) {
  EpubReader reader(maxText);
  const ExtractedText text = reader.Read(file);
  return text ? *text : "<null>";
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
  EpubReader reader;
  const ExtractedText text = reader.Read(book);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "Two\r\nOne\r\n");
  EXPECT_EQ(reader.LastError(), "OEBPS/missing.xhtml: missing");
}

TEST(EpubBook, NavigationReadWhenTheSpineListsIt) {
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
  const Case cases[] = {
      {"blocks as lines, inline elements joined, white space collapsed",
       Chapter("<h1>Title</h1><p>one <em>two</em>\n   three</p><div>four<p>five</p>six</div>"),
       "Title\r\none two three\r\nfour\r\nfive\r\nsix\r\n"},
      {"<br> breaks a line, twice gives an empty one",
       Chapter("<p>a<br/>b<br/><br/>c</p>"), "a\r\nb\r\n\r\nc\r\n"},
      {"head, scripts, styles and ruby readings left out",
       Chapter("<p>A<script>var x = 1;</script>B<style>p{}</style></p><p><ruby>漢<rp>(</rp><rt>かん</rt>"
               "<rp>)</rp></ruby>字</p>",
               "<style>body{}</style>"),
       "AB\r\n漢字\r\n"},
      {"table cells separated by tabs, their paragraphs on the row's line",
       Chapter("<table><tr><th>Name</th><th>Age</th></tr><tr><td><p>Ann</p><p>Lee</p></td><td>7</td></tr>"
               "</table>"),
       "Name\tAge\r\nAnn Lee\t7\r\n"},
      {"pre keeps its spaces and lines", Chapter("<pre>a   b\r\n  c</pre><p>d</p>"), "a   b\r\n  c\r\nd\r\n"},
      {"named entities without a DTD, numeric ones, no-break space as a blank",
       Chapter("<p>caf&eacute;&nbsp;&mdash; &#x65E5;&#26412; &amp; &unknownname;x</p>"),
       "café — 日本 & x\r\n"},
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
    const InputFile book = Book({{"content.opf", Opf({{"c", "c.xhtml"}}, {"c"})}, {"c.xhtml", c.chapter}});
    EXPECT_EQ(Text(book), c.expected) << c.what;
  }
}

TEST(EpubBook, FailuresAndBounds) {
  EXPECT_EQ(Text(InputFile::FromBytes("x.epub", {'n', 'o', 't'})), "<null>");
  EXPECT_EQ(Text(Book({{"c.xhtml", Chapter("<p>x</p>")}})), "<null>");  // no package document
  // Chapters that are not XHTML at all (as a DRM scheme leaves them).
  EXPECT_EQ(Text(Book({{"content.opf", Opf({{"c", "c.xhtml"}}, {"c"})}, {"c.xhtml", "\x93\xf1\x02garbage"}})),
            "<null>");
  EXPECT_EQ(Text(Book({{"content.opf", Opf({{"c", "c.xhtml"}}, {"c"})}, {"c.xhtml", Chapter("")}})), "");

  // Many chapters end with the document's budget; a chapter listed twice is
  // read once.
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "<p>日本語のテキスト</p>";
  std::vector<ZipMember> members;
  std::vector<std::pair<std::string, std::string>> items;
  std::vector<std::string> spine;
  for (int i = 0; i < 50; ++i) {
    const std::string id = "c" + std::to_string(i);
    items.emplace_back(id, id + ".xhtml");
    spine.insert(spine.end(), {id, id});
    members.emplace_back(id + ".xhtml", Chapter(big));
  }
  members.emplace_back("content.opf", Opf(items, spine));
  const InputFile book = Book(members);
  const std::string text = Text(book, 100000);
  EXPECT_LE(text.size(), 100000u);
  EXPECT_GT(text.size(), 99000u);
  EXPECT_TRUE(platform::unicode::IsValidUtf8(text));

  const InputFile twice = Book({{"content.opf", Opf({{"c", "c.xhtml"}, {"d", "./c.xhtml#x"}}, {"c", "c", "d"})},
                                {"c.xhtml", Chapter("<p>once</p>")}});
  EXPECT_EQ(Text(twice), "once\r\n");

  // Thousands of chapters the archive lacks, in an archive of thousands of
  // entries: each is looked up once, by name.
  std::vector<ZipMember> many{{"c.xhtml", Chapter("<p>found</p>")}};
  std::vector<std::pair<std::string, std::string>> missing{{"c", "c.xhtml"}};
  for (int i = 0; i < 3000; ++i) many.emplace_back("filler" + std::to_string(i), "", false);
  for (int i = 0; i < 30000; ++i) missing.emplace_back("m" + std::to_string(i), "m" + std::to_string(i) + ".xhtml");
  std::vector<std::string> order;
  for (const auto& item : missing) order.push_back(item.first);
  many.emplace_back("content.opf", Opf(missing, order));
  EXPECT_EQ(Text(Book(many)), "found\r\n");
}

TEST(EpubBook, HrefsResolveInsideTheArchive) {
  struct Case {
    const char* base;
    const char* href;
    const char* expected;
  };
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
  const ExtractedText text = EpubReader().Read(*file);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with(
      "Report on the harvest\r\nThe first paragraph, in English.1 It goes on.\r\n東京都の天気は晴れです。\r\n"));
  EXPECT_NE(text->find("Item\tCount\r\npears\t12\r\n"), std::string::npos);
  EXPECT_NE(text->find("1A footnote about apples."), std::string::npos);
}

}  // namespace
}  // namespace scrivo
