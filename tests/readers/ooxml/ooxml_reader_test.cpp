/*
 * Checks OoxmlReader's text output on Word, spreadsheet and presentation packages built in memory
 * with the package builder or the zip writer. Most tests hold a table of named cases: each builds
 * a package, reads it through Read with default or given sheet options, and compares the result
 * with the expected text, where every line ends in CRLF. The package tests call OpcPackage and
 * ResolveTarget directly. The last tests build packages listing tens of thousands of relationships
 * to absent parts and check that the text still comes out in list order.
 */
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
using scrivo::ReadResult;
using scrivo::ReadStatus;
using scrivo::SheetOptions;

// Positional shorthand for SheetOptions. labels and perLine fill options.cells, numbers and
// decimals set includeNumbers and generalDecimals, and list sets listSharedStrings. Options(true,
// true) gives row-and-column labels with one cell per line; Options(false, false, true, 2) gives
// two decimals for General.
SheetOptions Options(bool labels, bool perLine = false, bool numbers = true, int decimals = -1, bool list = false) {
  SheetOptions options;
  options.cells = {labels, perLine};
  options.includeNumbers = numbers;
  options.generalDecimals = decimals;
  options.listSharedStrings = list;
  return options;
}

// Copies the string's bytes into an InputFile named test.bin and reads it with a new OoxmlReader
// on each call, so cases share no reader state.
ReadResult Read(const std::string& bytes, const SheetOptions& options = {}) {
  const InputFile file =
      InputFile::FromBytes("test.bin", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  return OoxmlReader().Read(file, options);
}

std::string P(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }
// xml:space='preserve' keeps leading and trailing spaces, as in R(" two"), which the expected
// texts rely on.
std::string R(const std::string& text) {
  return "<w:r><w:t xml:space='preserve'>" + text + "</w:t></w:r>";
}

// The table cases show how structure is joined. Paragraphs in one cell are joined by a space and
// cells by a tab, with an empty cell leaving an empty field between tabs. Rows end in CRLF, so a
// nested table's row stays inside its outer cell as "x y".
TEST(OoxmlWord, BodyTextInReadingOrder) {
  const std::string fieldBegin = "<w:r><w:fldChar w:fldCharType='begin'/></w:r>";
  const std::string fieldSeparate = "<w:r><w:fldChar w:fldCharType='separate'/></w:r>";
  const std::string fieldEnd = "<w:r><w:fldChar w:fldCharType='end'/></w:r>";
  // The same text box appears twice, under mc:Choice and under mc:Fallback. The expected text
  // holds it once, which shows that only one alternative is read.
  const std::string box =
      "<mc:AlternateContent><mc:Choice Requires='wps'><w:drawing><wps:txbx><w:txbxContent>" +
      P(R("in the box")) +
      "</w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict>"
      "<v:textbox><w:txbxContent>" +
      P(R("in the box")) +
      "</w:txbxContent></v:textbox></w:pict>"
      "</mc:Fallback></mc:AlternateContent>";
  // In the cases, PAGE and NUMPAGES results are dropped, leaving "Page  of " with both spaces. A
  // field nested in another field's instruction gives only the outer result. Whitespace between
  // elements outside a run adds nothing ("todaythe site"). Insertions and moveTo are kept;
  // deletions and moveFrom are dropped.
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
  // SCOPED_TRACE tags each failure with the case name, since all cases run inside one test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(Docx(c.body)), c.text);
  }
}

// Ruby as the Word 97 reader gives it: the base, then the reading in
// parentheses (Word stores the reading first).
TEST(OoxmlWord, RubyAsBaseThenReading) {
  // Builds the ruby with the reading ahead of the base, as the markup stores it, so each case
  // checks that the reader swaps them into base(reading).
  auto ruby = [](const std::string& reading, const std::string& base) {
    return "<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val='distributeSpace'/><w:hps w:val='10'/>"
           "<w:lid w:val='ja-JP'/></w:rubyPr><w:rt>" + reading + "</w:rt><w:rubyBase>" + base +
           "</w:rubyBase></w:ruby></w:r>";
  };
  // The cases cover runs joined on either side, an empty reading giving no parentheses, a break
  // inside the reading kept out of the line, and a deleted ruby dropped whole.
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

// w:sym gives its character (Symbol's codes as Unicode, another symbol
// font's private-use code as it is); runs set in Symbol give theirs too.
TEST(OoxmlWord, SymbolCharacters) {
  // A w:sym run carrying a font name and a hex code in w:char.
  auto sym = [](const std::string& font, const std::string& code) {
    return "<w:r><w:sym w:font='" + font + "' w:char='" + code + "'/></w:r>";
  };
  // Private-use characters typed straight into a run whose fonts are Symbol. The expected "αβ="
  // shows them mapped, while the plain "=" passes through unchanged.
  const std::string symbolRun =
      "<w:r><w:rPr><w:rFonts w:ascii='Symbol' w:hAnsi='Symbol'/></w:rPr><w:t>\uF061\uF062=</w:t></w:r>";
  // In the "no number" case the line comes out empty: none of "zz", "" or "7" yields a character.
  // Private-use text in a run set in another font, or in no font, is kept as it is.
  struct Case {
    const char* name;
    std::string body;
    std::string text;
  } cases[] = {
      {"Symbol Greek, arrow and math", P(sym("Symbol", "F061") + sym("Symbol", "F0AE") + sym("Symbol", "F0A5")),
       "α→∞\r\n"},
      {"a font with Unicode codes", P(R("x") + sym("Arial", "00A9")), "x©\r\n"},
      {"another symbol font keeps its code", P(sym("Wingdings", "F04A")), "\uF04A\r\n"},
      {"codes that are no number give nothing", P(sym("Symbol", "zz") + sym("Symbol", "") + sym("Symbol", "7")), "\r\n"},
      {"a run in the Symbol font (LibreOffice)", P(R("Greek ") + symbolRun), "Greek αβ=\r\n"},
      {"a run in another font keeps private-use text",
       P("<w:r><w:rPr><w:rFonts w:ascii='Wingdings'/></w:rPr><w:t>\uF04A</w:t></w:r>" + R("\uF061")),
       "\uF04A\uF061\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(Docx(c.body)), c.text);
  }
}

// Hidden text (w:vanish) is left out as deletions are; a hidden or deleted
// paragraph mark joins its paragraph to the next, as Word shows it.
TEST(OoxmlWord, HiddenTextAndMarks) {
  // Every hidden run ends with a w:tab inside the same run. A run left visible therefore shows
  // "\t" in the expected text, and a hidden one drops the tab along with its text.
  auto hidden = [](const std::string& props, const std::string& text) {
    return "<w:r><w:rPr>" + props + "</w:rPr><w:t xml:space='preserve'>" + text + "</w:t><w:tab/></w:r>";
  };
  // Paragraph marks carry their own run properties in w:pPr/w:rPr. A deleted or hidden mark joins
  // the paragraph to the next one. The same flags found only inside pPrChange or rPrChange are
  // earlier state and leave the mark or run shown.
  const std::string deletedMark = "<w:pPr><w:rPr><w:del w:id='1' w:author='A'/></w:rPr></w:pPr>";
  const std::string hiddenMark = "<w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr>";
  struct Case {
    const char* name;
    std::string body;
    std::string text;
  } cases[] = {
      {"hidden run", P(R("Visible ") + hidden("<w:vanish/>", "secret ") + R("text.")), "Visible text.\r\n"},
      {"vanish turned off", P(hidden("<w:vanish w:val='0'/>", "shown")), "shown\t\r\n"},
      {"vanish only in the earlier properties",
       P(hidden("<w:rPrChange w:id='2'><w:rPr><w:vanish/></w:rPr></w:rPrChange>", "shown")), "shown\t\r\n"},
      {"hidden paragraph", P(R("One")) + "<w:p>" + hiddenMark + hidden("<w:vanish/>", "gone") + "</w:p>" + P(R("Two")),
       "One\r\nTwo\r\n"},
      {"deleted paragraph mark joins", "<w:p>" + deletedMark + R("One ") + "</w:p>" + P(R("two")), "One two\r\n"},
      {"mark deleted in the earlier properties only",
       "<w:p><w:pPr><w:pPrChange w:id='3'><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr></w:pPrChange></w:pPr>" +
           R("One") + "</w:p>" + P(R("Two")),
       "One\r\nTwo\r\n"},
      {"the next run is shown again", P(hidden("<w:vanish/>", "a") + R("b")), "b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(Docx(c.body)), c.text);
  }
}

// Of mc:AlternateContent the first mc:Choice whose Requires names only
// understood namespaces is read, else the mc:Fallback.
TEST(OoxmlWord, AlternativesByWhatTheyRequire) {
  const std::string symex = "xmlns:w16se='http://schemas.microsoft.com/office/word/2015/wordml/symex'";
  // Wraps the choices in one mc:AlternateContent inside a run; an empty fallback leaves out
  // mc:Fallback entirely. When set, the attributes argument declares the w16se prefix.
  auto alternatives = [](const std::string& attributes, const std::string& choices, const std::string& fallback) {
    return "<w:r><mc:AlternateContent " + attributes + ">" + choices +
           (fallback.empty() ? "" : "<mc:Fallback>" + fallback + "</mc:Fallback>") + "</mc:AlternateContent></w:r>";
  };
  const std::string emoji = "<w16se:symEx w16se:font='Segoe UI Emoji' w16se:char='1F600'/>";
  // Declaring w16se is not enough: a Choice requiring it still falls to the fallback. So does a
  // Choice naming an undeclared prefix, or one naming w16se alongside wps. With nothing understood
  // and no fallback, the run adds nothing ("ab"). In nested alternatives the inner one is decided
  // on its own.
  struct Case {
    const char* name;
    std::string body;
    std::string text;
  } cases[] = {
      {"emoji (w16se) from the fallback",
       P(alternatives(symex, "<mc:Choice Requires='w16se'>" + emoji + "</mc:Choice>", "<w:t>\U0001F600</w:t>")),
       "\U0001F600\r\n"},
      {"understood choice, read once",
       P(alternatives("", "<mc:Choice Requires='wps'><w:t>choice</w:t></mc:Choice>", "<w:t>fallback</w:t>")),
       "choice\r\n"},
      {"undeclared prefix",
       P(alternatives("", "<mc:Choice Requires='zz'><w:t>choice</w:t></mc:Choice>", "<w:t>fallback</w:t>")),
       "fallback\r\n"},
      {"all named prefixes must be understood",
       P(alternatives(symex, "<mc:Choice Requires='wps w16se'><w:t>choice</w:t></mc:Choice>", "<w:t>fallback</w:t>")),
       "fallback\r\n"},
      {"the first understood of several choices",
       P(alternatives(symex,
                      "<mc:Choice Requires='w16se'><w:t>one</w:t></mc:Choice>"
                      "<mc:Choice Requires='wps'><w:t>two</w:t></mc:Choice><mc:Choice Requires='wps'><w:t>three</w:t></mc:Choice>",
                      "<w:t>fallback</w:t>")),
       "two\r\n"},
      {"no understood choice and no fallback",
       P(R("a") + alternatives(symex, "<mc:Choice Requires='w16se'><w:t>one</w:t></mc:Choice>", "") + R("b")),
       "ab\r\n"},
      {"nested alternatives",
       P(alternatives("", "<mc:Choice Requires='wps'>" +
                              alternatives(symex, "<mc:Choice Requires='w16se'><w:t>x</w:t></mc:Choice>", "<w:t>inner</w:t>") +
                              "</mc:Choice>",
                      "<w:t>outer</w:t>")),
       "inner\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(Docx(c.body)), c.text);
  }
}

TEST(OoxmlWord, NotesAfterTheBodyAndHeadersOnce) {
  const std::string w = ooxmltest::kW;
  // The separator footnote and the reference mark add no text. The footnote's tab run and leading
  // space don't show either, since the expected line is just "a footnote".
  const std::string notes = "<w:footnotes " + w + "><w:footnote w:type='separator' w:id='-1'>" +
                            P("<w:r><w:separator/></w:r>") + "</w:footnote><w:footnote w:id='1'>" +
                            P("<w:r><w:footnoteRef/></w:r><w:r><w:tab/></w:r>" + R(" a footnote")) +
                            "</w:footnote></w:footnotes>";
  const std::string endnotes = "<w:endnotes " + w + "><w:endnote w:id='1'>" + P(R("an endnote")) +
                               "</w:endnote></w:endnotes>";
  const std::string header = "<w:hdr " + w + ">" + P(R("Running head")) + "</w:hdr>";
  const std::string footer = "<w:ftr " + w + ">" + P(R("Footer")) + "</w:ftr>";
  // header1 and header2 are separate parts with the same text, yet the running head appears once.
  // The expected order is body, footnotes, endnotes, headers, then footers.
  const std::string text = Read(Docx(P(R("body")), {{"word/footnotes.xml", "footnotes", notes},
                                                     {"word/endnotes.xml", "endnotes", endnotes},
                                                     {"word/header1.xml", "header", header},
                                                     {"word/header2.xml", "header", header},
                                                     {"word/footer1.xml", "footer", footer}})).text;
  EXPECT_EQ(text, "body\r\na footnote\r\nan endnote\r\nRunning head\r\nFooter\r\n");
}

TEST(OoxmlWord, ListLabels) {
  const std::string w = ooxmltest::kW;
  // Every level starts at 1. The lvlText placeholders %1 to %3 stand for the counters of levels 0
  // to 2, each in its own level's numFmt.
  auto level = [](int i, const char* format, const char* text) {
    return "<w:lvl w:ilvl='" + std::to_string(i) + "'><w:start w:val='1'/><w:numFmt w:val='" +
           format + "'/><w:lvlText w:val='" + text + "'/></w:lvl>";
  };
  // numId 1 maps to abstractNum 0 (decimal, lowerLetter, upperRoman), and numId 2 maps to
  // abstractNum 1, a single bullet level.
  const std::string numbering =
      "<w:numbering " + w + "><w:abstractNum w:abstractNumId='0'>" + level(0, "decimal", "%1.") +
      level(1, "lowerLetter", "%1.%2)") + level(2, "upperRoman", "(%3)") +
      "</w:abstractNum><w:abstractNum w:abstractNumId='1'>" + level(0, "bullet", "\xEF\x82\xB7") +
      "</w:abstractNum><w:num w:numId='1'><w:abstractNumId w:val='0'/></w:num>"
      "<w:num w:numId='2'><w:abstractNumId w:val='1'/></w:num></w:numbering>";
  // ListBullet brings numId 2 through its paragraph properties and Mine inherits it through
  // basedOn. Loop is based on itself, and the expected text shows it ends with no list.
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
  // Trace: "one" is 1.; "sub" and "sub2" count a) and b) under it as 1.a) and 1.b); "deep" is (I).
  // "two" moves level 0 to 2 and restarts level 1, so "again" is 2.a). numId 0 and the undefined
  // numId 7 give no label. Numbering found only inside pPrChange is earlier state, so "was a list"
  // comes out plain.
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

// The package's core and extended properties become the metadata.
TEST(OoxmlMetadata, DocumentProperties) {
  // The creator has spaces around it, which the expected author value drops.
  const std::string core =
      "<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' "
      "xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:dcterms='http://purl.org/dc/terms/' "
      "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><dc:title>Annual report</dc:title>"
      "<dc:subject>Books</dc:subject><dc:creator> Ann Writer </dc:creator><cp:keywords>library, 年報</cp:keywords>"
      "<cp:lastModifiedBy>Bob</cp:lastModifiedBy><cp:revision>3</cp:revision>"
      "<dcterms:created xsi:type='dcterms:W3CDTF'>2024-03-01T09:30:00Z</dcterms:created>"
      "<dcterms:modified xsi:type='dcterms:W3CDTF'>2024-03-02T10:00:00Z</dcterms:modified>"
      "<dc:language>en-US</dc:language></cp:coreProperties>";
  // Slides holds x, which is not a number. The Pages inside HeadingPairs must not replace the
  // top-level Pages of 3.
  const std::string app =
      "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties'>"
      "<Application>Microsoft Office Word</Application><Pages>3</Pages><Words>120</Words>"
      "<Slides>x</Slides><HeadingPairs><Pages>9</Pages></HeadingPairs></Properties>";
  const ReadResult doc = Read(Docx(P(R("body")), {{"docProps/core.xml", "", core}, {"docProps/app.xml", "", app}}));
  const scrivo::DocumentMetadata& m = doc.metadata;
  EXPECT_EQ(m.title, "Annual report");
  EXPECT_EQ(m.subject, "Books");
  EXPECT_EQ(m.author, "Ann Writer");
  EXPECT_EQ(m.keywords, "library, 年報");
  EXPECT_EQ(m.lastSavedBy, "Bob");
  EXPECT_EQ(m.created, "2024-03-01T09:30:00Z");
  EXPECT_EQ(m.modified, "2024-03-02T10:00:00Z");
  EXPECT_EQ(m.language, "en-US");
  EXPECT_EQ(m.application, "Microsoft Office Word");
  EXPECT_EQ(m.pages, 3);
  EXPECT_EQ(m.words, 120);
  EXPECT_FALSE(m.slides);  // not a number
  // No property parts: nothing stated; a workbook counts its sheets.
  EXPECT_TRUE(Read(Docx(P(R("body")))).metadata.Empty());
  EXPECT_EQ(Read(Xlsx({{"A", ""}, {"B", ""}})).metadata.sheets, 2);
}

TEST(OoxmlSpreadsheet, CellsInTheExcelLayout) {
  const std::string strings = "<t>one</t>";
  // A shared string with a phonetic run. Only its base text 東京 reaches the output, without the
  // reading.
  const std::string phonetic = "<r><t>東京</t></r><rPh sb='0' eb='2'><t>トウキョウ</t></rPh>";
  // Row 2 of First is absent and gives no blank line, while B1 and A3 stay as empty fields between
  // tabs. The sheet called Hidden has no state set, so it is an ordinary visible sheet. D3 shows
  // its cached value one!, not its formula.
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
  // Every output starts with a CRLF before the first [name] heading, and a sheet with no rows
  // gives one empty line. With numbers off, the boolean, formula and error cells come out blank
  // too, and the Hidden sheet's row becomes an empty line. Listing shared strings blanks those
  // cells in the grid, drops the trailing F3 with them, and appends the strings after the last
  // sheet.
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
       Options(false, false, true, 2),
       "\r\n[First]\r\none\t\t1.23\r\n\tb\tTRUE\tone!\t#DIV/"
       "0!\t東京\r\n[Hidden]\r\n5\r\n[Empty]\r\n\r\n"},
      {"row labels",
       Options(true),
       "\r\n[First]\r\n[R1]one\t\t1.234\r\n[R3]\tb\tTRUE\tone!\t#DIV/"
       "0!\t東京\r\n[Hidden]\r\n[R2]5\r\n[Empty]\r\n\r\n"},
      {"cell per line with labels",
       Options(true, true),
       "\r\n[First]\r\n[R1C1]one\r\n[R1C3]1.234\r\n[R3C2]b\r\n[R3C3]TRUE\r\n[R3C4]one!\r\n[R3C5]#"
       "DIV/0!\r\n[R3C6]東京\r\n"
       "[Hidden]\r\n[R2C1]5\r\n[Empty]\r\n\r\n"},
      {"no numbers",
       Options(false, false, false),
       "\r\n[First]\r\none\r\n\tb\t\t\t\t東京\r\n[Hidden]\r\n\r\n[Empty]\r\n\r\n"},
      {"shared strings listed",
       Options(true, false, true, -1, true),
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
  // s is an index into cellXfs. s=1 uses custom code 164, s=2 built-in 14 and s=3 built-in 4. s=9
  // is past the four entries and falls back to General. The numFmtId in cellStyleXfs is not what
  // these cells show.
  const std::string styles =
      "<numFmts count='1'><numFmt numFmtId='164' formatCode='0.0%'/></numFmts>"
      "<cellStyleXfs count='1'><xf numFmtId='3'/></cellStyleXfs>"
      "<cellXfs count='4'><xf numFmtId='0'/><xf numFmtId='164'/><xf numFmtId='14'/><xf "
      "numFmtId='4'/></cellXfs>";
  // E1 holds text in a plain cell, so it passes through as junk.
  const std::string row =
      "<row r='1'><c r='A1' s='1'><v>0.125</v></c><c r='B1' s='2'><v>37000</v></c>"
      "<c r='C1' s='3'><v>1234567.891</v></c><c r='D1' s='9'><v>2.5</v></c><c "
      "r='E1'><v>junk</v></c></row>";
  using scrivo::spreadsheet::BuiltInFormatCode;
  using scrivo::spreadsheet::FormatNumber;
  constexpr auto kStandard = scrivo::spreadsheet::BuiltInLocale::kStandard;
  for (const bool date1904 : {false, true}) {
    SCOPED_TRACE(date1904);
    // Both date systems run through the same row. The expected text is built with FormatNumber
    // itself, so the test checks which code each cell reaches, not the formatter's output.
    const auto book = Xlsx({{"S", row}}, {}, styles, date1904 ? "<workbookPr date1904='1'/>" : "");
    const std::string expected = "\r\n[S]\r\n" + FormatNumber("0.0%", 0.125, date1904) + "\t" +
                                 FormatNumber(BuiltInFormatCode(14, kStandard), 37000, date1904) + "\t" +
                                 FormatNumber(BuiltInFormatCode(4, kStandard), 1234567.891, date1904) + "\t" +
                                 FormatNumber("General", 2.5, date1904) + "\tjunk\r\n";
    EXPECT_EQ(Read(book), expected);
  }
  // One fixed value as a spot check: 0.125 under 0.0% is 12.5%. The 13 characters cover the two
  // CRLFs, [S], 12.5% and the tab.
  EXPECT_EQ(Read(Xlsx({{"S", row}}, {}, styles)).text.substr(0, 13), "\r\n[S]\r\n12.5%\t");
}

// The built-in short date (14) and date with time (22) follow the workbook's
// system: the standard's forms, Japanese ones where the default font or a
// format says the workbook is Japanese.
TEST(OoxmlSpreadsheet, ShortDatesFollowTheWorkbooksSystem) {
  // xf 1 is built-in 14 (date) and xf 2 is built-in 22 (date and time), used by the two cells of
  // the row.
  const std::string xfs = "<cellXfs count='3'><xf numFmtId='0'/><xf numFmtId='14'/><xf numFmtId='22'/></cellXfs>";
  const std::string row = "<row r='1'><c r='A1' s='1'><v>37000</v></c><c r='B1' s='2'><v>40801.64</v></c></row>";
  // Only the first font decides; a Japanese font listed second leaves the standard forms. A custom
  // format carrying a locale tag also switches both built-ins to the year-first forms, although no
  // cell uses that format.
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
    // The << c.name suffix labels a failure in place of SCOPED_TRACE.
    EXPECT_EQ(Read(Xlsx({{"S", row}}, {}, c.styles)).text, std::string("\r\n[S]\r\n") + c.text + "\r\n")
        << c.name;
  }
}

// Hidden and very hidden sheets still hold the workbook's text: they come out
// in workbook order like the visible ones, whatever their parts are called.
TEST(OoxmlSpreadsheet, HiddenSheetsIncludedInWorkbookOrder) {
  // One inline-string cell at A1 holding the given text.
  const auto cell = [](const std::string& text) {
    return "<row r='1'><c r='A1' t='inlineStr'><is><t>" + text + "</t></is></c></row>";
  };
  // Sheets are stored backwards (the Very hidden sheet is sheet1.xml), so the output order checks
  // that the reader follows the workbook list. The very hidden sheet's B2 reads shared string 0
  // and keeps a leading tab for the empty column A.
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
  // The first row and its cells carry no r attribute. That row comes first, and a and b fill
  // columns A and B in order.
  const auto book = Xlsx(
      {{"S",
        "<row><c t='inlineStr'><is><t>a</t></is></c><c t='inlineStr'><is><t>b</t></is></c></row>"
        "<row r='1000000000'><c r='A1000000000' t='inlineStr'><is><t>far</t></is></c>"
        "<c r='ZZZZZZZZZZ1' t='inlineStr'><is><t>wide</t></is></c></row>"}});
  // The billionth row is just the next line; a column past XFD counts as the next one.
  EXPECT_EQ(Read(book), "\r\n[S]\r\na\tb\r\nfar\twide\r\n");
}

TEST(OoxmlPresentation, SlidesInPresentationOrderWithNotes) {
  // A shape whose nvPr holds the given placeholder element, or no placeholder when the argument is
  // empty.
  auto shape = [](const std::string& placeholder, const std::string& paragraphs) {
    return "<p:sp><p:nvSpPr><p:nvPr>" + placeholder + "</p:nvPr></p:nvSpPr><p:txBody>" +
           paragraphs + "</p:txBody></p:sp>";
  };
  auto para = [](const std::string& text) {
    return "<a:p><a:r><a:t>" + text + "</a:t></a:r></a:p>";
  };
  // A table in a graphic frame: two header cells, then a cell of two paragraphs and a cell holding
  // only an empty paragraph.
  const std::string table =
      "<p:graphicFrame><a:graphic><a:graphicData><a:tbl><a:tr><a:tc><a:txBody>" + para("h1") +
      "</a:txBody></a:tc><a:tc><a:txBody>" + para("h2") +
      "</a:txBody></a:tc></a:tr><a:tr><a:tc><a:txBody>" + para("v1") + para("v1b") +
      "</a:txBody></a:tc><a:tc><a:txBody><a:p/></a:txBody></a:tc></a:tr></a:tbl></a:graphicData></"
      "a:graphic></p:graphicFrame>";
  // Order {1, 0} reads the second listed slide first. Title and body placeholders are read;
  // sldImg, sldNum and ftr are not. The table becomes tab-separated rows, with paragraphs in a
  // cell joined by a space and a trailing tab for the empty cell. A lone empty a:p adds no line,
  // a:br splits a line and &lt; is decoded. Notes follow their slide, and every slide ends with an
  // empty line.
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
  // A shape with an offset at (x, y), a fixed extent and one paragraph of text.
  auto placed = [](int x, int y, const std::string& text) {
    return "<p:sp><p:spPr><a:xfrm><a:off x='" + std::to_string(x) + "' y='" + std::to_string(y) +
           "'/><a:ext cx='10' cy='10'/></a:xfrm></p:spPr><p:txBody><a:p><a:r><a:t>" + text +
           "</a:t></a:r></a:p></p:txBody></p:sp>";
  };
  const std::string unplaced =
      "<p:sp><p:txBody><a:p><a:r><a:t>title</a:t></a:r></a:p></p:txBody></p:sp>";
  // The group is placed at y=50 as a whole, so it sorts ahead of the y=100 frames. Its children
  // keep their drawn order, even though the first child's y of 900 is below the second's 10.
  const std::string group =
      "<p:grpSp><p:grpSpPr><a:xfrm><a:off x='0' y='50'/></a:xfrm></p:grpSpPr>" +
      placed(0, 900, "in group 1") + placed(0, 10, "in group 2") + "</p:grpSp>";
  // On slide one every frame is placed, so frames sort by y, then x. "left" at x=0 comes before
  // "right" at x=500, both at y=100, and "bottom" at y=900 comes last. Slide two has an unplaced
  // frame, so both of its frames keep their drawn order.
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
  // The prefix shared by the standard content types.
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
  // Each case builds a package whose main part is only <x/> and checks Kind. For the last two
  // application/xml cases, the folder decides the kind because the type names none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string bytes = ooxmltest::BuildPackage(c.main, c.type, "<x/>", {});
    auto package = OpcPackage::Open(platform::AsBytes(bytes), 1u << 20);
    // ASSERT_TRUE ends the whole test, not just this case, when a package fails to open.
    ASSERT_TRUE(package);
    EXPECT_EQ(package->Kind(), c.kind);
  }
}

TEST(OoxmlPackage, ResolvesRelationshipTargets) {
  using scrivo::ooxml::ResolveTarget;
  // Targets resolve against the source part's folder. A plain path is appended, .. climbs one
  // folder, a leading / starts at the package root, and . is dropped. Climbing above the root
  // stops at the root.
  EXPECT_EQ(ResolveTarget("word/document.xml", "media/a.png"), "word/media/a.png");
  EXPECT_EQ(ResolveTarget("ppt/slides/slide1.xml", "../notesSlides/n1.xml"),
            "ppt/notesSlides/n1.xml");
  EXPECT_EQ(ResolveTarget("xl/workbook.xml", "/xl/worksheets/sheet1.xml"),
            "xl/worksheets/sheet1.xml");
  EXPECT_EQ(ResolveTarget("", "word/./document.xml"), "word/document.xml");
  EXPECT_EQ(ResolveTarget("a/b.xml", "../../../x.xml"), "x.xml");
}

// A package that cannot be read fails saying why; one whose part breaks off
// keeps the text so far and is partial, naming the part.
TEST(OoxmlPackage, BrokenPackagesFailOrKeepTheTextSoFar) {
  const std::string wordType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
  const std::string document = std::string("<w:document ") + ooxmltest::kW + "><w:body>";
  const std::string notes = "<w:footnotes " + std::string(ooxmltest::kW) + "><w:footnote w:id='1'>" + P(R("note")) +
                            "</w:footnote></w:footnotes>";
  // Each failing case gives an error naming its stage: the zip, _rels/.rels, the main part's
  // content type, the missing main part, or its XML syntax. A main part cut mid-run keeps the text
  // so far, including the unfinished "lo" with no final CRLF. A footnotes part missing its last
  // five characters loses only its closing tag, so the note still shows.
  struct Case {
    const char* name;
    std::string bytes;
    ReadStatus status;
    std::string text;  // the text, or the failure's reason
  } cases[] = {
      {"not a zip", "plain words", ReadStatus::kFailed, "not an Office Open XML package: zip: not a zip archive"},
      {"zip without a main part", testsupport::BuildZip({{"a.txt", "x"}}), ReadStatus::kFailed,
       "not an Office Open XML package: no officeDocument relationship in _rels/.rels"},
      {"main part of no known kind", ooxmltest::BuildPackage("other/main.xml", "application/xml", "<x/>", {}),
       ReadStatus::kFailed, "Office Open XML package of no known kind: its main part other/main.xml is application/xml"},
      {"main part missing",
       [&] {
         // Relationships naming word/document.xml with no such member in the zip, and content
         // types with no override.
         return testsupport::BuildZip({{"[Content_Types].xml", "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'/>"},
                                       {"_rels/.rels", "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                                                       "<Relationship Id='r' Type='http://schemas.openxmlformats.org/officeDocument/2006/"
                                                       "relationships/officeDocument' Target='word/document.xml'/></Relationships>"}});
       }(),
       ReadStatus::kFailed, "word/document.xml: missing"},
      {"main part not XML", ooxmltest::BuildPackage("word/document.xml", wordType, "no markup", {}), ReadStatus::kFailed,
       "word/document.xml: syntax error at line 1"},
      {"main part cut in the middle",
       ooxmltest::BuildPackage("word/document.xml", wordType, document + P(R("kept")) + "<w:p><w:r><w:t>lo", {}),
       ReadStatus::kPartial, "kept\r\nlo"},
      {"a note part broken",
       ooxmltest::BuildPackage("word/document.xml", wordType, document + P(R("body")) + "</w:body></w:document>",
                               {{"word/footnotes.xml", "footnotes", notes.substr(0, notes.size() - 5)}}),
       ReadStatus::kPartial, "body\r\nnote\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult r = Read(c.bytes);
    EXPECT_EQ(r.status, c.status);
    // Failed cases are checked by their error, the rest by their text.
    EXPECT_EQ(c.status == ReadStatus::kFailed ? r.error : r.text, c.text);
    // A partial read carries exactly one warning.
    if (c.status == ReadStatus::kPartial) {
      EXPECT_EQ(r.warnings.size(), 1U);
    }
  }
  // Nesting a million deep stops at the parser's depth bound.
  std::string deep;
  // A million unclosed w:sdt follow a finished paragraph; the text before the nesting survives.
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
  // The main part's folder with its trailing slash, or empty when main has no slash. The
  // relationship part and the found part are placed under it.
  const std::string folder = main.substr(0, main.rfind('/') + 1);
  std::string mainXml = mainOpen;
  std::string rels =
      "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
  // Relationship i is rId{i} targeting p{i}.xml, but the main part lists item(count - 1 - i). Its
  // entries therefore run from the last id down to rId0; with count 4 the list names rId3, rId2,
  // rId1, rId0.
  for (int i = 0; i < count; ++i) {
    mainXml += item(count - 1 - i);
    rels += "<Relationship Id='rId" + std::to_string(i) + "' Type='" + relNs + "/" + relType +
            "' Target='p" + std::to_string(i) + ".xml'/>";
  }
  mainXml += mainClose;
  rels += "</Relationships>";
  std::vector<testsupport::ZipMember> members;
  // The content types hold only the main part's override, with no Default for xml.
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
  // The main part's relationship part, placed beside it; main.substr(folder.size()) is the main
  // part's leaf name.
  members.emplace_back(folder + "_rels/" + main.substr(folder.size()) + ".rels", rels, false);
  // The only target that exists: p{found}.xml in the main part's folder.
  members.emplace_back(folder + "p" + std::to_string(found) + ".xml", foundXml);
  return testsupport::BuildZip(members);
}

// Concatenates text the given number of times; zero or a negative count gives an empty string.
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
  // The presentation lists 65536 slides, all missing except p7.xml.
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
  const ReadResult result = Read(deck);
  const std::string& text = result.text;
  // List order runs from rId65535 down to rId0, so rId7 comes after 65528 entries. The expected
  // text is that many empty lines, then the slide's text and its closing empty line, then 7 more.
  // On failure EXPECT_TRUE reports only the boolean, not the whole text.
  EXPECT_TRUE(text == Repeated("\r\n", kSlides - 1 - 7) + "the one slide\r\n\r\n" + Repeated("\r\n", 7));
}

// A quarter of the cap: each sheet costs more to write than a slide.
TEST(OoxmlSpreadsheet, LongSheetListOfMissingSheets) {
  // 16384 missing sheets, except p16383.xml. The reversed list names that sheet first, as s16383.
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
  const ReadResult result = Read(book);
  const std::string& text = result.text;
  // Workbook order: the last relationship's sheet comes first.
  EXPECT_TRUE(text.starts_with("\r\n[s16383]\r\ncell\r\n[s16382]\r\n\r\n[s16381]\r\n\r\n"));
  // Each missing sheet still gives its [name] heading followed by an empty line, down to s0 at the
  // end.
  EXPECT_TRUE(text.ends_with("\r\n\r\n[s1]\r\n\r\n[s0]\r\n\r\n"));
}

TEST(OoxmlWord, LongHeaderListOfMissingHeaders) {
  const std::string w = ooxmltest::kW;
  // The body lists nothing, so the 16384 header relationships come from the relationship part
  // alone. Only p3.xml exists, so Head appears once, after the body.
  const std::string document = PackageOfMissingParts(
      "word/document.xml", kOfficeType + "wordprocessingml.document.main+xml", "header", 16384, 3,
      "<w:hdr " + w + ">" + P(R("Head")) + "</w:hdr>", [](int) { return std::string(); },
      "<w:document " + w + "><w:body>" + P(R("body")), "</w:body></w:document>");
  EXPECT_EQ(Read(document), "body\r\nHead\r\n");
}

}  // namespace
