// Workbooks written by LibreOffice (fixtures/README.md says how).
#include <gtest/gtest.h>

#include <string>

#include "converter/core/input_file.h"
#include "converter/readers/excel/excel_reader.h"

namespace scrivo {
namespace {

std::string ConvertFixture(const char* name) {
  const auto file = InputFile::Open(std::string(TEST_FIXTURE_DIR) + "/" + name);
  if (!file) return "<missing>";
  ExcelReader reader;
  const ExtractedText text = reader.Read(*file, 0, 0, 1, -1, 0);
  EXPECT_EQ(reader.LastError(), "") << name;
  return text.value_or("<null>");
}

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

TEST(ExcelRealWorkbooks, SharedStringsSpanningContinueRecords) {
  const std::string text = ConvertFixture("japanese.xls");
  std::string expected = "\r\n[天気]\r\n";
  for (int i = 0; i < 400; ++i) {
    char row[16];
    std::snprintf(row, sizeof row, "%04d", i + 1);
    expected += std::to_string(i + 1) + "\t行" + row + " 東京都の天気は晴れ、気温" +
                std::to_string(i % 40) + "度です\r\n";
  }
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace scrivo
