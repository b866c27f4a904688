// Documents written by LibreOffice, pandoc and Gnumeric (fixtures/README.md
// says how each was made).
#include <gtest/gtest.h>

#include "converter/readers/ooxml/ooxml_reader.h"

namespace {

using scrivo::InputFile;
using scrivo::OoxmlReader;
using scrivo::ooxml::SheetOptions;

std::string Read(const std::string& name, const SheetOptions& options = {}) {
  const auto file = InputFile::Open(std::string(TEST_FIXTURE_DIR) + "/" + name);
  if (!file) return "(cannot open)";
  return OoxmlReader().Read(*file, options).value_or("(failed)");
}

TEST(OoxmlRealDocuments, WordFromLibreOfficeAndPandoc) {
  const std::string expected =
      "Annual report\r\nThe library opened on Monday. 日本語の段落です。\r\nItem\t数量\r\napples\t12\r\n梨\t5\r\n"
      "\u2022 first point\r\n\u2022 second point\r\nClosing words.\r\nOpening hours are posted at the door.\r\n";
  // LibreOffice's footer holds only the page number, which is left out.
  EXPECT_EQ(Read("libreoffice-report.docx"), expected);
  EXPECT_EQ(Read("pandoc-report.docx"), expected);
}

TEST(OoxmlRealDocuments, PresentationsFromLibreOfficeAndPandoc) {
  const std::string expected =
      "第一章 Introduction\r\nPlain text lasts\r\n日本語も読める\r\nSpeaker notes for the first slide.\r\n\r\n"
      "Results\r\nYear\tBooks\r\n2025\t120\r\n2026\t240\r\n\r\n";
  EXPECT_EQ(Read("libreoffice-slides.pptx"), expected);
  EXPECT_EQ(Read("pandoc-slides.pptx"), expected);
}

TEST(OoxmlRealDocuments, WorkbooksFromLibreOfficeAndGnumeric) {
  SheetOptions textOnly;
  textOnly.includeNumbers = false;
  EXPECT_EQ(Read("libreoffice-numbers.xlsx", textOnly), "\r\n[numbers]\r\nItem\tCount\tPrice\tShare\tDate\r\nりんご\r\nPears\r\n");
  EXPECT_EQ(Read("gnumeric-numbers.xlsx", textOnly),
            "\r\n[numbers.csv]\r\nItem\tCount\tPrice\tShare\tDate\r\nりんご\r\nPears\r\n");
  // Two sheets (one named in Japanese), a formula with a text result, a note.
  const std::string book = Read("libreoffice-book.xlsx");
  EXPECT_TRUE(book.starts_with("\r\n[Prices]\r\nItem\tCount\tPrice\tShare\tDate\tTotal\tLabel\r\nりんご\t12")) << book;
  EXPECT_NE(book.find("\tりんご!\r\n"), std::string::npos) << book;
  EXPECT_NE(book.find("\t\t\t東京都 Tokyo\r\n[メモ]\r\nSecond sheet\t1"), std::string::npos) << book;
  EXPECT_TRUE(book.ends_with("\r\nA note for the reader\r\n")) << book;
}

}  // namespace
