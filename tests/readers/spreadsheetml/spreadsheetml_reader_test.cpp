/*
 * Tests the SpreadsheetML reader by building workbook XML in memory, reading it with optional
 * sheet options and a text byte limit, and comparing the status, text, warnings and metadata.
 * Workbook wraps styles and sheets in the declaration, processing instruction and namespaces, and
 * Sheet wraps rows in a named worksheet. The shared kStyles and kRows cover number formats,
 * merges, indexes, rich text, comments, booleans and errors. Further tests read every truncated
 * prefix, UTF-16 and Shift_JIS input and first-byte detection, and convert a fixture file through
 * the format registry.
 */
#include "converter/readers/spreadsheetml/spreadsheetml_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "tests/support/fixture_files.h"

namespace scrivo {
namespace {

// A workbook as Excel 2003 saves it around `styles` and `sheets`.
std::string Workbook(const std::string& sheets, const std::string& styles = "",
                     const std::string& properties = "") {
  // The properties element is written only when `properties` is non-empty. The Styles element is
  // always written, even when empty, and the "breaks off before any sheet" case depends on that:
  // it cuts three bytes into "<Styles>". Lines end in CR LF.
  return "<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\r\n"
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
         " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
         " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\r\n"
         " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
         " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\r\n" +
         (properties.empty() ? "" : "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">" +
                                        properties + "</DocumentProperties>\r\n") +
         "<Styles>" + styles + "</Styles>\r\n" + sheets + "</Workbook>\r\n";
}

// `name` goes into the attribute unescaped and `rows` straight into Table, so callers pass names
// without XML special characters.
std::string Sheet(const std::string& name, const std::string& rows) {
  return "<Worksheet ss:Name=\"" + name + "\"><Table>" + rows + "</Table></Worksheet>\r\n";
}

// The string's bytes become an input named "book.xml". `limit` caps the text the reader returns;
// WhatBreaksIsSaid passes 11 to force a cut.
ReadResult Read(const std::string& document, SheetOptions options = {}, std::size_t limit = limits::kMaxTextBytes) {
  return SpreadsheetMlReader(limit).Read(
      InputFile::FromBytes("book.xml", std::vector<std::uint8_t>(document.begin(), document.end())), options);
}

// The default style's font has CharSet 128. With it, the second case of CellsInTheirStylesFormats
// expects the short date as 2001/04/19 instead of 4/19/2001; every other value reads the same.
const std::string kJapaneseDefault =
    "<Style ss:ID=\"Default\" ss:Name=\"Normal\"><Font ss:FontName=\"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF\" "
    "x:CharSet=\"128\" x:Family=\"Modern\" ss:Size=\"11\"/></Style>";
// s24 sets only a bold font, and Parent s22 supplies its number format, so 0.5 prints as 50.0%.
// [h]:mm:ss counts elapsed hours: 1.5 days gives 36:00:00. Yes/No shows 0 as No, and the escaped
// dashes in s25 print as literal dashes.
const std::string kStyles =
    "<Style ss:ID=\"s21\"><NumberFormat ss:Format=\"Short Date\"/></Style>"
    "<Style ss:ID=\"s22\"><NumberFormat ss:Format=\"0.0%\"/></Style>"
    "<Style ss:ID=\"s23\"><NumberFormat ss:Format=\"[h]:mm:ss\"/></Style>"
    "<Style ss:ID=\"s24\" ss:Parent=\"s22\"><Font ss:Bold=\"1\"/></Style>"
    "<Style ss:ID=\"s25\"><NumberFormat ss:Format=\"dd\\-mmm\\-yyyy\"/></Style>"
    "<Style ss:ID=\"s26\"><NumberFormat ss:Format=\"Yes/No\"/></Style>";
// MergeAcross=1 makes the first cell span two columns, so C1 lands in the third: "Across
// two\t\tC1". Row Index 3 skips row 2 without writing a blank line. Cell Index 2 leaves a leading
// tab. HTML-namespace rich data flattens to "Bold and red", and the comment's text is written as
// its own line after its row. The error cell prints its stored "#DIV/0!".
const std::string kRows =
    "<Row><Cell ss:MergeAcross=\"1\"><Data ss:Type=\"String\">Across two</Data></Cell>"
    "<Cell><Data ss:Type=\"String\">C1</Data></Cell></Row>"
    "<Row ss:Index=\"3\"><Cell ss:Index=\"2\" ss:StyleID=\"s21\"><Data ss:Type=\"DateTime\">2001-04-19T00:00:00.000"
    "</Data></Cell><Cell ss:StyleID=\"s22\"><Data ss:Type=\"Number\">0.125</Data></Cell>"
    "<Cell ss:StyleID=\"s23\"><Data ss:Type=\"Number\">1.5</Data></Cell>"
    "<Cell ss:StyleID=\"s24\"><Data ss:Type=\"Number\">0.5</Data></Cell></Row>"
    "<Row><Cell><ss:Data ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\"><B>Bold</B> and "
    "<Font html:Color=\"#FF0000\">red</Font></ss:Data><Comment ss:Author=\"Taro\"><ss:Data "
    "xmlns=\"http://www.w3.org/TR/REC-html40\"><B>Taro:</B> check this</ss:Data></Comment></Cell>"
    "<Cell><Data ss:Type=\"Boolean\">1</Data></Cell>"
    "<Cell ss:Formula=\"=1/0\"><Data ss:Type=\"Error\">#DIV/0!</Data></Cell>"
    "<Cell><Data ss:Type=\"Number\">3.14159</Data></Cell>"
    "<Cell ss:StyleID=\"s25\"><Data ss:Type=\"DateTime\">2004-08-19T18:00:00</Data></Cell>"
    "<Cell ss:StyleID=\"s26\"><Data ss:Type=\"Number\">0</Data></Cell></Row>";

// Every sheet is introduced by a bracketed name line, and a workbook with no sheets reads as empty
// text. In the third case, a Cell outside any Row is still read, and its text joins "b" with no
// tab, because the Index of 99999 adds no padding. The rows with Index 0 and "x" still print.
// Non-numeric Number and DateTime data stay as text, " 7 " prints as 7, and an empty <Cell/> keeps
// its column.
TEST(SpreadsheetMl, CellsInTheirStylesFormats) {
  struct Case {
    const char* name;
    std::string document;
    std::string text;
  } const cases[] = {
      {"a workbook of a standard system",
       Workbook(Sheet("Sales", kRows) + Sheet("Empty", ""), kStyles),
       "\r\n[Sales]\r\nAcross two\t\tC1\r\n\t4/19/2001\t12.5%\t36:00:00\t50.0%\r\n"
       "Bold and red\tTRUE\t#DIV/0!\t3.14159\t19-Aug-2004\tNo\r\nTaro: check this\r\n[Empty]\r\n\r\n"},
      {"a workbook whose default font is Japanese",
       Workbook(Sheet("\u58F2\u4E0A", kRows), kJapaneseDefault + kStyles),
       "\r\n[\u58F2\u4E0A]\r\nAcross two\t\tC1\r\n\t2001/04/19\t12.5%\t36:00:00\t50.0%\r\n"
       "Bold and red\tTRUE\t#DIV/0!\t3.14159\t19-Aug-2004\tNo\r\nTaro: check this\r\n"},
      {"cells without a row, indexes out of range",
       Workbook(Sheet("S", "<Cell><Data ss:Type=\"String\">a</Data></Cell>"
                           "<Row ss:Index=\"0\"><Cell ss:Index=\"99999\"><Data ss:Type=\"String\">b</Data></Cell></Row>"
                           "<Row ss:Index=\"x\"><Cell ss:Index=\"2\"><Data ss:Type=\"Number\">junk</Data></Cell>"
                           "<Cell><Data ss:Type=\"DateTime\">not a date</Data></Cell><Cell/>"
                           "<Cell><Data ss:Type=\"Number\"> 7 </Data></Cell></Row>")),
       "\r\n[S]\r\nab\r\n\tjunk\tnot a date\t\t7\r\n"},
      {"no sheets", Workbook(""), ""},
  };
  // SCOPED_TRACE adds the case name to any failure inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult result = Read(c.document);
    EXPECT_EQ(result.status, ReadStatus::kRead) << result.error;
    EXPECT_EQ(result.text, c.text);
  }
}

// Labels prefix each row with [Rn]. With perLine, each cell goes on its own line as [RnCm], using
// its real column, so the skipped column 2 of row 1 gives [R1C3]. Turning numbers off drops both
// the number and the boolean, and row 2, which then holds nothing, disappears. generalDecimals 1
// rounds 1.26 to 1.3, while -1 keeps the stored digits.
TEST(SpreadsheetMl, OptionsAsTheExcelReaderHasThem) {
  const std::string book = Workbook(Sheet("S", "<Row><Cell><Data ss:Type=\"String\">a</Data></Cell>"
                                               "<Cell ss:Index=\"3\"><Data ss:Type=\"Number\">1.26</Data></Cell></Row>"
                                               "<Row><Cell ss:Index=\"2\"><Data ss:Type=\"Boolean\">0</Data></Cell>"
                                               "</Row>"));
  struct Case {
    const char* name;
    bool labels, perLine, numbers;
    int decimals;
    std::string text;
  } const cases[] = {
      {"defaults", false, false, true, -1, "\r\n[S]\r\na\t\t1.26\r\n\tFALSE\r\n"},
      {"row labels", true, false, true, -1, "\r\n[S]\r\n[R1]a\t\t1.26\r\n[R2]\tFALSE\r\n"},
      {"cell labels", true, true, true, -1, "\r\n[S]\r\n[R1C1]a\r\n[R1C3]1.26\r\n[R2C2]FALSE\r\n"},
      {"no numbers", false, false, false, -1, "\r\n[S]\r\na\r\n"},
      {"General decimals", false, false, true, 1, "\r\n[S]\r\na\t\t1.3\r\n\tFALSE\r\n"},
  };
  for (const Case& c : cases) {
    SheetOptions options;
    options.cells.labels = c.labels;
    options.cells.perLine = c.perLine;
    options.includeNumbers = c.numbers;
    options.generalDecimals = c.decimals;
    EXPECT_EQ(Read(book, options).text, c.text) << c.name;
  }
}

// LastAuthor maps to lastSavedBy and LastSaved to modified. Dates are kept as the strings given,
// and sheets counts both worksheets even though they are empty. Company is the only extra entry,
// under the lowercase key "company", so Version adds nothing to extra.
TEST(SpreadsheetMl, DocumentPropertiesAreTheMetadata) {
  const ReadResult result = Read(Workbook(Sheet("A", "") + Sheet("B", ""), "",
                                          "<Title>Quarterly figures</Title><Subject>Sales</Subject>"
                                          "<Author>Hanako Yamada</Author><Keywords>q1 q2</Keywords>"
                                          "<LastAuthor>Taro</LastAuthor><Created>2006-09-16T00:00:00Z</Created>"
                                          "<LastSaved>2007-01-02T03:04:05Z</LastSaved><Company>Example Ltd</Company>"
                                          "<Version>11.9999</Version>"));
  const DocumentMetadata& m = result.metadata;
  EXPECT_EQ(m.title, "Quarterly figures");
  EXPECT_EQ(m.subject, "Sales");
  EXPECT_EQ(m.author, "Hanako Yamada");
  EXPECT_EQ(m.keywords, "q1 q2");
  EXPECT_EQ(m.lastSavedBy, "Taro");
  EXPECT_EQ(m.created, "2006-09-16T00:00:00Z");
  EXPECT_EQ(m.modified, "2007-01-02T03:04:05Z");
  EXPECT_EQ(m.sheets, 2);
  ASSERT_EQ(m.extra.size(), 1u);
  EXPECT_EQ(m.extra[0], (std::pair<std::string, std::string>("company", "Example Ltd")));
}

// A root named Workbook outside the spreadsheet namespace fails like any foreign root. A cut
// inside a sheet keeps the rows already read and returns kPartial with a warning, while a cut
// before any sheet fails.
TEST(SpreadsheetMl, WhatBreaksIsSaid) {
  const std::string cells = "<Row><Cell><Data ss:Type=\"String\">kept</Data></Cell></Row>";
  struct Case {
    const char* name;
    std::string document;
    ReadStatus status;
    std::string text;
    const char* reason;
  } const cases[] = {
      {"another XML document", "<?xml version=\"1.0\"?><root>hi</root>", ReadStatus::kFailed, "",
       "not an Excel XML spreadsheet: its root is no Workbook element"},
      {"a Workbook in another namespace", "<Workbook><Worksheet/></Workbook>", ReadStatus::kFailed, "",
       "its root is no Workbook element"},
      {"not XML", "name,count\r\n", ReadStatus::kFailed, "", "not an Excel XML spreadsheet: "},
      {"breaks off inside a sheet", Workbook(Sheet("S", cells)).substr(0, Workbook(Sheet("S", cells)).find("</Row>")),
       ReadStatus::kPartial, "\r\n[S]\r\nkept\r\n", "the XML breaks off: "},
      {"breaks off before any sheet", Workbook("").substr(0, Workbook("").find("<Styles>") + 3), ReadStatus::kFailed,
       "", "the XML breaks off: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult result = Read(c.document);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.text, c.text);
    // The reason to match is the error for a failure, otherwise the first warning, otherwise
    // empty.
    const std::string reason = result.Failed() ? result.error : result.warnings.empty() ? "" : result.warnings[0];
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
  // The text limit cuts on a character and says so.
  const ReadResult cut = Read(Workbook(Sheet("S", "<Row><Cell><Data ss:Type=\"String\">\u6771\u4EAC</Data></Cell></Row>")),
                              {}, 11);
  // "\r\n[S]\r\n" is 7 bytes and each of the two characters takes 3 bytes in UTF-8. The first
  // character ends at byte 10 and the second would end at 13, so a limit of 11 keeps one whole
  // character instead of cutting one apart.
  EXPECT_EQ(cut.text, "\r\n[S]\r\n\u6771");
  EXPECT_EQ(cut.status, ReadStatus::kPartial);
}

// Every prefix of a workbook fails saying why, or keeps the sheet begun,
// never reading outside the data (the sanitizers watch).
TEST(SpreadsheetMl, EveryPrefixFailsOrKeepsTheSheetBegun) {
  // Prefix lengths run from 0 to one short of the full workbook, so the last prefix lacks only the
  // final CR LF.
  const std::string book = Workbook(Sheet("Sales", kRows), kJapaneseDefault + kStyles, "<Title>t</Title>");
  for (std::size_t n = 0; n < book.size(); ++n) {
    const ReadResult result = Read(book.substr(0, n));
    if (result.Failed()) {
      EXPECT_FALSE(result.error.empty()) << n;
    } else {
      // "\r\n[Sales]\r\n" is 11 bytes. The result is partial exactly when the prefix ends before
      // the 11 characters of "</Workbook>" are complete.
      EXPECT_EQ(result.text.substr(0, 11), "\r\n[Sales]\r\n") << n;
      // Whole once the root element is closed.
      EXPECT_EQ(result.Partial(), n < book.rfind("</Workbook>") + 11) << n;
    }
  }
}

// The UTF-8 workbook is re-encoded as UTF-16LE after the FF FE byte order mark. Only 1- to 3-byte
// sequences are handled, which is enough for the characters used here, all in the basic plane.
TEST(SpreadsheetMl, EncodingsOtherThanUtf8) {
  const std::string cell = "<Row><Cell><Data ss:Type=\"String\">\u6771\u4EAC caf\u00E9</Data></Cell></Row>";
  const std::string utf8 = Workbook(Sheet("S", cell));
  std::string utf16 = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t c = lead;
    std::size_t n = 1;
    // A lead of 0xE0 or more starts 3 bytes, 0xC0 or more starts 2, and anything else is ASCII.
    // Each continuation byte adds 6 bits: é is C3 A9, giving 0x03 << 6 | 0x29 = 0xE9, written as
    // E9 00.
    if (lead >= 0xE0) c = lead & 0x0F, n = 3;
    else if (lead >= 0xC0) c = lead & 0x1F, n = 2;
    for (std::size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
    i += n;
  }
  EXPECT_EQ(Read(utf16).text, "\r\n[S]\r\n\u6771\u4EAC caf\u00E9\r\n");
  // The cell holds raw bytes meant to be read as Shift_JIS, so the expected text matches the
  // UTF-16 case.
  std::string sjis = Workbook(Sheet("S", "<Row><Cell><Data ss:Type=\"String\">\x93\x8C\x8B\x9E</Data></Cell></Row>"));
  // Only the declaration at offset 0 is replaced, to add the encoding attribute; the rest of the
  // workbook is unchanged.
  sjis.replace(0, std::string("<?xml version=\"1.0\"?>").size(), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
  EXPECT_EQ(Read(sjis).text, "\r\n[S]\r\n\u6771\u4EAC\r\n");
}

// Detection accepts the progid instruction in either quote style followed by Workbook, or a
// prefixed ss:Workbook in the spreadsheet namespace. It rejects another progid, an HTML page using
// the excel namespace, and "Workbook" appearing only as text.
TEST(SpreadsheetMl, RecognisedByItsFirstBytes) {
  EXPECT_TRUE(LooksLikeSpreadsheetMl(Workbook("")));
  EXPECT_TRUE(LooksLikeSpreadsheetMl("<?xml version=\"1.0\"?><?mso-application progid='Excel.Sheet'?><Workbook>"));
  EXPECT_TRUE(LooksLikeSpreadsheetMl("<ss:Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"));
  EXPECT_FALSE(LooksLikeSpreadsheetMl("<?xml version=\"1.0\"?><?mso-application progid=\"Word.Document\"?>"));
  EXPECT_FALSE(LooksLikeSpreadsheetMl(
      "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><body>Workbook</body></html>"));
  EXPECT_FALSE(LooksLikeSpreadsheetMl("<?xml version=\"1.0\"?><root>Workbook</root>"));
}

// The whole converter runs over every registered format with Unicode output. The test checks the
// detected format name, the text of both sheets with their number formats applied, and the sheet
// count.
TEST(SpreadsheetMl, LibreOfficeWorkbook) {
  ConvertOptions options;
  options.unicodeOutput = true;
  DocumentConverter converter(Formats());
  const ReadResult result = converter.Convert(TEST_FIXTURE_DIR "/libreoffice-book.xml", options);
  ASSERT_EQ(result.status, ReadStatus::kRead) << result.error;
  EXPECT_EQ(converter.Format(), "Excel XML");
  EXPECT_EQ(result.text,
            "\r\n[Prices]\r\n"
            "Item\tCount\tPrice\tShare\tDate\tTotal\tLabel\r\n"
            "\u308A\u3093\u3054\t12\t98.50\t12.50%\t4/19/2001\t1182\t\u308A\u3093\u3054!\r\n"
            "Pears and plums\t-3\t0.25\t98.50%\t12/15/2026\t-0.75\tFALSE\r\n"
            "3.14159\t\t\t\u6771\u4EAC\u90FD Tokyo\r\n"
            "[\u30E1\u30E2]\r\n"
            "Second sheet\t1000000\r\n");
  EXPECT_EQ(result.metadata.sheets, 2);
}

}  // namespace
}  // namespace scrivo
