// Text documents and presentations, built for the exact case.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "converter/readers/odf/odf_reader.h"
#include "platform/unicode/utf8.h"
#include "tests/readers/odf/odf_builder.h"

namespace scrivo {
namespace {

using odftest::Flat;
using odftest::Package;
using odftest::TextBody;

// A failed read returns "<null: " plus the error instead of an empty string. A failing comparison
// then shows why the read failed.
std::string Text(const InputFile& file) {
  const ReadResult result = OdfReader().Read(file);
  return result ? result.text : "<null: " + result.error + ">";
}

// Each case is wrapped by TextBody into a packaged .odt with no styles.xml, and is compared
// against the exact CRLF-terminated text. In the huge space case, 4294967296 is one past the
// 32-bit range, and the expected output caps the run at 1024 spaces. In the table case the covered
// cell still leaves an empty field before "d", and a row of only an empty cell gives no line.
TEST(OdfText, BodyInReadingOrder) {
  struct Case {
    const char* what;
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      {"paragraphs and headings, white space of the markup collapsed",
       "<text:h>Title</text:h><text:p>  one\n   two  </text:p><text:p/><text:p>三</text:p>",
       "Title\r\none two\r\n\r\n三\r\n"},
      {"spaces, tabs and line breaks as written",
       "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d <text:s/>e</text:p>",
       "a   b\tc\r\nd  e\r\n"},
      {"a huge space count is bounded",
       "<text:p>a<text:s text:c=\"4294967296\"/>b</text:p>", "a" + std::string(1024, ' ') + "b\r\n"},
      {"nested lists, spans and links",
       "<text:list><text:list-item><text:p>one <text:span>two</text:span></text:p><text:list>"
       "<text:list-item><text:p><text:a xlink:href=\"http://x/\">link</text:a></text:p>"
       "</text:list-item></text:list></text:list-item></text:list>",
       "one two\r\nlink\r\n"},
      {"tables: tab-separated, empty cells kept, paragraphs of a cell joined",
       "<table:table><table:table-row><table:table-cell><text:p>a</text:p><text:p>b</text:p>"
       "</table:table-cell><table:table-cell/><table:table-cell><text:p>c</text:p>"
       "</table:table-cell></table:table-row><table:table-row><table:covered-table-cell/>"
       "<table:table-cell><text:p>d</text:p></table:table-cell></table:table-row>"
       "<table:table-row><table:table-cell/></table:table-row></table:table>",
       "a b\t\tc\r\n\td\r\n"},
      {"a table in a cell is flattened into the cell",
       "<table:table><table:table-row><table:table-cell><table:table><table:table-row>"
       "<table:table-cell><text:p>x</text:p></table:table-cell><table:table-cell><text:p>y</text:p>"
       "</table:table-cell></table:table-row></table:table></table:table-cell><table:table-cell>"
       "<text:p>z</text:p></table:table-cell></table:table-row></table:table>",
       "x\ty\tz\r\n"},
      {"notes after the body, without their citation",
       "<text:p>Body<text:note text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
       "<text:note-body><text:p>Foot</text:p></text:note-body></text:note> text.</text:p>"
       "<text:p>End<text:note text:note-class=\"endnote\"><text:note-citation>i</text:note-citation>"
       "<text:note-body><text:p>Endnote</text:p></text:note-body></text:note></text:p>",
       "Body text.\r\nEnd\r\nFoot\r\nEndnote\r\n"},
      {"frames and shapes after the paragraph they are anchored in",
       "<text:p>Before<draw:frame><svg:title>alt</svg:title><draw:text-box><text:p>In frame</text:p>"
       "</draw:text-box></draw:frame> after</text:p><draw:custom-shape><text:p>Shape</text:p>"
       "</draw:custom-shape><text:p>Next</text:p>",
       "Before after\r\nIn frame\r\nShape\r\nNext\r\n"},
      {"tracked changes: deletions out, insertions in",
       "<text:tracked-changes><text:changed-region text:id=\"d1\"><text:deletion><office:change-info>"
       "<dc:creator>A</dc:creator></office:change-info><text:p>GONE</text:p></text:deletion>"
       "</text:changed-region><text:changed-region text:id=\"d2\"><text:deletion/></text:changed-region>"
       "<text:changed-region text:id=\"i1\"><text:insertion/></text:changed-region></text:tracked-changes>"
       "<text:p>Kept<text:change text:change-id=\"d1\"/> and <text:change-start text:change-id=\"i1\"/>new"
       "<text:change-end text:change-id=\"i1\"/>.<text:change-start text:change-id=\"d2\"/> OLD</text:p>"
       "<text:p>WHOLE OLD PARAGRAPH</text:p><text:p>OLD<text:change-end text:change-id=\"d2\"/>Rest</text:p>",
       "Kept and new.\r\nRest\r\n"},
      {"comments and index templates out; ruby as base(reading); fields as shown",
       "<text:p>A<office:annotation><dc:creator>Me</dc:creator><text:p>comment</text:p>"
       "</office:annotation>B <text:ruby><text:ruby-base>漢字</text:ruby-base><text:ruby-text>かんじ"
       "</text:ruby-text></text:ruby> <text:date text:date-value=\"2026-12-15\">15.12.2026</text:date></text:p>"
       "<text:table-of-content><text:table-of-content-source><text:index-title-template>Template"
       "</text:index-title-template></text:table-of-content-source><text:index-body><text:p>Chapter\t1"
       "</text:p></text:index-body></text:table-of-content>",
       "AB 漢字(かんじ) 15.12.2026\r\nChapter 1\r\n"},
      {"text outside paragraphs and embedded objects is not read",
       "stray<text:p>in</text:p><draw:frame><draw:object><office:document><office:body><office:text>"
       "<text:p>embedded</text:p></office:text></office:body></office:document></draw:object></draw:frame>",
       "in\r\n"},
  };
  // Streaming `what` into the expectation names the failing case, since all cases share this one
  // line.
  for (const Case& c : cases) {
    EXPECT_EQ(Text(Package(TextBody(c.body))), c.expected) << c.what;
  }
}

// Expects headers first and footers last, each once, around the body and its notes. "Head" appears
// in both master pages but is kept once. The footer with style:display false and the master page's
// frame give nothing. "Page " loses its page number and its trailing space.
TEST(OdfText, HeadersAndFootersOnceAroundBodyAndNotes) {
  const std::string masters =
      "<style:master-page style:name=\"Standard\"><style:header><text:p>Head</text:p></style:header>"
      "<style:header-left><text:p>Left head</text:p></style:header-left>"
      "<style:footer><text:p>Page <text:page-number>1</text:page-number></text:p></style:footer>"
      "</style:master-page><style:master-page style:name=\"Other\"><style:header><text:p>Head</text:p>"
      "</style:header><style:footer style:display=\"false\"><text:p>Hidden</text:p></style:footer>"
      "<draw:frame><draw:text-box><text:p>master frame</text:p></draw:text-box></draw:frame>"
      "</style:master-page>";
  const std::string body = TextBody(
      "<text:p>Body<text:note><text:note-body><text:p>Note</text:p></text:note-body></text:note></text:p>");
  const std::string expected = "Head\r\nLeft head\r\nBody\r\nNote\r\nPage\r\n";
  EXPECT_EQ(Text(Package(body, masters)), expected);
  // The same masters and body as a flat document must give identical text, so both routes to
  // master pages are covered.
  EXPECT_EQ(Text(Flat("<office:master-styles>" + masters + "</office:master-styles><office:body>" +
                      body + "</office:body>")),
            expected);
}

// A document of tens of thousands of distinct page styles: each header is
// checked against those already kept through an index, not a walk over them.
TEST(OdfText, ManyDistinctHeadersKeptOnceEach) {
  std::string masters;
  std::string expected;
  // Every master page repeats "h0" as its left header, so "h0" must appear only once, ahead of h1
  // to h24999. With 25000 pages, a search of all kept headers for each new one would cost on the
  // order of 25000 squared comparisons.
  for (int i = 0; i < 25000; ++i) {
    const std::string head = "h" + std::to_string(i);
    masters += "<style:master-page><style:header><text:p>" + head +
               "</text:p></style:header><style:header-left><text:p>h0</text:p></style:header-left>"
               "</style:master-page>";
    expected += head + "\r\n";
  }
  EXPECT_EQ(Text(Package(TextBody("<text:p>Body</text:p>"), masters)), expected + "Body\r\n");
}

// The master page's placeholder text and its notes master must not appear. The slide's notes
// follow the slide's own frames, the table gives a tab-joined line, and the page thumbnail adds
// nothing.
TEST(OdfPresentation, SlidesInOrderEachWithItsNotesMastersLeftOut) {
  const std::string slides =
      "<office:presentation><draw:page draw:name=\"1\"><draw:frame presentation:class=\"title\">"
      "<draw:text-box><text:p>Title one</text:p></draw:text-box></draw:frame><draw:frame>"
      "<draw:text-box><text:list><text:list-item><text:p>Point</text:p></text:list-item></text:list>"
      "</draw:text-box></draw:frame><draw:frame><table:table><table:table-row><table:table-cell>"
      "<text:p>c1</text:p></table:table-cell><table:table-cell><text:p>c2</text:p></table:table-cell>"
      "</table:table-row></table:table></draw:frame><presentation:notes><draw:page-thumbnail/>"
      "<draw:frame><draw:text-box><text:p>Say hello</text:p></draw:text-box></draw:frame>"
      "</presentation:notes></draw:page><draw:page draw:name=\"2\"><draw:custom-shape>"
      "<text:p>二枚目</text:p></draw:custom-shape></draw:page></office:presentation>";
  const std::string masterPages =
      "<style:master-page style:name=\"Default\"><draw:frame><draw:text-box>"
      "<text:p>Click to edit</text:p></draw:text-box></draw:frame><presentation:notes><draw:frame>"
      "<draw:text-box><text:p>Notes master</text:p></draw:text-box></draw:frame></presentation:notes>"
      "</style:master-page>";
  const std::string expected = "Title one\r\nPoint\r\nc1\tc2\r\nSay hello\r\n二枚目\r\n";
  EXPECT_EQ(Text(Flat("<office:master-styles>" + masterPages + "</office:master-styles><office:body>" +
                      slides + "</office:body>",
                      "deck.fodp")),
            expected);
  // The slides go in as the body and the master pages into styles.xml, so the packaged route must
  // match the flat one.
  EXPECT_EQ(Text(Package(slides, masterPages, "deck.odp")), expected);
}

// What the text documents of other suites give: a repeated cell as often as it
// repeats, ordered lists numbered from their style, page numbers left out.
TEST(OdfText, RepeatedCellsListNumbersAndPageNumbers) {
  const std::string listStyles =
      "<text:list-style style:name=\"L1\">"
      "<text:list-level-style-number text:level=\"1\" style:num-format=\"1\" style:num-suffix=\".\"/>"
      "<text:list-level-style-number text:level=\"2\" style:num-format=\"a\" style:num-suffix=\")\"/>"
      "<text:list-level-style-number text:level=\"3\" style:num-format=\"i\" style:num-prefix=\"(\" "
      "style:num-suffix=\")\" text:display-levels=\"3\"/></text:list-style>"
      "<text:list-style style:name=\"L2\"><text:list-level-style-number text:level=\"1\" "
      "style:num-format=\"A\" text:start-value=\"3\" style:num-suffix=\".\"/></text:list-style>"
      "<text:list-style style:name=\"B\"><text:list-level-style-bullet text:level=\"1\" "
      "text:bullet-char=\"•\"/></text:list-style>";
  // Builds one list item holding a single paragraph; `attributes` must start with a space.
  const auto item = [](const std::string& text, const std::string& attributes = "") {
    return "<text:list-item" + attributes + "><text:p>" + text + "</text:p></text:list-item>";
  };
  struct Case {
    const char* what;
    std::string body;
    std::string expected;
  };
  // In the nested case, "deep" sits at level 3 of L1, whose display-levels is 3. Its label
  // therefore joins the numbers of all three levels: 3 from Third, c for the third item at level
  // 2, and i at level 3. That gives "(3.c.i)", with the prefix and suffix of level 3 only. In the
  // start value case, L2 starts at 3 in format A, which gives C. The item's start value 10 gives
  // J, and the next item K.
  const Case cases[] = {
      {"a repeated cell is written as often as it repeats",
       "<table:table><table:table-row><table:table-cell table:number-columns-repeated=\"2\"><text:p>rep</text:p>"
       "</table:table-cell><table:table-cell><text:p>last</text:p></table:table-cell></table:table-row>"
       "<table:table-row><table:table-cell table:number-columns-spanned=\"3\"><text:p>wide</text:p>"
       "</table:table-cell><table:covered-table-cell table:number-columns-repeated=\"2\"/><table:table-cell>"
       "<text:p>end</text:p></table:table-cell></table:table-row></table:table>",
       "rep\trep\tlast\r\nwide\t\t\tend\r\n"},
      {"numbers, nested levels, a header without a number",
       "<text:list text:style-name=\"L1\">" + item("First item") + item("Second") +
           "<text:list-item><text:p>Third</text:p><text:list>" + item("sub one") + item("sub two") +
           "<text:list-item><text:list>" + item("deep") + "</text:list></text:list-item></text:list></text:list-item>"
           "<text:list-header><text:p>no number</text:p></text:list-header>" + item("Fourth") + "</text:list>",
       "1. First item\r\n2. Second\r\n3. Third\r\na) sub one\r\nb) sub two\r\n(3.c.i) deep\r\n"
       "no number\r\n4. Fourth\r\n"},
      {"a new list starts again; one that continues counts on",
       "<text:list xml:id=\"a\" text:style-name=\"L1\">" + item("one") + item("two") +
           "</text:list><text:p>between</text:p><text:list text:style-name=\"L1\">" + item("again") +
           "</text:list><text:list text:continue-list=\"a\" text:style-name=\"L1\">" + item("three") +
           "</text:list><text:list text:continue-numbering=\"true\" text:style-name=\"L1\">" + item("four") +
           "</text:list>",
       "1. one\r\n2. two\r\nbetween\r\n1. again\r\n3. three\r\n4. four\r\n"},
      {"start values of the style and of an item; bullets and unknown styles give no label",
       "<text:list text:style-name=\"L2\">" + item("C") + item("J", " text:start-value=\"10\"") + item("K") +
           "</text:list><text:list text:style-name=\"B\">" + item("bullet") +
           "</text:list><text:list text:style-name=\"nowhere\">" + item("plain") + "</text:list>",
       "C. C\r\nJ. J\r\nK. K\r\nbullet\r\nplain\r\n"},
      {"page numbers and counts are no text; a paragraph of only those is no line",
       "<text:p>Body</text:p><text:p><text:page-number text:select-page=\"current\">1</text:page-number></text:p>"
       "<text:p>Page <text:page-number>2</text:page-number> of <text:page-count>9</text:page-count></text:p>"
       "<text:p/>",
       "Body\r\nPage of\r\n\r\n"},
  };
  // Master styles stay empty and the list styles go in as automatic styles, so no styles.xml is
  // written for these cases.
  for (const Case& c : cases) {
    EXPECT_EQ(Text(Package(TextBody(c.body), "", "test.odt", listStyles)), c.expected) << c.what;
  }
  // Named list styles live in styles.xml; a footer holding only the page
  // number gives nothing.
  const std::string named =
      "<text:list-style style:name=\"Numbering 123\"><text:list-level-style-number text:level=\"1\" "
      "style:num-format=\"1\" style:num-suffix=\".\"/></text:list-style>";
  // A footer holding only a page number must add no line at all, not even an empty one.
  const std::string footer =
      "<style:master-page style:name=\"Standard\"><style:footer><text:p><text:page-number>1</text:page-number>"
      "</text:p></style:footer></style:master-page>";
  EXPECT_EQ(Text(Package(TextBody("<text:list text:style-name=\"Numbering 123\">" + item("x") + "</text:list>"),
                         footer, "test.odt", "", named)),
            "1. x\r\n");
  // A repeat count past any table's width stops there, and at the text limit.
  const std::string hostile = TextBody(
      "<table:table><table:table-row><table:table-cell table:number-columns-repeated=\"99999999999999999999\">"
      "<text:p>x</text:p></table:table-cell></table:table-row></table:table>");
  // 16384 cells of "x" and 16383 tabs make 2 * 16384 - 1 bytes, plus CR LF. The repeat stops at
  // the widest sheet's column count.
  EXPECT_EQ(Text(Package(hostile)).size(), 2 * 16384 - 1 + 2);
  const ReadResult cut = OdfReader(1000).Read(Package(hostile));
  EXPECT_TRUE(cut.Partial());
  EXPECT_EQ(cut.text.size(), 1000u);
}

// Frames of class page-number hold a page-number field and must vanish from both the slide and its
// notes. Only the title and the notes frame remain.
TEST(OdfPresentation, NotesPageNumberFrameLeftOut) {
  const std::string slides =
      "<office:presentation><draw:page draw:name=\"1\"><draw:frame presentation:class=\"title\"><draw:text-box>"
      "<text:p>Title</text:p></draw:text-box></draw:frame><draw:frame presentation:class=\"page-number\">"
      "<draw:text-box><text:p><text:page-number>&lt;number&gt;</text:page-number></text:p></draw:text-box>"
      "</draw:frame><presentation:notes><draw:frame presentation:class=\"notes\"><draw:text-box><text:p>Say it"
      "</text:p></draw:text-box></draw:frame><draw:frame presentation:class=\"page-number\"><draw:text-box>"
      "<text:p><text:page-number>&lt;number&gt;</text:page-number></text:p></draw:text-box></draw:frame>"
      "</presentation:notes></draw:page></office:presentation>";
  EXPECT_EQ(Text(Package(slides, "", "deck.odp")), "Title\r\nSay it\r\n");
}

// meta.xml (or office:meta in a flat file) as the result's metadata.
TEST(OdfMetadata, FromMetaPartOrFlatFile) {
  // The doubled space in the title is expected to collapse. Keywords are joined with a comma and
  // space. meta:initial-creator becomes the author and dc:creator the last editor. The creation
  // date loses its fraction of a second.
  const std::string meta =
      "<office:meta><meta:generator>LibreOffice/7.4</meta:generator><dc:title>The  title</dc:title>"
      "<dc:subject>Harvests</dc:subject><dc:description>About apples.</dc:description>"
      "<meta:keyword>apples</meta:keyword><meta:keyword>pears</meta:keyword>"
      "<meta:initial-creator>Ann Author</meta:initial-creator><dc:creator>Bob Editor</dc:creator>"
      "<meta:creation-date>2024-03-01T09:30:00.123456789</meta:creation-date><dc:date>2024-03-02T10:00:00</dc:date>"
      "<dc:language>ja-JP</dc:language><meta:document-statistic meta:table-count=\"2\" meta:page-count=\"3\" "
      "meta:word-count=\"120\"/></office:meta>";
  // The meta prefix is added to the shared declarations, since kNamespaces lacks it.
  const std::string namespaces = std::string(odftest::kNamespaces) +
                                 " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\"";
  const std::string metaXml = "<office:document-meta" + namespaces + ">" + meta + "</office:document-meta>";
  const std::string body = TextBody("<text:p>x</text:p>");
  // This package has no mimetype member, and it must still be read as OpenDocument.
  const std::string zip = testsupport::BuildZip({{"content.xml", odftest::Content(body)}, {"meta.xml", metaXml}});
  const InputFile flat = InputFile::FromBytes(
      "t.fodt", odftest::Bytes("<office:document" + namespaces + ">" + meta + "<office:body>" + body +
                               "</office:body></office:document>"));
  // Both the packaged and the flat form must yield the same text and metadata.
  for (const InputFile& file : {InputFile::FromBytes("t.odt", odftest::Bytes(zip)), flat}) {
    const ReadResult result = OdfReader().Read(file);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.text, "x\r\n");
    const DocumentMetadata& m = result.metadata;
    EXPECT_EQ(m.title, "The title");
    EXPECT_EQ(m.subject, "Harvests");
    EXPECT_EQ(m.keywords, "apples, pears");
    EXPECT_EQ(m.author, "Ann Author");
    EXPECT_EQ(m.lastSavedBy, "Bob Editor");
    EXPECT_EQ(m.created, "2024-03-01T09:30:00");
    EXPECT_EQ(m.modified, "2024-03-02T10:00:00");
    EXPECT_EQ(m.application, "LibreOffice/7.4");
    EXPECT_EQ(m.language, "ja-JP");
    EXPECT_EQ(m.pages, 3);
    EXPECT_EQ(m.words, 120);
    // In a text document the table count lands in `extra` as "tables", ahead of the description,
    // although the description comes first in the XML.
    EXPECT_EQ(m.extra, (std::vector<std::pair<std::string, std::string>>{{"tables", "2"},
                                                                         {"description", "About apples."}}));
  }
  // A spreadsheet's tables are its sheets.
  const std::string sheetZip = testsupport::BuildZip(
      {{"content.xml", odftest::Content(odftest::SheetBody("<table:table table:name=\"S\"/>"))}, {"meta.xml", metaXml}});
  const ReadResult sheet = OdfReader().Read(InputFile::FromBytes("t.ods", odftest::Bytes(sheetZip)));
  EXPECT_EQ(sheet.metadata.sheets, 2);
  EXPECT_FALSE(sheet.metadata.pages);
}

// Failed reads are checked by their error only. Reads that succeed, fully or in part, must give
// the expected text and exactly one warning.
TEST(OdfText, BrokenFilesFailOrKeepTheTextSoFar) {
  using testsupport::BuildZip;
  // Each case builds its own package. A member's third field is false only for the mimetype,
  // matching Package.
  const auto zip = [](std::vector<testsupport::ZipMember> members) {
    return InputFile::FromBytes("t.odt", odftest::Bytes(BuildZip(members)));
  };
  // Two paragraphs, so a cut can be placed inside the second one.
  const std::string content = odftest::Content(TextBody("<text:p>first</text:p><text:p>second</text:p>"));
  std::string deep;
  // 100000 unclosed spans nest far deeper than the reader allows.
  for (int i = 0; i < 100000; ++i) deep += "<text:span>";
  // The list style is left open, so cutting before the level element ends styles.xml inside the
  // list style.
  const std::string cutInListStyle =
      odftest::Styles("", "<text:list-style style:name=\"L\"><text:list-level-style-number text:level=\"1\"/>");
  struct Case {
    const char* what;
    InputFile file;
    ReadStatus status;
    std::string text;    // when read
    std::string reason;  // the error, or the one warning
  };
  // In the cut content case, find("second") + 3 keeps "sec". The expected text keeps "first" and
  // that fragment as its own line. The damaged meta.xml still counts as fully read, yet it adds
  // one warning.
  const Case cases[] = {
      {"not a package and not XML", InputFile::FromBytes("t.odt", odftest::Bytes("plain words")), ReadStatus::kFailed,
       "", "not an OpenDocument file: XML syntax error at line 1"},
      {"XML that is not OpenDocument", InputFile::FromBytes("t.fodt", odftest::Bytes("<html><p>x</p></html>")),
       ReadStatus::kFailed, "", "no OpenDocument body in the XML"},
      {"a package without content.xml", zip({{"mimetype", "x", false}, {"other.xml", "<a/>"}}), ReadStatus::kFailed,
       "", "content.xml: missing"},
      {"XML without a document body", zip({{"content.xml", "<office:document-content/>"}}), ReadStatus::kFailed, "",
       "content.xml: no document body"},
      {"content.xml broken before its body", zip({{"content.xml", "<office:document-content><a></b>"}}),
       ReadStatus::kFailed, "", "content.xml: mismatched tag at line 1"},
      {"content cut midway keeps what came before",
       zip({{"content.xml", content.substr(0, content.find("second") + 3)}}), ReadStatus::kPartial,
       "first\r\nsec\r\n", "content.xml: no element found at line 1"},
      {"broken styles.xml does not cost the body",
       zip({{"styles.xml", "<office:document-styles><style:header><text:p>x"}, {"content.xml", content}}),
       ReadStatus::kPartial, "first\r\nsecond\r\n", "styles.xml: no element found at line 1"},
      {"nor does one that breaks inside a list style",
       zip({{"styles.xml", cutInListStyle.substr(0, cutInListStyle.find("<text:list-level"))}, {"content.xml", content}}),
       ReadStatus::kPartial, "first\r\nsecond\r\n", "styles.xml: no element found at line 1"},
      {"damaged meta.xml costs no text", zip({{"content.xml", content}, {"meta.xml", "<office:document-meta"}}),
       ReadStatus::kRead, "first\r\nsecond\r\n", "meta.xml: unclosed token at line 1"},
      {"elements nested far too deep",
       zip({{"content.xml", odftest::Content(TextBody("<text:p>ok</text:p><text:p>" + deep))}}),
       ReadStatus::kPartial, "ok\r\n\r\n", "content.xml: elements nested too deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult result = OdfReader().Read(c.file);
    EXPECT_EQ(result.status, c.status);
    // A failed result has no text to compare, so only the error is checked.
    if (result.Failed()) {
      EXPECT_EQ(result.error, c.reason);
    } else {
      EXPECT_EQ(result.text, c.text);
      EXPECT_EQ(result.warnings, std::vector<std::string>{c.reason});
    }
  }
}

// Each paragraph is "日本語" (9 bytes in UTF-8), 1000 spaces, "日本語" again and CR LF, 1020 bytes in
// all. A limit of 100 cuts inside the spaces. A limit of 1010 or 1011 falls inside the first
// three-byte character of the second "日本語". The text then has to stop at 1009 bytes. At most the
// bytes of one partly kept character are dropped, hence the lower bound of limit - 3.
TEST(OdfText, TextStopsAtItsLimitOnACharacterBoundary) {
  std::string paragraphs;
  for (int i = 0; i < 1000; ++i) paragraphs += "<text:p>日本語<text:s text:c=\"1000\"/>日本語</text:p>";
  for (const std::size_t limit : {100, 1010, 1011}) {
    const ReadResult result = OdfReader(limit).Read(Package(TextBody(paragraphs)));
    ASSERT_TRUE(result.Partial());
    EXPECT_EQ(result.warnings.back(), TextLimitReason(limit));
    EXPECT_LE(result.text.size(), limit);
    EXPECT_GE(result.text.size(), limit - 3);
    EXPECT_EQ(result.text.substr(0, 9), "日本語");
    EXPECT_TRUE(platform::unicode::IsValidUtf8(result.text)) << limit;
  }
}

}  // namespace
}  // namespace scrivo
