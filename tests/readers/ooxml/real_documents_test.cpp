// Documents written by LibreOffice, pandoc and Gnumeric (fixtures/README.md
// says how each was made).
#include <gtest/gtest.h>

#include "converter/readers/ooxml/ooxml_reader.h"

namespace {

using scrivo::InputFile;
using scrivo::OoxmlReader;
using scrivo::SheetOptions;

std::string Read(const std::string& name, const SheetOptions& options = {}) {
  const auto file = InputFile::Open(std::string(TEST_FIXTURE_DIR) + "/" + name);
  if (!file) return "(cannot open)";
  const scrivo::ReadResult result = OoxmlReader().Read(*file, options);
  return result.Failed() ? "(failed: " + result.error + ")" : result.text;
}

TEST(OoxmlRealDocuments, WordFromLibreOfficeAndPandoc) {
  const std::string expected =
      "Annual report\r\nThe library opened on Monday. "
      "日本語の段落です。\r\nItem\t数量\r\napples\t12\r\n梨\t5\r\n"
      "\u2022 first point\r\n\u2022 second point\r\nClosing words.\r\nOpening hours are posted at "
      "the door.\r\n";
  // LibreOffice's footer holds only the page number, which is left out.
  EXPECT_EQ(Read("libreoffice-report.docx"), expected);
  EXPECT_EQ(Read("pandoc-report.docx"), expected);
}

// The docx of the Word reader's fidelity.fodt: the deletion and the hidden
// word left out, the Symbol-font run as Greek, the frame's text after its
// paragraph, the notes after the body; its properties as metadata.
TEST(OoxmlRealDocuments, HiddenTextSymbolsAndProperties) {
  EXPECT_EQ(Read("fidelity.docx"),
            "Body one continues.\r\nKept words stay.\r\nVisible text.\r\nAnchor paragraph.\r\nBox text.\r\n"
            "Greek αβ and \uF04A end.\r\nEndnote here.\r\nLast.\r\nFootnote text.\r\nEndnote text.\r\n");
  const auto file = InputFile::Open(std::string(TEST_FIXTURE_DIR) + "/fidelity.docx");
  ASSERT_TRUE(file);
  const scrivo::DocumentMetadata m = OoxmlReader().Read(*file, {}).metadata;
  EXPECT_EQ(m.title, "Fidelity test");
  EXPECT_EQ(m.subject, "Notes and boxes");
  EXPECT_EQ(m.author, "Ann Writer");
  EXPECT_EQ(m.keywords, "rtf");
  EXPECT_EQ(m.created, "2024-03-01T09:30:00Z");
  EXPECT_EQ(m.language, "en-US");
  EXPECT_TRUE(m.application.starts_with("LibreOffice/7.4")) << m.application;
}

TEST(OoxmlRealDocuments, PresentationsFromLibreOfficeAndPandoc) {
  const std::string expected =
      "第一章 Introduction\r\nPlain text lasts\r\n日本語も読める\r\nSpeaker notes for the first "
      "slide.\r\n\r\n"
      "Results\r\nYear\tBooks\r\n2025\t120\r\n2026\t240\r\n\r\n";
  EXPECT_EQ(Read("libreoffice-slides.pptx"), expected);
  EXPECT_EQ(Read("pandoc-slides.pptx"), expected);
}

TEST(OoxmlRealDocuments, WorkbooksFromLibreOfficeAndGnumeric) {
  SheetOptions textOnly;
  textOnly.includeNumbers = false;
  EXPECT_EQ(Read("libreoffice-numbers.xlsx", textOnly),
            "\r\n[numbers]\r\nItem\tCount\tPrice\tShare\tDate\r\nりんご\r\nPears\r\n");
  EXPECT_EQ(Read("gnumeric-numbers.xlsx", textOnly),
            "\r\n[numbers.csv]\r\nItem\tCount\tPrice\tShare\tDate\r\nりんご\r\nPears\r\n");
  // Dates through the cell's date format, numbers as General shows them.
  const std::string numbers =
      "\r\n[numbers.csv]\r\nItem\tCount\tPrice\tShare\tDate\r\n"
      "りんご\t12\t98.5\t0.125\t2001-04-19\r\nPears\t-3\t0.25\t0.985\t2026-12-15\r\n";
  EXPECT_EQ(Read("gnumeric-numbers.xlsx"), numbers);
  // Two sheets (one named in Japanese), fixed decimals, percentages, dates,
  // a formula with a text result, a note; the same text as the .xls it was
  // made from but for the boolean, which LibreOffice saved as a number.
  EXPECT_EQ(
      Read("libreoffice-book.xlsx"),
      "\r\n[Prices]\r\nItem\tCount\tPrice\tShare\tDate\tTotal\tLabel\r\n"
      "りんご\t12\t98.50\t12.5%\t2001-04-19\t1182\tりんご!\r\n"
      "Pears and plums\t-3\t0.25\t98.5%\t2026-12-15\t-0.75\t0\r\n3.14159\t\t\t東京都 Tokyo\r\n"
      "[メモ]\r\nSecond sheet\t1000000\r\nA note for the reader\r\n");
}

}  // namespace
