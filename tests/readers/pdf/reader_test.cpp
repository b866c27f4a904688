/*
 * Checks the PDF reader end to end on small documents built in memory by PdfBuilder. Its Object,
 * Stream, FlateStream and ObjectStream calls add numbered objects, and its Finish variants return
 * the file bytes. Each test reads those bytes and compares the returned text, status, warnings,
 * error, progress lines or metadata with exact expectations. The cases run from well-formed files
 * in several layouts, through encryption, missing structure, page-tree cycles and font decoding,
 * to damaged streams, undecodable glyphs and hostile inputs whose results are ignored. Date
 * conversion and the format registry entry are checked directly.
 */
#include "converter/readers/pdf/pdf_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "converter/formats/format_registry.h"
#include "converter/readers/pdf/text_strings.h"
#include "pdf_builder.h"

namespace scrivo::pdf {
namespace {

using pdftest::OnePageDocument;
using pdftest::PdfBuilder;

// Copies the string's bytes into an input file named test.pdf and reads it with a fresh reader,
// passing only the file.
ReadResult ReadPdf(const std::string& file) {
  return PdfReader().Read(InputFile::FromBytes("test.pdf", {file.begin(), file.end()}));
}

// Two shows 14 units apart give two lines; every expected text begins with a CRLF, so the first
// line is also preceded by a line break.
constexpr std::string_view kTwoLines = "BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -14 Td (World) Tj ET";

TEST(PdfReader, ReadsPlainDocumentsAndTheirVariants) {
  const std::string plain = OnePageDocument(kTwoLines);
  std::string sameLineTrailer = plain;
  // Eight is the length of "trailer\n"; replacing it with "trailer " puts the trailer dictionary
  // on the keyword's own line.
  sameLineTrailer.replace(sameLineTrailer.find("trailer\n"), 8, "trailer ");
  PdfBuilder flate;
  flate.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  flate.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  flate.Object(3, "<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R] >>");
  // The page's text object is split across a contents array: BT opens in this Flate stream and ET
  // closes in ASCII85 stream 5, so the streams must be joined before they are parsed.
  flate.FlateStream(4, "", "BT 72 700 Td (Hello) Tj");
  flate.Stream(5, "/Filter /ASCII85Decode", pdftest::Ascii85(" 0 -14 Td (World) Tj ET"));
  // Objects 2 and 3 live only in object stream 5, so the page tree is reachable only through the
  // cross-reference stream that FinishWithXrefStream writes; the header declares version 1.5.
  PdfBuilder modern("%PDF-1.5\n");
  modern.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  modern.Stream(4, "", std::string(kTwoLines));
  modern.ObjectStream(5, {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                          {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"}});
  // The same objects as the modern case, finished with FinishHybrid instead.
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
    // Every layout must yield exactly the same text.
    EXPECT_EQ(ReadPdf(c.file), "\r\nHello\r\nWorld");
  }
}

TEST(PdfReader, EncryptedDocumentsFailSayingSo) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  // This first Finish writes a trailer naming /Encrypt; object 9 is never added, so the test
  // relies only on the key being present.
  b.Finish("/Root 1 0 R /Encrypt 9 0 R");
  // Object 2, added again after the first Finish, goes into the section written by the second
  // Finish, whose trailer is the default one.
  b.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  // The older section carries /Encrypt.
  const ReadResult result = ReadPdf(b.Finish());
  EXPECT_TRUE(result.Failed());
  // Only the "encrypted: " prefix is fixed; the detail after it is not checked.
  EXPECT_TRUE(result.error.starts_with("encrypted: ")) << result.error;
}

TEST(PdfReader, FailsOnlyWithoutStructure) {
  // The exact message is checked, naming both offsets tried.
  EXPECT_EQ(ReadPdf("not a pdf").error, "not a PDF file: no %PDF header at byte 0 or 128");
  // Four bytes holding a header and nothing else must fail with a non-empty error.
  const ReadResult header = PdfReader().Read(InputFile::FromBytes("x.pdf", {'%', 'P', 'D', 'F'}));
  EXPECT_TRUE(header.Failed());
  EXPECT_FALSE(header.error.empty());
  // A document without /Root or /Pages has nothing to read: a failure, not an empty text.
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog >>");
  // The catalog has no /Pages.
  EXPECT_TRUE(ReadPdf(b.Finish()).Failed());
  PdfBuilder c;
  c.Object(1, "<< /Type /Catalog >>");
  // A custom trailer replaces the default one, so this file has /Info but no /Root.
  EXPECT_TRUE(ReadPdf(c.Finish("/Info 1 0 R")).Failed());
}

TEST(PdfReader, WalksPagesInTreeOrderOnce) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The kids come in the order 3, 6, 4, then 2 itself; /Count says three pages, and the progress
  // lines below confirm that the self-reference adds none.
  b.Object(2, "<< /Type /Pages /Kids [3 0 R 6 0 R 4 0 R 2 0 R] /Count 3 >>");  // 2 lists itself
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  b.Object(4, "<< /Type /Page /Parent 2 0 R /Contents [5 0 R 7 0 R] >>");   // 5 is shared
  b.Stream(5, "", "BT 0 700 Td (one) Tj ET");
  b.Object(6, "<< /Type /Pages /Parent 2 0 R /Kids [8 0 R] >>");
  b.Stream(7, "", "BT 0 700 Td (three) Tj ET");
  b.Object(8, "<< /Type /Page /Parent 6 0 R /Contents 9 0 R >>");
  b.Stream(9, "", "BT 0 700 Td (two) Tj ET");
  // Each callback line is stored with the user value appended after "#", so the test can check
  // that the 7 passed to Read comes back unchanged.
  std::vector<std::string> progress;
  const ReadResult text = PdfReader().Read(
      InputFile::FromBytes("dir/book.pdf", [&] { const std::string f = b.Finish(); return std::vector<std::uint8_t>(f.begin(), f.end()); }()),
      [&](std::string_view line, int user) { progress.push_back(std::string(line) + "#" + std::to_string(user)); }, 7);
  // Pages come out in tree order, with page 8 under node 6 second; page 4 yields only "three"
  // here, although its contents array also lists stream 5, which page 3 already showed.
  EXPECT_EQ(text, "\r\none\r\ntwo\r\nthree");
  // One progress line per page: the file's path, two spaces, then "k/3 Page" in parentheses, with
  // k counting from 1.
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
  // These resources on the Pages node are what page 13, which lists none of its own, inherits.
  b.Object(2, "<< /Type /Pages /Kids [3 0 R 13 0 R] /Count 2 /Resources << /Font << /FP 9 0 R >> >> >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources 5 0 R /Contents 4 0 R >>");
  // Each font's show moves 20 units down, so each font gives one output line in order. The space
  // inside <00010002 0003> is whitespace and does not split a code.
  b.Stream(4, "",
           "BT /FW 10 Tf 0 700 Td (\x93q\x94) Tj 0 -20 Td /FD 10 Tf (!A) Tj 0 -20 Td /FI 10 Tf <00010002 0003> Tj "
           "0 -20 Td /FC 10 Tf <0022 0279> Tj 0 -20 Td /FJ 10 Tf <82A0> Tj 0 -20 Td /FW2 10 Tf (\x93) Tj ET");
  b.Object(5, "<< /Font << /FW 6 0 R /FD 7 0 R /FI 8 0 R /FC 11 0 R /FJ 12 0 R >> /ProcSet [/PDF /Text] >>");
  b.Object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // Differences assign consecutive codes after each number: 32 is space and 33 quoteright, so "!"
  // reads as U+2019, and 65 is Aacute.
  b.Object(7, "<< /Type /Font /Encoding << /Differences [32 /space /quoteright 65 /Aacute] >> >>");
  b.Object(8, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode 10 0 R >>");
  b.Object(9, "<< /Type /Font /Encoding /WinAnsiEncoding >>");
  b.FlateStream(10, "", cmap);
  b.Object(11, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>");
  // With 90ms-RKSJ-H, <82A0> is read as one two-byte code, giving the single U+3042 in the
  // expected text.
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

// Pages 1..n, page k showing "Page k" through content stream 10 + k, whose
// dictionary and data `stream` may replace.
std::string Pages(int n, const std::function<void(PdfBuilder&, int page)>& stream) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page k is object 20 + k and draws from content stream 10 + k, so page and stream numbers never
  // clash for up to ten pages.
  for (int k = 1; k <= n; ++k) kids += std::to_string(20 + k) + " 0 R ";
  b.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
  for (int k = 1; k <= n; ++k) {
    b.Object(20 + k, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(10 + k) + " 0 R >>");
    // The callback must add stream 10 + k itself; a callback that adds nothing leaves that page's
    // content object missing.
    stream(b, k);
  }
  return b.Finish();
}

TEST(PdfReader, DamagedContentStreamsNameTheirPages) {
  // A Flate stream whose first block has an unknown type.
  const std::string damaged = "\x78\x9C\x07";
  const auto page = [](int k) { return "BT 72 700 Td (Page " + std::to_string(k) + ") Tj ET"; };
  const auto pagesWhere = [&](int n, const std::function<bool(int)>& broken) {
    return Pages(n, [&](PdfBuilder& b, int k) {
      if (broken(k)) {
        // Stream with an explicit /Filter keeps the damaged bytes as given, whereas FlateStream
        // compresses readable text itself.
        b.Stream(10 + k, "/Filter /FlateDecode", damaged);
      } else {
        b.FlateStream(10 + k, "", page(k));
      }
    });
  };
  // A page cut short keeps what came before the cut.
  std::string cut = pdftest::Deflate(page(2) + " BT 72 600 Td (" + std::string(3000, 'x') + ") Tj ET");
  // Halving the compressed bytes cuts the stream mid-data; per the expected text, the cut falls
  // after page 2's first text object has decoded.
  cut.resize(cut.size() / 2);
  const std::string cutShort = Pages(2, [&](PdfBuilder& b, int k) {
    if (k == 2) {
      b.Stream(12, "/Filter /FlateDecode", cut);
    } else {
      b.FlateStream(11, "", page(k));
    }
  });
  const std::string fax = Pages(2, [&](PdfBuilder& b, int k) {
    // Page 1's single byte sits behind a filter the reader does not decode; page 2's stream is
    // unfiltered.
    b.Stream(10 + k, k == 1 ? "/Filter /CCITTFaxDecode" : "", k == 1 ? "\x80" : page(k));
  });
  const std::string missing = Pages(2, [&](PdfBuilder& b, int k) {
    // Only page 2 gets a stream; object 11 is never added.
    if (k == 2) b.FlateStream(12, "", page(k));
  });
  struct Case {
    std::string_view name;
    std::string file;
    ReadStatus status;
    std::string_view text;  // begins with
    std::vector<std::string> reasons;
    std::string_view error;
  };
  // When every page fails, the error is "no page could be read: " followed by all the page
  // warnings joined with "; ". When some page reads, the status is partial, the error stays empty
  // and the failed pages appear only as warnings.
  const Case cases[] = {
      {"every stream damaged", pagesWhere(2, [](int) { return true; }), ReadStatus::kFailed, "",
       {"page 1: content stream: inflate: invalid block type", "page 2: content stream: inflate: invalid block type"},
       "no page could be read: page 1: content stream: inflate: invalid block type; "
       "page 2: content stream: inflate: invalid block type"},
      {"page 3 of 4 damaged", pagesWhere(4, [](int k) { return k == 3; }), ReadStatus::kPartial,
       "\r\nPage 1\r\nPage 2\r\nPage 4", {"page 3: content stream: inflate: invalid block type"}, ""},
      {"a page cut short", cutShort, ReadStatus::kPartial, "\r\nPage 1\r\nPage 2",
       {"page 2: content stream: inflate: unexpected end of data"}, ""},
      {"a filter not read", fax, ReadStatus::kPartial, "\r\nPage 2",
       {"page 1: content stream: unsupported filter /CCITTFaxDecode"}, ""},
      {"a content object missing", missing, ReadStatus::kPartial, "\r\nPage 2",
       {"page 1: content stream: object 11 missing"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    testing::internal::CaptureStderr();
    const ReadResult result = ReadPdf(c.file);
    // Damage must be reported through warnings alone, with nothing printed to stderr.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(result.status, c.status) << result;
    EXPECT_TRUE(result.text.starts_with(c.text)) << result.text;
    EXPECT_EQ(result.warnings, c.reasons);
    EXPECT_EQ(result.error, c.error);
  }
}

TEST(PdfReader, TextNoFontDecodesIsNamedNeverPassedOffAsEmpty) {
  // This is the reason given for page 2; other pages reuse it through onPage.
  const std::string undecodable =
      "page 2: text: its fonts decode none of the glyphs it shows (no ToUnicode map or usable encoding)";
  const auto onPage = [](int page, const std::string& reason) {
    // Keeps everything from the first colon and swaps the page number: for page 3, "page 2: text:
    // ..." becomes "page 3: text: ...".
    return "page " + std::to_string(page) + reason.substr(reason.find(':'));
  };
  // Page 1 of the first cases decodes, so undecodable text on page 2 makes the read partial rather
  // than failed.
  const std::string latin = "BT /Latin 12 Tf 72 700 Td (Readable) Tj ET";
  struct Case {
    std::string_view name;
    std::vector<std::string> pages;
    ReadStatus status;
    std::string_view text;  // in reading order (a line of glyphs without text is a line)
    std::vector<std::string> reasons;
    std::string error;
  };
  // In "no page decodes" the blank page 2 adds no warning yet does not count as read, so the
  // status is failed. Blank pages and pages of pictures on their own read with no warning.
  const Case cases[] = {
      {"private glyph names", {latin, "BT /Private 12 Tf 72 700 Td (\\001\\002\\003) Tj ET"}, ReadStatus::kPartial,
       "\r\nReadable\r\n", {undecodable}, ""},
      {"Identity CIDs, no ToUnicode", {latin, "BT /Cid 12 Tf 72 700 Td <00010002> Tj ET"}, ReadStatus::kPartial,
       "\r\nReadable\r\n", {undecodable}, ""},
      {"a ToUnicode map of empty entries", {latin, "BT /Unmapped 12 Tf 72 700 Td <00010002> Tj ET"},
       ReadStatus::kPartial, "\r\nReadable\r\n", {undecodable}, ""},
      {"glyphs inside a form", {latin, "/Fm Do"}, ReadStatus::kPartial, "\r\nReadable\r\n", {undecodable}, ""},
      {"no page decodes", {"BT /Cid 12 Tf 72 700 Td <0001> Tj ET", "", "/Fm Do"}, ReadStatus::kFailed, "",
       {onPage(1, undecodable), onPage(3, undecodable)},
       "no page could be read: " + onPage(1, undecodable) + "; " + onPage(3, undecodable)},
      // Unchanged: glyphs that decode beside those that do not, a space
      // alone, a blank page and a page of pictures (OCR's to read).
      {"some glyphs of a page decode", {"BT /Private 12 Tf 72 700 Td (\\001\\002) Tj /Latin 12 Tf (Hi) Tj ET"},
       ReadStatus::kRead, "\r\nHi", {}, ""},
      {"a space alone", {"BT /Latin 12 Tf 72 700 Td ( ) Tj ET"}, ReadStatus::kRead, "\r\n", {}, ""},
      {"blank and picture pages", {"", "q 612 0 0 792 0 0 cm /Im Do Q"}, ReadStatus::kRead, "", {}, ""},
  };
  for (const Case& c : cases) {
    // Both reading orders must agree on status, warnings and error; the text is compared only in
    // layout order.
    for (const bool contentOrder : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (contentOrder ? ", content order" : ""));
      const std::string file = pdftest::FontsDocument(c.pages);
      PdfTextOptions options;
      options.contentOrder = contentOrder;
      const ReadResult result =
          PdfReader().Read(InputFile::FromBytes("test.pdf", {file.begin(), file.end()}), {}, 0, options);
      EXPECT_EQ(result.status, c.status) << result;
      if (!contentOrder) {
        EXPECT_EQ(result.text, c.text);
      }
      EXPECT_EQ(result.warnings, c.reasons);
      EXPECT_EQ(result.error, c.error);
    }
  }
}

TEST(PdfReader, MetadataFromTheInformationDictionaryAndXmp) {
  const std::string xmp =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:CreateDate='2023-05-01T08:00:00Z'"
      " xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
      "<pdf:Producer>XMP Producer 2</pdf:Producer>"
      "<dc:title><rdf:Alt><rdf:li xml:lang='ja'>\xE8\xAB\x96\xE6\x96\x87</rdf:li>"
      "<rdf:li xml:lang='x-default'>Paper</rdf:li></rdf:Alt></dc:title>"
      "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>"
      "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
  const auto document = [&](bool withXmp) {
    PdfBuilder b;
    // Only the XMP variant links stream 6 through /Metadata; /Lang is on the catalog in both.
    b.Object(1, withXmp ? "<< /Type /Catalog /Pages 2 0 R /Lang (ja-JP) /Metadata 6 0 R >>"
                        : "<< /Type /Catalog /Pages 2 0 R /Lang (ja-JP) >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    b.Stream(4, "", "BT 72 700 Td (Hello) Tj ET");
    // PDFDocEncoding (0x93 is the fi ligature, 0xE9 é, 0x8D a left double
    // quote), UTF-16BE with its mark, a string object behind a reference, a
    // nested dictionary whose /Title is not the document's.
    b.Object(5, "<< /Title <FEFF65E5672C8A9E> /Author (Jos\xE9 \\(ed.\\)) /Subject 8 0 R"
                " /Keywords (\x8D\x93le\x8E) /Creator (Writer) /Producer (LibreOffice 7.4)"
                " /CreationDate (D:20240301093000+09'00') /ModDate (D:20240302)"
                " /Extra << /Title (not this) >> >>");
    b.Stream(6, "/Type /Metadata /Subtype /XML", xmp);
    // A page without contents still counts, so metadata.pages is 2.
    b.Object(7, "<< /Type /Page /Parent 2 0 R >>");
    b.Object(8, "(A \\(nested (and balanced)\\) subject)");
    // The trailer links the information dictionary; nothing else points at object 5.
    return b.Finish("/Root 1 0 R /Info 5 0 R");
  };
  const ReadResult info = ReadPdf(document(false));
  // The UTF-16BE title with its byte order mark decodes to the three characters expected, and the
  // escaped parentheses in /Author lose their backslashes.
  EXPECT_EQ(info.metadata.title, "\u65E5\u672C\u8A9E");
  EXPECT_EQ(info.metadata.author, "Jos\u00E9 (ed.)");
  EXPECT_EQ(info.metadata.subject, "A (nested (and balanced)) subject");
  // Per the expected value, 0x8E comes out as U+201D, closing the quote that 0x8D opens.
  EXPECT_EQ(info.metadata.keywords, "\u201C\uFB01le\u201D");
  // /Producer becomes application, while /Creator has no field of its own and lands in extra under
  // "creator".
  EXPECT_EQ(info.metadata.application, "LibreOffice 7.4");
  EXPECT_EQ(info.metadata.created, "2024-03-01T09:30:00+09:00");
  // A date with only a day is shortened, not padded.
  EXPECT_EQ(info.metadata.modified, "2024-03-02");
  EXPECT_EQ(info.metadata.language, "ja-JP");
  EXPECT_EQ(info.metadata.pages, 2);
  EXPECT_EQ(info.metadata.extra, (std::vector<std::pair<std::string, std::string>>{{"creator", "Writer"}}));
  // XMP wins where it states a field; the rest stays the dictionary's.
  const ReadResult both = ReadPdf(document(true));
  // XMP's x-default alternative wins over the ja entry, and the dc:creator sequence joins as "Ann;
  // Bo".
  EXPECT_EQ(both.metadata.title, "Paper");
  EXPECT_EQ(both.metadata.author, "Ann; Bo");
  EXPECT_EQ(both.metadata.application, "XMP Producer 2");
  EXPECT_EQ(both.metadata.created, "2023-05-01T08:00:00Z");
  // XMP states no modification date or subject, so the dictionary's values stay.
  EXPECT_EQ(both.metadata.modified, "2024-03-02");
  EXPECT_EQ(both.metadata.subject, "A (nested (and balanced)) subject");
}

TEST(PdfReader, PdfDatesInIso8601) {
  // Offsets lose their apostrophes, with or without the trailing one, and a zero offset or Z
  // followed by 00'00' becomes Z. A year or a year and month keeps only what is given, but minute
  // precision gains :00 seconds. Month 13, non-dates and the empty string all give an empty
  // result.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"D:20240301093000+09'00'", "2024-03-01T09:30:00+09:00"},
      {"D:20240301093000-05'30", "2024-03-01T09:30:00-05:30"},
      {"D:20240301093000Z", "2024-03-01T09:30:00Z"},
      {"D:20240301093000Z00'00'", "2024-03-01T09:30:00Z"},
      {"D:20240301093000+00'00'", "2024-03-01T09:30:00Z"},
      {"D:20240301093000", "2024-03-01T09:30:00"},
      {"D:202403011015", "2024-03-01T10:15:00"},
      {"D:2024", "2024"},
      {"D:202403", "2024-03"},
      {"20240301", "2024-03-01"},  // without its D:
      {"D:20241301", ""},          // month 13
      {"yesterday", ""},
      {"", ""},
  };
  for (const auto& [date, iso] : cases) EXPECT_EQ(PdfDateToIso(date), iso) << date;
}

TEST(PdfReader, IsTheReaderOfPdfFiles) {
  // Looks up the registry row for "pdf" with default options; its read function must exist and
  // give the same text as the reader.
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
  // Each node has a single kid, the next object, and no /Count, so the only page sits nearly 3000
  // levels down.
  for (int n = 2; n < levels; ++n) deep.Object(n, "<< /Type /Pages /Kids [" + std::to_string(n + 1) + " 0 R] >>");
  deep.Object(levels, "<< /Type /Page /Contents " + std::to_string(levels + 1) + " 0 R >>");
  deep.Stream(levels + 1, "", "BT (deep) Tj ET");
  EXPECT_TRUE(ReadPdf(deep.Finish()).Failed());  // no page within reach

  // A chain of indirect /Length values, each a stream itself.
  PdfBuilder chain;
  chain.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // /Pages points straight at a page object rather than at a Pages node.
  chain.Object(2, "<< /Type /Page /Contents 3 0 R >>");
  for (int n = 3; n < 3000; ++n) {
    // Each /Length refers to the next object, which is a stream rather than a number, and the last
    // refers to object 3000, which is never added; the only expectation is that reading does not
    // fail.
    chain.Object(n, "<< /Length " + std::to_string(n + 1) + " 0 R >>\nstream\nBT (x) Tj ET\nendstream");
  }
  EXPECT_FALSE(ReadPdf(chain.Finish()).Failed());

  // Object streams that hold each other.
  PdfBuilder objstm("%PDF-1.5\n");
  objstm.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // Object stream 3 lists itself among the objects it holds; the read is expected to give empty
  // text.
  objstm.ObjectStream(3, {{2, "<< /Type /Pages >>"}, {3, "<< /Type /Pages >>"}});
  EXPECT_EQ(ReadPdf(objstm.FinishWithXrefStream()), "");
}

TEST(PdfReader, SurvivesDamagedFiles) {
  PdfBuilder b("%PDF-1.5\n");
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.FlateStream(4, "", std::string(kTwoLines));
  // A font with a few widths and a ToUnicode range spanning the whole two-byte space brings font
  // code into the baseline file, where the damage below can reach it.
  b.Object(6, "<< /Type /Font /Encoding /Identity-H /ToUnicode 7 0 R /Widths [1 2 3] /FirstChar 0 /LastChar 2 >>");
  b.FlateStream(7, "", "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange <0000> <FFFF> <0041> endbfrange");
  b.ObjectStream(5, {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                     {3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 6 0 R >> >> /Contents 4 0 R >>"}});
  const std::string file = b.FinishWithXrefStream();
  // The undamaged file must read, so the damage loops start from a working document.
  ASSERT_FALSE(ReadPdf(file).Failed());
  // Stderr is captured and discarded so the hundreds of damaged reads stay quiet; the results are
  // ignored, and only getting through every read counts.
  testing::internal::CaptureStderr();
  // Every prefix of the file, and the file with bytes overwritten.
  for (std::size_t n = 0; n < file.size(); n += 7) (void)ReadPdf(file.substr(0, n));
  // A fixed seed makes each round's damage the same on every run.
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = file;
    for (int k = 0; k < 4; ++k) {
      // Each round overwrites four random positions, each with one of the 12 characters in the
      // literal: digits, angle and square brackets, parentheses, slash, R, space or newline.
      damaged[random() % damaged.size()] = static_cast<char>("0<>[]()/R \n9"[random() % 12]);
    }
    (void)ReadPdf(damaged);
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace scrivo::pdf
