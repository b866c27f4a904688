// Scanned PDF pages: image samples made into PNM, the image filters, which
// pages go to the engine and where their text goes, and the bounds on what an
// image may claim. The engine is a stand-in here (fake_engine.h).
#include <gtest/gtest.h>

#include <cstdlib>

#include "converter/readers/pdf/image_filters.h"
#include "converter/readers/pdf/image_for_engine.h"
#include "converter/readers/pdf/image_pixels.h"
#include "converter/readers/pdf/pdf_reader.h"
#include "tests/ocr/fake_engine.h"
#include "tests/readers/pdf/pdf_builder.h"

namespace ocrtest {
namespace {

using namespace scrivo;
using namespace scrivo::pdf;

std::string Pnm(const PixelFormat& f, std::string_view samples, int turns = 0) {
  const auto pnm = SamplesToPnm(f, samples, turns);
  return pnm ? std::string(pnm->begin(), pnm->end()) : "(none)";
}

PixelFormat Format(std::uint32_t w, std::uint32_t h, int bpc, ColourKind colour, int components) {
  PixelFormat f;
  f.width = w;
  f.height = h;
  f.bitsPerComponent = bpc;
  f.colour = colour;
  f.components = components;
  return f;
}

TEST(PdfImagePixels, SamplesBecomePnm) {
  using namespace std::string_literals;
  PixelFormat gray1 = Format(8, 1, 1, ColourKind::kGray, 1);
  // One-bit gray: 0 is black, PBM's 1.
  EXPECT_EQ(Pnm(gray1, "\x0F"), "P4\n8 1\n\xF0"s);
  gray1.decode = {1, 0};
  EXPECT_EQ(Pnm(gray1, "\x0F"), "P4\n8 1\n\x0F"s);
  PixelFormat mask = Format(8, 2, 1, ColourKind::kGray, 1);
  mask.imageMask = true;
  // A mask paints its 0 samples; a row missing from the data is white.
  EXPECT_EQ(Pnm(mask, "\x0F"), "P4\n8 2\n\xF0\x00"s);
  EXPECT_EQ(Pnm(Format(1, 1, 8, ColourKind::kRgb, 3), "\xFF\x00\x00"), "P6\n1 1\n255\n\xFF\x00\x00"s);
  EXPECT_EQ(Pnm(Format(1, 1, 8, ColourKind::kCmyk, 4), "\x00\x00\x00\xFF"s), "P6\n1 1\n255\n\x00\x00\x00"s);
  EXPECT_EQ(Pnm(Format(2, 1, 16, ColourKind::kGray, 1), "\xFF\xFF\x80\x00"s), "P5\n2 1\n255\n\xFF\x80"s);
  EXPECT_EQ(Pnm(Format(2, 1, 4, ColourKind::kTint, 1), "\xF0"s), "P5\n2 1\n255\n\x00\xFF"s);
  PixelFormat indexed = Format(2, 1, 1, ColourKind::kIndexed, 1);
  indexed.base = ColourKind::kRgb;
  indexed.baseComponents = 3;
  indexed.hival = 1;
  indexed.lookup = "\x10\x20\x30\xFF\xFF\xFF"s;
  EXPECT_EQ(Pnm(indexed, "\x40"), "P6\n2 1\n255\n\x10\x20\x30\xFF\xFF\xFF"s);
  // Turned a quarter clockwise: a row of two becomes a column.
  EXPECT_EQ(Pnm(Format(2, 1, 8, ColourKind::kGray, 1), "\x00\xFF"s, 1), "P5\n1 2\n255\n\x00\xFF"s);
  EXPECT_EQ(Pnm(Format(2, 1, 8, ColourKind::kGray, 1), "\x00\xFF"s, 2), "P5\n2 1\n255\n\xFF\x00"s);
  EXPECT_EQ(Pnm(Format(2, 1, 3, ColourKind::kGray, 1), "\x00"), "(none)");
}

TEST(PdfImageFilters, LzwRunLengthHexAndAFlateBomb) {
  using namespace std::string_literals;
  // The LZW example of the PDF reference: 45 45 45 45 45 41 45 45 45 42.
  const FilterOutput lzw = ImageLzwDecode("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01"s, true, 1000);
  EXPECT_EQ(lzw.data, "-----A---B");
  EXPECT_FALSE(lzw.damaged);
  EXPECT_EQ(ImageLzwDecode("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01"s, true, 4).data, "----");
  EXPECT_EQ(ImageRunLengthDecode("\x02" "abc\xFEx\x80zzz"s, 100).data, "abcxxx");
  EXPECT_TRUE(ImageRunLengthDecode("\x05" "ab"s, 100).damaged);
  EXPECT_EQ(AsciiHexDecode("48 65\n6C6C6F7>", 100).data, "Hello\x70"s);
  // 200 MB of zeros in a few hundred kilobytes: never more than the cap is made.
  const std::string bomb = pdftest::Deflate(std::string(std::size_t{200} << 20, '\0'));
  const FilterOutput out = InflateImageData(bomb, 1 << 20);
  EXPECT_TRUE(out.truncated);
  EXPECT_EQ(out.data.size(), std::size_t{1} << 20);
  // A stream cut short keeps what came before the cut.
  const std::string cut = pdftest::Deflate(std::string(100000, 'x')).substr(0, 60);
  const FilterOutput part = InflateImageData(cut, 1 << 20);
  EXPECT_TRUE(part.damaged);
  EXPECT_GT(part.data.size(), 0u);
}

TEST(PdfImageTurns, UprightOnThePageAsShown) {
  struct Case {
    Matrix ctm;
    int pageTurns, turns;
  } cases[] = {
      {{100, 0, 0, 50, 0, 0}, 0, 0},
      {{0, 100, -50, 0, 50, 0}, 0, 3},   // drawn turned anticlockwise
      {{0, -100, 50, 0, 0, 100}, 0, 1},  // drawn turned clockwise
      {{-100, 0, 0, -50, 100, 50}, 0, 2},
      {{100, 0, 0, 50, 0, 0}, 1, 1},     // /Rotate 90 turns the shown page clockwise
      {{0, -100, 50, 0, 0, 100}, 3, 0},  // a sideways image on a page turned back
  };
  for (const Case& c : cases) EXPECT_EQ(UprightTurns(c.ctm, c.pageTurns), c.turns) << c.ctm.a << " " << c.pageTurns;
}

// A PDF whose pages are given as content streams over one image XObject
// (object 20: 32 x 32 one-bit white, drawn over the whole 100 x 100 page by
// "q 100 0 0 100 0 0 cm /Im Do Q"), the Helvetica font /F and /U, whose
// glyphs give no text (pdftest::kPrivateNamesFont).
class ScannedPdf : public ::testing::Test {
 protected:
  static constexpr const char* kDrawScan = "q 100 0 0 100 0 0 cm /Im Do Q\n";
  static std::string Text(std::string_view text) { return "BT /F 12 Tf 10 50 Td (" + std::string(text) + ") Tj ET\n"; }

  std::string Build(const std::vector<std::string>& pages, const std::string& imageDict = "",
                    const std::string& imageData = std::string(4 * 32, '\xFF')) {
    pdftest::PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(100 + 2 * i) + " 0 R ";
    b.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    b.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.Object(4, std::string(pdftest::kPrivateNamesFont));
    b.Stream(20, imageDict.empty() ? "/Type /XObject /Subtype /Image /Width 32 /Height 32 /BitsPerComponent 1 /ColorSpace /DeviceGray"
                                   : imageDict,
             imageData);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const int n = static_cast<int>(100 + 2 * i);
      b.Object(n, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /F 3 0 R /U 4 0 R >> "
                  "/XObject << /Im 20 0 R >> >> /Contents " + std::to_string(n + 1) + " 0 R >>");
      b.Stream(n + 1, "", pages[i]);
    }
    return b.Finish();
  }

  std::string Read(const std::string& pdf, const std::string& engineBody, OcrMode mode = OcrMode::kAuto) {
    OcrSettings settings;
    settings.mode = mode;
    settings.engine = FakeEngine(dir_, "engine", engineBody);
    settings.timeoutSeconds = 5;
    PdfTextOptions options;
    options.ocr = &settings;
    PdfReader reader;
    result_ = reader.Read(InputFile::FromBytes("scan.pdf", {pdf.begin(), pdf.end()}), {}, 0, options);
    report_ = reader.ocr();
    return result_ ? result_.text : std::string("(failed)");
  }
  std::vector<std::string> Reasons() const {
    std::vector<std::string> texts;
    for (const auto& r : report_.reasons) texts.push_back((r.lost ? "lost: " : "note: ") + r.text);
    return texts;
  }

  testsupport::TempDir dir_;
  ReadResult result_;
  ocr::OcrReport report_;
};

TEST_F(ScannedPdf, AScannedPageIsReadInItsPlace) {
  const std::string pdf = Build({Text("First"), kDrawScan, Text("Third")});
  // The stand-in engine reads the image's PNM header as its text.
  const std::string text = Read(pdf, "head -n 2 | tr '\\n' ' '");
  EXPECT_EQ(text, "\r\nFirst\r\nP4 32 32\r\nThird");
  EXPECT_EQ(report_.pages, std::vector<int>{2});
  EXPECT_TRUE(Reasons().empty());
}

TEST_F(ScannedPdf, PagesWithTextAreNotRead) {
  // Text beside the image, and invisible text (an OCR layer) over it.
  const std::string pdf = Build({kDrawScan + Text("Visible"), kDrawScan + std::string("BT 3 Tr /F 12 Tf 10 50 Td (Layer) Tj ET")});
  EXPECT_EQ(Read(pdf, "kill -SEGV $$"), "\r\nVisible\r\nLayer");
  EXPECT_TRUE(report_.pages.empty());
  EXPECT_TRUE(Reasons().empty());
  // --ocr=always reads them; a page the engine fails on keeps its layer.
  EXPECT_EQ(Read(pdf, "cat >/dev/null; echo ocr", OcrMode::kAlways), "\r\nocr\r\nocr");
  EXPECT_EQ(Read(pdf, "kill -SEGV $$", OcrMode::kAlways), "\r\nVisible\r\nLayer");
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"lost: page 1: the OCR engine crashed: signal 11",
                                                 "lost: page 2: the OCR engine crashed: signal 11"}));
}

TEST_F(ScannedPdf, GlyphsWithoutTextOverAScanAreLeftToOcr) {
  const std::string pdf = Build({Text("First"), kDrawScan + std::string("BT /U 12 Tf 10 50 Td (\\001\\002) Tj ET")});
  EXPECT_EQ(Read(pdf, "head -n 2 | tr '\\n' ' '"), "\r\nFirst\r\nP4 32 32\r\n");
  EXPECT_EQ(result_.status, ReadStatus::kRead);
  EXPECT_TRUE(result_.warnings.empty());
  // Unread by OCR, its text is lost and said so.
  EXPECT_EQ(Read(pdf, "kill -SEGV $$"), "\r\nFirst\r\n");
  EXPECT_EQ(result_.warnings, std::vector<std::string>{"page 2: text: its fonts decode none of the glyphs it shows "
                                                       "(no ToUnicode map or usable encoding)"});
  EXPECT_EQ(Reasons(), std::vector<std::string>{"lost: page 2: the OCR engine crashed: signal 11"});
}

TEST_F(ScannedPdf, UnreadScansAreNamedNeverSilent) {
  const std::string pdf = Build({Text("First"), kDrawScan});
  EXPECT_EQ(Read(pdf, "echo never run", OcrMode::kNever), "\r\nFirst");
  EXPECT_EQ(Reasons(), std::vector<std::string>{"note: page 2 is a scanned image: not read (--ocr=never)"});
  OcrSettings settings;
  settings.engine = (dir_.path() / "no-engine").string();
  PdfTextOptions options;
  options.ocr = &settings;
  PdfReader reader;
  EXPECT_EQ(reader.Read(InputFile::FromBytes("s.pdf", {pdf.begin(), pdf.end()}), {}, 0, options), "\r\nFirst");
  ASSERT_EQ(reader.ocr().reasons.size(), 1u);
  EXPECT_EQ(reader.ocr().reasons[0].text,
            "page 2 is a scanned image: not read: the OCR engine " + settings.engine + " is not a program that can be run");
}

TEST_F(ScannedPdf, ImagesInFormsAndInlineImages) {
  pdftest::PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /Fm 7 0 R >> >> /Contents 4 0 R >>");
  b.Stream(4, "", "q 2 0 0 2 0 0 cm /Fm Do Q");
  b.Stream(7, "/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /XObject << /Im 8 0 R >> >>",
           "q 50 0 0 50 0 0 cm /Im Do Q");
  b.Stream(8, "/Type /XObject /Subtype /Image /Width 20 /Height 20 /BitsPerComponent 8 /ColorSpace /DeviceGray",
           std::string(400, '\x80'));
  b.Object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R >>");
  b.Stream(6, "", "q 100 0 0 100 0 0 cm BI /W 16 /H 16 /BPC 8 /CS /G /F /AHx ID\n" + std::string(512, 'f') + ">\nEI Q");
  const std::string pdf = b.Finish();
  EXPECT_EQ(Read(pdf, "head -n 2 | tr '\\n' ' '"), "\r\nP5 20 20\r\nP5 16 16");
  EXPECT_EQ(report_.pages, (std::vector<int>{1, 2}));
}

TEST_F(ScannedPdf, WhatAnImageClaimsIsBounded) {
  const std::string scan = kDrawScan;
  // A claim of 10^6 x 10^6 pixels: a reason, and the engine never runs.
  Read(Build({scan}, "/Subtype /Image /Width 1000000 /Height 1000000 /BitsPerComponent 8 /ColorSpace /DeviceGray"),
       "kill -SEGV $$");
  EXPECT_EQ(Reasons(), std::vector<std::string>{
                           "lost: page 1: not read: its image claims 1000000 x 1000000 pixels, more than the OCR limit of a page"});
  // A Flate bomb under a modest size: only the image's own samples are made.
  const std::string bomb = pdftest::Deflate(std::string(std::size_t{300} << 20, '\0'));
  EXPECT_EQ(Read(Build({scan}, "/Subtype /Image /Width 800 /Height 800 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode", bomb),
                 "wc -c | tr -d ' '"),
            "\r\n" + std::to_string(15 + 800 * 800));
  // A JPEG cut short is read as far as it goes, and said to be.
  const std::string jpeg("\xFF\xD8\xFF\xC0\0\x11\x08\x00\x40\x00\x40\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 21);
  EXPECT_EQ(Read(Build({scan}, "/Subtype /Image /Width 64 /Height 64 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode", jpeg),
                 "head -c 3 | od -An -tx1 | tr -d ' '"),
            "\r\nffd8ff");
  EXPECT_EQ(Reasons(), std::vector<std::string>{"note: page 1: its JPEG image is cut short: read as far as it goes"});
  // CCITT data goes behind a TIFF header.
  EXPECT_EQ(Read(Build({scan}, "/Subtype /Image /Width 64 /Height 64 /BitsPerComponent 1 /Filter /CCITTFaxDecode "
                               "/DecodeParms << /K -1 /Columns 64 /Rows 64 >>", "\x00\x10\x01"),
                 "head -c 4 | od -An -c | tr -d ' '"),
            "\r\nII*\\0");
}

TEST_F(ScannedPdf, Jbig2WithoutJbig2decIsNamed) {
  const std::string pdf = Build({kDrawScan}, "/Subtype /Image /Width 64 /Height 64 /BitsPerComponent 1 /Filter /JBIG2Decode",
                                std::string(40, '\0'));
  const std::string engine = FakeEngine(dir_, "engine", "echo never run");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", dir_.path().c_str(), 1);
  OcrSettings settings;
  settings.engine = engine;
  PdfTextOptions options;
  options.ocr = &settings;
  PdfReader reader;
  reader.Read(InputFile::FromBytes("s.pdf", {pdf.begin(), pdf.end()}), {}, 0, options);
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(reader.ocr().reasons.size(), 1u);
  EXPECT_EQ(reader.ocr().reasons[0].text, "page 1: not read: a JBIG2 image, and jbig2dec is not installed (install jbig2dec)");
}

}  // namespace
}  // namespace ocrtest
