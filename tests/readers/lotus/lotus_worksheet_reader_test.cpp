/*
 * Checks LotusWorksheetReader on record streams built with the lotustest helpers and on fixture
 * files. Cells in one row are joined by tabs and rows by CRLF; the options add [Rn] or [RnCm]
 * labels, put each cell on its own line, or drop numeric cells. Broken input must fail or come
 * back partial, with a reason that gives the byte offsets of the cut. Further tests show
 * DocumentConverter routing every worksheet extension to this reader and the text keeping its
 * Shift_JIS code page.
 */
#include "converter/readers/lotus/lotus_worksheet_reader.h"

#include <gtest/gtest.h>

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "platform/cp932/cp932.h"
#include "tests/readers/lotus/lotus_records.h"
#include "tests/support/fixture_files.h"

namespace scrivo {
namespace {

using namespace lotustest;

// Ints let the cases list the options in braces as {labels, perLine, numbers}. Any nonzero value
// means true, and numbers are included by default.
struct Options {
  int cellLabels = 0, cellPerLine = 0, includeNumbers = 1;
};

// Every read uses the name sheet.wk1, so each case goes through the same worksheet path.
ReadResult ReadSheet(const Bytes& file, Options o = {}) {
  SheetOptions sheet;
  sheet.cells.labels = o.cellLabels != 0;
  sheet.cells.perLine = o.cellPerLine != 0;
  sheet.includeNumbers = o.includeNumbers != 0;
  return LotusWorksheetReader().Read(InputFile::FromBytes("sheet.wk1", file), sheet);
}

// A1 = 'Name, B1 = 42 (two decimals), A2 = 3.5 (general).
const Bytes kSmallSheet = Join({Bof(), Label(0, 0, "'Name"), Integer(0x02, 1, 0, 42),
                                Number(0x71, 0, 1, 3.5), Eof()});

TEST(LotusWorksheetReaderTest, PlacesCellsAsTheOptionsSay) {
  struct Case {
    const char* what;
    Options options;
    std::string text;
  };
  // When numbers are left out, B1 and A2 vanish. Row 2 then has nothing left, so it produces no
  // line, not even an empty one.
  const Case cases[] = {
      {"defaults: a line per row", {}, "Name\t42.00\r\n3.5"},
      {"row labels", {1, 0, 1}, "[R1]Name\t42.00\r\n[R2]3.5"},
      {"cell per line with labels", {1, 1, 1}, "[R1C1]Name\r\n[R1C2]42.00\r\n[R2C1]3.5"},
      {"cell per line without labels", {0, 1, 1}, "Name\r\n42.00\r\n3.5"},
      {"numbers left out", {0, 0, 0}, "Name"},
      {"numbers left out, cell per line", {1, 1, 0}, "[R1C1]Name"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSheet(kSmallSheet, c.options), c.text) << c.what;
}

TEST(LotusWorksheetReaderTest, ReadsEveryCellRecord) {
  struct Case {
    const char* what;
    Bytes records;  // between the BOF and the end-of-file record
    std::string text;
  };
  const std::string longText(300, 'x');
  // Tabs count the column gap from the previous cell in the row, or from column 0 at the start of
  // a row. A first cell at column 2 gets two tabs, and a lower column than the one before adds
  // none. Rows before the first cell add no blank lines. Only the ' and ^ prefixes are removed in
  // these cases, and a formula shows its stored result in its own format, so 2.75 with one decimal
  // gives 2.8.
  const Case cases[] = {
      {"no cells", {}, ""},
      {"column 3 of a new row gets three tabs", Join({Label(0, 0, "'A"), Label(3, 1, "'D")}), "A\r\n\t\t\tD"},
      {"first cell away from A1", Label(2, 4, "'C5"), "\t\tC5"},
      {"columns out of order get no tabs back", Join({Label(2, 0, "'C"), Label(0, 0, "'A")}), "\t\tCA"},
      {"integer -1", Integer(0x00, 0, 0, -1), "-1"},
      {"integer extremes", Join({Integer(0x00, 0, 0, -32768), Integer(0x00, 1, 0, 32767)}), "-32768\t32767"},
      {"formula writes its last result", Formula(0x01, 0, 0, 2.75), "2.8"},
      {"percent", Number(0x31, 0, 0, 0.125), "12.5%"},
      {"label prefixes",
       Join({Label(0, 0, "'left"), Label(1, 0, "^centre"), Label(2, 0, "\"right"), Label(3, 0, "\\-"),
             Label(4, 0, "")}),
       "left\tcentre\t\"right\t\\-\t"},
      {"Shift_JIS label", Label(0, 0, "'\x93\xFA\x96\x7B"), "\x93\xFA\x96\x7B"},
      {"label ends at its NUL", Record(15, {0xFF, 0, 0, 0, 0, '\'', 'a', 0, 'b'}), "a"},
      {"label without NUL ends with its record", Record(15, {0xFF, 0, 0, 0, 0, '\'', 'a', 'b'}), "ab"},
      {"long label kept whole", Label(0, 0, "'" + longText), longText},
      {"sheet label",
       Join({SheetLabel(0, 0, 0, "'Sales"), SheetLabel(0, 1, 2, "^Q1"), SheetLabel(1, 0, 1, "'x")}),
       "Sales\t\tQ1\r\n\tx"},
      {"long sheet label kept whole", SheetLabel(0, 0, 0, "'" + longText), longText},
      {"other records skipped", Join({Record(8, {0, 0, 12}), Record(24, Bytes(12, 1)), Label(0, 0, "'A")}), "A"},
      {"cell record too short for its fields",
       Join({Record(14, {0x02, 0, 0, 0, 0, 1, 2}), Record(15, {0xFF, 0}), Record(22, {0}), Label(0, 0, "'ok")}),
       "ok"},
      {"records after the end are not read", Join({Label(0, 0, "'A"), Eof(), Label(1, 0, "'B")}), "A"},
  };
  for (const Case& c : cases) {
    // Each case sits between a BOF and an EOF. Even the too-short records must be skipped without
    // lowering the status from kRead.
    const ReadResult result = ReadSheet(Join({Bof(), c.records, Eof()}));
    EXPECT_EQ(result, c.text) << c.what;
    EXPECT_EQ(result.status, ReadStatus::kRead) << c.what;
  }
}

// What is no worksheet fails, so that the converter reads text as text; a
// file cut short keeps the cells before the cut.
TEST(LotusWorksheetReaderTest, SaysWhatBroke) {
  struct Case {
    const char* what;
    Bytes file;
    std::string text;  // "" with a failure
    ReadStatus status;
    const char* reason;
  };
  const std::string words = "just some notes\nline two\n";
  // The offsets follow from the record sizes. The BOF is 6 bytes, and Label(0, 0, "'A") is a
  // 4-byte header plus an 8-byte body, ending at 18; a second label ends at 30. A BOF record with
  // a 40-byte body is not accepted as one. A cut before any cell fails outright, while a cut after
  // a cell is partial.
  const Case cases[] = {
      {"empty file", {}, "", ReadStatus::kFailed, "not a Lotus worksheet: no BOF record"},
      {"plain text", Bytes(words.begin(), words.end()), "", ReadStatus::kFailed, "no BOF record"},
      {"end of file first", Join({Eof(), Label(0, 0, "'late")}), "", ReadStatus::kFailed, "no BOF record"},
      {"a BOF longer than any", Join({Record(0, Bytes(40, 4)), Label(0, 0, "'A"), Eof()}), "",
       ReadStatus::kFailed, "no BOF record"},
      {"no end record", Join({Bof(), Label(0, 0, "'A"), Label(1, 0, "'B")}), "A\tB", ReadStatus::kPartial,
       "truncated: the file ends at byte 30 without its EOF record"},
      {"record claiming more than remains", Join({Bof(), Label(0, 0, "'A"), Record(15, {}), Bytes{0xFF}}), "A",
       ReadStatus::kPartial, "truncated: the file ends at byte 23, inside the record at byte 22"},
      {"length past the end", Join({Bof(), Label(0, 0, "'A"), Bytes{15, 0, 0xFF, 0xFF, 0, 0}}), "A",
       ReadStatus::kPartial, "truncated: the file ends at byte 24, inside the record at byte 18"},
      {"trailing bytes shorter than a header", Join({Bof(), Label(0, 0, "'A"), Bytes{1, 0}}), "A",
       ReadStatus::kPartial, "truncated: the file ends at byte 20, inside the record at byte 18"},
      {"cut before any cell", Join({Bof(), Record(8, {0, 0, 12}), Bytes{15, 0}}), "", ReadStatus::kFailed,
       "truncated: the file ends at byte 15, inside the record at byte 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult result = ReadSheet(c.file);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.text, c.text);
    // On failure the reason is the error; otherwise it is the first warning, or "" with none. The
    // match is by substring, so a case can give just the tail of a longer message.
    const std::string reason = result.Failed() ? result.error : result.warnings.empty() ? "" : result.warnings[0];
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(LotusWorksheetReaderTest, TextIsCutOnACharacter) {
  // "日本" is two Shift_JIS characters of two bytes: five bytes of room keep
  // "A\t日" and the result is partial.
  LotusWorksheetReader reader(5);
  const ReadResult result = reader.Read(
      InputFile::FromBytes("a.wk1", Join({Bof(), Label(0, 0, "'A"), Label(1, 0, "'\x93\xFA\x96\x7B"), Eof()})),
      SheetOptions{});
  // "A", the tab and the first two-byte character make 4 bytes. The second character would make 6,
  // which is over the limit of 5, so it is dropped whole rather than split.
  EXPECT_EQ(result.text, "A\t\x93\xFA");
  EXPECT_EQ(result.status, ReadStatus::kPartial);
}

TEST(LotusWorksheetReaderTest, ConverterSendsEveryWorksheetExtensionHere) {
  // The upper-case names show that the extension match ignores case. Every name gets the same
  // bytes and must give the same text.
  for (const char* name : {"a.wj2", "a.wj3", "a.wk1", "a.wk3", "a.WK4", "a.123", "a.12M"}) {
    ConvertOptions options;
    options.sheets.cells.labels = true;
    DocumentConverter converter(Formats());
    // The labels option set on ConvertOptions must reach the reader, and Handled confirms the file
    // was not passed to a fallback.
    const auto text = converter.Dispatch(InputFile::FromBytes(name, kSmallSheet), options);
    EXPECT_EQ(text, "[R1]Name\t42.00\r\n[R2]3.5") << name;
    EXPECT_TRUE(converter.Handled()) << name;
  }
}

TEST(LotusWorksheetReaderTest, ReadsTheFixtureFiles) {
  struct Case {
    const char* file;
    const char* utf8;
  };
  const Case cases[] = {
      {"budget.wk1",
       "Item\tCount\t\"Price\tShare\tBought\r\n"
       "Paper\t42\t\\1234.50\t12.5%\t2024/03/05\r\n"
       "Ink\t-1\t9.88e+04\t88%\t03月05日\r\n"
       "Total\t42\t3.14\t3.5\t2024年03月\r\n"
       "\\-"},
      {"uriage.wj2", "品名\t数量\t日付\r\nりんご\t12\t03月05日\r\nみかん\t30\t2024年03月"},
      {"sales.wk3", "Region\tSales\r\nNorth\r\nSouth"},
  };
  for (const Case& c : cases) {
    ConvertOptions options;
    DocumentConverter converter(Formats());
    // Convert reads the fixture from disk by path, unlike Dispatch, which takes bytes already in
    // memory.
    const auto text = converter.Convert(std::string(TEST_FIXTURE_DIR "/") + c.file, options);
    ASSERT_TRUE(text) << c.file << ": " << text.error;
    // Labels stay in the worksheet's own code page (Shift_JIS); the driver
    // converts them once for -u, -e and -j.
    EXPECT_EQ(text.encoding, TextEncoding::kShiftJis) << c.file;
    // The Shift_JIS text is converted to UTF-8 here only so it can be compared with readable
    // expected strings.
    EXPECT_EQ(platform::cp932::ToUtf8(text.text), c.utf8) << c.file;
  }
}

}  // namespace
}  // namespace scrivo
