/*
 * Tests picking a format row from an extension and the options, the extension skip list with its
 * word splitting, and DocumentConverter::Convert on real files in a temporary directory. The files
 * cover plain text, a skipped kind, an empty file, a missing path and a directory.
 */
#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/fixture_files.h"

namespace {

using scrivo::ConvertOptions;
using scrivo::DocumentConverter;

TEST(Dispatch, ChoosesTheRowByLowerCaseExtensionAndOptions) {
  struct Case {
    const char* extension;
    int docReader;
    int pdfEnable;
    // docReader 1 or 2 chooses Word or OASYS for .doc, and 0 gives no row. rtf stays Word even
    // with 2. pdfEnable -1 turns PDF on and 0 turns it off, as in the cast below.
    const char* row;  // nullptr: plain text
  } cases[] = {
      {"doc", 1, -1, "Word"},   {"doc", 2, -1, "OASYS"},  {"doc", 0, -1, nullptr},
      {"rtf", 2, -1, "Word"},   {"oa3", 1, -1, "OASYS"},  {"xlt", 1, -1, "Excel"},
      {"12m", 1, -1, "Lotus"},  {"jtw", 1, -1, "Ichitaro"}, {"bun", 1, -1, "Matsu"},
      {"ppt", 1, -1, "PowerPoint"}, {"pdf", 1, -1, "PDF"}, {"pdf", 1, 0, nullptr},
      {"txt", 1, -1, nullptr},  {"", 1, -1, nullptr},
  };
  for (const Case& c : cases) {
    ConvertOptions o;
    o.docReader = static_cast<scrivo::DocReaderChoice>(c.docReader);
    o.pdf.enabled = (c.pdfEnable & 1) != 0;
    // FindFormat looks only at the extension and the options. Null means plain text, which is what
    // "txt" and "" both give.
    const scrivo::FormatRow* row = scrivo::FindFormat(scrivo::Formats(), c.extension, o);
    if (c.row == nullptr) {
      EXPECT_EQ(row, nullptr) << c.extension;
    } else {
      ASSERT_NE(row, nullptr) << c.extension;
      EXPECT_EQ(row->name, c.row) << c.extension;
    }
  }
}

TEST(Dispatch, SkipListWordsAreSplitOnEverySeparator) {
  EXPECT_TRUE(scrivo::IsSkippedExtension("exe"));
  EXPECT_TRUE(scrivo::IsSkippedExtension("tif"));
  EXPECT_FALSE(scrivo::IsSkippedExtension("ex"));
  EXPECT_FALSE(scrivo::IsSkippedExtension(""));
  // The second argument is the list to search. ";", ",", "/", space and tab all separate words, so
  // "b" is found among "a", "b" and "c".
  EXPECT_TRUE(scrivo::IsSkippedExtension("b", ";;a,/b \tc"));
  // A list of separators only has no words, so nothing is matched.
  EXPECT_FALSE(scrivo::IsSkippedExtension("", ";; ,"));
}

TEST(DocumentConverter, ConvertsRefusesAndFails) {
  testsupport::TempDir dir;
  const std::string notes = dir.Write("notes", "line\n");
  // The upper-case extension is still skipped, and the error names it in lower case.
  const std::string exe = dir.Write("report.EXE", "MZ");
  const std::string empty = dir.Write("empty.txt", "");
  std::filesystem::create_directory(dir.path() / "folder.txt");

  DocumentConverter converter(scrivo::Formats());
  ConvertOptions o;
  EXPECT_EQ(converter.Convert(notes, o).text, "line\r\n");
  // Plain text leaves Handled() false; the skipped file below sets it true.
  EXPECT_FALSE(converter.Handled());

  // The options are reset before each call, so no setting carries into the next one.
  o = {};
  EXPECT_EQ(converter.Convert(exe, o).error, "skipped kind of file (.exe)");
  EXPECT_TRUE(converter.Handled());

  o = {};
  // An empty file reads successfully, with empty text.
  const auto read = converter.Convert(empty, o);
  EXPECT_FALSE(read.Failed());
  EXPECT_EQ(read.text, "");
  o = {};
  const auto missing = converter.Convert((dir.path() / "missing.txt").string(), o);
  EXPECT_TRUE(missing.Failed());
  EXPECT_FALSE(missing.error.empty());
  o = {};
  // A directory fails even though its name looks like a text file's.
  EXPECT_TRUE(converter.Convert((dir.path() / "folder.txt").string(), o).Failed());
}

TEST(DocumentConverter, FormatReadersOffSendsEverythingToPlainText) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("a.xls", "\xA4\xA2\n");
  DocumentConverter converter(scrivo::Formats());
  ConvertOptions o;
  o.useFormatReaders = false;
  // The bytes come out changed and LF becomes CR LF: plain text converts from the input encoding
  // it detected, which InputEncoding() reports as 3.
  EXPECT_EQ(converter.Convert(path, o).text, "\x82\xA0\r\n");
  EXPECT_FALSE(converter.Handled());
  EXPECT_EQ(converter.InputEncoding(), 3);
}

}  // namespace
