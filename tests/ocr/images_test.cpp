// Image files for OCR: kinds and sizes by content, the pages of a TIFF, and
// the image reader with its bounds (a claim of 10^6 x 10^6 pixels, a cut
// JPEG, a TIFF of 10,000 pages, a loop in a TIFF's page chain).
#include <gtest/gtest.h>

#include <chrono>

#include "converter/ocr/image_kind.h"
#include "converter/ocr/tiff_writer.h"
#include "converter/readers/image/image_reader.h"
#include "converter/readers/image/tiff_pages.h"
#include "tests/ocr/fake_engine.h"

namespace ocrtest {
namespace {

using namespace scrivo;
using namespace std::chrono_literals;

std::vector<std::uint8_t> V(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> Be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

// A PNG header claiming a size (no pixel data: the engine never sees it).
std::vector<std::uint8_t> PngClaiming(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> b = V(std::string_view("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
  for (auto v : {Be32(w), Be32(h)}) b.insert(b.end(), v.begin(), v.end());
  b.insert(b.end(), {8, 0, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

// A one-bit uncompressed TIFF page of w x h (all white).
ocr::TiffEntry Short(std::uint16_t tag, std::uint16_t v) { return ocr::TiffValue(tag, ocr::kTiffShort, v); }
std::vector<ocr::TiffEntry> Bilevel(std::uint32_t w, std::uint32_t h) {
  return {ocr::TiffValue(256, ocr::kTiffLong, w), ocr::TiffValue(257, ocr::kTiffLong, h), Short(258, 1), Short(259, 1),
          Short(262, 0), ocr::TiffValue(278, ocr::kTiffLong, h)};
}

// A little-endian TIFF of `pages` white one-bit pages of w x h, each a
// directory of eight entries followed by its strip; `loop`: the last page
// links back to the first.
std::vector<std::uint8_t> ChainedTiff(std::size_t pages, std::uint32_t w, std::uint32_t h, bool loop = false) {
  std::vector<std::uint8_t> file = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put16 = [&](std::uint32_t v) {
    file.push_back(static_cast<std::uint8_t>(v));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const std::uint32_t stripBytes = (w + 7) / 8 * h;
  for (std::size_t i = 0; i < pages; ++i) {
    const auto directory = static_cast<std::uint32_t>(file.size());
    const std::uint32_t strip = directory + 2 + 8 * 12 + 4;
    const std::uint32_t next = i + 1 < pages ? strip + stripBytes : (loop ? 8 : 0);
    const std::uint32_t entries[8][3] = {{256, 4, w}, {257, 4, h}, {258, 3, 1},     {259, 3, 1},
                                         {262, 3, 0}, {273, 4, strip}, {278, 4, h}, {279, 4, stripBytes}};
    put16(8);
    for (const auto& e : entries) {
      put16(e[0]);
      put16(e[1]);
      put32(1);
      if (e[1] == 3) {
        put16(e[2]);
        put16(0);
      } else {
        put32(e[2]);
      }
    }
    put32(next);
    file.insert(file.end(), stripBytes, 0);
  }
  return file;
}

TEST(ImageKinds, ByContentWithTheirSizes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    ocr::ImageKind kind;
    std::uint32_t w, h;
  } cases[] = {
      {PngClaiming(640, 480), ocr::ImageKind::kPng, 640, 480},
      {V(std::string_view("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xFF\xC0\0\x11\x08\x01\xE0\x02\x80\x03", 31)),
       ocr::ImageKind::kJpeg, 640, 480},
      {V(std::string_view("GIF89a\x80\x02\xE0\x01", 10)), ocr::ImageKind::kGif, 640, 480},
      {ocr::WriteTiffPage(false, Bilevel(17, 33), {}), ocr::ImageKind::kTiff, 17, 33},
      {V(std::string_view("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x80\x02\0\0\x20\xFE\xFF\xFF\x01\0\x18\0", 30)),
       ocr::ImageKind::kBmp, 640, 480},  // a top-down BMP: height -480
      {V(std::string_view("RIFF\0\0\0\0WEBPVP8L\0\0\0\0\x2F\x7F\xC0\x77\x00", 26)), ocr::ImageKind::kWebp, 128, 480},
      // Text that starts like a BMP is text.
      {V("BMW cars and other notes, a plain text file"), ocr::ImageKind::kUnknown, 0, 0},
      {V("%PDF-1.4"), ocr::ImageKind::kUnknown, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ocr::RecogniseImage(c.bytes), c.kind) << int(c.kind);
    const auto size = ocr::ReadImageSize(c.kind, c.bytes);
    EXPECT_EQ(size ? size->width : 0, c.w) << int(c.kind);
    EXPECT_EQ(size ? size->height : 0, c.h) << int(c.kind);
  }
  // Headers cut short state no size.
  const auto png = PngClaiming(640, 480);
  EXPECT_FALSE(ocr::ReadImageSize(ocr::ImageKind::kPng, std::span(png).first(18)));
  EXPECT_TRUE(ocr::JpegIsComplete(V(std::string_view("\xFF\xD8\xFF\xD9\0\r\n", 7))));
  EXPECT_FALSE(ocr::JpegIsComplete(V(std::string_view("\xFF\xD8\xFF\xE0\0\x10", 6))));
}

TEST(TiffPages, EveryPageOfTheChainBoundedAndLoopSafe) {
  const auto three = ChainedTiff(3, 40, 20);
  image::TiffPages pages = image::ReadTiffPages(three);
  ASSERT_EQ(pages.pages.size(), 3u);
  EXPECT_TRUE(pages.stopped.empty());
  for (const auto& page : pages.pages) {
    EXPECT_EQ(page.width, 40u);
    EXPECT_TRUE(page.damage.empty()) << page.damage;
    // Each page on its own is a TIFF of one page with its data.
    const auto one = image::WriteTiffPage(false, page);
    const image::TiffPages again = image::ReadTiffPages(one);
    ASSERT_EQ(again.pages.size(), 1u);
    EXPECT_EQ(again.pages[0].chunks.at(0).size(), 5u * 20);
  }
  pages = image::ReadTiffPages(ChainedTiff(3, 40, 20, true));
  EXPECT_EQ(pages.pages.size(), 3u);
  EXPECT_EQ(pages.stopped, "a loop in its page chain");
  // A strip past the end of the file is damage, not a read outside it.
  auto cut = ChainedTiff(1, 400, 400);
  cut.resize(cut.size() - 100);
  pages = image::ReadTiffPages(cut);
  ASSERT_EQ(pages.pages.size(), 1u);
  EXPECT_EQ(pages.pages[0].damage, "its image data is cut short");
}

class ImageReaderTest : public ::testing::Test {
 protected:
  ReadResult Read(const std::vector<std::uint8_t>& bytes, const std::string& body = "cat >/dev/null; echo read") {
    OcrSettings settings;
    settings.engine = FakeEngine(dir_, "engine", body);
    return image::ImageReader().Read(InputFile::FromBytes("scan.png", bytes), settings);
  }
  testsupport::TempDir dir_;
};

TEST_F(ImageReaderTest, PixelClaimsBeyondTheBudgetAreReasonsNotRuns) {
  // The engine would crash: it must never be reached.
  const ReadResult huge = Read(PngClaiming(1000000, 1000000), "kill -SEGV $$");
  EXPECT_TRUE(huge.Failed());
  EXPECT_EQ(huge.error, "the image: not read: it claims 1000000 x 1000000 pixels, more than the OCR limit of a page");
  const ReadResult ok = Read(PngClaiming(2000, 3000));
  EXPECT_EQ(ok.status, ReadStatus::kRead);
  EXPECT_EQ(ok.text, "read\r\n");
  EXPECT_EQ(ok.metadata.pages, 1);
  ASSERT_FALSE(ok.metadata.extra.empty());
  EXPECT_EQ(ok.metadata.extra[0], (std::pair<std::string, std::string>{"ocr pages", "1"}));
}

TEST_F(ImageReaderTest, ACutJpegIsReadAsFarAsItGoesAndSaysSo) {
  const auto jpeg = V(std::string_view("\xFF\xD8\xFF\xC0\0\x11\x08\x01\xE0\x02\x80\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 21));
  const ReadResult result = Read(jpeg);
  EXPECT_EQ(result.text, "read\r\n");
  EXPECT_EQ(result.warnings, std::vector<std::string>{"the image: the JPEG image is cut short: read as far as it goes"});
}

TEST_F(ImageReaderTest, TenThousandPagesAreBounded) {
  const auto start = std::chrono::steady_clock::now();
  // Pages too small to hold a line cost no engine run; the bound is on pages all the same.
  const ReadResult result = Read(ChainedTiff(10000, 8, 8), "kill -SEGV $$");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 300s);
  EXPECT_TRUE(result.Partial());
  EXPECT_EQ(result.metadata.pages, 10000);
  ASSERT_FALSE(result.warnings.empty());
  EXPECT_EQ(result.warnings.back(), "pages 2001-10000: not read: more than 2000 pages to OCR in one document");
}

TEST_F(ImageReaderTest, NoEngineOrOcrOffFailsWithTheReason) {
  OcrSettings settings;
  settings.engine = (dir_.path() / "none").string();
  ReadResult result = image::ImageReader().Read(InputFile::FromBytes("a.png", PngClaiming(100, 100)), settings);
  EXPECT_EQ(result.error, "a PNG image: not read: the OCR engine " + settings.engine + " is not a program that can be run");
  settings.mode = OcrMode::kNever;
  result = image::ImageReader().Read(InputFile::FromBytes("a.png", PngClaiming(100, 100)), settings);
  EXPECT_EQ(result.error, "a PNG image: not read (--ocr=never)");
  result = image::ImageReader().Read(InputFile::FromBytes("a.png", V("plain text")), settings);
  EXPECT_TRUE(result.Failed());
}

}  // namespace
}  // namespace ocrtest
