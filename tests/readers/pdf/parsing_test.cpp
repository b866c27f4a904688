// Keywords against delimiters, damaged cross-reference data and incremental
// updates: crafted files and real ones broken the way real files are.
#include <gtest/gtest.h>

#include "converter/readers/pdf/pdf_reader.h"
#include "converter/readers/pdf/tokens.h"
#include "pdf_builder.h"

namespace scrivo::pdf {
namespace {

using pdftest::PdfBuilder;

ExtractedText ReadPdf(const std::string& file) {
  return PdfReader().Read(InputFile::FromBytes("test.pdf", {file.begin(), file.end()}));
}

TEST(PdfParsing, KeywordsEndAtTheNextDelimiter) {
  struct Case {
    std::string_view input;
    int kind;
    std::string_view text;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"true>>/Contents", kBoolean, "true", 4},
      {"false]", kBoolean, "false", 5},
      {"null/Next", kString, "null", 4},
      {"obj<</A 1>>", kString, "obj", 3},
      {"endobj%comment", kString, "endobj", 6},
      {"begincmap(x)", kString, "begincmap", 9},
      {"def{", kString, "def", 3},
      {"n[", kString, "n", 1},
      {"/Name%comment", kName, "/Name", 5},
      {"/F1<00>", kName, "/F1", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    const Token t = NextToken(c.input, 0);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.consumed, c.consumed);
  }
  // The key after a boolean or null is read as a key.
  EXPECT_EQ(ValueOfKey("/I true>>/Contents 2 0 R", "/Contents").value, 2);
  TokenCursor cursor("/A null/B false]");
  std::vector<std::string> texts;
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"/A", "null", "/B", "false", "]"}));
}

TEST(PdfParsing, PageWhoseBooleanTouchesTheNextKeyKeepsItsContents) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Group << /S /Transparency /I true>>/Contents 4 0 R >>");
  b.Stream(4, "", "BT 72 700 Td (Hello) Tj ET");
  EXPECT_EQ(ReadPdf(b.Finish()), "\r\nHello");
}

}  // namespace
}  // namespace scrivo::pdf
