// Documents made by real software give their known text.
#include <gtest/gtest.h>

#include "converter/readers/pdf/pdf_reader.h"
#include "platform/cp932/cp932.h"

namespace scrivo::pdf {
namespace {

std::string ReadFixtureAsUtf8(const std::string& name) {
  const std::optional<InputFile> file = InputFile::Open(std::string(TEST_FIXTURE_DIR) + "/" + name);
  EXPECT_TRUE(file) << name;
  if (!file) return {};
  const ExtractedText text = PdfReader().Read(*file);
  EXPECT_TRUE(text) << name;
  return text ? *text : std::string();
}

TEST(PdfFixtures, RealFilesGiveTheirText) {
  struct Case {
    const char* file;
    std::vector<std::string_view> lines;  // each appears in the text, in this order
  };
  const Case cases[] = {
      {"libreoffice-english.pdf",
       {"\r\nThe quick brown fox jumps over the lazy dog.\r\n",
        "Second paragraph with numbers 12345 and punctuation: \"quoted\", (parenthesised) &\r\nmore."}},
      {"libreoffice-japanese.pdf", {"\r\n日本語のテキストです。\r\n", "日本語 mixed.\r\n", "東京都千代田区"}},
      {"qpdf-object-streams.pdf", {"\r\n日本語のテキストです。\r\n", "日本語 mixed.\r\n", "東京都千代田区"}},
      {"ghostscript.pdf",
       {"\r\nGhostscript wrote this page.\r\nSecond line: fi fl ligatures, quotes and dashes.\r\n"
        "Helvetica line after a gap.",
        "\r\nPage two text."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = ReadFixtureAsUtf8(c.file);
    std::size_t at = 0;
    for (std::string_view line : c.lines) {
      const std::size_t found = text.find(line, at);
      EXPECT_NE(found, std::string::npos) << "missing: " << line << "\nin: " << text;
      if (found != std::string::npos) at = found + line.size();
    }
  }
}

TEST(PdfFixtures, ObjectStreamCopyMatchesItsOriginal) {
  EXPECT_EQ(ReadFixtureAsUtf8("qpdf-object-streams.pdf"), ReadFixtureAsUtf8("libreoffice-japanese.pdf"));
}

}  // namespace
}  // namespace scrivo::pdf
