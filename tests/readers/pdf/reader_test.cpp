#include "converter/readers/pdf/pdf_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "converter/formats/format_registry.h"
#include "pdf_builder.h"

namespace scrivo::pdf {
namespace {

using pdftest::OnePageDocument;
using pdftest::PdfBuilder;

ExtractedText ReadPdf(const std::string& file) {
  return PdfReader().Read(InputFile::FromBytes("test.pdf", {file.begin(), file.end()}));
}

constexpr std::string_view kTwoLines = "BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -14 Td (World) Tj ET";

TEST(PdfReader, ReadsPlainDocumentsAndTheirVariants) {
  const std::string plain = OnePageDocument(kTwoLines);
  std::string sameLineTrailer = plain;
  sameLineTrailer.replace(sameLineTrailer.find("trailer\n"), 8, "trailer ");
  PdfBuilder flate;
  flate.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  flate.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  flate.Object(3, "<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R] >>");
  flate.FlateStream(4, "", "BT 72 700 Td (Hello) Tj");
  flate.Stream(5, "/Filter /ASCII85Decode", pdftest::Ascii85(" 0 -14 Td (World) Tj ET"));
  PdfBuilder modern("%PDF-1.5\n");
  modern.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  modern.Stream(4, "", std::string(kTwoLines));
  modern.ObjectStream(5, {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                          {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"}});
  PdfBuilder hybrid;
  hybrid.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  hybrid.Stream(4, "", std::string(kTwoLines));
  hybrid.ObjectStream(5, {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                          {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"}});

  struct Case {
    std::string_view name;
    std::string file;
  };
  const Case cases[] = {
      {"plain", plain},
      {"128-byte prefix", std::string(128, 'M') + plain},
      {"trailer on its keyword's line", sameLineTrailer},
      {"contents array, Flate and ASCII85", flate.Finish()},
      {"cross-reference and object streams", modern.FinishWithXrefStream()},
      {"hybrid", hybrid.FinishHybrid()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(ReadPdf(c.file), "\r\nHello\r\nWorld");
  }
}

TEST(PdfReader, EncryptedDocumentsGiveOneWord) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.Finish("/Root 1 0 R /Encrypt 9 0 R");
  b.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  EXPECT_EQ(ReadPdf(b.Finish()), "Encrypted.");  // the older section carries /Encrypt
}

TEST(PdfReader, FailsOnlyWithoutStructure) {
  EXPECT_EQ(ReadPdf("not a pdf"), std::nullopt);
  PdfReader reader;
  EXPECT_FALSE(reader.Read(InputFile::FromBytes("x.pdf", {'%', 'P', 'D', 'F'})));
  EXPECT_FALSE(reader.why().empty());
  // A document without /Root or /Pages has nothing to read: a failure, not an empty text.
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog >>");
  EXPECT_EQ(ReadPdf(b.Finish()), std::nullopt);
  PdfBuilder c;
  c.Object(1, "<< /Type /Catalog >>");
  EXPECT_EQ(ReadPdf(c.Finish("/Info 1 0 R")), std::nullopt);
}

TEST(PdfReader, WalksPagesInTreeOrderOnce) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R 6 0 R 4 0 R 2 0 R] /Count 3 >>");  // 2 lists itself
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  b.Object(4, "<< /Type /Page /Parent 2 0 R /Contents [5 0 R 7 0 R] >>");   // 5 is shared
  b.Stream(5, "", "BT 0 700 Td (one) Tj ET");
  b.Object(6, "<< /Type /Pages /Parent 2 0 R /Kids [8 0 R] >>");
  b.Stream(7, "", "BT 0 700 Td (three) Tj ET");
  b.Object(8, "<< /Type /Page /Parent 6 0 R /Contents 9 0 R >>");
  b.Stream(9, "", "BT 0 700 Td (two) Tj ET");
  std::vector<std::string> progress;
  const ExtractedText text = PdfReader().Read(
      InputFile::FromBytes("dir/book.pdf", [&] { const std::string f = b.Finish(); return std::vector<std::uint8_t>(f.begin(), f.end()); }()),
      [&](std::string_view line, int user) { progress.push_back(std::string(line) + "#" + std::to_string(user)); }, 7);
  EXPECT_EQ(text, "\r\none\r\ntwo\r\nthree");
  EXPECT_EQ(progress, (std::vector<std::string>{"dir/book.pdf  ( 1/3 Page )#7", "dir/book.pdf  ( 2/3 Page )#7",
                                                "dir/book.pdf  ( 3/3 Page )#7"}));
}

TEST(PdfReader, DecodesThroughPageFonts) {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "2 beginbfchar <0001> <65E5> <0002> <672C> endbfchar\n"
      "1 beginbfrange <0003> <0004> <0041> endbfrange\nendcmap";
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R 13 0 R] /Count 2 /Resources << /Font << /FP 9 0 R >> >> >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources 5 0 R /Contents 4 0 R >>");
  b.Stream(4, "",
           "BT /FW 10 Tf 0 700 Td (\x93q\x94) Tj 0 -20 Td /FD 10 Tf (!A) Tj 0 -20 Td /FI 10 Tf <00010002 0003> Tj "
           "0 -20 Td /FC 10 Tf <0022 0279> Tj 0 -20 Td /FJ 10 Tf <82A0> Tj 0 -20 Td /FW2 10 Tf (\x93) Tj ET");
  b.Object(5, "<< /Font << /FW 6 0 R /FD 7 0 R /FI 8 0 R /FC 11 0 R /FJ 12 0 R >> /ProcSet [/PDF /Text] >>");
  b.Object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  b.Object(7, "<< /Type /Font /Encoding << /Differences [32 /space /quoteright 65 /Aacute] >> >>");
  b.Object(8, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode 10 0 R >>");
  b.Object(9, "<< /Type /Font /Encoding /WinAnsiEncoding >>");
  b.FlateStream(10, "", cmap);
  b.Object(11, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>");
  b.Object(12, "<< /Type /Font /Subtype /Type0 /Encoding /90ms-RKSJ-H >>");
  // A page without resources of its own takes its parent's (/FP); a page with
  // its own does not see the parent's.
  b.Object(13, "<< /Type /Page /Parent 2 0 R /Contents 14 0 R >>");
  b.Stream(14, "", "BT /FP 10 Tf 0 700 Td (\x93) Tj /FW 10 Tf (\x93) Tj ET");
  // A lone Shift_JIS lead byte shown without a font is no character.
  EXPECT_EQ(ReadPdf(b.Finish()),
            "\r\n\u201Cq\u201D\r\n\u2019\u00C1\r\n\u65E5\u672C" "A\r\nA\u3000\r\n\u3042\r\n\uFFFD"
            "\r\n\u201C\uFFFD");
}

TEST(PdfReader, IsTheReaderOfPdfFiles) {
  const FormatRow* row = FindFormat(Formats(), "pdf", ConvertOptions{});
  ASSERT_TRUE(row);
  ASSERT_TRUE(row->read);
  const std::string file = OnePageDocument(kTwoLines);
  EXPECT_EQ(row->read(InputFile::FromBytes("a.pdf", {file.begin(), file.end()}), ConvertOptions{}),
            "\r\nHello\r\nWorld");
}

TEST(PdfReader, SurvivesDeepAndCyclicStructures) {
  // A page tree far deeper than the walk goes.
  PdfBuilder deep;
  deep.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const int levels = 3000;
  for (int n = 2; n < levels; ++n) deep.Object(n, "<< /Type /Pages /Kids [" + std::to_string(n + 1) + " 0 R] >>");
  deep.Object(levels, "<< /Type /Page /Contents " + std::to_string(levels + 1) + " 0 R >>");
  deep.Stream(levels + 1, "", "BT (deep) Tj ET");
  EXPECT_EQ(ReadPdf(deep.Finish()), std::nullopt);  // no page within reach

  // A chain of indirect /Length values, each a stream itself.
  PdfBuilder chain;
  chain.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  chain.Object(2, "<< /Type /Page /Contents 3 0 R >>");
  for (int n = 3; n < 3000; ++n) {
    chain.Object(n, "<< /Length " + std::to_string(n + 1) + " 0 R >>\nstream\nBT (x) Tj ET\nendstream");
  }
  EXPECT_TRUE(ReadPdf(chain.Finish()).has_value());

  // Object streams that hold each other.
  PdfBuilder objstm("%PDF-1.5\n");
  objstm.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  objstm.ObjectStream(3, {{2, "<< /Type /Pages >>"}, {3, "<< /Type /Pages >>"}});
  EXPECT_EQ(ReadPdf(objstm.FinishWithXrefStream()), "");
}

TEST(PdfReader, SurvivesDamagedFiles) {
  PdfBuilder b("%PDF-1.5\n");
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.FlateStream(4, "", std::string(kTwoLines));
  b.Object(6, "<< /Type /Font /Encoding /Identity-H /ToUnicode 7 0 R /Widths [1 2 3] /FirstChar 0 /LastChar 2 >>");
  b.FlateStream(7, "", "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange <0000> <FFFF> <0041> endbfrange");
  b.ObjectStream(5, {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                     {3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 6 0 R >> >> /Contents 4 0 R >>"}});
  const std::string file = b.FinishWithXrefStream();
  ASSERT_TRUE(ReadPdf(file).has_value());
  testing::internal::CaptureStderr();
  // Every prefix of the file, and the file with bytes overwritten.
  for (std::size_t n = 0; n < file.size(); n += 7) (void)ReadPdf(file.substr(0, n));
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = file;
    for (int k = 0; k < 4; ++k) {
      damaged[random() % damaged.size()] = static_cast<char>("0<>[]()/R \n9"[random() % 12]);
    }
    (void)ReadPdf(damaged);
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace scrivo::pdf
