// Keywords against delimiters, damaged cross-reference data and incremental
// updates: crafted files and real ones broken the way real files are.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/object_scan.h"
#include "converter/readers/pdf/pdf_reader.h"
#include "converter/readers/pdf/tokens.h"
#include "pdf_builder.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"

namespace scrivo::pdf {
namespace {

using pdftest::PdfBuilder;

// The text read, or nullopt when the read failed.
ExtractedText TextOf(const ReadResult& result) {
  if (result.Failed()) return std::nullopt;
  return result.text;
}

// Runs the whole reader over the string's bytes as an in-memory input, so each test goes from file
// bytes to extracted text by the same path as a real read.
ExtractedText ReadPdf(const std::string& file) {
  return TextOf(PdfReader().Read(InputFile::FromBytes("test.pdf", {file.begin(), file.end()})));
}

// The text without its line breaks and blanks, for comparing what was read
// rather than how it was laid out.
std::string Words(const ExtractedText& text) {
  // A failed read becomes the marker "(failed)", so an expectation that wanted text prints the
  // failure instead of matching an empty result.
  if (!text) return "(failed)";
  std::string out = *text;
  // Only spaces, CR and LF are dropped, so "First page" and "First\r\npage" both give "Firstpage".
  std::erase_if(out, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
  return out;
}

std::string Fixture(const std::string& name) {
  // A missing fixture records a non-fatal failure and yields an empty string, which the callers'
  // later assertions then reject.
  const std::optional<InputFile> file = InputFile::Open(std::string(TEST_FIXTURE_DIR) + "/" + name);
  EXPECT_TRUE(file) << name;
  if (!file) return {};
  const auto bytes = file->Bytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Ways real files are broken.
// Every offset off by n bytes: n bytes more after the header line.
std::string ShiftOffsets(std::string file, std::size_t n) {
  // The inserted comment line is "%", n - 2 x's and a newline, n bytes in all, so n must be at
  // least 2; for n = 9 every object moves 9 bytes later while the table's offsets stay as they
  // were.
  file.insert(file.find('\n') + 1, "%" + std::string(n - 2, 'x') + "\n");
  return file;
}
// The last classic cross-reference table gone, its trailer kept.
std::string WithoutXrefTable(std::string file) {
  // The + 1 skips the newline, so `at` is the "xref" keyword itself; after the erase the old
  // startxref value lands on the trailer keyword.
  const std::size_t at = file.rfind("\nxref") + 1;
  file.erase(at, file.find("trailer", at) - at);
  return file;
}
// Everything from the last classic cross-reference table on gone.
std::string WithoutXrefAndTrailer(std::string file) { return file.substr(0, file.rfind("\nxref") + 1); }
// The last cross-reference stream object gone.
std::string WithoutXrefStream(std::string file) {
  // Both spellings of the type entry are looked for; the builder writes the one with a space.
  const std::size_t type = file.rfind("/Type/XRef") != std::string::npos ? file.rfind("/Type/XRef") : file.rfind("/Type /XRef");
  // The + 7 steps over "endobj" and one separator, so the cut runs from the end of the previous
  // object to the end of this one, and startxref then lands on the text that followed it.
  const std::size_t start = file.rfind("endobj", type) + 7;
  file.erase(start, file.find("endobj", type) + 7 - start);
  return file;
}
std::string WithStartxref(std::string file, std::string_view value) {
  // Everything from the last startxref keyword on is replaced, so the new value is the only
  // startxref and the file still ends in %%EOF.
  file.erase(file.rfind("startxref"));
  return file + "startxref\n" + std::string(value) + "\n%%EOF\n";
}

TEST(PdfParsing, KeywordsEndAtTheNextDelimiter) {
  struct Case {
    std::string_view input;
    int kind;
    std::string_view text;
    std::size_t consumed;
  };
  // Only true and false come back as kBoolean; null and the other keywords are kString. Each input
  // glues a delimiter onto the token, and `consumed` must stop just before it, e.g. 4 for
  // "true>>".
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
  // The read text starts with CR LF before the page's words, as in the other exact expectations on
  // one-page files here.
  EXPECT_EQ(ReadPdf(b.Finish()), "\r\nHello");
}

TEST(PdfParsing, TheScanFindsHeadersOutsideStreamData) {
  // Object 2's header sits at 45: the 9-byte header line plus the 36-byte line of object 1.
  const std::string text =
      "%PDF-1.4\n"
      "1 0 obj << /Type /Catalog >> endobj\n"
      "2 0 obj<</Length 20>>stream\n"  // at 45
      "3 0 obj 4 0 obj x\n"                              // data, not objects
      "endstream endobj\n"
      "x5 0 obj 1.5 0 obj 6 0 object 7 0obj\n"          // none of these is a header
      "endobj 1 0 obj (newer) endobj\n"
      "12 3\r\n obj [] endobj\n"
      "trailer << /Root 1 0 R >>\n"
      "8 0 obj <<>>stream\nno end\n";  // a stream without its end is no stream data
  // The second argument bounds object numbers; 1000 is above every number here, so only the header
  // rules decide what is found.
  const ObjectScan scan = ScanObjects(text, 1000);
  std::vector<std::tuple<int, int, std::size_t, bool>> found;  // number, generation, offset, owns a stream
  for (const ScannedObject& o : scan.objects) {
    found.emplace_back(o.number, o.generation, o.offset, o.streamKeyword != std::string_view::npos);
  }
  std::sort(found.begin(), found.end());
  const std::size_t newer = text.find("1 0 obj (newer)");
  // Object 1 is defined twice and the later offset wins; 12 3 shows that CR LF and a space may
  // come before "obj"; 8 owns no stream because its data never ends; 3 and 4 inside object 2's
  // stream data are skipped.
  EXPECT_EQ(found, (std::vector<std::tuple<int, int, std::size_t, bool>>{
                       {1, 0, newer, false}, {2, 0, 45, true}, {8, 0, text.find("8 0 obj"), false},
                       {12, 3, text.find("12 3"), false}}));
  // The recorded trailer position is just past the 7-letter keyword, where its dictionary begins.
  EXPECT_EQ(scan.trailers, (std::vector<std::size_t>{text.find("trailer") + 7}));
  EXPECT_TRUE(ScanObjects(text, 5).objects.size() == 2);  // numbers from 5 on are beyond the bound
}

TEST(PdfParsing, TheNewestTrailersRootIsTheDocument) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  b.Stream(4, "", "BT 72 700 Td (Old) Tj ET");
  b.Finish();
  // An update with a catalog of its own, then one that names no /Root.
  b.Object(5, "<< /Type /Catalog /Pages 6 0 R >>");
  b.Object(6, "<< /Type /Pages /Kids [7 0 R] /Count 1 >>");
  b.Object(7, "<< /Type /Page /Parent 6 0 R /Contents 8 0 R >>");
  b.Stream(8, "", "BT 72 700 Td (New) Tj ET");
  // Finish gives this section a /Prev to the first one, and its trailer names the new catalog 5.
  const std::string updated = b.Finish("/Root 5 0 R");
  EXPECT_EQ(Words(ReadPdf(updated)), "New");
  // This third section's trailer has no /Root, so the catalog must still come from the section
  // before it.
  b.Object(9, "<< /Producer (x) >>");
  EXPECT_EQ(Words(ReadPdf(b.Finish("/Info 9 0 R"))), "New");
  // The same update made without the cross-reference data: the last trailer counts.
  EXPECT_EQ(Words(ReadPdf(WithStartxref(updated, "0"))), "New");
}

// A two-page document in the forms the producers write, whole, for the
// damage below: classic table, cross-reference stream with object streams,
// and the catalog inside an object stream.
std::vector<std::pair<std::string, std::string>> CraftedDocuments() {
  // Only the classic document uses this; the other two write their own pages so objects 2, 3 and 5
  // can go in an object stream.
  const auto pages = [](PdfBuilder& b) {
    b.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    // Stream data that looks like an object header is data.
    b.Stream(4, "", "BT 72 700 Td (First page) Tj ET % 3 0 obj << >> endobj\n");
    b.Object(5, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    b.FlateStream(6, "", "BT 72 700 Td (Second page) Tj ET");
  };
  PdfBuilder classic;
  classic.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pages(classic);
  // Cross-reference and object streams are PDF 1.5 features, hence the header; streams 4 and 6
  // stay outside object stream 7 because a stream cannot be stored in one.
  PdfBuilder streams("%PDF-1.5\n");
  streams.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  streams.Stream(4, "", "BT 72 700 Td (First page) Tj ET % 3 0 obj << >> endobj\n");
  streams.FlateStream(6, "", "BT 72 700 Td (Second page) Tj ET");
  streams.ObjectStream(7, {{2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>"},
                           {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"},
                           {5, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>"}});
  // Here the catalog is compressed too, so only the content streams, the object stream and the
  // cross-reference stream are found by offset.
  PdfBuilder packed("%PDF-1.5\n");
  packed.Stream(4, "", "BT 72 700 Td (First page) Tj ET");
  packed.FlateStream(6, "", "BT 72 700 Td (Second page) Tj ET");
  packed.ObjectStream(7, {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                          {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>"},
                          {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"},
                          {5, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>"}});
  return {{"classic", classic.Finish()},
          {"object streams", streams.FinishWithXrefStream()},
          {"catalog in an object stream", packed.FinishWithXrefStream()}};
}

TEST(PdfParsing, DamagedCrossReferenceDataIsRebuiltFromTheFile) {
  // Offset 30 lands past each document's header, inside its first object, where no table can be
  // read.
  const std::vector<std::pair<std::string_view, std::function<std::string(const std::string&)>>> damage = {
      {"offsets 2 bytes off", [](const std::string& f) { return ShiftOffsets(f, 2); }},
      {"offsets 9 bytes off", [](const std::string& f) { return ShiftOffsets(f, 9); }},
      {"startxref 0", [](const std::string& f) { return WithStartxref(f, "0"); }},
      {"startxref past the end", [](const std::string& f) { return WithStartxref(f, "99999999"); }},
      {"startxref into an object", [](const std::string& f) { return WithStartxref(f, "30"); }},
      {"no startxref", [](const std::string& f) { return f.substr(0, f.rfind("startxref")); }},
      {"table removed", [](const std::string& f) {
         // Documents with a cross-reference stream have no "\nxref", so for them both table cases
         // remove the stream object instead and give the same damage.
         return f.find("\nxref") != std::string::npos ? WithoutXrefTable(f) : WithoutXrefStream(f);
       }},
      {"table and trailer removed", [](const std::string& f) {
         return f.find("\nxref") != std::string::npos ? WithoutXrefAndTrailer(f) : WithoutXrefStream(f);
       }},
  };
  for (const auto& [name, file] : CraftedDocuments()) {
    SCOPED_TRACE(name);
    // The intact form must read first, or a later failure could not be blamed on the damage.
    ASSERT_EQ(Words(ReadPdf(file)), "FirstpageSecondpage");
    for (const auto& [how, damaged] : damage) {
      SCOPED_TRACE(std::string(how));
      const std::string broken = damaged(file);
      ASSERT_NE(broken, file);
      EXPECT_EQ(Words(ReadPdf(broken)), "FirstpageSecondpage");
      PdfDocument doc;
      ASSERT_EQ(doc.Open(platform::AsBytes(broken)), PdfDocument::OpenResult::kOk) << doc.why();
      // The text alone cannot show that a rebuild ran; repaired() must be set for every damaged
      // form.
      EXPECT_TRUE(doc.repaired());
    }
  }
}

TEST(PdfParsing, AStartxrefAFewBytesOffFindsItsTable) {
  // A string that quotes PDF syntax: a scan of the file would take it for a
  // later definition of object 3 (a page without contents); the table knows better.
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  b.Stream(4, "", "BT 72 700 Td (Hello) Tj ET");
  // The newlines inside the string put "3 0 obj" at the start of a line, later in the file than
  // the real object 3.
  b.Object(5, "(quoted: \n3 0 obj << /Type /Page >> endobj\n)");
  const std::string file = b.Finish();
  const std::string startxref = std::to_string(b.lastXref());
  // Offset 2 lands inside the "xref" keyword, -2 two bytes before it and 40 among the entries;
  // each must still lead to the table, so object 3 stays the page with contents.
  for (const int off : {2, -2, 40}) {
    SCOPED_TRACE(off);
    const std::string broken = WithStartxref(file, std::to_string(static_cast<long>(b.lastXref()) + off));
    const ReadResult result = PdfReader().Read(InputFile::FromBytes("x.pdf", {broken.begin(), broken.end()}));
    EXPECT_EQ(result.status, ReadStatus::kRead);
    EXPECT_EQ(result.text, "\r\nHello");
  }
}

TEST(PdfParsing, RepairKeepsWhatTheTableGetsRight) {
  const std::string good = CraftedDocuments()[0].second;
  // One entry that misses its object (a number off by one digit), one object
  // the table leaves out, and a trailer without /Root.
  std::string file = good;
  // The first " 00000 n" after the table is object 1's, since the free entry for 0 reads 65535 f
  // and fresh objects are listed by number; 10 back is the start of its 10-digit offset.
  const std::size_t entry = file.find(" 00000 n", file.find("\nxref")) - 10;  // object 1's entry
  // Object 1 follows the 15-byte header, so 0000000015 becomes 0000000016, one byte past the start
  // of the object's header.
  file[entry + 9] = static_cast<char>(file[entry + 9] + 1);
  file.replace(file.find("/Size 7"), 7, "/Size 5");  // objects 5 and 6 left out
  PdfDocument doc;
  ASSERT_EQ(doc.Open(platform::AsBytes(file)), PdfDocument::OpenResult::kOk);
  EXPECT_TRUE(doc.repaired());
  EXPECT_EQ(Words(ReadPdf(file)), "FirstpageSecondpage");

  std::string rootless = good;
  // Eleven spaces replace eleven characters, so the file keeps its length and only the missing
  // /Root has to be made up for.
  rootless.replace(rootless.find("/Root 1 0 R"), 11, "           ");
  EXPECT_EQ(Words(ReadPdf(rootless)), "FirstpageSecondpage");

  // An intact file is read through its table alone.
  PdfDocument intact;
  ASSERT_EQ(intact.Open(platform::AsBytes(good)), PdfDocument::OpenResult::kOk);
  (void)intact.LoadObject(6);
  EXPECT_FALSE(intact.repaired());
}

TEST(PdfParsing, TheScanTakesTheNewestDefinitionAndKeepsEncryption) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  b.Stream(4, "", "BT 72 700 Td (Old) Tj ET");
  b.Finish();
  // A second definition of object 4 in an update; with startxref 0 the scan sees both and must
  // take the later one.
  b.Stream(4, "", "BT 72 700 Td (New) Tj ET");
  const std::string updated = b.Finish();
  EXPECT_EQ(Words(ReadPdf(WithStartxref(updated, "0"))), "New");
  // This section adds no objects, only a trailer naming /Encrypt; object 9 is never written, yet a
  // scan that finds this trailer must still report the file as encrypted.
  b.Finish("/Root 1 0 R /Encrypt 9 0 R");
  const std::string encrypted = WithStartxref(b.text(), "0");
  const ReadResult result = PdfReader().Read(InputFile::FromBytes("x.pdf", {encrypted.begin(), encrypted.end()}));
  EXPECT_TRUE(result.error.starts_with("encrypted: ")) << result;
}

TEST(PdfParsing, FilesThatYieldNoDocumentFail) {
  PdfBuilder noCatalog;
  noCatalog.Object(1, "<< /Type /Pages /Kids [] /Count 0 >>");
  // An empty trailer argument leaves /Size as the trailer's only key, so no /Root is named.
  const std::string pagesOnly = noCatalog.Finish("");
  PdfBuilder emptyTree;
  emptyTree.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  emptyTree.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  PdfBuilder lostKids;
  lostKids.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  lostKids.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  lostKids.Object(3, "(not a page)");
  PdfBuilder blank;
  blank.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  blank.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  blank.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  PdfBuilder picture;
  picture.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  picture.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  picture.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  picture.Stream(4, "", "q 612 0 0 792 0 0 cm /Im1 Do Q");
  struct Case {
    std::string_view name;
    std::string file;
    ExtractedText text;
  };
  const Case cases[] = {
      {"header only", "%PDF-1.7\n", std::nullopt},
      {"no objects", "%PDF-1.4\nthis is not a PDF body\ntrailer << /Root 1 0 R >>\n%%EOF\n", std::nullopt},
      {"objects without a catalog", WithStartxref(pagesOnly, "0"), std::nullopt},
      {"a table without a catalog", pagesOnly, std::nullopt},
      {"cut after the header", pagesOnly.substr(0, 40), std::nullopt},
      {"a page tree without pages", emptyTree.Finish(), std::nullopt},
      {"kids that are no pages", lostKids.Finish(), std::nullopt},
      // A blank page, or one that only shows a picture, is a document without text.
      {"blank page", blank.Finish(), ""},
      {"picture only", picture.Finish(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const ReadResult result = PdfReader().Read(InputFile::FromBytes("x.pdf", {c.file.begin(), c.file.end()}));
    EXPECT_EQ(TextOf(result), c.text);
    // Every failing case must also give a reason.
    if (!c.text) {
      EXPECT_FALSE(result.error.empty());
    }
  }
}

TEST(PdfParsing, RealFilesBrokenTheWayRealFilesAre) {
  struct Case {
    const char* file;
    std::function<std::string(const std::string&)> damage;
  };
  const auto shift2 = [](const std::string& f) { return ShiftOffsets(f, 2); };
  const auto shift9 = [](const std::string& f) { return ShiftOffsets(f, 9); };
  const auto start0 = [](const std::string& f) { return WithStartxref(f, "0"); };
  const auto startFar = [](const std::string& f) { return WithStartxref(f, "1000000"); };
  const Case cases[] = {
      {"libreoffice-english.pdf", shift2},
      {"libreoffice-english.pdf", shift9},
      {"libreoffice-english.pdf", start0},
      {"libreoffice-english.pdf", WithoutXrefTable},
      {"libreoffice-english.pdf", WithoutXrefAndTrailer},
      {"libreoffice-japanese.pdf", shift9},
      {"libreoffice-japanese.pdf", WithoutXrefAndTrailer},
      {"ghostscript.pdf", shift2},
      {"ghostscript.pdf", startFar},
      {"ghostscript.pdf", WithoutXrefTable},
      {"qpdf-object-streams.pdf", shift2},
      {"qpdf-object-streams.pdf", shift9},
      {"qpdf-object-streams.pdf", startFar},
      {"qpdf-object-streams.pdf", WithoutXrefStream},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = Fixture(c.file);
    const ExtractedText intact = ReadPdf(file);
    // The fixture must read on its own and give more than 20 characters, so matching it after
    // damage means something.
    ASSERT_TRUE(intact);
    ASSERT_GT(intact->size(), 20u);
    const std::string broken = c.damage(file);
    ASSERT_NE(broken, file);
    // The damaged read must give exactly the intact text, layout included, not just the same
    // words.
    EXPECT_EQ(ReadPdf(broken), intact);
  }
}

TEST(PdfParsing, AnUpdateAppendedToARealFileShowsItsNewCatalog) {
  for (const char* name : {"libreoffice-english.pdf", "qpdf-object-streams.pdf"}) {
    SCOPED_TRACE(name);
    // The update brings its own catalog, page tree, page, content stream and a Helvetica font, so
    // the newest /Root shows only "Revised".
    const std::string updated = pdftest::AppendUpdate(
        Fixture(name),
        {{100, "<< /Type /Catalog /Pages 101 0 R >>"},
         {101, "<< /Type /Pages /Kids [102 0 R] /Count 1 >>"},
         {102, "<< /Type /Page /Parent 101 0 R /Resources << /Font << /H 104 0 R >> >> /Contents 103 0 R >>"},
         {103, "<< /Length 38 >>\nstream\nBT /H 12 Tf 72 700 Td (Revised) Tj ET\nendstream"},
         {104, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}},
        "/Root 100 0 R");
    EXPECT_EQ(Words(ReadPdf(updated)), "Revised");
    // With startxref 0 the reader has to scan and must still prefer the appended catalog over the
    // fixture's own.
    EXPECT_EQ(Words(ReadPdf(WithStartxref(updated, "0"))), "Revised");
  }
}

TEST(PdfParsing, HostileFilesEndQuicklyAndCleanly) {
  const std::string page = CraftedDocuments()[0].second;
  std::string headers = "%PDF-1.4\n";
  // Twenty thousand definitions of one catalog whose /Pages refers back to the catalog itself.
  for (int i = 0; i < 20000; ++i) headers += "1 0 obj << /Type /Catalog /Pages 1 0 R >> endobj\n";
  std::string manyNumbers = "%PDF-1.4\n";
  for (int i = 0; i < 20000; ++i) manyNumbers += std::to_string(4000000 - i) + " 0 obj\n";
  // Also among the cases: 100000 blanks before a lone header, numbers too large for an int, a
  // 5-byte stream followed by 50000 bytes and a header, half a good file, and an object stream
  // claiming 99999999 objects in 3 bytes.
  const std::string cases[] = {
      headers,
      manyNumbers,
      "%PDF-1.4\n" + std::string(100000, ' ') + "1 0 obj",
      "%PDF-1.4\n99999999999 0 obj << >> endobj 1 99999999999 obj << >> endobj trailer << /Root 1 0 R",
      "%PDF-1.4\n1 0 obj << /Length 5 >> stream\n" + std::string(50000, 's') + " 2 0 obj << >>",
      "%PDF-1.4\n" + [] {
        std::string s;
        // Five thousand stream keywords without an end, each followed by an unterminated trailer.
        for (int i = 0; i < 5000; ++i) s += "stream\ntrailer << /Root 1 0 R\n";
        return s;
      }(),
      page.substr(0, page.size() / 2),
      std::string("%PDF-1.4\n1 0 obj << /Type /ObjStm /N 99999999 /First 0 /Length 3 >> stream\nabc\nendstream "
                  "endobj 2 0 obj << /Type /Catalog /Pages 2 0 R >> endobj"),
  };
  for (const std::string& file : cases) {
    const ExtractedText text = ReadPdf(file);
    if (text) {
      // No text is expected; a read that succeeds may not produce more text than the file has
      // bytes, and failing is allowed.
      EXPECT_LE(text->size(), file.size());
    }
  }
}

}  // namespace
}  // namespace scrivo::pdf
