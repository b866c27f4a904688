/*
 * Exercises PdfDocument on files built in memory by PdfBuilder. Open reads the cross-reference
 * data (tables, streams, hybrid files, incremental updates) and returns kOk or kFailed with a
 * reason in why(). For a damaged table it falls back to scanning the file, which repaired()
 * reports. After a successful Open, LoadObject parses one object by number, returns the same
 * pointer on later calls and decodes stream data through its filters. ObjectValue reads integers,
 * and LoadFont builds PdfFont records from dictionaries in the same document.
 */
#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/fonts.h"

#include <gtest/gtest.h>

#include "pdf_builder.h"
#include "platform/bytes/byte_reader.h"

namespace scrivo::pdf {
namespace {

using pdftest::PdfBuilder;

TEST(PdfDocument, LoadsObjectsOfEveryType) {
  PdfBuilder b;
  // One object of each kind the parser distinguishes: dictionary, array, integer, reference,
  // boolean, string, name, null, a dictionary after a comment, and a stream.
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R /Nested << /A [1 [2] 3] >> >>");
  b.Object(2, "[1 2 [3 4] 5]");
  b.Object(3, "42");
  b.Object(4, "7 0 R");
  b.Object(5, "true");
  b.Object(6, "(a string) trailing");
  b.Object(7, "/AName");
  b.Object(8, "null");
  b.Object(9, "% a comment\n<< /K 1 >>");
  b.Stream(10, "", "raw data");
  const std::string file = b.Finish();
  PdfDocument doc;
  ASSERT_EQ(doc.Open(platform::AsBytes(file)), PdfDocument::OpenResult::kOk);
  // ObjectCount includes object number 0, so objects 1 to 10 give 11.
  EXPECT_EQ(doc.ObjectCount(), 11u);

  PdfObject* catalog = doc.LoadObject(1);
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->type, kDictionary);
  // body keeps the text between the outer delimiters, inner spaces and nested structures included.
  EXPECT_EQ(catalog->body, " /Type /Catalog /Pages 2 0 R /Nested << /A [1 [2] 3] >> ");
  EXPECT_EQ(doc.LoadObject(2)->body, "1 2 [3 4] 5");
  EXPECT_EQ(doc.LoadObject(2)->type, kArray);
  // ObjectValue gives the integer itself, the target number for a reference, 1 for true and 0 for
  // null.
  EXPECT_EQ(doc.ObjectValue(3), 42);
  EXPECT_EQ(doc.LoadObject(4)->type, kReference);
  EXPECT_EQ(doc.ObjectValue(4), 7);
  EXPECT_EQ(doc.ObjectValue(5), 1);
  EXPECT_EQ(doc.LoadObject(6)->type, kString);
  // Text after the string's closing parenthesis is left out of the body.
  EXPECT_EQ(doc.LoadObject(6)->body, "(a string)");
  EXPECT_EQ(doc.LoadObject(7)->type, kName);
  EXPECT_EQ(doc.LoadObject(8)->type, kEnd);
  EXPECT_EQ(doc.ObjectValue(8), 0);
  EXPECT_EQ(doc.LoadObject(9)->body, " /K 1 ");
  EXPECT_EQ(doc.LoadObject(10)->type, kStream);
  EXPECT_EQ(doc.LoadObject(10)->StreamData(), "raw data");
  // Number 11 lies past /Size and -1 is negative, so neither finds an object.
  EXPECT_EQ(doc.LoadObject(11), nullptr);  // beyond /Size
  EXPECT_EQ(doc.LoadObject(-1), nullptr);
  EXPECT_EQ(doc.LoadObject(1), catalog);   // loaded once
}

// Streams 2 to 4 must all decode to the same text whether the filter is given as a name, a
// one-item array or a chain applied in order. The later objects cover indirect, zero, oversized
// and look-alike /Length keys.
TEST(PdfDocument, DecodesStreamsThroughTheirFilters) {
  const std::string text = "BT (x) Tj ET";
  PdfBuilder b;
  b.Object(1, "<< >>");
  b.FlateStream(2, "", text);
  b.Stream(3, "/Filter [/FlateDecode]", pdftest::Deflate(text));
  b.Stream(4, "/Filter [/ASCII85Decode /FlateDecode]", pdftest::Ascii85(pdftest::Deflate(text)));
  b.Stream(5, "/Filter /DCTDecode", "jpeg");
  b.Object(6, "12");
  b.Object(7, "<< /Length 6 0 R >>\nstream\nabcdefghijklmnop\nendstream");
  b.Stream(8, "/Filter /FlateDecode", "not zlib");
  b.Object(9, "<< /Length 0 >>\nstream\nsome data\nendstream");
  b.Object(10, "<< /Length 99999 >>\nstream\nshort\nendstream");
  b.Object(11, "<< /Length1 5 /Length 4 >>\nstream\nabcd\nendstream");
  b.Object(12, "<< /Length 3 >>\nstream\n\n\nabc\nendstream");
  b.Stream(13, "/Filter /LZWDecode", std::string("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9));
  b.Stream(14, "/Filter [/ASCII85Decode /RunLengthDecode]", pdftest::Ascii85("\x02" "abc" "\xFE" "x" "\x80"));
  const std::string file = b.Finish();
  PdfDocument doc;
  ASSERT_EQ(doc.Open(platform::AsBytes(file)), PdfDocument::OpenResult::kOk);
  EXPECT_EQ(doc.LoadObject(2)->StreamData(), text);
  EXPECT_EQ(doc.LoadObject(3)->StreamData(), text);
  EXPECT_EQ(doc.LoadObject(4)->StreamData(), text);
  EXPECT_EQ(doc.LoadObject(5)->StreamData(), "");   // unknown filter: no text
  EXPECT_EQ(doc.LoadObject(5)->decodeError, "unsupported filter /DCTDecode");
  EXPECT_EQ(doc.LoadObject(7)->StreamData(), "abcdefghijkl");  // indirect /Length
  testing::internal::CaptureStderr();
  EXPECT_EQ(doc.LoadObject(8)->StreamData(), "");
  EXPECT_EQ(doc.LoadObject(8)->decodeError, "inflate: incorrect header check");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the object says why, nothing prints
  EXPECT_EQ(doc.LoadObject(9)->StreamData(), "");   // /Length 0: empty
  // A /Length past the end of the file is cut at the end, so only the first 5 bytes are checked.
  EXPECT_EQ(doc.LoadObject(10)->StreamData().substr(0, 5), "short");  // cut at the end of the file
  EXPECT_EQ(doc.LoadObject(11)->StreamData(), "abcd");  // /Length1 is another key
  EXPECT_EQ(doc.LoadObject(12)->StreamData(), "abc");   // leading white space is skipped
  EXPECT_EQ(doc.LoadObject(13)->StreamData(), "-----A---B");
  // RunLength as the PDF format defines it: 0x02 copies the next 3 bytes, giving abc; 0xFE repeats
  // x 257 - 254 = 3 times; and 0x80 ends the data.
  EXPECT_EQ(doc.LoadObject(14)->StreamData(), "abcxxx");
}

// Decoding is deferred until the data is asked for. Released data is dropped only for plain page
// content; form XObjects, object streams and unfiltered streams keep theirs.
TEST(PdfDocument, DecodesOnDemandAndReleasesReadPageContent) {
  const std::string text = "BT (x) Tj ET";
  PdfBuilder b;
  b.Object(1, "<< >>");
  b.FlateStream(2, "", text);                    // a page's content
  b.FlateStream(3, "/Subtype /Form", text);      // a form: its data may be drawn again
  b.FlateStream(4, "/Type /ObjStm", text);       // its objects point into the data
  b.Stream(5, "", text);                         // unfiltered: the file's own bytes
  const std::string file = b.Finish();
  PdfDocument doc;
  ASSERT_EQ(doc.Open(platform::AsBytes(file)), PdfDocument::OpenResult::kOk);
  // Learning the type leaves the data undecoded and unread.
  PdfObject* page = doc.LoadObjectUndecoded(2);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->type, kStream);
  EXPECT_FALSE(page->decoded);
  EXPECT_EQ(page->StreamData(), "");
  EXPECT_EQ(doc.LoadObject(2), page);
  EXPECT_EQ(page->StreamData(), text);
  page->ReleaseContentData();
  EXPECT_FALSE(page->decoded);
  // After a release, reloading does not decode again. Any later read of this page's content gets
  // an empty string.
  EXPECT_EQ(doc.LoadObject(2)->StreamData(), "");  // released, not the compressed bytes
  for (const std::int32_t kept : {3, 4, 5}) {
    PdfObject* obj = doc.LoadObject(kept);
    obj->ReleaseContentData();
    EXPECT_EQ(obj->StreamData(), text) << kept;
  }
}

// A second Finish appends an incremental update. The newer section's entry for object 2 must win,
// while the catalog written in the first section is still found through the chain.
TEST(PdfDocument, ChainsIncrementalUpdatesNewestFirst) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Version /Old >>");
  b.Object(2, "(old)");
  b.Finish();
  b.Object(2, "(new)");
  const std::string file = b.Finish();
  PdfDocument doc;
  ASSERT_EQ(doc.Open(platform::AsBytes(file)), PdfDocument::OpenResult::kOk);
  EXPECT_EQ(doc.LoadObject(2)->body, "(new)");
  EXPECT_EQ(doc.trailer().root, 1);
}

TEST(PdfDocument, ReadsCrossReferenceAndObjectStreams) {
  // Runs once with a predictor on the cross-reference stream rows and once without. Objects 2, 4
  // and 5 exist only inside object stream 3.
  for (const bool predictor : {true, false}) {
    PdfBuilder b("%PDF-1.5\n");
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.ObjectStream(3, {{2, "<< /Type /Pages /Kids [] /Count 0 >>"}, {4, "[7 8 9]"}, {5, "99"}});
    const std::string file = b.FinishWithXrefStream("/Root 1 0 R", predictor);
    PdfDocument doc;
    ASSERT_EQ(doc.Open(platform::AsBytes(file)), PdfDocument::OpenResult::kOk) << doc.why();
    EXPECT_EQ(doc.trailer().root, 1);
    EXPECT_EQ(doc.LoadObject(2)->body, " /Type /Pages /Kids [] /Count 0 ");
    EXPECT_EQ(doc.LoadObject(4)->body, "7 8 9");
    EXPECT_EQ(doc.ObjectValue(5), 99);
  }
}

TEST(PdfDocument, ReadsHybridFiles) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // In the hybrid file, object 2 sits only in the object stream, so loading it requires both kinds
  // of cross-reference data to be read.
  b.ObjectStream(3, {{2, "<< /Type /Pages /Count 0 >>"}});
  const std::string file = b.FinishHybrid();
  PdfDocument doc;
  ASSERT_EQ(doc.Open(platform::AsBytes(file)), PdfDocument::OpenResult::kOk) << doc.why();
  ASSERT_TRUE(doc.LoadObject(2));
  EXPECT_EQ(doc.LoadObject(2)->type, kDictionary);
}

TEST(PdfDocument, RejectsWhatIsNoPdf) {
  struct Case {
    std::string_view name;
    std::string file;
  };
  const std::string good = pdftest::OnePageDocument("BT (x) Tj ET");
  std::string noTrailer = good;
  noTrailer.replace(noTrailer.find("trailer"), 7, "trailor");
  std::string sizeZero = good;
  sizeZero.replace(sizeZero.find("/Size 5"), 7, "/Size 0");
  std::string badOffset = good;
  // The offset +10 skips "startxref\n", so the offset's first digit becomes 9 and the offset no
  // longer points at the table.
  badOffset.replace(badOffset.rfind("startxref\n") + 10, 1, "9");
  const Case cases[] = {
      {"empty", ""},
      {"no header", "hello world, this is not a PDF file at all"},
      {"no startxref", "%PDF-1.4\n1 0 obj << >> endobj\n"},
      {"startxref without number", "%PDF-1.4\nstartxref\nxyz\n%%EOF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    PdfDocument doc;
    // Each of these fails outright, and why() must say why.
    EXPECT_EQ(doc.Open(platform::AsBytes(c.file)), PdfDocument::OpenResult::kFailed);
    EXPECT_FALSE(doc.why().empty());
  }
  // A damaged table in a file whose objects are there: the scan of the file stands in.
  const Case repaired[] = {
      {"no trailer", noTrailer},
      {"size 0", sizeZero},
      {"offset not at xref", badOffset},
  };
  for (const Case& c : repaired) {
    SCOPED_TRACE(std::string(c.name));
    PdfDocument doc;
    EXPECT_EQ(doc.Open(platform::AsBytes(c.file)), PdfDocument::OpenResult::kOk);
    // All three still open: the scan finds the objects, and the catalog is object 1.
    EXPECT_TRUE(doc.repaired());
    EXPECT_EQ(doc.trailer().root, 1);
  }
}

TEST(PdfDocument, EndsLoopsAndBoundsHostileNumbers) {
  // /Prev pointing at its own section.
  std::string loop = pdftest::OnePageDocument("BT (x) Tj ET");
  // Reads the file's own cross-reference offset so that /Prev can point back at the same section,
  // a cycle that Open must end.
  const std::size_t xref = std::stoul(loop.substr(loop.rfind("startxref\n") + 10));
  loop.insert(loop.find("/Root 1 0 R"), "/Prev " + std::to_string(xref) + " ");
  PdfDocument a;
  EXPECT_EQ(a.Open(platform::AsBytes(loop)), PdfDocument::OpenResult::kOk);

  // A /Size of two thousand million does not make a table that large.
  std::string huge = pdftest::OnePageDocument("BT (x) Tj ET");
  // The replacement has the same length as the original, so offsets stay valid. Only the declared
  // size changes.
  huge.replace(huge.find("/Size 5"), 7, "/Size 2000000000");
  PdfDocument b;
  ASSERT_EQ(b.Open(platform::AsBytes(huge)), PdfDocument::OpenResult::kOk);
  // The table is capped at 2^22 entries, and numbers past the cap return null.
  EXPECT_LE(b.ObjectCount(), std::size_t{1} << 22);
  EXPECT_EQ(b.LoadObject(1999999999), nullptr);

  // Streams whose /Length refers to each other, and an object stream holding itself.
  PdfBuilder c;
  // Each stream's /Length names the other, so resolving one leads back to itself. Loading must
  // still end and give a stream.
  c.Object(1, "<< /Length 2 0 R >>\nstream\nabc\nendstream");
  c.Object(2, "<< /Length 1 0 R >>\nstream\nabc\nendstream");
  const std::string mutual = c.Finish();
  PdfDocument d;
  ASSERT_EQ(d.Open(platform::AsBytes(mutual)), PdfDocument::OpenResult::kOk);
  EXPECT_EQ(d.LoadObject(1)->type, kStream);
}

}  // namespace
}  // namespace scrivo::pdf

namespace scrivo::pdf {
namespace {

TEST(PdfDocument, ReadsFontDictionariesOnce) {
  PdfBuilder b;
  b.Object(1, "<< /Widths [500 600 700] /FirstChar 65 /LastChar 67 >>");
  b.Object(2, "<< /FirstChar 65 /LastChar 67 /Widths 3 0 R /Encoding 4 0 R /ToUnicode 5 0 R >>");
  b.Object(3, "[500 600 700]");
  b.Object(4, "<< /Type /Encoding /Differences [65 /quoteright /nosuch /Z] /Differences [65 /C] >>");
  b.Stream(5, "", "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <41> <3042> endbfchar");
  b.Object(6, "<< /Encoding /90msp-RKSJ-H >>");
  b.Object(7, "(not a dictionary)");
  const std::string file = b.Finish("");
  PdfDocument doc;
  ASSERT_EQ(doc.Open(platform::AsBytes(file)), PdfDocument::OpenResult::kOk);

  // Object 1 lists /Widths before /FirstChar and /LastChar. All three widths must still count,
  // codes 65 to 67 mapping to 500 to 700.
  const PdfFont* early = LoadFont(doc, 1);
  ASSERT_TRUE(early);
  // /Widths before /FirstChar and /LastChar (as dvipdfmx writes them) counts whole.
  EXPECT_EQ(early->widths.size(), 3u);
  EXPECT_EQ(CodeWidth(*early, 65), 500);
  EXPECT_EQ(CodeWidth(*early, 67), 700);

  const PdfFont* full = LoadFont(doc, 2);
  ASSERT_TRUE(full);
  // A second LoadFont for the same object returns the same pointer.
  EXPECT_EQ(LoadFont(doc, 2), full);
  EXPECT_EQ(CodeWidth(*full, 67), 700);
  // /quoteright after 65 in the first /Differences gives the apostrophe for code 65.
  EXPECT_STREQ(SimpleText(*full, 65), "'");
  EXPECT_STREQ(SimpleText(*full, 66), "B");  // unknown glyph name: the Standard table
  EXPECT_STREQ(SimpleText(*full, 67), "Z");  // only the first /Differences counts
  ASSERT_TRUE(full->toUnicode);               // an unfiltered CMap counts too
  EXPECT_EQ(full->toUnicode->Lookup(0x41), 0x3042);
  // A named CMap in /Encoding selects the Shift_JIS encoding. A non-dictionary object gives a font
  // with no encoding, and a missing object gives null.
  EXPECT_EQ(LoadFont(doc, 6)->encoding, kEncodingShiftJisCMap);
  EXPECT_EQ(LoadFont(doc, 7)->encoding, kEncodingNone);
  EXPECT_EQ(LoadFont(doc, 99), nullptr);
}

}  // namespace
}  // namespace scrivo::pdf

namespace scrivo::pdf {
namespace {

TEST(PdfDocument, RejectsDamagedCrossReferenceStreams) {
  PdfBuilder b("%PDF-1.5\n");
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.ObjectStream(3, {{2, "<< /Type /Pages /Count 0 >>"}});
  // The replacement is built from the last occurrence of each text, so it lands in the
  // cross-reference stream written at the end of the file.
  const std::string good = b.FinishWithXrefStream("/Root 1 0 R", false);
  struct Case {
    std::string_view from, to;
    PdfDocument::OpenResult result;
  };
  // Replacements keep every length, so the offsets stay right. A stream that
  // cannot be read leaves the scan of the file to find the objects, those of
  // the object stream included.
  const Case cases[] = {
      {"/W [1 4 2]", "/W [1 4 2]", PdfDocument::OpenResult::kOk},
      {"/W [1 4 2]", "/W [9 4 2]", PdfDocument::OpenResult::kOk},
      {"/W [1 4 2]", "/W [0 0 0]", PdfDocument::OpenResult::kOk},
      {"/W [1 4 2]", "/W [1 4  ]", PdfDocument::OpenResult::kOk},
      {"/Type /XRef", "/Type /XReg", PdfDocument::OpenResult::kOk},
      {"/W [1 4 2]", "/W [4 4 4]", PdfDocument::OpenResult::kOk},  // rows run past the data: ignored
      {"/FlateDecode", "/FlateDecodX", PdfDocument::OpenResult::kOk},  // no data: an empty table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.to));
    std::string file = good;
    const std::size_t at = file.rfind(c.from);
    ASSERT_NE(at, std::string::npos);
    file.replace(at, c.from.size(), c.to);
    PdfDocument doc;
    EXPECT_EQ(doc.Open(platform::AsBytes(file)), c.result);
    // Object 2 exists only inside object stream 3. Finding it as a dictionary in every case shows
    // that either the damaged table or the fallback scan reached into the object stream.
    ASSERT_TRUE(doc.LoadObject(2));
    EXPECT_EQ(doc.LoadObject(2)->type, kDictionary);
  }
}

}  // namespace
}  // namespace scrivo::pdf
