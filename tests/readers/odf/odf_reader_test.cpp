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

std::string Text(const InputFile& file) {
  OdfReader reader;
  const ExtractedText text = reader.Read(file);
  return text ? *text : "<null: " + reader.LastError() + ">";
}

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
      {"comments, ruby readings and index templates out; fields as shown",
       "<text:p>A<office:annotation><dc:creator>Me</dc:creator><text:p>comment</text:p>"
       "</office:annotation>B <text:ruby><text:ruby-base>漢字</text:ruby-base><text:ruby-text>かんじ"
       "</text:ruby-text></text:ruby> <text:date text:date-value=\"2026-12-15\">15.12.2026</text:date></text:p>"
       "<text:table-of-content><text:table-of-content-source><text:index-title-template>Template"
       "</text:index-title-template></text:table-of-content-source><text:index-body><text:p>Chapter\t1"
       "</text:p></text:index-body></text:table-of-content>",
       "AB 漢字 15.12.2026\r\nChapter 1\r\n"},
      {"text outside paragraphs and embedded objects is not read",
       "stray<text:p>in</text:p><draw:frame><draw:object><office:document><office:body><office:text>"
       "<text:p>embedded</text:p></office:text></office:body></office:document></draw:object></draw:frame>",
       "in\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(Package(TextBody(c.body))), c.expected) << c.what;
  }
}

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
  const std::string expected = "Head\r\nLeft head\r\nBody\r\nNote\r\nPage 1\r\n";
  EXPECT_EQ(Text(Package(body, masters)), expected);
  EXPECT_EQ(Text(Flat("<office:master-styles>" + masters + "</office:master-styles><office:body>" +
                      body + "</office:body>")),
            expected);
}

// A document of tens of thousands of distinct page styles: each header is
// checked against those already kept through an index, not a walk over them.
TEST(OdfText, ManyDistinctHeadersKeptOnceEach) {
  std::string masters;
  std::string expected;
  for (int i = 0; i < 25000; ++i) {
    const std::string head = "h" + std::to_string(i);
    masters += "<style:master-page><style:header><text:p>" + head +
               "</text:p></style:header><style:header-left><text:p>h0</text:p></style:header-left>"
               "</style:master-page>";
    expected += head + "\r\n";
  }
  EXPECT_EQ(Text(Package(TextBody("<text:p>Body</text:p>"), masters)), expected + "Body\r\n");
}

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
  EXPECT_EQ(Text(Package(slides, masterPages, "deck.odp")), expected);
}

TEST(OdfText, BrokenFilesFailOrKeepTheTextSoFar) {
  using testsupport::BuildZip;
  const auto zip = [](std::vector<testsupport::ZipMember> members) {
    return InputFile::FromBytes("t.odt", odftest::Bytes(BuildZip(members)));
  };
  const std::string content = odftest::Content(TextBody("<text:p>first</text:p><text:p>second</text:p>"));
  struct Case {
    const char* what;
    InputFile file;
    std::string expected;
  };
  const Case cases[] = {
      {"not a package and not XML", InputFile::FromBytes("t.odt", odftest::Bytes("plain words")),
       "<null>"},
      {"a package without content.xml", zip({{"mimetype", "x", false}, {"other.xml", "<a/>"}}), "<null>"},
      {"XML without a document body", zip({{"content.xml", "<office:document-content/>"}}), "<null>"},
      {"content cut midway keeps what came before",
       zip({{"content.xml", content.substr(0, content.find("second") + 3)}}), "first\r\nsec\r\n"},
      {"broken styles.xml does not cost the body",
       zip({{"styles.xml", "<office:document-styles><style:header><text:p>x"}, {"content.xml", content}}),
       "first\r\nsecond\r\n"},
      {"elements nested far too deep",
       zip({{"content.xml", odftest::Content(TextBody("<text:p>ok</text:p><text:p>" +
                                                      [] {
                                                        std::string s;
                                                        for (int i = 0; i < 100000; ++i) s += "<text:span>";
                                                        return s;
                                                      }()))}}),
       "ok\r\n\r\n"},
  };
  for (const Case& c : cases) {
    OdfReader reader;
    const ExtractedText text = reader.Read(c.file);
    EXPECT_EQ(text ? *text : "<null>", c.expected) << c.what;
    if (!text) {
      EXPECT_NE(reader.LastError(), "") << c.what;
    }
  }
}

TEST(OdfText, TextStopsAtItsBudgetOnACharacterBoundary) {
  std::string paragraphs;
  for (int i = 0; i < 1000; ++i) paragraphs += "<text:p>日本語<text:s text:c=\"1000\"/>日本語</text:p>";
  for (const std::size_t budget : {100, 1010, 1011}) {
    OdfReader reader(budget);
    const ExtractedText text = reader.Read(Package(TextBody(paragraphs)));
    ASSERT_TRUE(text);
    EXPECT_LE(text->size(), budget);
    EXPECT_GE(text->size(), budget - 3);
    EXPECT_EQ(text->substr(0, 9), "日本語");
    EXPECT_TRUE(platform::unicode::IsValidUtf8(*text)) << budget;
  }
}

}  // namespace
}  // namespace scrivo
