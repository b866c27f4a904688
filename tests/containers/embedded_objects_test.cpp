// The documents other documents carry: embedded objects of Word, Excel,
// PowerPoint, Office 2007 and OpenDocument files, and files attached to PDFs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/core/ole_objects.h"
#include "converter/readers/excel/embedded_objects.h"
#include "converter/readers/excel/excel_reader.h"
#include "converter/readers/odf/embedded_objects.h"
#include "converter/readers/pdf/embedded_files.h"
#include "converter/readers/odf/odf_reader.h"
#include "converter/readers/ooxml/embedded_parts.h"
#include "converter/readers/ooxml/ooxml_reader.h"
#include "converter/readers/powerpoint/embedded_objects.h"
#include "converter/readers/word/embedded_objects.h"
#include "platform/cfb/compound_file_writer.h"
#include "tests/readers/pdf/pdf_builder.h"

namespace scrivo {
namespace {

// Fixtures come from TEST_FIXTURE_DIR, which the build defines.
std::string Fixture(const std::string& name) { return std::string(TEST_FIXTURE_DIR) + "/" + name; }

InputFile Open(const std::string& name) {
  auto file = InputFile::Open(Fixture(name));
  EXPECT_TRUE(file) << name;
  // A missing fixture fails the test but yields an empty in-memory file, so the extractor still
  // runs and the case fails on its results.
  return file ? std::move(*file) : InputFile::FromBytes(name, {});
}

using Extractor = std::vector<EmbeddedDocument> (*)(const InputFile&, std::uint64_t, std::size_t,
                                                    std::vector<std::string>&);

// LibreOffice's document with an embedded spreadsheet (fixtures/README.md),
// saved as docx, odt and doc.
TEST(EmbeddedObjects, TheSpreadsheetInsideEachFormOfTheDocument) {
  struct Case {
    const char* file;
    Extractor extract;
    const char* name;
  } const cases[] = {
      {"libreoffice-sheet-in-text.docx", OoxmlEmbeddedParts, "word/embeddings/oleObject1.xlsx"},
      {"libreoffice-sheet-in-text.odt", OdfEmbeddedObjects, "Object 1.ods"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> warnings;
    // The arguments after the file are a 1 << 20 byte size cap, a cap of 100 documents and the
    // warnings list, as the later cases with 100 and 1 show.
    const std::vector<EmbeddedDocument> found = c.extract(Open(c.file), 1 << 20, 100, warnings);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, c.name);
    EXPECT_EQ(found[0].error, "");
    // An empty error and no warnings mean the object came out whole.
    EXPECT_TRUE(warnings.empty());
  }
  std::vector<std::string> warnings;
  const auto ods = OdfEmbeddedObjects(Open("libreoffice-sheet-in-text.odt"), 1 << 20, 100, warnings);
  ASSERT_EQ(ods.size(), 1u);
  // The extracted bytes are a full spreadsheet: read as ODF they give the cell text with a tab
  // between cells.
  const auto text = OdfReader().Read(InputFile::FromBytes("Object 1.ods", ods[0].bytes));
  ASSERT_TRUE(text) << text.error;
  EXPECT_NE(text.text.find("North\t1250"), std::string::npos) << text.text;
}

// Word 97 keeps the object in its ObjectPool: a storage with a Workbook
// stream, given out as a workbook of its own.
TEST(EmbeddedObjects, WordObjectPoolHoldsAWorkbook) {
  std::vector<std::string> warnings;
  const auto found = WordEmbeddedObjects(Open("libreoffice-sheet-in-text.doc"), 1 << 20, 100, warnings);
  ASSERT_EQ(found.size(), 1u);
  // Only the object- prefix and the .xls suffix are checked.
  EXPECT_TRUE(found[0].name.starts_with("object-")) << found[0].name;
  EXPECT_TRUE(found[0].name.ends_with(".xls")) << found[0].name;
  // Reading the bytes as an Excel file shows the storage was handed out as a workbook of its own.
  const auto text = ExcelReader().Read(InputFile::FromBytes(found[0].name, found[0].bytes), SheetOptions{});
  ASSERT_TRUE(text) << text.error;
  EXPECT_NE(text.text.find("North\t1250"), std::string::npos) << text.text;
  // With a size cap of 100 bytes the object is still listed, but its error starts with too large.
  EXPECT_TRUE(WordEmbeddedObjects(Open("libreoffice-sheet-in-text.doc"), 100, 100, warnings)[0].error.starts_with("too large"));
}

// pdfattach (poppler) puts files in the EmbeddedFiles name tree.
TEST(EmbeddedObjects, FilesAttachedToAPdf) {
  std::vector<std::string> warnings;
  const auto found = pdf::PdfEmbeddedFiles(Open("pdfattach-two-files.pdf"), 1 << 20, 100, warnings);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "notes.txt");
  // The byte vector is turned into a string to compare it as text.
  EXPECT_EQ(std::string(found[0].bytes.begin(), found[0].bytes.end()), "Notes attached to the PDF.\n");
  EXPECT_EQ(found[1].name, "pandoc-report.docx");
  // The second file is checked by its exact byte count rather than by its content.
  EXPECT_EQ(found[1].bytes.size(), 10332u);
  // A cap of 1 keeps the first file and adds one warning saying how many were left out.
  EXPECT_EQ(pdf::PdfEmbeddedFiles(Open("pdfattach-two-files.pdf"), 1 << 20, 1, warnings).size(), 1u);
  EXPECT_EQ(warnings, std::vector<std::string>{"1 embedded files left out: a document hands over at most 1"});
}

// A file-attachment annotation on a page, a name tree whose kids loop, and
// a file given by both (read once).
TEST(EmbeddedObjects, PdfAnnotationsAndLoopingNameTrees) {
  pdftest::PdfBuilder pdf;
  // The catalog's EmbeddedFiles entry is object 6, the root of the name tree.
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 6 0 R >> >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /Annots [4 0 R] >>");
  // The annotation names its file with a UTF-16 string and points at stream 5.
  pdf.Object(4, "<< /Type /Annot /Subtype /FileAttachment /FS << /Type /Filespec /UF <FEFF30E1 30E2 002E 0074 0078 0074> /EF << /F 5 0 R >> >> >>");
  pdf.FlateStream(5, "/Type /EmbeddedFile", "memo text\n");
  // Object 6 lists itself among its kids, and object 7 points back to 6, so the tree loops both
  // ways.
  pdf.Object(6, "<< /Kids [7 0 R 6 0 R] >>");
  // The name again refers to stream 5, the same stream the annotation uses.
  pdf.Object(7, "<< /Names [(a.txt) << /F (a.txt) /EF << /F 8 0 R >> >> (again) << /F (again.txt) /EF << /F 5 0 R >> >>] /Kids [6 0 R] >>");
  pdf.Stream(8, "/Type /EmbeddedFile", "plain a");
  const std::string bytes = pdf.Finish();
  std::vector<std::string> warnings;
  const auto found = pdf::PdfEmbeddedFiles(InputFile::FromBytes("a.pdf", {bytes.begin(), bytes.end()}), 1 << 20, 100, warnings);
  // Stream 5, reached both through the tree and through the annotation, gives one entry, and the
  // loops end the walk instead of repeating it.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "a.txt");
  EXPECT_EQ(std::string(found[0].bytes.begin(), found[0].bytes.end()), "plain a");
  // The name comes from the tree entry, not from the annotation's UF string.
  EXPECT_EQ(found[1].name, "again.txt");
  EXPECT_EQ(std::string(found[1].bytes.begin(), found[1].bytes.end()), "memo text\n");
}

// Builds a plain stream node for the compound-file writer; storage keeps its default.
platform::CompoundNode Stream(std::u16string name, std::vector<std::uint8_t> data) {
  platform::CompoundNode node;
  node.name = std::move(name);
  node.data = std::move(data);
  return node;
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The Packager's stream: size, flag, name, source path, two numbers with a
// temporary path, then the file.
std::vector<std::uint8_t> PackagerStream(std::string_view name, std::string_view data) {
  std::string s;
  // Writes a 32-bit value, least significant byte first.
  auto u32 = [&s](std::uint32_t v) { for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i)); };
  // The leading size is left at 0 here.
  u32(0);
  s += std::string("\x02\x00", 2);
  s += std::string(name) + '\0' + "C:\\src\\" + std::string(name) + '\0';
  // A fixed number that comes before the temporary path's length.
  u32(0x00030000);
  const std::string temp = "C:\\tmp\\" + std::string(name) + '\0';
  // The length counts the temporary path's terminating NUL.
  u32(static_cast<std::uint32_t>(temp.size()));
  s += temp;
  // The file's length comes before its bytes, which the extractor hands out as the member.
  u32(static_cast<std::uint32_t>(data.size()));
  s += data;
  return Bytes(s);
}

// Excel's MBD storages: a packed file, an Office 2007 package, a picture
// (no document), and one whose stream is past the file.
TEST(EmbeddedObjects, ExcelStoragesOfEveryKind) {
  platform::CompoundNode root;
  root.storage = true;
  // The root holds a Workbook stream as well as the MBD storages.
  root.children.push_back(Stream(u"Workbook", Bytes("not read here")));
  auto storage = [](std::u16string name, platform::CompoundNode stream) {
    platform::CompoundNode node;
    node.name = std::move(name);
    node.storage = true;
    node.children.push_back(std::move(stream));
    return node;
  };
  // A Packager object in an MBD storage gives out the packed file under its own name, notes.txt.
  root.children.push_back(storage(u"MBD00000001", Stream(u"\x01Ole10Native", PackagerStream("notes.txt", "packed notes"))));
  // A Package stream that starts with the zip signature and names word/document.xml comes out as
  // object-MBD00000002.docx.
  root.children.push_back(storage(u"MBD00000002", Stream(u"Package", Bytes("PK\x03\x04 word/document.xml"))));
  // An Ole stream alone, such as a picture, holds no document and gives nothing.
  root.children.push_back(storage(u"MBD00000003", Stream(u"\x01Ole", Bytes("picture"))));
  // A Package under a storage whose name does not start with MBD is passed over.
  root.children.push_back(storage(u"Other", Stream(u"Package", Bytes("PK"))));
  const std::vector<std::uint8_t> image = platform::WriteCompoundFile(root);
  std::vector<std::string> warnings;
  const auto found = ExcelEmbeddedObjects(InputFile::FromBytes("b.xls", image), 1 << 20, 100, warnings);
  // Only the two documents come out; the picture storage and the Other storage add nothing.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "notes.txt");
  EXPECT_EQ(std::string(found[0].bytes.begin(), found[0].bytes.end()), "packed notes");
  EXPECT_EQ(found[1].name, "object-MBD00000002.docx");
  // Bytes that are no compound file give an empty list.
  EXPECT_TRUE(ExcelEmbeddedObjects(InputFile::FromBytes("b.xls", Bytes("junk")), 1 << 20, 100, warnings).empty());
}

// PowerPoint keeps each object as a record holding a compound file,
// compressed (instance 1) or not; a record that lies about its length ends
// the walk.
TEST(EmbeddedObjects, PowerPointObjectRecords) {
  platform::CompoundNode object;
  object.storage = true;
  object.children.push_back(Stream(u"\x01Ole10Native", PackagerStream("plan.txt", "the plan")));
  const std::vector<std::uint8_t> storage = platform::WriteCompoundFile(object);
  auto record = [](std::uint16_t instance, std::uint16_t type, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out;
    // The instance is shifted left 4 bits in the first 16-bit field; the type follows, then the
    // body length, each written low byte first.
    const std::uint16_t head = static_cast<std::uint16_t>(instance << 4);
    out.push_back(static_cast<std::uint8_t>(head));
    out.push_back(static_cast<std::uint8_t>(head >> 8));
    out.push_back(static_cast<std::uint8_t>(type));
    out.push_back(static_cast<std::uint8_t>(type >> 8));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  // The compressed body is the uncompressed size as four bytes, low byte first, followed by the
  // deflated compound file.
  const std::string packed = pdftest::Deflate(std::string(storage.begin(), storage.end()));
  std::vector<std::uint8_t> compressed;
  for (int i = 0; i < 4; ++i) compressed.push_back(static_cast<std::uint8_t>(storage.size() >> (8 * i)));
  compressed.insert(compressed.end(), packed.begin(), packed.end());
  // A leading record of another type, which the walk has to step over.
  std::vector<std::uint8_t> stream = record(0, 0x03E8, Bytes("document"));
  // Three object records: plain, compressed with instance 1, and junk that is no compound file.
  for (const auto& r : {record(0, 0x1011, storage), record(1, 0x1011, compressed), record(0, 0x1011, Bytes("junk"))}) {
    stream.insert(stream.end(), r.begin(), r.end());
  }
  std::vector<std::uint8_t> liar = record(0, 0x1011, storage);
  // Bytes 4 and 7 are the lowest and highest bytes of the length, so the record now claims a body
  // far longer than the stream, which ends the walk.
  liar[4] = 0xFF;
  liar[7] = 0x7F;
  stream.insert(stream.end(), liar.begin(), liar.end());
  platform::CompoundNode root;
  root.storage = true;
  root.children.push_back(Stream(u"PowerPoint Document", stream));
  std::vector<std::string> warnings;
  const auto found = PowerPointEmbeddedObjects(InputFile::FromBytes("c.ppt", platform::WriteCompoundFile(root)), 1 << 20, 100, warnings);
  // Three results: one from each good record and one from the junk record; the lying record adds
  // nothing.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].name, "plan.txt");
  EXPECT_EQ(found[1].name, "plan.txt");
  EXPECT_EQ(std::string(found[1].bytes.begin(), found[1].bytes.end()), "the plan");
  // The junk body is listed with a damaged error rather than skipped.
  EXPECT_TRUE(found[2].error.starts_with("damaged")) << found[2].error;
}

}  // namespace
}  // namespace scrivo
