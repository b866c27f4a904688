#include <gtest/gtest.h>

#include "converter/core/content_sniffer.h"
#include "converter/core/document_converter.h"
#include "tests/support/compound_file_writer.h"
#include "tests/support/fixture_files.h"
#include "tests/support/zip_writer.h"

namespace {

using scrivo::ContentKind;
using scrivo::ConvertOptions;
using scrivo::DocumentConverter;
using scrivo::InputFile;

std::string Sample(const std::string& name) {
  return testsupport::ReadFileBytes(std::string(SCRIVO_SOURCE_DIR) + "/" + name);
}

std::string Docx() { return Sample("tests/readers/ooxml/fixtures/pandoc-report.docx"); }

platform::ByteSpan Bytes(const std::string& s) { return platform::AsBytes(s); }

TEST(ContentRecognition, KindsByTheirBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    ContentKind kind;
  } cases[] = {
      {"Word compound file", Sample("samples/report.doc"), ContentKind::kWordCompound},
      {"Excel compound file", Sample("samples/book.xls"), ContentKind::kExcelCompound},
      {"PowerPoint compound file", Sample("samples/slides.ppt"), ContentKind::kPowerPointCompound},
      {"Ichitaro compound file", Sample("samples/ichitaro.jtd"), ContentKind::kIchitaroCompound},
      {"PDF", Sample("samples/paper.pdf"), ContentKind::kPdf},
      {"RTF", Sample("samples/report.rtf"), ContentKind::kRtf},
      {"Office Open XML", Docx(), ContentKind::kOfficeOpenXml},
      {"OpenDocument",
       testsupport::BuildZip({{"mimetype", "application/vnd.oasis.opendocument.text", false}}),
       ContentKind::kOpenDocument},
      {"EPUB", testsupport::BuildZip({{"mimetype", "application/epub+zip", false}}),
       ContentKind::kEpub},
      {"some other zip", testsupport::BuildZip({{"readme.txt", "hello"}}), ContentKind::kUnknown},
      {"HTML page", "\xEF\xBB\xBF<!-- saved -->\r\n<!DOCTYPE HTML><html><p>x</p></html>",
       ContentKind::kHtml},
      {"XHTML page", "<?xml version='1.0'?>\n<html xmlns='http://www.w3.org/1999/xhtml'/>",
       ContentKind::kHtml},
      {"plain text", Sample("samples/neko-utf8.txt"), ContentKind::kUnknown},
      {"text about PDF", "This note mentions %PDF- later on.", ContentKind::kUnknown},
      {"empty", "", ContentKind::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scrivo::RecogniseContent(Bytes(c.bytes)), c.kind);
  }
}

TEST(ContentRecognition, ContentDecidesWhereTheExtensionDoesNot) {
  const std::string html = "<!DOCTYPE html><html><body><p>Hello &amp; welcome</p></body></html>";
  struct Case {
    const char* name;
    std::string bytes;
    const char* format;  // nullptr: fails
    const char* textPart;
  } cases[] = {
      {"report.bin", Docx(), "Office Open XML", "Annual report\r\n"},
      {"download", Docx(), "Office Open XML", "Annual report\r\n"},
      {"letter.doc", Docx(), "Office Open XML", "Annual report\r\n"},
      {"slides.rtf", Sample("tests/readers/ooxml/fixtures/pandoc-slides.pptx"), "Office Open XML",
       "Results\r\n"},
      {"letter.doc", Sample("samples/report.rtf"), "Word", "Quarterly report"},
      {"page.doc", html, "HTML", "Hello & welcome"},
      {"page.xls", "<html><body>Caf&eacute;&nbsp;東京</body></html>", "HTML", "Café\u00A0東京"},
      {"page.doc", "<html><body>Caf&eacute; only</body></html>", "HTML", "Café only"},
      {"paper.dat", Sample("samples/paper.pdf"), "PDF", "Plain-Text Books"},
      {"book", Sample("samples/book.xls"), "Excel", "[Prices]"},
      {"slides.doc", Sample("samples/slides.ppt"), "PowerPoint", ""},
      {"notes.txt", "just words", "Text", "just words"},
      {"page.htm", html, "Text",
       "<p>Hello &amp; welcome</p>"},  // no reader for .htm: plain text as before
      {"fake.xlsx", "not a workbook at all", nullptr, ""},
      {"archive.zip", Docx(), nullptr, ""},  // the skip list still decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.format ? c.format : "fails"));
    const InputFile file =
        InputFile::FromBytes(c.name, std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
    ConvertOptions options;
    options.unicodeOutput = true;
    DocumentConverter converter;
    const auto text = converter.Dispatch(file, options);
    if (!c.format) {
      EXPECT_FALSE(text);
      EXPECT_FALSE(converter.LastError().empty());
      continue;
    }
    ASSERT_TRUE(text) << converter.LastError();
    EXPECT_EQ(converter.Format(), c.format);
    EXPECT_NE(text->bytes.find(c.textPart), std::string::npos) << text->bytes.substr(0, 200);
    EXPECT_EQ(options.handled, std::string_view(c.format) != "Text");
  }
}

// A password-protected docx is a compound file around the encrypted zip.
TEST(ContentRecognition, EncryptedPackageSaysSo) {
  const auto image =
      testsupport::BuildCompoundFile({{u"EncryptionInfo", std::vector<std::uint8_t>(200, 1)},
                                      {u"EncryptedPackage", std::vector<std::uint8_t>(5000, 2)}});
  EXPECT_EQ(scrivo::RecogniseContent(image.bytes), ContentKind::kOfficeOpenXml);
  for (const char* name : {"secret.docx", "secret.bin"}) {
    SCOPED_TRACE(name);
    const InputFile file = InputFile::FromBytes(name, image.bytes);
    ConvertOptions options;
    DocumentConverter converter;
    const auto text = converter.Dispatch(file, options);
    ASSERT_TRUE(text) << converter.LastError();
    EXPECT_EQ(text->bytes, "encrypted file.\r\n");
  }
}

// Options that send an extension to plain text are the user's choice.
TEST(ContentRecognition, OptionsThatTurnAReaderOffStand) {
  const std::string rtf = Sample("samples/report.rtf");
  const std::string pdf = Sample("samples/paper.pdf");
  struct Case {
    const char* name;
    const std::string& bytes;
    int docReader;
    int pdfEnable;
    const char* format;
  } cases[] = {
      {"letter.doc", rtf, 0, -1, "Text"},
      {"letter.doc", rtf, 1, -1, "Word"},
      {"paper.pdf", pdf, 1, 0, "Text"},
      {"paper.bin", pdf, 1, 0, "Text"},
      {"paper.bin", pdf, 1, -1, "PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.format);
    const InputFile file = InputFile::FromBytes(c.name, std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
    ConvertOptions options;
    options.docReader = c.docReader;
    options.pdfEnable = c.pdfEnable;
    DocumentConverter converter;
    ASSERT_TRUE(converter.Dispatch(file, options)) << converter.LastError();
    EXPECT_EQ(converter.Format(), c.format);
  }
}

TEST(ContentRecognition, FormatReadersOffMeansPlainText) {
  const std::string docx = Docx();
  const InputFile file =
      InputFile::FromBytes("report.bin", std::vector<std::uint8_t>(docx.begin(), docx.end()));
  ConvertOptions options;
  options.useFormatReaders = 0;
  DocumentConverter converter;
  ASSERT_TRUE(converter.Dispatch(file, options));
  EXPECT_EQ(converter.Format(), "Text");
}

}  // namespace
