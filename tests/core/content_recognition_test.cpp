/*
 * Tests how a document's kind is found from its bytes rather than its name. Recognised runs the
 * format table's content recognisers directly over the bytes and falls back to an HTML check. The
 * other tests go through DocumentConverter::Dispatch, which weighs the name, the content and the
 * options, then reads the file. They check the chosen format, the text, the output encoding and a
 * page's metadata. Fixtures come from the source tree or are built in memory as zips and compound
 * files.
 */
#include <gtest/gtest.h>

#include <string>

#include "converter/core/content_sniffer.h"
#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "tests/support/compound_file_writer.h"
#include "tests/support/fixture_files.h"
#include "tests/support/zip_writer.h"

namespace {

using scrivo::ConvertOptions;
using scrivo::DocumentConverter;
using scrivo::InputFile;

std::string Sample(const std::string& name) {
  // Paths are rooted at the SCRIVO_SOURCE_DIR macro, so the fixtures are found whatever the
  // working directory.
  return testsupport::ReadFileBytes(std::string(SCRIVO_SOURCE_DIR) + "/" + name);
}

// A real docx, used wherever a test needs an Office Open XML package.
std::string Docx() { return Sample("tests/readers/ooxml/fixtures/pandoc-report.docx"); }

// The span views the string's own bytes, so the string must outlive it.
platform::ByteSpan Bytes(const std::string& s) { return platform::AsBytes(s); }

// The name of the row whose recogniser knows the bytes, "HTML" for a page
// nothing else claims, "" for none.
std::string Recognised(platform::ByteSpan bytes) {
  const scrivo::ContentFacts facts(bytes);
  scrivo::ContentMatch match;
  // FormatForContent gives the row whose recogniser claims the facts, or null. The match it fills
  // is not looked at here.
  if (const scrivo::FormatRow* row = scrivo::FormatForContent(scrivo::Formats(), facts, ConvertOptions{}, match)) {
    return std::string(row->name);
  }
  // The HTML check runs only when no row claims the bytes.
  return facts.LooksLikeHtml() ? "HTML" : "";
}

TEST(ContentRecognition, KindsByTheirBytes) {
  // The two zip cases differ only in their "mimetype" member, whose text chooses OpenDocument or
  // EPUB; a zip without one is an Archive. RTF is reported as Word. Text that merely mentions a
  // PDF signature, and empty input, are claimed by nothing.
  struct Case {
    const char* name;
    std::string bytes;
    const char* kind;  // the row that knows the bytes, "HTML" for a page, "" for none
  } cases[] = {
      {"Word compound file", Sample("samples/report.doc"), "Word"},
      {"Excel compound file", Sample("samples/book.xls"), "Excel"},
      {"PowerPoint compound file", Sample("samples/slides.ppt"), "PowerPoint"},
      {"Ichitaro compound file", Sample("samples/ichitaro.jtd"), "Ichitaro"},
      {"PDF", Sample("samples/paper.pdf"), "PDF"},
      {"RTF", Sample("samples/report.rtf"), "Word"},
      {"Office Open XML", Docx(), "Office Open XML"},
      {"OpenDocument",
       testsupport::BuildZip({{"mimetype", "application/vnd.oasis.opendocument.text", false}}),
       "OpenDocument"},
      {"EPUB", testsupport::BuildZip({{"mimetype", "application/epub+zip", false}}),
       "EPUB"},
      {"some other zip", testsupport::BuildZip({{"readme.txt", "hello"}}), "Archive"},
      {"HTML page", "\xEF\xBB\xBF<!-- saved -->\r\n<!DOCTYPE HTML><html><p>x</p></html>",
       "HTML"},
      {"XHTML page", "<?xml version='1.0'?>\n<html xmlns='http://www.w3.org/1999/xhtml'/>",
       "HTML"},
      {"plain text", Sample("samples/neko-utf8.txt"), ""},
      {"text about PDF", "This note mentions %PDF- later on.", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE names the case in any failure, because every case runs inside one test.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Recognised(Bytes(c.bytes)), c.kind);
  }
}

// Bytes no reader knows and no text: a fixed pseudo-random run.
std::string Noise(std::size_t size) {
  std::string bytes;
  // The fixed seed gives the same bytes on every run.
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    // This is a multiply-add on a 32-bit unsigned state, which wraps modulo 2^32.
    state = state * 1103515245u + 12345u;
    // Each byte is bits 16 to 23 of the state; the higher bits are dropped by the narrowing to
    // char.
    bytes.push_back(static_cast<char>(state >> 16));
  }
  return bytes;
}

// An Excel 2003 XML spreadsheet as Excel saves it.
const char* const kSpreadsheetMl =
    "<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\r\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
    " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\r\n"
    " <Worksheet ss:Name=\"Sheet1\"><Table><Row><Cell><Data ss:Type=\"String\">Name</Data></Cell>"
    "<Cell><Data ss:Type=\"Number\">42</Data></Cell></Row></Table></Worksheet>\r\n</Workbook>\r\n";

TEST(ContentRecognition, ContentDecidesWhereTheExtensionDoesNot) {
  const std::string html = "<!DOCTYPE html><html><body><p>Hello &amp; welcome</p></body></html>";
  // book is cut to half its size below, which makes the truncated-workbook case.
  const std::string book = Sample("samples/book.xls");
  // A docx under .bin, .doc or .zip, or under no extension, is still read as Office Open XML, and
  // pages under .doc or .xls are read as HTML. Text under a document's or a spreadsheet's name
  // falls back to Text. Bytes that are neither text nor the named kind fail with the reason given
  // in textPart, and so does a truncated workbook.
  struct Case {
    const char* name;
    std::string bytes;
    const char* format;  // nullptr: fails
    const char* textPart;  // part of the text, or of the reason of a failure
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
      // Text under a document's name is text; what is neither fails with a reason.
      {"fake.xlsx", "not a workbook at all", "Text", "not a workbook at all"},
      {"noise.xlsx", std::string("PK\x01\x02\x00\x00\xff\xfe\x00", 9), nullptr, ""},
      // A package under an archive's name is read as what it is.
      {"archive.zip", Docx(), "Office Open XML", "Annual report\r\n"},
      {"tool.dll", Docx(), nullptr, ""},  // the skip list still decides
      // Spreadsheets: text under their names is text, an XML spreadsheet is
      // read as one, what is neither fails saying why.
      {"notes.xls", "name,count\r\napple,3\r\n", "Text", "apple,3"},
      {"notes.wk1", "just some notes\nline two\n", "Text", "just some notes"},
      {"random.xls", Noise(4000), nullptr, "not an Excel workbook: no BOF record"},
      {"spreadsheetml.xls", kSpreadsheetMl, "Excel XML", "[Sheet1]\r\nName\t42"},
      {"spreadsheetml.xml", kSpreadsheetMl, "Excel XML", "[Sheet1]\r\nName\t42"},
      {"other.xml", "<?xml version=\"1.0\"?><root>hi</root>", "Text", "<root>hi</root>"},
      {"half.xls", book.substr(0, book.size() / 2), nullptr, "truncated: the Workbook stream ends at byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.format ? c.format : "fails"));
    // The name is the only hint Dispatch gets beyond the bytes themselves.
    const InputFile file =
        InputFile::FromBytes(c.name, std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
    ConvertOptions options;
    options.unicodeOutput = true;
    // A fresh converter is made for each case, so Format() and Handled() reflect only this
    // dispatch.
    DocumentConverter converter(scrivo::Formats());
    const auto text = converter.Dispatch(file, options);
    if (!c.format) {
      EXPECT_TRUE(text.Failed());
      EXPECT_FALSE(text.error.empty());
      // For a failure, textPart is a piece of the reason. An empty textPart matches any reason,
      // because find("") returns 0.
      EXPECT_NE(text.error.find(c.textPart), std::string::npos) << text.error;
      continue;
    }
    ASSERT_FALSE(text.Failed()) << text.error;
    EXPECT_EQ(converter.Format(), c.format);
    // On a mismatch only the first 200 characters of the text are logged.
    EXPECT_NE(text.text.find(c.textPart), std::string::npos) << text.text.substr(0, 200);
    // For every successful case here, Handled() is false for plain text and true when a format
    // reader produced the result.
    EXPECT_EQ(converter.Handled(), std::string_view(c.format) != "Text");
  }
}

// A page under a document's extension: in a UTF-8 (or ASCII) page every entity
// is decoded as UTF-8, which -u keeps and the Japanese encodings hold or make
// "?" of; a page in a Japanese encoding keeps its text and the entity bytes it
// always had.
TEST(ContentRecognition, EntitiesOfAUtf8PageStayWhole) {
  // Two named entities, the decimal and hex forms of one code point, a dash, é, &amp; and an
  // unknown name.
  const std::string entities = "&euro;5 &#8364; &#x20AC; &mdash; caf&eacute; &amp; &bogus;";
  // Gives the page a run of valid multi-byte UTF-8 around the single invalid 0xFF byte, which the
  // expected text shows as U+FFFD.
  const std::string line = "Caf\u00E9 \u20AC \u0141\u00F3d\u017A \u0395\u03BB\u03BB\u03AC\u03B4\u03B1 "
                           "\u4E2D\u6587 \uD55C\uAD6D\uC5B4 \u65E5\u672C\u8A9E\n";
  // unicode chooses -u, which gives UTF-8 output, or -s, which gives Shift_JIS output, where
  // characters it lacks become "?". text is the expected output with every CR removed.
  struct Case {
    const char* name;
    std::string page;
    bool unicode;
    std::string text;
  } cases[] = {
      {"ASCII page, -u", "<html><body>" + entities + "</body></html>", true,
       "\u20AC5 \u20AC \u20AC \u2014 caf\u00E9 & ~"},
      {"ASCII page, -s", "<html><body>" + entities + "</body></html>", false, "?5 ? ? \x81\x5C caf? & ~"},
      {"UTF-8 page, -u", "<html><body>\u65E5\u672C " + entities + "</body></html>", true,
       "\u65E5\u672C \u20AC5 \u20AC \u20AC \u2014 caf\u00E9 & ~"},
      {"UTF-8 page, -s", "<html><body>\u65E5\u672C " + entities + "</body></html>", false,
       "\x93\xFA\x96\x7B ?5 ? ? \x81\x5C caf? & ~"},
      {"UTF-8 page with a stray byte, -u", "<html><body>" + line + line + "x\xFFy &euro; &mdash;</body></html>",
       true, line + line + "x\uFFFDy \u20AC \u2014"},
      {"names beyond Latin-1 from the one table of HTML names, -u",
       "<html><body>&alpha; &minus; &hearts; &lang;&rang;</body></html>", true,
       "\u03B1 \u2212 \u2665 \u27E8\u27E9"},
      {"Shift_JIS page, -u (converted at the output)", "<html><body>\x93\xFA\x96\x7B &amp; &lt;x&gt;</body></html>",
       true, "\x93\xFA\x96\x7B & <x>"},
      {"Shift_JIS page, -s", "<html><body>\x93\xFA\x96\x7B &amp; &lt;x&gt;</body></html>", false,
       "\x93\xFA\x96\x7B & <x>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every page is named page.doc, so HTML can only be found by content.
    const InputFile file = InputFile::FromBytes("page.doc", std::vector<std::uint8_t>(c.page.begin(), c.page.end()));
    ConvertOptions options;
    options.unicodeOutput = c.unicode;
    DocumentConverter converter(scrivo::Formats());
    const auto text = converter.Dispatch(file, options);
    ASSERT_FALSE(text.Failed()) << text.error;
    EXPECT_EQ(converter.Format(), "HTML");
    // Line breaks aside (the text gets CR LF).
    std::string bytes = text.text;
    // Removes every CR, leaving bare LFs to compare with the expected text.
    std::erase(bytes, '\r');
    EXPECT_EQ(bytes, c.text);
    // In this test a page counts as Shift_JIS when it holds the byte 0x93. Only the two Shift_JIS
    // cases contain that byte.
    const bool sjisPage = c.page.find('\x93') != std::string::npos;
    // Output is UTF-8 only with -u and a page that is not Shift_JIS. A Shift_JIS page reports
    // Shift_JIS even under -u.
    EXPECT_EQ(text.encoding, c.unicode && !sjisPage ? scrivo::TextEncoding::kUtf8 : scrivo::TextEncoding::kShiftJis);
  }
}

// What a page's head says about it, in UTF-8 whatever the page's encoding.
TEST(ContentRecognition, PageHeadGivesMetadata) {
  struct Case {
    const char* name;
    std::string page;
    scrivo::DocumentMetadata expected;
  };
  scrivo::DocumentMetadata full;
  // The raw title is "\n  Caf&eacute; &amp; &alpha;\n &mdash;  notes ". Its entities are decoded,
  // its ends trimmed, and each run of whitespace becomes one space.
  full.title = "Caf\u00E9 & \u03B1 \u2014 notes";
  // The first author meta wins over the later "second". Name matching ignores case, and attributes
  // may come in either order, unquoted or in single quotes.
  full.author = "A. Writer";
  full.keywords = "one, two";
  // The generator meta gives application, and description goes to extra.
  full.application = "pandoc";
  full.language = "en-GB";
  full.extra = {{"description", "A short page."}};
  scrivo::DocumentMetadata sjis;
  // A Shift_JIS title comes back in UTF-8, and the unquoted lang=ja gives the language.
  sjis.title = "\u65E5\u672C\u8A9E\u306E\u984C";
  sjis.language = "ja";
  // A head with no title, or a page cut off inside the title, gives empty metadata while the read
  // still succeeds.
  const Case cases[] = {
      {"UTF-8 head",
       "<!DOCTYPE html><HTML Lang='en-GB'><head><!-- <title>not this</title> -->"
       "<script>var t = '<title>nor this</title>';</script>"
       "<TITLE>\n  Caf&eacute; &amp; &alpha;\n &mdash;  notes </TITLE>"
       "<meta name=\"Author\" content=\"A. Writer\"><meta content='A short page.' name=description>"
       "<meta name=keywords content=\"one, two\"/><meta name=\"generator\" content=\"pandoc\" />"
       "<meta name=\"author\" content=\"second\"></head><body><title>body</title><p>text</p></body></html>",
       full},
      {"Shift_JIS head", "<html lang=ja><head><title>\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x91\xE8</title></head>"
                         "<body>\x96\x7B\x95\xB6\x82\xC5\x82\xB7\x81\x42</body></html>",
       sjis},
      {"no head at all", "<html><body><p>x</p></body></html>", {}},
      {"a tag that never ends", "<html><head><title>cut", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InputFile file = InputFile::FromBytes("page.doc", std::vector<std::uint8_t>(c.page.begin(), c.page.end()));
    DocumentConverter converter(scrivo::Formats());
    const auto text = converter.Dispatch(file, ConvertOptions{});
    ASSERT_FALSE(text.Failed()) << text.error;
    EXPECT_EQ(converter.Format(), "HTML");
    const scrivo::DocumentMetadata& m = text.metadata;
    EXPECT_EQ(m.title, c.expected.title);
    EXPECT_EQ(m.author, c.expected.author);
    EXPECT_EQ(m.keywords, c.expected.keywords);
    EXPECT_EQ(m.application, c.expected.application);
    EXPECT_EQ(m.language, c.expected.language);
    // extra is compared as a whole, so any additional key would fail the case.
    EXPECT_EQ(m.extra, c.expected.extra);
  }
}

// A password-protected docx is a compound file around the encrypted zip.
TEST(ContentRecognition, EncryptedPackageSaysSo) {
  // Two streams with these names and filler bytes are enough for the recogniser to call the file
  // Office Open XML.
  const auto image =
      testsupport::BuildCompoundFile({{u"EncryptionInfo", std::vector<std::uint8_t>(200, 1)},
                                      {u"EncryptedPackage", std::vector<std::uint8_t>(5000, 2)}});
  EXPECT_EQ(Recognised(image.bytes), "Office Open XML");
  for (const char* name : {"secret.docx", "secret.bin"}) {
    SCOPED_TRACE(name);
    const InputFile file = InputFile::FromBytes(name, image.bytes);
    ConvertOptions options;
    DocumentConverter converter(scrivo::Formats());
    const auto text = converter.Dispatch(file, options);
    // Under either name the read succeeds with a one-line notice in place of text, rather than
    // failing.
    ASSERT_FALSE(text.Failed()) << text.error;
    EXPECT_EQ(text.text, "encrypted file.\r\n");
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
    // With docReader 0 the doc reader is off, so RTF under .doc becomes Text even though its
    // content says Word.
    options.docReader = static_cast<scrivo::DocReaderChoice>(c.docReader);
    // -1 & 1 is 1, so -1 turns PDF on and 0 turns it off. With PDF off, a PDF becomes Text under
    // .pdf and under .bin alike.
    options.pdf.enabled = (c.pdfEnable & 1) != 0;
    DocumentConverter converter(scrivo::Formats());
    {
      const auto text = converter.Dispatch(file, options);
      ASSERT_FALSE(text.Failed()) << text.error;
    }
    // Format() belongs to the converter, so it is still readable after the result has gone out of
    // scope.
    EXPECT_EQ(converter.Format(), c.format);
  }
}

TEST(ContentRecognition, FormatReadersOffMeansPlainText) {
  const std::string docx = Docx();
  const InputFile file =
      InputFile::FromBytes("report.bin", std::vector<std::uint8_t>(docx.begin(), docx.end()));
  ConvertOptions options;
  // With format readers off, even a docx under an unclaimed name is read as plain text.
  options.useFormatReaders = false;
  DocumentConverter converter(scrivo::Formats());
  ASSERT_FALSE(converter.Dispatch(file, options).Failed());
  EXPECT_EQ(converter.Format(), "Text");
}

}  // namespace
