// Spreadsheets: the Excel reader's layout and options, bounded repeats.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "converter/readers/odf/odf_reader.h"
#include "tests/readers/odf/odf_builder.h"

namespace scrivo {
namespace {

using odftest::Package;
using odftest::SheetBody;

// One cell with a single paragraph; `attributes` must start with a space.
std::string Cell(const std::string& text, const std::string& attributes = "") {
  return "<table:table-cell" + attributes + "><text:p>" + text + "</text:p></table:table-cell>";
}
std::string Row(const std::string& cells, const std::string& attributes = "") {
  return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}
// The name is inserted unescaped, so it must not contain a double quote or ampersand.
std::string Table(const std::string& name, const std::string& rows) {
  return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// The options are taken as ints so that the cases can list them as 0 or 1. Numbers default to on,
// and the text limit to the reader's usual maximum.
std::string Sheet(const std::string& tables, int labels = 0, int perLine = 0, int numbers = 1,
                  std::size_t maxText = limits::kMaxTextBytes) {
  SheetOptions options;
  options.cells.labels = labels != 0;
  options.cells.perLine = perLine != 0;
  options.includeNumbers = numbers != 0;
  const ReadResult result = OdfReader(maxText).Read(Package(SheetBody(tables), "", "t.ods"), options);
  // As in the text tests, a failed read shows its error in place of the text.
  return result ? result.text : "<null: " + result.error + ">";
}

// Row 1: a string, an empty cell, a number shown as 12.5%; row 2 empty;
// row 3: a date shown as the document shows it and a formula.
const std::string kPrices = Table(
    "Prices",
    Row(Cell("Item") + "<table:table-cell/>" +
        Cell("12.5%", " office:value-type=\"percentage\" office:value=\"0.125\"")) +
        Row("<table:table-cell table:number-columns-repeated=\"3\"/>") +
        Row(Cell("2026/12/15", " office:value-type=\"date\" office:date-value=\"2026-12-15\"") +
            Cell("Total", " table:formula=\"of:=&quot;Total&quot;\" office:value-type=\"string\"")));

// Each sheet starts with CR LF and its name in brackets. The empty second row of kPrices gives no
// line but is still counted, so the date row is labelled R3. In cell mode the empty cell gets no
// label, which is why the percentage is R1C3. Without numbers, the percentage, the date and the
// formula cell all drop, and no trailing tabs are left.
TEST(OdfSheet, OptionsAsTheExcelReaderHasThem) {
  struct Case {
    const char* what;
    int labels, perLine, numbers;
    std::string expected;
  };
  const Case cases[] = {
      {"rows as lines, empty cells keep their tab, empty rows leave none", 0, 0, 1,
       "\r\n[Prices]\r\nItem\t\t12.5%\r\n2026/12/15\tTotal\r\n"},
      {"row labels", 1, 0, 1, "\r\n[Prices]\r\n[R1]Item\t\t12.5%\r\n[R3]2026/12/15\tTotal\r\n"},
      {"one cell per line", 0, 1, 1, "\r\n[Prices]\r\nItem\r\n12.5%\r\n2026/12/15\r\nTotal\r\n"},
      {"cell labels", 1, 1, 1,
       "\r\n[Prices]\r\n[R1C1]Item\r\n[R1C3]12.5%\r\n[R3C1]2026/12/15\r\n[R3C2]Total\r\n"},
      {"without numbers: numbers, dates and formulas out", 0, 0, 0, "\r\n[Prices]\r\nItem\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sheet(kPrices, c.labels, c.perLine, c.numbers), c.expected) << c.what;
  }
}

// The two paragraphs of cell b join as "b c". The comment on that cell follows the row as its own
// line, with its author and date left out. The empty hidden sheet still gets its name and an empty
// line. The covered cell at the start of "Last" leaves a leading tab, and a float cell without
// paragraphs shows its value.
TEST(OdfSheet, SheetsInOrderWithTheirComments) {
  const std::string tables =
      Table("一", Row(Cell("a") + "<table:table-cell office:value-type=\"string\"><office:annotation>"
                                  "<dc:creator>Author</dc:creator><dc:date>2026-01-01</dc:date>"
                                  "<text:p>Note one</text:p><text:p>line two</text:p></office:annotation>"
                                  "<text:p>b</text:p><text:p>c</text:p></table:table-cell>")) +
      "<table:table table:name=\"Hidden\" table:style-name=\"hidden\"/>" +
      Table("Last", Row("<table:covered-table-cell/>" + Cell("x")) +
                        Row("<table:table-cell office:value-type=\"float\" office:value=\"42\"/>"));
  EXPECT_EQ(Sheet(tables), "\r\n[一]\r\na\tb c\r\nNote one line two\r\n[Hidden]\r\n\r\n[Last]\r\n\tx\r\n42\r\n");
}

// The first row is repeated twice with three "v" cells each, so two identical lines are written.
TEST(OdfSheet, RepeatsAreWrittenButBounded) {
  const std::string repeated =
      Table("R", Row(Cell("v", " table:number-columns-repeated=\"3\"") + Cell("w"),
                     " table:number-rows-repeated=\"2\"") +
                     Row("<table:table-cell table:number-columns-repeated=\"1000000000\"/>",
                         " table:number-rows-repeated=\"1000000000\"") +
                     Row(Cell("after")));
  // The empty rows still count: "after" is row 1000000003 as far as labels go,
  // but no row past the largest sheet is ever written.
  EXPECT_EQ(Sheet(repeated), "\r\n[R]\r\nv\tv\tv\tw\r\nv\tv\tv\tw\r\n");

  // The 20-second bound on the whole read fails if the repeat counts below are walked one by one.
  const auto start = std::chrono::steady_clock::now();
  const std::string hostile =
      Table("H", Row(Cell("x", " table:number-columns-repeated=\"99999999999999999999\""),
                     " table:number-rows-repeated=\"4000000000\""));
  // The text limit of 1 << 20 is 1048576 bytes.
  const std::string text = Sheet(hostile, 0, 0, 1, 1 << 20);
  EXPECT_LE(text.size(), std::size_t{1} << 20);
  // "\r\n[H]\r\n" takes 7 bytes, and "x\tx\tx" is the first 5 bytes of the row.
  EXPECT_EQ(text.substr(0, 12), "\r\n[H]\r\nx\tx\tx");
  // One row holds at most the largest sheet's columns: the row starts after
  // "\r\n[H]\r\n", holds 16384 cells and 16383 tabs, then its CR LF.
  EXPECT_EQ(text.find('\n', 7), 7 + (2 * 16384 - 1) + 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Cells with no paragraph show their float, boolean or string value, tab-separated as usual.
TEST(OdfSheet, CellsWithoutParagraphsShowTheirValue) {
  const std::string tables = Table(
      "V", Row("<table:table-cell office:value-type=\"float\" office:value=\"3.5\"/>"
               "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
               "<table:table-cell office:value-type=\"string\" office:string-value=\"s\"/>"));
  EXPECT_EQ(Sheet(tables), "\r\n[V]\r\n3.5\ttrue\ts\r\n");
}

}  // namespace
}  // namespace scrivo
