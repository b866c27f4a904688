// Real scans made here (fixtures/README.md) read with the real engine: the
// text is within a few characters of what tesseract gives on the bare image,
// English and Japanese, horizontal and vertical, in image files and image-only
// PDFs, turned pages upright. Skipped where tesseract is not installed (CI
// installs it).
#include <gtest/gtest.h>

#include <algorithm>

#include "converter/readers/image/image_reader.h"
#include "converter/readers/pdf/pdf_reader.h"
#include "platform/unicode/utf8.h"
#include "tests/ocr/fake_engine.h"

namespace ocrtest {
namespace {

using namespace scrivo;

std::string Fixture(const std::string& name) { return testsupport::ReadFileBytes(std::string(TEST_FIXTURE_DIR) + "/" + name); }

// The characters of a text without its blanks and line breaks.
std::u32string Letters(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = platform::unicode::NextCodePoint(text, i);
    if (c != ' ' && c != '\r' && c != '\n' && c != '\f' && c != '\t' && c != 0x3000) out.push_back(c);
  }
  return out;
}

std::size_t Distance(const std::u32string& a, const std::u32string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::string ReadScan(const std::string& name, OcrSettings settings = {}) {
  const std::string bytes = Fixture(name);
  const InputFile file = InputFile::FromBytes(name, {bytes.begin(), bytes.end()});
  if (name.ends_with(".pdf")) {
    pdf::PdfTextOptions options;
    options.ocr = &settings;
    const ReadResult result = pdf::PdfReader().Read(file, {}, 0, options);
    return result ? result.text : std::string("(failed)");
  }
  const ReadResult result = image::ImageReader().Read(file, settings);
  return result.Failed() ? "(failed: " + result.error + ")" : result.text;
}

class RealScans : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RealEngine().empty()) GTEST_SKIP() << "tesseract is not installed";
  }
  // A few characters apart at most: the engine sees the same pixels, or the
  // same page turned or wrapped.
  void ExpectClose(const std::string& name, const std::string& reference) {
    const std::string text = ReadScan(name);
    const std::u32string ours = Letters(text), theirs = Letters(reference);
    ASSERT_FALSE(theirs.empty());
    EXPECT_LE(Distance(ours, theirs), std::max<std::size_t>(4, theirs.size() / 20)) << name << ":\n" << text;
  }
};

TEST_F(RealScans, EnglishImagesAndImageOnlyPdfs) {
  for (const char* name : {"english.jpg", "scan-jpeg.pdf", "sideways.jpg", "rotated.pdf"}) {
    ExpectClose(name, Fixture("english.jpg.tesseract.txt"));
  }
  ExpectClose("scan-flate.pdf", Fixture("english.png.tesseract.txt"));
}

TEST_F(RealScans, JapaneseHorizontalAndVertical) {
  ExpectClose("japanese.jpg", Fixture("japanese.jpg.tesseract.txt"));
  ExpectClose("scan-g4.pdf", Fixture("japanese-g4.tif.tesseract.txt"));
  // Bare tesseract with jpn_vert alone loses a column of this page; the
  // reader's run (vertical and horizontal Japanese together, with the
  // orientation pass) gives the text as written.
  ExpectClose("vertical.jpg", Fixture("japanese.txt"));
  ExpectClose("scan-vertical.pdf", Fixture("japanese.txt"));
}

TEST_F(RealScans, PagesInOrderAndTextPagesAsTheyAre) {
  ExpectClose("two-pages.tif", Fixture("english.png.tesseract.txt") + Fixture("japanese-g4.tif.tesseract.txt"));
  // A text page then a scanned one: both, in that order.
  const std::string both = ReadScan("text-then-scan.pdf");
  const std::size_t japanese = both.find("吾輩は猫である。名前はまだ無い。");
  const std::size_t english = both.find("The quick brown fox");
  EXPECT_NE(japanese, std::string::npos) << both;
  EXPECT_NE(english, std::string::npos) << both;
  EXPECT_LT(japanese, english);
}

TEST(ScansWithText, TextLayersAndTextPdfsNeverReachTheEngine) {
  testsupport::TempDir dir;
  OcrSettings settings;
  settings.engine = FakeEngine(dir, "engine", "kill -SEGV $$");
  for (const std::string& path : {std::string(TEST_FIXTURE_DIR) + "/text-layer.pdf",
                                 std::string(SCRIVO_SOURCE_DIR) + "/tests/readers/pdf/fixtures/libreoffice-english.pdf"}) {
    const std::string bytes = testsupport::ReadFileBytes(path);
    const InputFile file = InputFile::FromBytes(path, {bytes.begin(), bytes.end()});
    pdf::PdfTextOptions options;
    options.ocr = &settings;
    pdf::PdfReader reader;
    const auto withOcr = reader.Read(file, {}, 0, options);
    EXPECT_TRUE(reader.ocr().reasons.empty()) << path;
    EXPECT_TRUE(reader.ocr().pages.empty()) << path;
    EXPECT_EQ(withOcr.text, pdf::PdfReader().Read(file).text) << path;
  }
}

}  // namespace
}  // namespace ocrtest
