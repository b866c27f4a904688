// Documents written by LibreOffice, Gnumeric and pandoc (fixtures/README.md
// says how), through the converter as a user runs it.
#include <gtest/gtest.h>

#include <string>

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "converter/readers/odf/odf_reader.h"
#include "tests/support/fixture_files.h"

namespace scrivo {
namespace {

// TEST_FIXTURE_DIR must be defined by the build as the fixtures directory.
std::string Fixture(const std::string& name) { return std::string(TEST_FIXTURE_DIR) + "/" + name; }

// A missing fixture returns "<missing>", so the test fails on the comparison instead of crashing.
// Every fixture must be read in full with no warnings.
std::string ReadText(const std::string& name) {
  const auto file = InputFile::Open(Fixture(name));
  if (!file) return "<missing>";
  const ReadResult result = OdfReader().Read(*file);
  EXPECT_EQ(result.status, ReadStatus::kRead) << name << ": " << result.error;
  EXPECT_EQ(result.warnings, std::vector<std::string>{}) << name;
  return result ? result.text : "<null>";
}

// The footnote and endnote texts come after "Last paragraph." in the order the notes appear. The
// footer's line comes last.
const char* const kReport =
    "Harvest report – 収穫報告\r\n"
    "Report on the harvest\r\n"
    "The first paragraph, in English. It goes on.\r\n"
    "東京都の天気は晴(は)れです。\r\n"  // ruby as base(reading)
    "Kept and inserted text.\r\n"
    "apples\r\n"
    "りんご\r\n"
    "nested item\r\n"
    "Item\tCount\r\n"
    "pears\t12\r\n"
    "A link text here,   spaced\ttabbed\r\n"
    "broken line. Date: 12/15/26.\r\n"
    "Text in a frame.\r\n"
    "Endnote here.\r\n"
    "Last paragraph.\r\n"
    "A footnote about apples.\r\n"
    "An endnote.\r\n"
    "Page\r\n";  // the footer's page number is no text

// The packaged and flat forms of the same report must give identical text.
TEST(OdfRealDocuments, LibreOfficeTextPackagedAndFlat) {
  EXPECT_EQ(ReadText("report.odt"), kReport);
  EXPECT_EQ(ReadText("report.fodt"), kReport);
}

TEST(OdfRealDocuments, PandocJapaneseText) {
  EXPECT_EQ(ReadText("japanese.odt"),
            "吾輩は猫である\r\n"
            "吾輩は猫である。名前はまだ無い。\r\n"
            "どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\r\n"
            "名前\t年齢\r\n"
            "太郎\t12\r\n"
            "花子\t9\r\n"
            "夏目漱石の小説の冒頭。\r\n");  // pandoc's footer holds only a page number
}

// The rows up to the string formula's cell are shared by both spreadsheets. The two files differ
// in that cell's shown value and in the minus sign.
TEST(OdfRealDocuments, SpreadsheetsFromLibreOfficeAndGnumeric) {
  // The same workbook as the Excel reader's book.xls, which gives the same
  // lines except where the document shows a value its own way (the date,
  // all decimals of pi, the string formula's result).
  const std::string rows =
      "Item\tCount\tPrice\tShare\tDate\tTotal\tLabel\r\n"
      "りんご\t12\t98.50\t12.5%\t2001-04-19\t1182\t";
  EXPECT_EQ(ReadText("book.ods"), "\r\n[Prices]\r\n" + rows +
                                      "りんご!\r\n"
                                      "Pears and plums\t-3\t0.25\t98.5%\t2026-12-15\t-0.75\tFALSE\r\n"
                                      "3.14159\t\t\t東京都 Tokyo\r\n"
                                      "[メモ]\r\n"
                                      "Second sheet\t1000000\r\n"
                                      "A note for the reader\r\n");
  // Gnumeric shows negative numbers with a true minus sign.
  EXPECT_EQ(ReadText("gnumeric.ods"), "\r\n[Prices]\r\n" + rows +
                                          "0\r\n"
                                          "Pears and plums\t−3\t0.25\t98.5%\t2026-12-15\t−0.75\tFALSE\r\n"
                                          "3.14159\t\t\t東京都 Tokyo\r\n"
                                          "[メモ]\r\n"
                                          "Second sheet\t1000000\r\n"
                                          "A note for the reader\r\n");
  const std::string flat = ReadText("book.fods");
  // Both texts are cut at the position of "[メモ]" in the flat text, so the flat file must match the
  // package up to the second sheet.
  EXPECT_EQ(flat.substr(0, flat.find("[メモ]")), ReadText("book.ods").substr(0, flat.find("[メモ]")));
}

// The slides' titles, bullets and notes follow slide by slide. Both forms must agree.
TEST(OdfRealDocuments, LibreOfficePresentationPackagedAndFlat) {
  const char* const expected =
      "Quarterly Report\r\nSales grew by 12%\r\nCosts fell\r\nin every region\r\n"
      "Mention the new office\r\n"
      "四半期報告\r\n売上は12%増加\r\nコストは減少\r\n新しい事務所について話す\r\n"
      "Mixed 日本語 Title\r\nEnglish bullet\r\n日本語の箇条書き\r\nNotes ノート\r\n";
  EXPECT_EQ(ReadText("slides.odp"), expected);
  EXPECT_EQ(ReadText("slides.fodp"), expected);
}

TEST(OdfRealDocuments, ConverterRoutesEveryExtensionAsUtf8) {
  testsupport::TempDir dir;
  const std::string odt = testsupport::ReadFileBytes(Fixture("report.odt"));
  // A template extension and an upper-case one must also be routed to this reader. Each pass uses
  // a fresh converter.
  for (const char* ext : {"odt", "ott", "ODT"}) {
    DocumentConverter converter(Formats());
    ConvertOptions options;
    const auto text = converter.Convert(dir.Write(std::string("copy.") + ext, odt), options);
    ASSERT_TRUE(text) << ext;
    EXPECT_EQ(text.encoding, TextEncoding::kUtf8) << ext;
    EXPECT_EQ(text.text, kReport) << ext;
  }
  // Row labels set through the converter's sheet options must reach the reader. The spreadsheet
  // template extension .ots is routed like .ods.
  ConvertOptions labels;
  labels.sheets.cells.labels = true;
  DocumentConverter converter(Formats());
  const auto sheet = converter.Convert(dir.Write("copy.ots", testsupport::ReadFileBytes(Fixture("book.ods"))), labels);
  ASSERT_TRUE(sheet);
  // The first 20 bytes cover the sheet header and the first row's label.
  EXPECT_EQ(sheet.text.substr(0, 20), "\r\n[Prices]\r\n[R1]Item");
}

}  // namespace
}  // namespace scrivo
