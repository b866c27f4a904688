#include "converter/readers/ooxml/ooxml_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "converter/readers/ooxml/opc_package.h"
#include "converter/spreadsheet/number_format.h"
#include "tests/readers/ooxml/ooxml_package_builder.h"
#include "tests/support/zip_writer.h"

namespace {

using ooxmltest::Docx;
using ooxmltest::Part;
using ooxmltest::Pptx;
using ooxmltest::Xlsx;
using scrivo::InputFile;
using scrivo::OoxmlReader;
using scrivo::ooxml::SheetOptions;

scrivo::ExtractedText Read(const std::string& bytes, const SheetOptions& options = {}) {
  const InputFile file =
      InputFile::FromBytes("test.bin", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  return OoxmlReader().Read(file, options);
}

std::string P(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }
std::string R(const std::string& text) {
  return "<w:r><w:t xml:space='preserve'>" + text + "</w:t></w:r>";
}

TEST(OoxmlWord, BodyTextInReadingOrder) {
  const std::string fieldBegin = "<w:r><w:fldChar w:fldCharType='begin'/></w:r>";
  const std::string fieldSeparate = "<w:r><w:fldChar w:fldCharType='separate'/></w:r>";
  const std::string fieldEnd = "<w:r><w:fldChar w:fldCharType='end'/></w:r>";
  const std::string box =
      "<mc:AlternateContent><mc:Choice Requires='wps'><w:drawing><wps:txbx><w:txbxContent>" +
      P(R("in the box")) +
      "</w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict>"
      "<v:textbox><w:txbxContent>" +
      P(R("in the box")) +
      "</w:txbxContent></v:textbox></w:pict>"
      "</mc:Fallback></mc:AlternateContent>";
  struct Case {
    const char* name;
    std::string body;
    std::string text;
  } cases[] = {
      {"paragraphs are lines, empty ones too", P(R("one") + R(" two")) + P("") + P(R("三")),
       "one two\r\n\r\n三\r\n"},
      {"tabs and breaks", P(R("a") + "<w:r><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r>"),
       "a\tb\r\nc\r\n"},
      {"tab stops are no text",
       "<w:p><w:pPr><w:tabs><w:tab w:val='left' w:pos='720'/></w:tabs></w:pPr>" + R("x") + "</w:p>",
       "x\r\n"},
      {"table rows and cells",
       "<w:tbl><w:tr><w:tc>" + P(R("a")) + P(R("a2")) + "</w:tc><w:tc>" + P("") + "</w:tc><w:tc>" +
           P(R("c")) + "</w:tc></w:tr><w:tr><w:tc>" + P(R("d")) + "</w:tc></w:tr></w:tbl>" +
           P(R("after")),
       "a a2\t\tc\r\nd\r\nafter\r\n"},
      {"nested table stays in its cell",
       "<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc>" + P(R("x")) + "</w:tc><w:tc>" + P(R("y")) +
           "</w:tc></w:tr></w:tbl></w:tc><w:tc>" + P(R("z")) + "</w:tc></w:tr></w:tbl>",
       "x y\tz\r\n"},
      {"complex field shows its result only",
       P(R("Author: ") + fieldBegin + "<w:r><w:instrText> AUTHOR </w:instrText></w:r>" +
         fieldSeparate + R("Ann") + fieldEnd),
       "Author: Ann\r\n"},
      {"page numbers are left out",
       P(R("Page ") + fieldBegin +
         "<w:r><w:instrText xml:space='preserve'> PAGE \\* ARABIC </w:instrText></w:r>" +
         fieldSeparate + R("7") + fieldEnd + R(" of ") + "<w:fldSimple w:instr='NUMPAGES'>" +
         R("9") + "</w:fldSimple>"),
       "Page  of \r\n"},
      {"nested field inside an instruction",
       P(fieldBegin + "<w:r><w:instrText>IF </w:instrText></w:r>" + fieldBegin + R("hidden") +
         fieldSeparate + R("inner") + fieldEnd + fieldSeparate + R("outer") + fieldEnd),
       "outer\r\n"},
      {"simple field and hyperlink",
       P("<w:fldSimple w:instr=' DATE '>" + R("today") +
         "</w:fldSimple> <w:hyperlink r:id='rId9'>" + R("the site") + "</w:hyperlink>"),
       "todaythe site\r\n"},
      {"tracked changes",
       P(R("kept ") + "<w:ins>" + R("inserted ") +
         "</w:ins><w:del><w:r><w:delText>deleted </w:delText>"
         "</w:r></w:del><w:moveFrom>" +
         R("moved away") + "</w:moveFrom><w:moveTo>" + R("moved here") + "</w:moveTo>"),
       "kept inserted moved here\r\n"},
      {"text box once, after its paragraph",
       P(R("anchor ") + "<w:r>" + box + "</w:r>" + R("more")) + P(R("next")),
       "anchor more\r\nin the box\r\nnext\r\n"},
      {"unknown markup passes its text",
       P("<w:sdt><w:sdtContent>" + R("control") + "</w:sdtContent></w:sdt><w:smartTag>" +
         R(" tag") + "</w:smartTag>"),
       "control tag\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(Docx(c.body)), c.text);
  }
}

// Ruby as the Word 97 reader gives it: the base, then the reading in
// parentheses (Word stores the reading first).
TEST(OoxmlWord, RubyAsBaseThenReading) {
  auto ruby = [](const std::string& reading, const std::string& base) {
    return "<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val='distributeSpace'/><w:hps w:val='10'/>"
           "<w:lid w:val='ja-JP'/></w:rubyPr><w:rt>" + reading + "</w:rt><w:rubyBase>" + base +
           "</w:rubyBase></w:ruby></w:r>";
  };
  struct Case {
    const char* name;
    std::string body;
    std::string text;
  } cases[] = {
      {"base then reading", P(R("前") + ruby(R("かんじ"), R("漢字")) + R("後")),
       "前漢字(かんじ)後\r\n"},
      {"runs of either side joined", P(ruby(R("かん") + R("じ"), R("漢") + R("字"))),
       "漢字(かんじ)\r\n"},
      {"no reading, no parentheses", P(ruby("", R("漢字"))), "漢字\r\n"},
      {"a break in the reading stays out of the line",
       P(ruby("<w:r><w:t>か</w:t><w:br/><w:t>ん</w:t></w:r>", R("漢"))), "漢(かん)\r\n"},
      {"in a table cell after another paragraph",
       "<w:tbl><w:tr><w:tc>" + P(R("a")) + P(ruby(R("よみ"), R("読"))) + "</w:tc><w:tc>" +
           P(R("b")) + "</w:tc></w:tr></w:tbl>",
       "a 読(よみ)\tb\r\n"},
      {"deleted ruby is left out",
       P(R("x") + "<w:del>" + ruby("<w:r><w:delText>かんじ</w:delText></w:r>",
                                  "<w:r><w:delText>漢字</w:delText></w:r>") + "</w:del>"),
       "x\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(Docx(c.body)), c.text);
  }
}

TEST(OoxmlWord, NotesAfterTheBodyAndHeadersOnce) {
  const std::string w = ooxmltest::kW;
  const std::string notes = "<w:footnotes " + w + "><w:footnote w:type='separator' w:id='-1'>" +
                            P("<w:r><w:separator/></w:r>") + "</w:footnote><w:footnote w:id='1'>" +
                            P("<w:r><w:footnoteRef/></w:r><w:r><w:tab/></w:r>" + R(" a footnote")) +
                            "</w:footnote></w:footnotes>";
  const std::string endnotes = "<w:endnotes " + w + "><w:endnote w:id='1'>" + P(R("an endnote")) +
                               "</w:endnote></w:endnotes>";
  const std::string header = "<w:hdr " + w + ">" + P(R("Running head")) + "</w:hdr>";
  const std::string footer = "<w:ftr " + w + ">" + P(R("Footer")) + "</w:ftr>";
  const std::string text = *Read(Docx(P(R("body")), {{"word/footnotes.xml", "footnotes", notes},
                                                     {"word/endnotes.xml", "endnotes", endnotes},
                                                     {"word/header1.xml", "header", header},
                                                     {"word/header2.xml", "header", header},
                                                     {"word/footer1.xml", "footer", footer}}));
  EXPECT_EQ(text, "body\r\na footnote\r\nan endnote\r\nRunning head\r\nFooter\r\n");
}

TEST(OoxmlWord, ListLabels) {
  const std::string w = ooxmltest::kW;
  auto level = [](int i, const char* format, const char* text) {
    return "<w:lvl w:ilvl='" + std::to_string(i) + "'><w:start w:val='1'/><w:numFmt w:val='" +
           format + "'/><w:lvlText w:val='" + text + "'/></w:lvl>";
  };
  const std::string numbering =
      "<w:numbering " + w + "><w:abstractNum w:abstractNumId='0'>" + level(0, "decimal", "%1.") +
      level(1, "lowerLetter", "%1.%2)") + level(2, "upperRoman", "(%3)") +
      "</w:abstractNum><w:abstractNum w:abstractNumId='1'>" + level(0, "bullet", "\xEF\x82\xB7") +
      "</w:abstractNum><w:num w:numId='1'><w:abstractNumId w:val='0'/></w:num>"
      "<w:num w:numId='2'><w:abstractNumId w:val='1'/></w:num></w:numbering>";
  const std::string styles =
      "<w:styles " + w +
      "><w:style w:styleId='ListBullet'><w:pPr><w:numPr><w:numId w:val='2'/>"
      "</w:numPr></w:pPr></w:style><w:style w:styleId='Mine'><w:basedOn "
      "w:val='ListBullet'/></w:style>"
      "<w:style w:styleId='Loop'><w:basedOn w:val='Loop'/></w:style></w:styles>";
  auto item = [](int numId, int ilvl, const std::string& text) {
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val='" + std::to_string(ilvl) + "'/><w:numId w:val='" +
           std::to_string(numId) + "'/></w:numPr></w:pPr>" + R(text) + "</w:p>";
  };
  auto styled = [](const std::string& style, const std::string& text) {
    return "<w:p><w:pPr><w:pStyle w:val='" + style + "'/></w:pPr>" + R(text) + "</w:p>";
  };
  const std::string body = item(1, 0, "one") + item(1, 1, "sub") + item(1, 1, "sub2") +
                           item(1, 2, "deep") + item(1, 0, "two") + item(1, 1, "again") +
                           styled("ListBullet", "bullet") + styled("Mine", "inherited") +
                           styled("Loop", "no list") + item(0, 0, "list removed") +
                           item(7, 0, "unknown list") +
                           "<w:p><w:pPr><w:pPrChange><w:pPr><w:numPr><w:numId "
                           "w:val='1'/></w:numPr></w:pPr></w:pPrChange>"
                           "</w:pPr>" +
                           R("was a list") + "</w:p>";
  EXPECT_EQ(
      Read(Docx(body, {{"word/numbering.xml", "numbering", numbering},
                       {"word/styles.xml", "styles", styles}})),
      "1. one\r\n1.a) sub\r\n1.b) sub2\r\n(I) deep\r\n2. two\r\n2.a) again\r\n\u2022 bullet\r\n"
      "\u2022 inherited\r\nno list\r\nlist removed\r\nunknown list\r\nwas a list\r\n");
}

TEST(OoxmlSpreadsheet, CellsInTheExcelLayout) {
  const std::string strings = "<t>one</t>";
  const std::string phonetic = "<r><t>東京</t></r><rPh sb='0' eb='2'><t>トウキョウ</t></rPh>";
  const std::vector<std::pair<std::string, std::string>> sheets = {
      {"First",
       "<row r='1'><c r='A1' t='s'><v>0</v></c><c r='C1'><v>1.234</v></c></row>"
       "<row r='3'><c r='B3' t='inlineStr'><is><t>b</t></is></c><c r='C3' t='b'><v>1</v></c>"
       "<c r='D3' t='str'><f>A1&amp;\"!\"</f><v>one!</v></c><c r='E3' t='e'><v>#DIV/0!</v></c><c "
       "r='F3' t='s'><v>1</v></c></row>"},
      {"Hidden", "<row r='2'><c r='A2'><v>5</v></c><c r='B2'/></row>"},
      {"Empty", ""},
  };
  const auto book = Xlsx(sheets, {strings, phonetic});
  struct Case {
    const char* name;
    SheetOptions options;
    const char* text;
  } cases[] = {
      {"defaults",
       {},
       "\r\n[First]\r\none\t\t1.234\r\n\tb\tTRUE\tone!\t#DIV/"
       "0!\t東京\r\n[Hidden]\r\n5\r\n[Empty]\r\n\r\n"},
      {"General with two decimals",
       {.generalDecimals = 2},
       "\r\n[First]\r\none\t\t1.23\r\n\tb\tTRUE\tone!\t#DIV/"
       "0!\t東京\r\n[Hidden]\r\n5\r\n[Empty]\r\n\r\n"},
      {"row labels",
       {.cellLabels = true},
       "\r\n[First]\r\n[R1]one\t\t1.234\r\n[R3]\tb\tTRUE\tone!\t#DIV/"
       "0!\t東京\r\n[Hidden]\r\n[R2]5\r\n[Empty]\r\n\r\n"},
      {"cell per line with labels",
       {.cellLabels = true, .cellPerLine = true},
       "\r\n[First]\r\n[R1C1]one\r\n[R1C3]1.234\r\n[R3C2]b\r\n[R3C3]TRUE\r\n[R3C4]one!\r\n[R3C5]#"
       "DIV/0!\r\n[R3C6]東京\r\n"
       "[Hidden]\r\n[R2C1]5\r\n[Empty]\r\n\r\n"},
      {"no numbers",
       {.includeNumbers = false},
       "\r\n[First]\r\none\r\n\tb\t\t\t\t東京\r\n[Hidden]\r\n\r\n[Empty]\r\n\r\n"},
      {"shared strings listed",
       {.cellLabels = true, .listSharedStrings = true},
       "\r\n[First]\r\n\t\t1.234\r\n\tb\tTRUE\tone!\t#DIV/"
       "0!\r\n[Hidden]\r\n5\r\n[Empty]\r\n\r\none\r\n東京\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(book, c.options), c.text);
  }
}

// Numbers go through the shared formatter with their style's code: custom
// codes, built-in ids, and the workbook's date system.
TEST(OoxmlSpreadsheet, NumbersThroughTheirStyles) {
  const std::string styles =
      "<numFmts count='1'><numFmt numFmtId='164' formatCode='0.0%'/></numFmts>"
      "<cellStyleXfs count='1'><xf numFmtId='3'/></cellStyleXfs>"
      "<cellXfs count='4'><xf numFmtId='0'/><xf numFmtId='164'/><xf numFmtId='14'/><xf "
      "numFmtId='4'/></cellXfs>";
  const std::string row =
      "<row r='1'><c r='A1' s='1'><v>0.125</v></c><c r='B1' s='2'><v>37000</v></c>"
      "<c r='C1' s='3'><v>1234567.891</v></c><c r='D1' s='9'><v>2.5</v></c><c "
      "r='E1'><v>junk</v></c></row>";
  using scrivo::spreadsheet::BuiltInFormatCode;
  using scrivo::spreadsheet::FormatNumber;
  constexpr auto kStandard = scrivo::spreadsheet::BuiltInLocale::kStandard;
  for (const bool date1904 : {false, true}) {
    SCOPED_TRACE(date1904);
    const auto book = Xlsx({{"S", row}}, {}, styles, date1904 ? "<workbookPr date1904='1'/>" : "");
    const std::string expected = "\r\n[S]\r\n" + FormatNumber("0.0%", 0.125, date1904) + "\t" +
                                 FormatNumber(BuiltInFormatCode(14, kStandard), 37000, date1904) + "\t" +
                                 FormatNumber(BuiltInFormatCode(4, kStandard), 1234567.891, date1904) + "\t" +
                                 FormatNumber("General", 2.5, date1904) + "\tjunk\r\n";
    EXPECT_EQ(Read(book), expected);
  }
  EXPECT_EQ(Read(Xlsx({{"S", row}}, {}, styles)).value_or("").substr(0, 13), "\r\n[S]\r\n12.5%\t");
}

// The built-in short date (14) and date with time (22) follow the workbook's
// system: the standard's forms, Japanese ones where the default font or a
// format says the workbook is Japanese.
TEST(OoxmlSpreadsheet, ShortDatesFollowTheWorkbooksSystem) {
  const std::string xfs = "<cellXfs count='3'><xf numFmtId='0'/><xf numFmtId='14'/><xf numFmtId='22'/></cellXfs>";
  const std::string row = "<row r='1'><c r='A1' s='1'><v>37000</v></c><c r='B1' s='2'><v>40801.64</v></c></row>";
  struct Case {
    const char* name;
    std::string styles;
    const char* text;
  } const cases[] = {
      {"Calibri", "<fonts count='1'><font><sz val='11'/><name val='Calibri'/><family val='2'/></font></fonts>" + xfs,
       "4/19/2001\t9/15/11 15:21"},
      {"MS PGothic", "<fonts count='1'><font><sz val='11'/><name val='\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF'/>"
                     "<charset val='128'/></font></fonts>" + xfs,
       "2001/04/19\t2011/09/15 15:21"},
      {"a Japanese font that is not the default",
       "<fonts count='2'><font><name val='Calibri'/></font><font><name val='Meiryo'/><charset val='128'/></font></fonts>" +
           xfs,
       "4/19/2001\t9/15/11 15:21"},
      {"an era format", "<numFmts count='1'><numFmt numFmtId='176' formatCode='[$-411]ggge&quot;年&quot;m&quot;月&quot;d&quot;日&quot;'/>"
                        "</numFmts>" + xfs,
       "2001/04/19\t2011/09/15 15:21"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(Xlsx({{"S", row}}, {}, c.styles)).value_or(""), std::string("\r\n[S]\r\n") + c.text + "\r\n")
        << c.name;
  }
}

// Hidden and very hidden sheets still hold the workbook's text: they come out
// in workbook order like the visible ones, whatever their parts are called.
TEST(OoxmlSpreadsheet, HiddenSheetsIncludedInWorkbookOrder) {
  const auto cell = [](const std::string& text) {
    return "<row r='1'><c r='A1' t='inlineStr'><is><t>" + text + "</t></is></c></row>";
  };
  const auto book = Xlsx({{"Shown", cell("first")},
                          {"Hidden", cell("second")},
                          {"Shown too", cell("third")},
                          {"Very hidden", "<row r='2'><c r='B2' t='s'><v>0</v></c></row>"}},
                         {"<t>fourth</t>"}, {}, {}, {"", "hidden", "", "veryHidden"});
  EXPECT_EQ(Read(book),
            "\r\n[Shown]\r\nfirst\r\n[Hidden]\r\nsecond\r\n[Shown too]\r\nthird\r\n"
            "[Very hidden]\r\n\tfourth\r\n");
}

TEST(OoxmlSpreadsheet, CellsWithoutReferencesAndHostileReferences) {
  const auto book = Xlsx(
      {{"S",
        "<row><c t='inlineStr'><is><t>a</t></is></c><c t='inlineStr'><is><t>b</t></is></c></row>"
        "<row r='1000000000'><c r='A1000000000' t='inlineStr'><is><t>far</t></is></c>"
        "<c r='ZZZZZZZZZZ1' t='inlineStr'><is><t>wide</t></is></c></row>"}});
  // The billionth row is just the next line; a column past XFD counts as the next one.
  EXPECT_EQ(Read(book), "\r\n[S]\r\na\tb\r\nfar\twide\r\n");
}

TEST(OoxmlPresentation, SlidesInPresentationOrderWithNotes) {
  auto shape = [](const std::string& placeholder, const std::string& paragraphs) {
    return "<p:sp><p:nvSpPr><p:nvPr>" + placeholder + "</p:nvPr></p:nvSpPr><p:txBody>" +
           paragraphs + "</p:txBody></p:sp>";
  };
  auto para = [](const std::string& text) {
    return "<a:p><a:r><a:t>" + text + "</a:t></a:r></a:p>";
  };
  const std::string table =
      "<p:graphicFrame><a:graphic><a:graphicData><a:tbl><a:tr><a:tc><a:txBody>" + para("h1") +
      "</a:txBody></a:tc><a:tc><a:txBody>" + para("h2") +
      "</a:txBody></a:tc></a:tr><a:tr><a:tc><a:txBody>" + para("v1") + para("v1b") +
      "</a:txBody></a:tc><a:tc><a:txBody><a:p/></a:txBody></a:tc></a:tr></a:tbl></a:graphicData></"
      "a:graphic></p:graphicFrame>";
  const auto deck = Pptx(
      {
          {shape("<p:ph type='title'/>", para("Second title")) +
               shape("", para("line&lt;") + "<a:p/>" +
                             "<a:p><a:r><a:t>a</a:t></a:r><a:br/><a:r><a:t>b</a:t></a:r></a:p>"),
           shape("<p:ph type='sldImg'/>", "") +
               shape("<p:ph type='body'/>", para("speaker notes")) +
               shape("<p:ph type='sldNum'/>", para("2"))},
          {shape("<p:ph type='ctrTitle'/>", para("First title")) + table +
               shape("<p:ph type='ftr'/>", para("footer")),
           ""},
      },
      {1, 0});
  EXPECT_EQ(Read(deck),
            "First title\r\nh1\th2\r\nv1 v1b\t\r\n\r\nSecond title\r\nline<\r\na\r\nb\r\nspeaker "
            "notes\r\n\r\n");
}

// Frames drawn in another order than they are read: by their place when
// every frame has one, else as drawn.
TEST(OoxmlPresentation, FramesInReadingOrder) {
  auto placed = [](int x, int y, const std::string& text) {
    return "<p:sp><p:spPr><a:xfrm><a:off x='" + std::to_string(x) + "' y='" + std::to_string(y) +
           "'/><a:ext cx='10' cy='10'/></a:xfrm></p:spPr><p:txBody><a:p><a:r><a:t>" + text +
           "</a:t></a:r></a:p></p:txBody></p:sp>";
  };
  const std::string unplaced =
      "<p:sp><p:txBody><a:p><a:r><a:t>title</a:t></a:r></a:p></p:txBody></p:sp>";
  const std::string group =
      "<p:grpSp><p:grpSpPr><a:xfrm><a:off x='0' y='50'/></a:xfrm></p:grpSpPr>" +
      placed(0, 900, "in group 1") + placed(0, 10, "in group 2") + "</p:grpSp>";
  const auto deck = Pptx(
      {{placed(500, 100, "right") + placed(0, 900, "bottom") + group + placed(0, 100, "left"), ""},
       {placed(0, 900, "bottom") + unplaced, ""}},
      {0, 1});
  EXPECT_EQ(Read(deck),
            "in group 1\r\nin group 2\r\nleft\r\nright\r\nbottom\r\n\r\nbottom\r\ntitle\r\n\r\n");
}

TEST(OoxmlPackage, KindByTheMainPartsContentType) {
  using scrivo::ooxml::OpcPackage;
  using scrivo::ooxml::PackageKind;
  const std::string o = "application/vnd.openxmlformats-officedocument.";
  struct Case {
    std::string main;
    std::string type;
    PackageKind kind;
  } cases[] = {
      {"word/document.xml", o + "wordprocessingml.document.main+xml", PackageKind::kWordprocessing},
      {"word/document.xml", o + "wordprocessingml.template.main+xml", PackageKind::kWordprocessing},
      {"word/document.xml", "application/vnd.ms-word.document.macroEnabled.main+xml",
       PackageKind::kWordprocessing},
      {"word/document.xml", "application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
       PackageKind::kWordprocessing},
      {"xl/workbook.xml", o + "spreadsheetml.sheet.main+xml", PackageKind::kSpreadsheet},
      {"xl/workbook.xml", o + "spreadsheetml.template.main+xml", PackageKind::kSpreadsheet},
      {"xl/workbook.xml", "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
       PackageKind::kSpreadsheet},
      {"xl/workbook.xml", "application/vnd.ms-excel.template.macroEnabled.main+xml",
       PackageKind::kSpreadsheet},
      {"xl/workbook.bin", "application/vnd.ms-excel.sheet.binary.macroEnabled.main",
       PackageKind::kUnknown},
      {"ppt/presentation.xml", o + "presentationml.presentation.main+xml",
       PackageKind::kPresentation},
      {"ppt/presentation.xml", o + "presentationml.slideshow.main+xml", PackageKind::kPresentation},
      {"ppt/presentation.xml", o + "presentationml.template.main+xml", PackageKind::kPresentation},
      {"ppt/presentation.xml", "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml",
       PackageKind::kPresentation},
      {"xl/workbook.xml", "application/xml", PackageKind::kSpreadsheet},  // by its folder
      {"other/main.xml", "application/xml", PackageKind::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string bytes = ooxmltest::BuildPackage(c.main, c.type, "<x/>", {});
    auto package = OpcPackage::Open(platform::AsBytes(bytes), 1u << 20);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->Kind(), c.kind);
  }
}

TEST(OoxmlPackage, ResolvesRelationshipTargets) {
  using scrivo::ooxml::ResolveTarget;
  EXPECT_EQ(ResolveTarget("word/document.xml", "media/a.png"), "word/media/a.png");
  EXPECT_EQ(ResolveTarget("ppt/slides/slide1.xml", "../notesSlides/n1.xml"),
            "ppt/notesSlides/n1.xml");
  EXPECT_EQ(ResolveTarget("xl/workbook.xml", "/xl/worksheets/sheet1.xml"),
            "xl/worksheets/sheet1.xml");
  EXPECT_EQ(ResolveTarget("", "word/./document.xml"), "word/document.xml");
  EXPECT_EQ(ResolveTarget("a/b.xml", "../../../x.xml"), "x.xml");
}

TEST(OoxmlPackage, BrokenPackagesFailOrKeepTheTextSoFar) {
  struct Case {
    const char* name;
    std::string bytes;
    scrivo::ExtractedText text;
  } cases[] = {
      {"not a zip", "plain words", std::nullopt},
      {"zip without a main part", testsupport::BuildZip({{"a.txt", "x"}}), std::nullopt},
      {"main part cut in the middle",
       ooxmltest::BuildPackage(
           "word/document.xml",
           "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
           std::string("<w:document ") + ooxmltest::kW + "><w:body>" + P(R("kept")) +
               "<w:p><w:r><w:t>lo",
           {}),
       std::string("kept\r\nlo")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.bytes), c.text);
  }
  // Nesting a million deep stops at the parser's depth bound.
  std::string deep;
  for (int i = 0; i < 1000000; ++i) deep += "<w:sdt>";
  EXPECT_EQ(Read(Docx(P(R("before")) + deep)), "before\r\n");
}

// The crafted package of a hostile list: a main part listing `count` items,
// each naming a relationship (ids in reverse order of the relationships) to a
// part the archive lacks, except item `found`, whose part is `foundXml`.
std::string PackageOfMissingParts(const std::string& main, const std::string& mainType,
                                  const std::string& relType, int count, int found,
                                  const std::string& foundXml,
                                  const std::function<std::string(int)>& item,
                                  const std::string& mainOpen, const std::string& mainClose) {
  const std::string relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string folder = main.substr(0, main.rfind('/') + 1);
  std::string mainXml = mainOpen;
  std::string rels =
      "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
  for (int i = 0; i < count; ++i) {
    mainXml += item(count - 1 - i);
    rels += "<Relationship Id='rId" + std::to_string(i) + "' Type='" + relNs + "/" + relType +
            "' Target='p" + std::to_string(i) + ".xml'/>";
  }
  mainXml += mainClose;
  rels += "</Relationships>";
  std::vector<testsupport::ZipMember> members;
  members.emplace_back("[Content_Types].xml",
                       "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                       "<Override PartName='/" + main + "' ContentType='" + mainType + "'/></Types>");
  members.emplace_back("_rels/.rels",
                       "<Relationships "
                       "xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                       "<Relationship Id='r' Type='" + relNs + "/officeDocument' Target='" + main +
                           "'/></Relationships>");
  // Stored, not deflated: the point is the look-ups.
  members.emplace_back(main, mainXml, false);
  members.emplace_back(folder + "_rels/" + main.substr(folder.size()) + ".rels", rels, false);
  members.emplace_back(folder + "p" + std::to_string(found) + ".xml", foundXml);
  return testsupport::BuildZip(members);
}

std::string Repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const std::string kOfficeType = "application/vnd.openxmlformats-officedocument.";

// Lists at their cap whose items all name parts the archive lacks: each item
// is one look-up of its relationship and of its part, where a walk per item
// took minutes under the sanitizers.
TEST(OoxmlPresentation, SlideListAtItsCapOfMissingSlides) {
  constexpr int kSlides = 65536;
  const std::string p = "xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main' "
                        "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main' "
                        "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'";
  const std::string deck = PackageOfMissingParts(
      "ppt/presentation.xml", kOfficeType + "presentationml.presentation.main+xml", "slide",
      kSlides, 7,
      "<p:sld " + p + "><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>the one slide</a:t>"
      "</a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>",
      [](int i) { return "<p:sldId r:id='rId" + std::to_string(i) + "'/>"; },
      "<p:presentation " + p + "><p:sldIdLst>", "</p:sldIdLst></p:presentation>");
  // A missing slide still ends with its empty line; the slide list runs from
  // the last relationship to the first.
  const scrivo::ExtractedText text = Read(deck);
  ASSERT_TRUE(text);
  EXPECT_TRUE(*text == Repeated("\r\n", kSlides - 1 - 7) + "the one slide\r\n\r\n" + Repeated("\r\n", 7));
}

// A quarter of the cap: each sheet costs more to write than a slide.
TEST(OoxmlSpreadsheet, LongSheetListOfMissingSheets) {
  constexpr int kSheets = 16384;
  const std::string x = "xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main' "
                        "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'";
  const std::string book = PackageOfMissingParts(
      "xl/workbook.xml", kOfficeType + "spreadsheetml.sheet.main+xml", "worksheet", kSheets,
      kSheets - 1,
      "<worksheet " + x + "><sheetData><row r='1'><c r='A1' t='inlineStr'><is><t>cell</t></is>"
      "</c></row></sheetData></worksheet>",
      [](int i) { return "<sheet name='s" + std::to_string(i) + "' r:id='rId" + std::to_string(i) + "'/>"; },
      "<workbook " + x + "><sheets>", "</sheets></workbook>");
  const scrivo::ExtractedText text = Read(book);
  ASSERT_TRUE(text);
  // Workbook order: the last relationship's sheet comes first.
  EXPECT_TRUE(text->starts_with("\r\n[s16383]\r\ncell\r\n[s16382]\r\n\r\n[s16381]\r\n\r\n"));
  EXPECT_TRUE(text->ends_with("\r\n\r\n[s1]\r\n\r\n[s0]\r\n\r\n"));
}

TEST(OoxmlWord, LongHeaderListOfMissingHeaders) {
  const std::string w = ooxmltest::kW;
  const std::string document = PackageOfMissingParts(
      "word/document.xml", kOfficeType + "wordprocessingml.document.main+xml", "header", 16384, 3,
      "<w:hdr " + w + ">" + P(R("Head")) + "</w:hdr>", [](int) { return std::string(); },
      "<w:document " + w + "><w:body>" + P(R("body")), "</w:body></w:document>");
  EXPECT_EQ(Read(document), "body\r\nHead\r\n");
}

}  // namespace
