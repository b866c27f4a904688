// Workbooks written by LibreOffice (fixtures/README.md says how).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "converter/core/input_file.h"
#include "converter/readers/excel/excel_reader.h"

namespace scrivo {
namespace {

// Converts one fixture with default sheet options and checks that it read with no warnings. A file
// that cannot be opened yields "<missing>", so the caller's comparison fails and shows that text.
std::string ConvertFixture(const char* name) {
  const auto file = InputFile::Open(std::string(TEST_FIXTURE_DIR) + "/" + name);
  if (!file) return "<missing>";
  const ReadResult result = ExcelReader().Read(*file, SheetOptions{});
  EXPECT_EQ(result.status, ReadStatus::kRead) << name << ": " << result.error;
  // The streamed message is evaluated only when the expectation fails, that is, when there is at
  // least one warning, so front() is never called on an empty list.
  EXPECT_TRUE(result.warnings.empty()) << name << ": " << result.warnings.front();
  return result.text;
}

// The text begins each sheet with CRLF and the bracketed sheet name. It separates cells by tabs
// and ends each row with CRLF; empty cells between filled ones remain as empty fields.
TEST(ExcelRealWorkbooks, LibreOfficeBook) {
  // Formats 164 and up carry decimals, percentages and dates ("YYYY-MM-DD");
  // A3 is General (3.14159). LibreOffice stores the
  // string formula result in G2 as the number 0.
  EXPECT_EQ(ConvertFixture("book.xls"),
            "\r\n[Prices]\r\n"
            "Item\tCount\tPrice\tShare\tDate\tTotal\tLabel\r\n"
            "りんご\t12\t98.50\t12.5%\t2001-04-19\t1182\t0\r\n"
            "Pears and plums\t-3\t0.25\t98.5%\t2026-12-15\t-0.75\tFALSE\r\n"
            "3.14159\t\t\t東京都 Tokyo\r\n"
            "[メモ]\r\n"
            "Second sheet\t1000000\r\n"
            "A note for the reader\r\n");
}

// Four hundred rows of Japanese text make the shared string table long enough to span continuation
// records; any string broken at a record boundary would change a row.
TEST(ExcelRealWorkbooks, SharedStringsSpanningContinueRecords) {
  const std::string text = ConvertFixture("japanese.xls");
  std::string expected = "\r\n[天気]\r\n";
  // Row i + 1 holds the number i + 1, then a row label with i + 1 padded to four digits, then a
  // sentence whose number cycles from 0 to 39.
  for (int i = 0; i < 400; ++i) {
    char row[16];
    // Sixteen bytes hold any four-digit number plus its terminator.
    std::snprintf(row, sizeof row, "%04d", i + 1);
    expected += std::to_string(i + 1) + "\t行" + row + " 東京都の天気は晴れ、気温" +
                std::to_string(i % 40) + "度です\r\n";
  }
  EXPECT_EQ(text, expected);
}

TEST(ExcelRealWorkbooks, GnumericFormatsAsGnumericShowsThem) {
  // Gnumeric's own formats from index 50 win over the built-in dates there;
  // the Excel 5 copy stores its text in code page 1252.
  const std::string expected =
      "\r\n[Formats]\r\n"
      "General\t0.955336489\r\nGeneral\t5.26E-14\r\nGeneral\t1E-05\r\nGeneral\t1E+20\r\n"
      "General\t87.42857143\r\nGeneral\t2\r\n"
      "0\t3\r\n0.00\t0.13\r\n#,##0\t1,234,567\r\n0.0%\t98.5%\r\n0.00E+00\t1.23E+05\r\n"
      "# ?/?\t1/2\r\n\"Total \"0\tTotal 7\r\n0.00;[Red]-0.00\t-5.00\r\n"
      "h:mm\t12:00\r\nh:mm:ss\t18:00:00\r\nmm:ss\t01:00\r\nh:mm AM/PM\t3:36 PM\r\n"
      "[h]:mm:ss\t36:00:00\r\nmmmm d, yyyy\tApril 19, 2001\r\n"
      "[$-409]mmmm d, yyyy\tApril 19, 2001\r\ndddd\tThursday\r\nyyyy-mm-dd\t2001-04-19\r\n"
      "café naïve déjà vu\r\n";
  EXPECT_EQ(ConvertFixture("gnumeric-formats.xls"), expected);
  // The older file format must decode its single-byte text to the same characters, so both files
  // share one expected text.
  EXPECT_EQ(ConvertFixture("gnumeric-formats-excel5.xls"), expected);
}

// The expected text comes from the source tree's multiscript.txt, which the fixture is compared
// against character by character.
TEST(ExcelRealWorkbooks, EveryCharacterOfManyScripts) {
  std::ifstream in(std::string(SCRIVO_SOURCE_DIR) + "/tests/support/multiscript.txt");
  std::stringstream lines;
  lines << in.rdbuf();
  std::string expected = "\r\n[ms]\r\n";
  // The reader ends each line with CRLF, so each LF of the source text becomes CRLF and every
  // other byte is copied unchanged.
  for (const char c : lines.str()) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ConvertFixture("multiscript.xls"), expected);
}

}  // namespace
}  // namespace scrivo
