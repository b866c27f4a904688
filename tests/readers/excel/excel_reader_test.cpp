/*
 * Tests the Excel binary reader on BIFF record streams built with the biff helpers, mostly
 * workbooks with a single sheet named "S". ReadBook turns an Opts into SheetOptions and reads the
 * bytes as "t.xls" under a text limit. Convert makes a failure into "<failed: reason>" so that one
 * string holds either outcome, and SheetBody strips the frame of a one-sheet workbook so a case
 * states only its cells. The cases run from cell kinds and layout through number formats, date
 * systems, code pages and options to damaged, cut and corrupted streams, where the status and
 * reason are checked along with the text kept.
 */
#include "converter/readers/excel/excel_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/core/input_file.h"
#include "tests/readers/excel/biff_builder.h"
#include "tests/support/compound_file_writer.h"

namespace scrivo {
namespace {

using biff::Bytes;

// Int fields let cases use designated initializers such as {.labels = 1}, and any nonzero value
// turns an option on. decimals is passed to generalDecimals as it is; with the default -1, General
// numbers keep all their digits in the cases below.
struct Opts {
  int labels = 0, perLine = 0, numbers = 1, decimals = -1, list = 0;
};

SheetOptions SheetOptionsOf(Opts o) {
  SheetOptions sheet;
  sheet.cells.labels = o.labels != 0;
  sheet.cells.perLine = o.perLine != 0;
  sheet.includeNumbers = o.numbers != 0;
  sheet.generalDecimals = o.decimals;
  sheet.listSharedStrings = o.list != 0;
  return sheet;
}

// The limit defaults to the reader's usual maximum; the tests of the cut pass a few bytes.
ReadResult ReadBook(const Bytes& bytes, Opts o = {}, std::size_t limit = limits::kMaxTextBytes) {
  return ExcelReader(limit).Read(InputFile::FromBytes("t.xls", bytes), SheetOptionsOf(o));
}

// The text read, whole or in part; "<failed: reason>" for a failure.
std::string Convert(const Bytes& bytes, Opts o = {}) {
  const ReadResult result = ReadBook(bytes, o);
  return result.Failed() ? "<failed: " + result.error + ">" : result.text;
}

// The text of a workbook with one sheet "S", without the frame that every such
// workbook gets: "\r\n" (end of the globals), "[S]\r\n", and "\r\n" at the end.
std::string SheetBody(const std::vector<Bytes>& records, Opts o = {},
                      const std::vector<Bytes>& globals = {}) {
  // For example, "\r\n[S]\r\na\t\tc\r\n" gives "a\t\tc". Text without that head or without the
  // final line break comes back prefixed "<unframed>", so a case fails visibly instead of matching
  // a cut string.
  const std::string text = Convert(biff::Workbook(globals, {{"S", records}}), o);
  const std::string head = "\r\n[S]\r\n";
  if (text.rfind(head, 0) != 0 || text.size() < head.size() + 2 ||
      text.substr(text.size() - 2) != "\r\n") {
    return "<unframed>" + text;
  }
  return text.substr(head.size(), text.size() - head.size() - 2);
}

// Joins records without any BOUNDSHEET offsets, for streams that a case lays out byte by byte.
Bytes Concat(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts) biff::Append(out, p);
  return out;
}

TEST(ExcelReader, CellRecordsAndLayout) {
  // In an RK value, bit 1 marks a 30-bit integer and bit 0 a division by 100. 0x193 is integer
  // 100, then 1; 6 is 1; 0x3FF00000 holds the high bits of 1.0; 0x405EC001 is 123 divided by 100.
  // In the MULRK case, 10 and 14 are the integers 2 and 3.
  struct Case {
    // Tabs only move right: a cell left of the row's last cell is appended with no tab, as
    // "\t\tca" shows, and an empty row adds no line.
    const char* name;
    // "label length past the record" claims 9 characters but holds two, and "ab" is kept. The
    // 256-character label without a flag byte is dropped, yet the next record is still found.
    std::vector<Bytes> records;
    // Error codes 7, 29 and 42 show as #DIV/0!, #NAME? and #N/A, while 5 leaves the cell empty. A
    // FORMULA result of kind 0 takes its text from the STRING record after it, and a STRING with
    // no FORMULA before it adds nothing.
    std::string expected;
  } const cases[] = {
      {"empty cells keep their tabs", {biff::Label(0, 0, "a"), biff::Label(0, 2, "c")}, "a\t\tc"},
      {"an empty row leaves no line", {biff::Label(0, 0, "a"), biff::Label(2, 0, "b")}, "a\r\nb"},
      {"first cell of a row at column 2",
       {biff::Label(0, 2, "x"), biff::Label(1, 1, "y")},
       "\t\tx\r\n\ty"},
      {"a cell out of column order gets no tab",
       {biff::Label(0, 2, "c"), biff::Label(0, 0, "a")},
       "\t\tca"},
      {"UTF-16 label", {biff::LabelUtf16(0, 0, u"\u6771\u4eac")}, "東京"},
      {"Latin-1 label keeps its accents", {biff::Label(0, 0, "caf\xe9 \xa5")}, "café ¥"},
      {"characters outside Shift_JIS", {biff::LabelUtf16(0, 0, u"a\u0101b\u20ac")}, "aāb€"},
      {"surrogate pair and a lone surrogate",
       {biff::LabelUtf16(0, 0, u"\U0001F600\xd800x")},
       "\xF0\x9F\x98\x80\xEF\xBF\xBDx"},
      {"label without flag byte", {biff::LabelNoFlag(0, 0, "old")}, "old"},
      {"RSTRING", {biff::LabelNoFlag(0, 1, "rich", 0x00D6)}, "\trich"},
      {"label longer than 255 keeps only its cell",
       {biff::LabelNoFlag(0, 1, std::string(256, 'x')), biff::Label(0, 2, "z")},
       "\t\tz"},
      {"label length past the record",
       {biff::Record(0x0204, {0, 0, 0, 0, 0, 0, 9, 0, 0, 'a', 'b'})},
       "ab"},
      {"General numbers",
       {biff::Number(0, 0, 3.14159), biff::Number(0, 1, 2.5), biff::Number(0, 2, 10),
        biff::Number(0, 3, 0), biff::Number(0, 4, -0.001), biff::Number(0, 5, 0.955336489),
        biff::Number(0, 6, 5.26e-14), biff::Number(0, 7, 1e20), biff::Number(0, 8, 2.0)},
       "3.14159\t2.5\t10\t0\t-0.001\t0.955336489\t5.26E-14\t1E+20\t2"},
      {"RK numbers",
       {biff::Rk(0, 0, 0x3FF00000), biff::Rk(0, 1, 0x193), biff::Rk(0, 2, 6),
        biff::Rk(0, 3, static_cast<std::uint32_t>(-5 * 4) | 2), biff::Rk(0, 4, 0x405EC000),
        biff::Rk(0, 5, 0x405EC001)},
       "1\t1\t1\t-5\t123\t1.23"},
      {"MULRK", {biff::MulRk(1, 1, {0x3FF00000, 10, 14})}, "\t1\t2\t3"},
      {"MULRK without entries",
       {biff::Record(0x00BD, {0, 0, 1, 0, 1, 0}), biff::Label(0, 2, "z")},
       "\t\tz"},
      {"FORMULA results",
       {biff::FormulaNumber(0, 0, 7.25), biff::FormulaSpecial(0, 1, 1, 0),
        biff::FormulaSpecial(0, 2, 1, 1), biff::FormulaSpecial(0, 3, 2, 7),
        biff::FormulaSpecial(0, 4, 3, 0), biff::Label(0, 5, "end")},
       "7.25\tFALSE\tTRUE\t#DIV/0!\t\tend"},
      {"string result from the STRING record",
       {biff::FormulaSpecial(0, 0, 0, 0), biff::Record(0x04BC, {}), biff::String("text"),
        biff::Label(0, 1, "next")},
       "text\tnext"},
      {"a STRING without its FORMULA is no cell",
       {biff::Label(0, 0, "a"), biff::String("stray")},
       "a"},
      {"BOOLERR",
       {biff::BoolErr(0, 0, 42, true), biff::BoolErr(0, 1, 5, true), biff::BoolErr(0, 2, 1, false),
        biff::BoolErr(0, 3, 0, false), biff::BoolErr(0, 4, 29, true)},
       "#N/A\t\tTRUE\tFALSE\t#NAME?"},
      {"shared strings, an index past the table keeps its cell",
       {biff::LabelSst(0, 0, 1), biff::LabelSst(0, 1, 0), biff::LabelSst(0, 2, 7),
        biff::LabelSst(0, 3, 1)},
       "two\tone\t\ttwo"},
      {"text box",
       {biff::Label(0, 0, "a"), biff::Txo(4), biff::Continue({0, 'n', 'o', 't', 'e'})},
       "a\r\nnote"},
      {"text box in UTF-16 over two CONTINUE records",
       {biff::Txo(3), biff::Continue({1, 'a', 0, 'b', 0}), biff::Continue({0, 'c'}),
        biff::Continue({0, 0, 0, 0})},
       "\r\nabc"},
      {"cell records too short are no cells",
       {biff::Record(0x0203, {0, 0, 0, 0}), biff::Record(0x00FD, {0, 0}), biff::Record(0x0006, {0}),
        biff::Record(0x0205, {}), biff::Record(0x027E, {1}), biff::Record(0x01B6, {}),
        biff::Label(0, 0, "ok")},
       "ok"},
  };
  // SST indexes 0 and 1 give "one" and "two"; index 7 is past the table and leaves an empty cell
  // that keeps its tab.
  const std::vector<Bytes> globals = {biff::Xf(0), biff::Sst({"one", "two"})};  // XF 0: General
  // A TXO's text from its CONTINUE records comes on a line after the cells, so a sheet holding
  // only a text box starts with an empty line.
  for (const Case& c : cases) EXPECT_EQ(SheetBody(c.records, {}, globals), c.expected) << c.name;
}

TEST(ExcelReader, NumbersFollowTheCellsFormat) {
  // XFs 0 to 5 point at formats 0, 10, 14, 164, 165 and 22. Formats 164 and 165 come from the
  // FORMAT records; the rest are built in.
  const std::vector<Bytes> globals = {biff::Xf(0),
                                      biff::Xf(10),
                                      biff::Xf(14),
                                      biff::Xf(164),
                                      biff::Xf(165),
                                      biff::Xf(22),
                                      biff::Format(164, "0.00"),
                                      biff::Format(165, "0.0%")};
  struct Case {
    const char* name;
    Bytes cell;
    std::vector<Bytes> extraGlobals;
    std::string expected;
  } const cases[] = {
      {"General", biff::Number(0, 0, 98.5, 0), {}, "98.5"},
      {"built-in percentage", biff::Number(0, 0, 0.125, 1), {}, "12.50%"},
      {"built-in date", biff::Rk(0, 0, 37000 << 2 | 2, 2), {}, "4/19/2001"},
      {"1904 date system", biff::Rk(0, 0, 37000 << 2 | 2, 2), {biff::DateMode1904()}, "4/20/2005"},
      {"workbook format from 164", biff::Number(0, 0, 98.5, 3), {}, "98.50"},
      {"workbook percentage", biff::Number(0, 0, 0.125, 4), {}, "12.5%"},
      {"date and time", biff::Number(0, 0, 37000.75, 5), {}, "4/19/01 18:00"},
      {"XF past the table: General", biff::Number(0, 0, 3.75, 40), {}, "3.75"},
      {"formula result", biff::FormulaNumber(0, 0, 0.5, 1), {}, "50.00%"},
  };
  // The RK integer 37000 with XF 2 (format 14) is 4/19/2001 in the 1900 system; DateMode1904 moves
  // it 1462 days on, to 4/20/2005. The built-in percentage shows two decimals and the workbook's
  // "0.0%" one. XF 40 is past the table and falls back to General.
  for (const Case& c : cases) {
    std::vector<Bytes> g = globals;
    g.insert(g.end(), c.extraGlobals.begin(), c.extraGlobals.end());
    EXPECT_EQ(SheetBody({c.cell}, {}, g), c.expected) << c.name;
  }
}

// The short date (14) and the date with time (22) show as the workbook's
// system shows them: Japanese where the workbook says it is Japanese.
TEST(ExcelReader, ShortDatesFollowTheWorkbooksSystem) {
  // A FONT record with the charset at byte 12, then the face name as a length byte, flag 1 and
  // UTF-16 text.
  const auto font = [](std::u16string_view face, std::uint8_t charset) {
    Bytes d(14, 0);
    d[12] = charset;
    d.push_back(static_cast<std::uint8_t>(face.size()));
    d.push_back(1);
    biff::Utf16(d, face);
    return biff::Record(0x0031, d);
  };
  struct Case {
    const char* name;
    std::vector<Bytes> globals;
    std::string expected;
  } const cases[] = {
      {"no sign: the standard's forms", {}, "4/19/2001\t9/15/11 15:21"},
      {"a Western font and country", {font(u"Arial", 0), biff::Record(0x008C, {1, 0, 1, 0})},
       "4/19/2001\t9/15/11 15:21"},
      {"COUNTRY 81", {biff::Record(0x008C, {81, 0, 81, 0})}, "2001/04/19\t2011/09/15 15:21"},
      {"COUNTRY 81 for the system only", {biff::Record(0x008C, {1, 0, 81, 0})}, "2001/04/19\t2011/09/15 15:21"},
      {"CODEPAGE 932", {biff::Record(0x0042, {0xA4, 0x03})}, "2001/04/19\t2011/09/15 15:21"},
      {"a Japanese era format", {biff::Format(170, "[$-411]ge.m.d")}, "2001/04/19\t2011/09/15 15:21"},
      {"a format in the Japanese locale", {biff::Format(170, "[$\xA5-411]#,##0")}, "2001/04/19\t2011/09/15 15:21"},
      {"a default font in Shift_JIS", {font(u"Arial", 128)}, "2001/04/19\t2011/09/15 15:21"},
      {"a Japanese default font", {font(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 0)},
       "2001/04/19\t2011/09/15 15:21"},
      {"a Japanese font that is not the first", {font(u"Arial", 0), font(u"MS Gothic", 128)},
       "4/19/2001\t9/15/11 15:21"},
  };
  for (const Case& c : cases) {
    std::vector<Bytes> globals = c.globals;
    // XF 0 is the short date and XF 1 the date with time. The Japanese forms start with the year,
    // and the default ones are month/day. A Japanese font counts only as the first FONT record, as
    // the last case shows.
    globals.push_back(biff::Xf(14));
    globals.push_back(biff::Xf(22));
    EXPECT_EQ(SheetBody({biff::Number(0, 0, 37000, 0), biff::Number(0, 1, 40801.64, 1)}, {}, globals), c.expected)
        << c.name;
  }
}

TEST(ExcelReader, FormatRecordsOfBothLayouts) {
  // Excel 97: 16-bit count, flag byte, 8-bit or UTF-16 text; Excel 5: a length byte, then the text.
  Bytes utf16Format;
  // An Excel 97 FORMAT written in UTF-16: index 170, four characters, flag 1.
  biff::U16(utf16Format, 170);
  biff::U16(utf16Format, 4);
  utf16Format.push_back(1);
  biff::Utf16(utf16Format, u"0.0%");
  const std::vector<Bytes> cells = {biff::Number(0, 0, 0.25, 0), biff::Number(0, 1, 2, 1)};
  EXPECT_EQ(SheetBody(cells, {},
                      {biff::Record(0x041E, utf16Format), biff::Xf(170), biff::Xf(171),
                       biff::Format(171, "0.000")}),
            "25.0%\t2.000");
  // In the Excel 5 FORMAT the byte 5 is the length of "0.000", directly after the two-byte index;
  // the BOUNDSHEET here has no flag byte either.
  const Bytes biff5 =
      biff::Workbook({biff::Record(0x041E, {171, 0, 5, '0', '.', '0', '0', '0'}), biff::Xf(171)},
                     {{"S", {biff::Number(0, 0, 2, 0)}}}, 0x0500);
  EXPECT_EQ(Convert(biff5), "\r\n[S]\r\n2.000\r\n");
}

TEST(ExcelReader, Options) {
  // Row 0 holds the SST string at column 0 and a number at column 2; row 2 holds a label at column
  // 1 and a boolean at column 2.
  const std::vector<Bytes> globals = {biff::Xf(0), biff::Sst({"one", "two"})};  // XF 0: General
  const std::vector<Bytes> cells = {biff::LabelSst(0, 0, 0), biff::Number(0, 2, 1.23456),
                                    biff::Label(2, 1, "b"), biff::BoolErr(2, 2, 1, false)};
  struct Case {
    const char* name;
    Opts opts;
    std::string expected;
  } const cases[] = {
      {"defaults", {}, "\r\n[S]\r\none\t\t1.23456\r\n\tb\tTRUE\r\n"},
      {"row labels", {.labels = 1}, "\r\n[S]\r\n[R1]one\t\t1.23456\r\n[R3]\tb\tTRUE\r\n"},
      {"one cell per line", {.perLine = 1}, "\r\n[S]\r\none\r\n1.23456\r\nb\r\nTRUE\r\n"},
      {"cell labels",
       {.labels = 1, .perLine = 1},
       "\r\n[S]\r\n[R1C1]one\r\n[R1C3]1.23456\r\n[R3C2]b\r\n[R3C3]TRUE\r\n"},
      {"no numbers", {.numbers = 0}, "\r\n[S]\r\none\r\n\tb\r\n"},
      {"General decimals", {.decimals = 4}, "\r\n[S]\r\none\t\t1.2346\r\n\tb\tTRUE\r\n"},
      {"shared string list, labels off",
       {.labels = 1, .list = 1},
       "\r\n[S]\r\n\t\t1.23456\r\n\tb\tTRUE\r\none\r\ntwo\r\n"},
  };
  // Row labels count from 1, so row index 2 is [R3]. Without numbers the boolean goes too, and the
  // rows lose their trailing tabs. Four General decimals round 1.23456 to 1.2346. Listing shared
  // strings drops the row labels and the SST cell from the grid and adds each string on its own
  // line after it.
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(biff::Workbook(globals, {{"S", cells}}), c.opts), c.expected) << c.name;
  }
}

TEST(ExcelReader, SheetsStreamsAndVersions) {
  const Bytes twoSheets = biff::Workbook(
      {}, {{"First", {biff::Label(0, 0, "a")}}, {"Second", {biff::Label(0, 0, "b")}}});
  // Each sheet's text follows a "[name]" line, and the globals' end adds the leading empty line.
  EXPECT_EQ(Convert(twoSheets), "\r\n[First]\r\na\r\n[Second]\r\nb\r\n");

  // The same stream inside a compound file, as "Workbook" or, from Excel 5, "Book".
  for (const char* name : {"Workbook", "Book"}) {
    // The same stream is accepted under either stream name.
    const auto image = testsupport::BuildCompoundFile({{testsupport::Utf16(name), twoSheets}});
    EXPECT_EQ(Convert(image.bytes), "\r\n[First]\r\na\r\n[Second]\r\nb\r\n") << name;
  }
  // A compound file without a workbook stream is no workbook.
  const auto other = testsupport::BuildCompoundFile({{u"WordDocument", testsupport::Bytes("x")}});
  // A compound file without either stream fails, and the reason names both streams it looked for.
  EXPECT_EQ(Convert(other.bytes),
            "<failed: not an Excel workbook: the compound file has no Workbook or Book stream>");

  // Excel 5: sheet names and string results have no flag byte.
  const Bytes biff5 =
      biff::Workbook({},
                     {{"Alt",
                       {biff::LabelNoFlag(0, 0, "\x93\x8c"), biff::FormulaSpecial(0, 1, 0, 0),
                        biff::StringNoFlag("res")}}},
                     0x0500);
  EXPECT_EQ(Convert(biff5), "\r\n[Alt]\r\n東\tres\r\n");

  // Excel 2 formulas have another layout: not misread as numbers.
  Bytes biff2 = biff::Record(0x0009, {2, 0, 0x10, 0});
  // The stream starts with an Excel 2 BOF and has no globals, so no sheet header appears. Only the
  // label at column 1 reaches the text.
  biff::Append(biff2,
               biff::Record(0x0006, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0}));
  biff::Append(biff2, biff::LabelNoFlag(0, 1, "label"));
  EXPECT_EQ(Convert(biff2), "\tlabel");

  // BIFF8 sheet names in UTF-16; an unknown flag leaves the name empty.
  Bytes utf16Name = biff::Bof(0x0600, 5);
  // The first name is two UTF-16 characters (length 2, flag 1); the second has flag 7, which is
  // unknown, so that sheet's name is empty.
  biff::Append(utf16Name, biff::Record(0x0085, {0, 0, 0, 0, 0, 0, 2, 1, 0x71, 0x67, 0xAC, 0x4E}));
  biff::Append(utf16Name, biff::Record(0x0085, {0, 0, 0, 0, 0, 0, 2, 7, 'n', 'o'}));
  const std::size_t at = utf16Name.size();
  // Byte 24 is the low byte of the first BOUNDSHEET's offset: 20 bytes of BOF plus a 4-byte
  // header. The stream is under 256 bytes, so one byte holds the sheet's start.
  utf16Name[4 + 16 + 4] = static_cast<std::uint8_t>(at);
  biff::Append(utf16Name, biff::Bof(0x0600, 0x10));
  EXPECT_EQ(Convert(utf16Name), "[東京]\r\n");
}

TEST(ExcelReader, SharedStringsAcrossContinueRecords) {
  // "ab" + "cd" split after "ab", the rest in UTF-16; a rich string whose runs
  // and extended data straddle a boundary; a boundary exactly between strings.
  Bytes sst = {4, 0, 0, 0, 4, 0, 0, 0};
  biff::Append(sst, {4, 0, 0, 'a', 'b'});
  // The SST record ends after "ab", so "cd" continues in a CONTINUE record that starts with its
  // own flag byte, here 1 for UTF-16.
  Bytes more = {1, 'c', 0, 'd', 0};
  biff::Append(more, {1, 0, 0x0C, 1, 0, 2, 0, 0, 0, 'r', 0xAA,
                      0xAA});  // rich + extended, 1 run, 2 bytes ext
  Bytes last = {0xAA, 0xAA, 0xEE, 0xEE};
  Bytes after = {2, 0, 1, 0x42, 0x30, 0x44, 0x30};  // "あい" in UTF-16 after a clean boundary
  biff::Append(after, {0, 0, 0});                   // an empty string
  const std::vector<Bytes> globals = {biff::Record(0x00FC, sst), biff::Continue(more),
                                      biff::Continue(last), biff::Continue(after)};
  const std::vector<Bytes> cells = {biff::LabelSst(0, 0, 0), biff::LabelSst(0, 1, 1),
                                    biff::LabelSst(0, 2, 2), biff::LabelSst(0, 3, 3)};
  // String 1 is only "r": its formatting run and extension bytes are skipped across the next
  // CONTINUE. String 3 is empty, hence the trailing tab.
  EXPECT_EQ(SheetBody(cells, {}, globals), "abcd\tr\tあい\t");
}

// What is no workbook fails; damage keeps the text before it, and the result
// says what broke (or fails, when nothing was read before it).
TEST(ExcelReader, DamageIsReportedWithTheTextBeforeIt) {
  // A worksheet BOF is 20 bytes and Label(0, 0, "a") 14, so damage after them sits at byte 34. A
  // header claiming 255 bytes makes a 259-byte record, and the five bytes written end the file at
  // 39; in the globals, BOF 20 plus XF 24 puts the cut header at 44.
  const Bytes sheet = biff::Bof(0x0600, 0x10);
  struct Case {
    const char* name;
    Bytes stream;
    std::string expected;  // the text, or "<failed: ...>"
    ReadStatus status;
    // In the last two cases the BOUNDSHEET offset points past the end, or at byte 4 inside the
    // globals' BOF. The stream is 20 + 13 + 4 + 20 + 14 + 4 = 75 bytes, and the sheet's cell still
    // reaches the text.
    const char* reason;  // part of the reason
  } const cases[] = {
      {"CSV text", biff::Bytes{'a', ',', 'b', '\r', '\n'}, "<failed: not an Excel workbook: no BOF record>",
       ReadStatus::kFailed, "no BOF record"},
      {"a cell record first", Concat({biff::Label(0, 0, "a"), biff::Eof()}),
       "<failed: not an Excel workbook: no BOF record>", ReadStatus::kFailed, "no BOF"},
      {"a BOF longer than any", Concat({biff::Record(0x0809, biff::Bytes(40, 0)), biff::Label(0, 0, "a")}),
       "<failed: not an Excel workbook: no BOF record>", ReadStatus::kFailed, "no BOF"},
      {"encrypted", Concat({biff::Bof(0x0600, 5), biff::Record(0x002F, {0, 0}), biff::Label(0, 0, "x")}),
       "encrypted file.\r\n", ReadStatus::kPartial, "encrypted: the workbook needs a password"},
      {"record running past the stream", Concat({sheet, biff::Label(0, 0, "a"), {0x04, 0x02, 0xFF, 0x00, 1}}),
       "a", ReadStatus::kPartial, "truncated: the file ends at byte 39, inside the 259-byte record at byte 34"},
      {"header cut", Concat({sheet, biff::Label(0, 0, "a"), {0x04}}), "a", ReadStatus::kPartial,
       "truncated: the file ends at byte 35, inside the header of the record at byte 34"},
      {"cut before the sheet's EOF", Concat({sheet, biff::Label(0, 0, "a")}), "a", ReadStatus::kPartial,
       "truncated: the file ends at byte 34, before the end of the sheet at byte 0"},
      {"cut inside the globals", Concat({biff::Bof(0x0600, 5), biff::Xf(0), {0xE0}}),
       "<failed: truncated: the file ends at byte 45, inside the header of the record at byte 44>",
       ReadStatus::kFailed, "truncated"},
      {"record type 0 (Excel 2 DIMENSIONS in Excel 5 files) is stepped over",
       Concat({sheet, biff::Label(0, 0, "a"), {0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 4, 0}, biff::Label(1, 0, "b"),
               biff::Eof()}),
       "a\r\nb\r\n", ReadStatus::kRead, ""},
      {"SST count larger than the data",
       Concat({sheet, biff::Label(0, 0, "a"),
               biff::Record(0x00FC, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 'x'}), biff::Label(0, 1, "b")}),
       "a", ReadStatus::kPartial, "damaged: the shared strings at byte 34: shared string 1 of"},
      {"CONTINUE chain stopping early",
       Concat({sheet, biff::Label(0, 0, "a"), biff::Record(0x00FC, {0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 'x'}),
               biff::Continue({0, 'y'}), biff::Label(0, 1, "b")}),
       "a", ReadStatus::kPartial, "damaged: the shared strings at byte 34: shared string 0: characters"},
      {"shared strings cut by the stream's end",
       Concat({sheet, biff::Label(0, 0, "a"), biff::Record(0x00FC, {0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 'x'}),
               {0x3C, 0x00, 0x09, 0x00, 0}}),
       "a", ReadStatus::kPartial, "truncated: the file ends at byte 55, inside the shared strings at byte 34"},
      {"SST too short", Concat({sheet, biff::Record(0x00FC, {1, 0}), biff::Label(0, 0, "b")}),
       "<failed: damaged: the shared strings at byte 20: shared string table too short for its counts>",
       ReadStatus::kFailed, "shared string table"},
      {"text box without CONTINUE", Concat({sheet, biff::Label(0, 0, "a"), biff::Txo(3), biff::Label(0, 1, "b")}),
       "a", ReadStatus::kPartial, "damaged: the text box at byte 34 has no CONTINUE record"},
      {"sheet offset pointing nowhere",
       Concat({biff::Bof(0x0600, 5), biff::Record(0x0085, {0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 'S'}), biff::Eof(),
               sheet, biff::Label(0, 0, "a"), biff::Eof()}),
       "\r\na\r\n", ReadStatus::kPartial, "truncated: the file ends at byte 75, before sheet \"S\""},
      {"sheet offset inside the stream at no BOF",
       Concat({biff::Bof(0x0600, 5), biff::Record(0x0085, {4, 0, 0, 0, 0, 0, 1, 0, 'S'}), biff::Eof(), sheet,
               biff::Label(0, 0, "a"), biff::Eof()}),
       "\r\na\r\n", ReadStatus::kPartial, "damaged: sheet \"S\" should start at byte 4, where no BOF record is"},
  };
  // ReadBook and Convert read the same stream, so text or failure string, status and reason are
  // checked together. The reason is searched for in the error followed by the first warning.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult result = ReadBook(c.stream);
    EXPECT_EQ(Convert(c.stream), c.expected);
    EXPECT_EQ(result.status, c.status);
    const std::string reasons = result.error + (result.warnings.empty() ? "" : result.warnings.front());
    EXPECT_NE(reasons.find(c.reason), std::string::npos) << reasons;
  }
}

// Sheets beyond the end of a workbook stream cut short are named; the sheets
// read keep their text.
TEST(ExcelReader, SheetsPastTheEndOfACutStream) {
  const Bytes book = biff::Workbook({}, {{"One", {biff::Label(0, 0, "a")}},
                                         {"Two", {biff::Label(0, 0, "b")}},
                                         {"Three", {biff::Label(0, 0, "c")}}});
  // Cut right after the first sheet's EOF.
  const std::size_t firstEnd = book.size() - 2 * (biff::Bof(0x0600, 0x10).size() + biff::Label(0, 0, "b").size() +
                                                  biff::Eof().size());
  // Each later sheet is a 20-byte BOF, a 14-byte label and a 4-byte EOF, 38 bytes. Cutting 76
  // bytes off the end leaves exactly the first sheet whole, and the warning names both sheets
  // lost.
  const ReadResult result = ReadBook(Bytes(book.begin(), book.begin() + static_cast<std::ptrdiff_t>(firstEnd)));
  EXPECT_EQ(result.text, "\r\n[One]\r\na\r\n");
  EXPECT_EQ(result.status, ReadStatus::kPartial);
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0], "truncated: the file ends at byte " + std::to_string(firstEnd) +
                                    ", before sheets \"Two\", \"Three\"");
  // The whole book reports all three sheets in its metadata.
  EXPECT_EQ(ReadBook(book).metadata.sheets, 3);
}

// A compound file cut in half loses its directory (writers put it last): the
// workbook's records are read from its first sector as far as the file goes.
TEST(ExcelReader, CompoundFileCutShortKeepsWhatItHolds) {
  std::vector<Bytes> cells;
  for (std::uint16_t row = 0; row < 400; ++row) cells.push_back(biff::Label(row, 0, "row " + std::to_string(row)));
  const Bytes stream = biff::Workbook({}, {{"Data", cells}});
  const auto image = testsupport::BuildCompoundFile({{u"Workbook", stream}});
  ASSERT_EQ(Convert(image.bytes).substr(0, 20), "\r\n[Data]\r\nrow 0\r\nrow");
  // Half the image still holds the start of the 400-row stream. The result keeps over 1000 bytes
  // of rows and carries two warnings: one for the compound file, one for the stream cut inside.
  const Bytes half(image.bytes.begin(), image.bytes.begin() + static_cast<std::ptrdiff_t>(image.bytes.size() / 2));
  const ReadResult result = ReadBook(half);
  ASSERT_EQ(result.status, ReadStatus::kPartial) << result.error;
  EXPECT_EQ(result.text.substr(0, 20), "\r\n[Data]\r\nrow 0\r\nrow");
  EXPECT_GT(result.text.size(), 1000u);
  ASSERT_EQ(result.warnings.size(), 2u);
  EXPECT_NE(result.warnings[0].find("compound file cut short or damaged"), std::string::npos) << result.warnings[0];
  EXPECT_NE(result.warnings[1].find("truncated: the Workbook stream ends at byte"), std::string::npos)
      << result.warnings[1];
  // Cut before any of the workbook: nothing to keep.
  const ReadResult header = ReadBook(Bytes(image.bytes.begin(), image.bytes.begin() + 512));
  // The first 512 bytes are only the compound file's header sector, so no workbook byte is present
  // and the read fails.
  EXPECT_TRUE(header.Failed());
  EXPECT_NE(header.error.find("no workbook stream could be read"), std::string::npos) << header.error;
}

TEST(ExcelReader, TextIsCutAtTheLimit) {
  const Bytes stream = Concat({biff::Bof(0x0600, 0x10), biff::Label(0, 0, "abcdef"), biff::Label(1, 0, "ghij")});
  // A limit of 8 fits "abcdef\r\n" exactly, so "ghij" is left out and the read is partial. With 7,
  // "ab" takes 2 bytes and 東 3; 京 would bring it to 8, so the text stops at "ab東".
  const ReadResult result = ReadBook(stream, {}, 8);
  EXPECT_EQ(result.text, "abcdef\r\n");
  EXPECT_EQ(result.status, ReadStatus::kPartial);
  // A character is never cut in the middle of its UTF-8 bytes.
  EXPECT_EQ(ReadBook(Concat({biff::Bof(0x0600, 0x10), biff::LabelUtf16(0, 0, u"ab\u6771\u4eac")}), {}, 7).text,
            "ab東");
}

// Every prefix and many single-byte changes of a workbook that uses every
// record kind: no crash, no read outside the data (the sanitizers watch).
TEST(ExcelReader, SurvivesTruncationAndCorruption) {
  Bytes sst = {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 'a', 'b', 3, 0, 0x0C, 1, 0, 2, 0, 0, 0, 'c'};
  const Bytes book = biff::Workbook(
      {biff::Xf(14), biff::Format(170, "0.0"), biff::Record(0x00FC, sst),
       biff::Continue({1, 'd', 0, 'e', 0, 1, 1, 1, 1, 2, 2})},
      {{"S",
        {biff::LabelSst(0, 0, 1), biff::Number(0, 1, 1e300), biff::Rk(1, 0, 0x193, 0),
         biff::MulRk(1, 1, {1, 2}), biff::FormulaSpecial(1, 4, 0, 0), biff::String("s"),
         biff::BoolErr(2, 0, 7, true), biff::Txo(2), biff::Continue({1, 'x', 0, 'y', 0}),
         biff::LabelUtf16(3, 0, u"u"), biff::Label(3, 1, "l")}}});
  // XF 0 here is the short date, so every number shows as a date. 1e300 is "Invalid DateTime", RK
  // 0x193 is 1 (12/31/1899), and MULRK values 1 and 2 both decode to 0 (12/30/1899); column 3 is
  // empty before the formula's "s".
  ASSERT_EQ(Convert(book),
            "\r\n[S]\r\ncde\tInvalid "
            "DateTime\r\n12/31/1899\t12/30/1899\t12/30/1899\t\ts\r\n#DIV/0!\r\nxy\r\nu\tl\r\n");
  // Every prefix, from empty to whole, goes through the reader; only the absence of a crash or
  // out-of-range read is checked.
  for (std::size_t n = 0; n <= book.size(); ++n) {
    Convert(Bytes(book.begin(), book.begin() + static_cast<std::ptrdiff_t>(n)));
  }
  for (std::size_t i = 0; i < book.size(); ++i) {
    for (std::uint8_t v :
         {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x3C}, std::uint8_t{0x01}}) {
      Bytes bad = book;
      bad[i] = v;
      // The option bits follow the byte position, so every eight consecutive positions cover all
      // combinations of labels, one cell per line and the shared-string list.
      Convert(bad, {.labels = static_cast<int>(i & 1),
                    .perLine = static_cast<int>(i & 2),
                    .list = static_cast<int>(i & 4)});
    }
  }
}

}  // namespace
}  // namespace scrivo

namespace scrivo {
namespace {

TEST(ExcelReader, FormatRecordsWinAtBuiltInIndexes) {
  // Gnumeric writes its formats from index 50, where Japanese Excel keeps dates.
  const std::vector<Bytes> globals = {biff::Xf(50), biff::Xf(14), biff::Format(50, "0.000"),
                                      biff::Format(14, "d-mmm-yy")};
  // XF 0 points at index 50 and XF 1 at 14. The FORMAT records replace the built-in meaning of
  // both, so 14 gives "d-mmm-yy" instead of the short date.
  EXPECT_EQ(SheetBody({biff::Number(0, 0, 2.5, 0), biff::Number(0, 1, 37000, 1)}, {}, globals),
            "2.500\t19-Apr-01");
}

TEST(ExcelReader, ChartValuesAreNoSheetText) {
  // A chart inside a worksheet, with the cached values of its series.
  const std::vector<Bytes> embedded = {biff::Label(0, 0, "a"),      biff::Number(0, 1, 1.5),
                                       biff::Bof(0x0600, 0x0020),   biff::Number(0, 0, 99),
                                       biff::Label(1, 0, "series"), biff::Eof(),
                                       biff::Label(1, 0, "b")};
  // The embedded chart, from its BOF of kind 0x20 to its EOF, adds nothing. The sheet's records
  // after it are read again, so "b" lands on row 1.
  EXPECT_EQ(SheetBody(embedded, {}, {biff::Xf(0)}), "a\t1.5\r\nb");

  // A chart sheet: its name stays, its values do not.
  Bytes book = biff::Workbook(
      {biff::Xf(0)}, {{"Data", {biff::Label(0, 0, "x")}}, {"Chart", {biff::Number(0, 0, 42)}}});
  // Make the second sheet's BOF a chart substream.
  const std::size_t second = book.size() - (biff::Bof(0x0600, 0x10).size() +
                                            biff::Number(0, 0, 42).size() + biff::Eof().size());
  // second is the last sheet's BOF. Skipping 4 header bytes and 2 version bytes reaches the low
  // byte of its kind, which becomes 0x20.
  book[second + 4 + 2] = 0x20;
  // The chart sheet keeps its "[Chart]" line, but its number is dropped, leaving an empty line.
  EXPECT_EQ(Convert(book), "\r\n[Data]\r\nx\r\n[Chart]\r\n\r\n");
}

TEST(ExcelReader, Excel4WorksheetReadsItsFormats) {
  // A bare BIFF4 worksheet: FORMAT records with their index, XF records with a
  // one-byte format index.
  Bytes sheet = biff::Record(0x0409, {0, 4, 0x10, 0, 0, 0});
  // Each BIFF4 FORMAT starts with its two-byte index, then a length byte. The 0x0443 XFs are 12
  // bytes with the format index in byte 1, so the second XF selects "0.00".
  biff::Append(sheet, biff::Record(0x041E, {0, 0, 7, 'G', 'e', 'n', 'e', 'r', 'a', 'l'}));
  biff::Append(sheet, biff::Record(0x041E, {1, 0, 4, '0', '.', '0', '0'}));
  Bytes xf(12, 0);
  biff::Append(sheet, biff::Record(0x0443, xf));
  xf[1] = 1;
  biff::Append(sheet, biff::Record(0x0443, xf));
  biff::Append(sheet, biff::Number(0, 0, 87.4285714285714, 0));
  biff::Append(sheet, biff::Number(0, 1, 87.4285714285714, 1));
  biff::Append(sheet, biff::Eof());
  // General gives 87.42857143, ten significant digits, while "0.00" rounds the same value to
  // 87.43.
  EXPECT_EQ(Convert(sheet), "87.42857143\t87.43\r\n");

  // Excel 2 and 3: FORMAT records without an index, counted in order.
  Bytes biff3 = biff::Record(0x0209, {0, 3, 0x10, 0});
  biff::Append(biff3, biff::Record(0x001E, {7, 'G', 'e', 'n', 'e', 'r', 'a', 'l'}));
  biff::Append(biff3, biff::Record(0x001E, {5, '0', '.', '0', '0', '0'}));
  // The two index-less FORMATs count as 0 and 1. Byte 1 of this XF selects 1, "0.000", so 2 reads
  // as 2.000.
  biff::Append(biff3, biff::Record(0x0243, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  biff::Append(biff3, biff::Number(0, 0, 2, 0));
  EXPECT_EQ(Convert(biff3), "2.000");
}

TEST(ExcelReader, Excel5TextInTheWorkbooksCodePage) {
  struct Case {
    const char* name;
    std::vector<Bytes> globals;
    std::string label;
    std::string expected;
  } const cases[] = {
      // Without a CODEPAGE record each string is Shift_JIS when it reads as
      // Japanese, else Windows-1252.
      {"no CODEPAGE: kanji", {}, "\x93\x8c\x8b\x9e", "東京"},
      {"no CODEPAGE: kana", {}, "\x82\xa0\x83\x41", "あア"},
      {"no CODEPAGE: Latin letters that are no Shift_JIS", {}, "\xdd" "a\xfc\xd7\xf3\xb7", "Ýaü×ó·"},
      {"no CODEPAGE: Latin letters that read as a rare kanji", {}, "Cr\xe8me", "Crème"},
      {"no CODEPAGE: Latin letters that read as half-width kana", {}, "\xc9sta \xb7", "Ésta ·"},
      {"no CODEPAGE: a word cut after its lead byte", {}, "caf\xe9", "café"},
      {"1251", {biff::Record(0x0042, {0xE3, 0x04})}, "\xcc\xee\xf1\xea\xe2\xe0", "Москва"},
      {"932", {biff::Record(0x0042, {0xA4, 0x03})}, "\x93\x8c\x8b\x9e", "東京"},
      {"1252", {biff::Record(0x0042, {0xE4, 0x04})}, "caf\xe9 \x80 \x93q\x94", "café € “q”"},
      {"Mac Roman", {biff::Record(0x0042, {0x10, 0x27})}, "caf\x8e \xa5", "café •"},
  };
  for (const Case& c : cases) {
    // Each case writes one Excel 5 label without a flag byte; the CODEPAGE record, when present,
    // decides how its bytes are read.
    const Bytes book =
        biff::Workbook(c.globals, {{"S", {biff::LabelNoFlag(0, 0, c.label)}}}, 0x0500);
    EXPECT_EQ(Convert(book), "\r\n[S]\r\n" + c.expected + "\r\n") << c.name;
  }
  // The sheet name is in the code page too.
  const Bytes named = biff::Workbook({biff::Record(0x0042, {0xE4, 0x04})},
                                     {{"Caf\xe9", {biff::LabelNoFlag(0, 0, "x")}}}, 0x0500);
  // Under CODEPAGE 1252 the sheet name's last byte also reads as é.
  EXPECT_EQ(Convert(named), "\r\n[Café]\r\nx\r\n");
}

}  // namespace
}  // namespace scrivo
