// OASYS files by kind: record files, compound files, cell files and ".doc",
// including the broken records and lists a careless writer leaves behind.
#include <gtest/gtest.h>

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "converter/readers/oasys/oasys_reader.h"
#include "tests/readers/oasys/oasys_builder.h"
#include "tests/support/compound_file_writer.h"
#include "tests/support/fixture_files.h"

namespace scrivo {
namespace {

namespace ob = testsupport::oasys;
using ob::Bytes;
using ob::Record;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// layout and extra go straight to OasysReader::Read and both default to 1. The file name's suffix
// decides which decoder runs.
ReadResult ReadAs(const std::string& name, const Bytes& bytes, int layout = 1, int extra = 1) {
  OasysReader reader;
  return reader.Read(InputFile::FromBytes(name, bytes), layout, extra);
}

// The reason of a failure, or "read" with the text.
std::string Outcome(const ReadResult& result) {
  // Lets a failure and a successful read be compared against one string in a table.
  return result.Failed() ? result.error : "read: " + result.text;
}

// kText ends in a paragraph end, which kExpected shows as a trailing CRLF.
const std::string kText = "\x93\xfa\x96\x7b\x8c\xea and English\r\nline two\xEF\xA3";  // 日本語
const std::string kExpected = "\x93\xfa\x96\x7b\x8c\xea and English\r\nline two\r\n";

TEST(OasysFiles, RecordFileCollectsTheTextAcrossRecords) {
  // Piece 7 spreads the text over several data records, which must be joined in order.
  EXPECT_EQ(ReadAs("a.oa2", ob::Oa2Document(B(kText), 7)), kExpected);
}

TEST(OasysFiles, RecordFileCases) {
  const Bytes name = ob::TextRecordName();
  struct Case {
    const char* what;
    std::vector<Record> records;
    Bytes tail;  // bytes after the records
    std::optional<std::string> expected;
    bool partial = false;
  };
  // Worked numbers: with size 3, "abcd" is cut to "abc". With size 9 and only four bytes present,
  // "abcd" comes back marked partial. A record claiming 50 bytes over a two-byte body gives "ab",
  // also partial.
  const Case cases[] = {
      {"no text record", {ob::NameRecord(B("OTHER")), {0xF0, 0, B("abc")}}, {}, std::nullopt},
      {"a record kind below F0 ends the records",
       {ob::NameRecord(name), {0x20, 0, {}, 0, true}, {0xF0, 0, B("abc")}}, {}, std::nullopt},
      {"the file ends before the size given",
       {ob::NameRecord(name), ob::SizeRecord(9), {0xF0, 0, B("ab")}, {0xF0, 0, B("cd")}}, {}, "abcd", true},
      {"without a size record only the first body counts",
       {ob::NameRecord(name), {0xF0, 0, B("ab")}, {0xF0, 0, B("cd")}}, {}, "ab"},
      {"the size record stops the collection",
       {ob::NameRecord(name), ob::SizeRecord(3), {0xF0, 0, B("ab")}, {0xF0, 0, B("cd")}}, {}, "abc"},
      {"a record of another kind ends the run",
       {ob::NameRecord(name), ob::SizeRecord(9), {0xF0, 0, B("ab")}, {0xF2, 0, {}, 0, true}, {0xF0, 0, B("cd")}},
       {}, "ab"},
      {"header-only kinds between records",
       {{0xF1, 0, {}, 0, true}, {0xFF, 0, {}, 0, true}, ob::NameRecord(name), {0xF0, 0, B("ab")}}, {}, "ab"},
      {"a record longer than the file gives what is there",
       {ob::NameRecord(name), ob::SizeRecord(100), {0xF0, 0, B("ab"), 50}}, {}, "ab", true},
      {"size larger than the data",
       {ob::NameRecord(name), ob::SizeRecord(0xFFFFFFFF), {0xF0, 0, B("ab")}, {0xF0, 0, B("cd")}}, {}, "abcd", true},
      {"a name longer than nine bytes is cut to nine",
       {ob::NameRecord([&] { Bytes n = name; n.push_back('x'); return n; }()), {0xF0, 0, B("ab")}}, {}, "ab"},
      {"a header cut short", {ob::NameRecord(name)}, {0xF0, 0}, std::nullopt},
  };
  // The tail adds raw bytes after the records; here it is a record header cut to two bytes.
  for (const Case& c : cases) {
    Bytes file = ob::Records(c.records);
    file.insert(file.end(), c.tail.begin(), c.tail.end());
    const ReadResult result = ReadAs("r.oa2", file);
    // Cases with a text also check Partial, which the table expects set exactly where data runs
    // out before a declared size or length.
    if (c.expected) {
      EXPECT_EQ(result, *c.expected) << c.what;
      EXPECT_EQ(result.Partial(), c.partial) << c.what;
    } else {
      // Every failing case must report the same missing-text-record reason, the truncated header
      // included.
      EXPECT_EQ(result.error, "not an OASYS document: no text record") << c.what;
    }
  }
}

TEST(OasysFiles, CompoundFileReadsTheListedStream) {
  EXPECT_EQ(ReadAs("a.oa3", ob::Oa3Document(B(kText))), kExpected);
  // A text beyond the mini-stream cut-off lies in the file's own sectors.
  std::string big, bigExpected;
  // Each copy ends in a paragraph end, so the expected text repeats kExpected with its CRLF each
  // time.
  for (int i = 0; i < 200; ++i) {
    big += kText;
    bigExpected += kExpected;
  }
  EXPECT_EQ(ReadAs("a.oa3", ob::Oa3Document(B(big))), bigExpected);
  // With layout 0, both the soft CRLF and the paragraph-end break vanish, and the two lines run
  // together.
  EXPECT_EQ(ReadAs("a.oa3", ob::Oa3Document(B(kText)), 0), "\x93\xfa\x96\x7b\x8c\xea and Englishline two");
}

TEST(OasysFiles, CompoundFileFailures) {
  struct Case {
    const char* what;
    Bytes file;
    const char* reason;
  };
  // Only an upper-case ".DOC" name in the list counts as the text stream. A listed name that the
  // file lacks fails as damage, not as a foreign format.
  const Case cases[] = {
      {"no list stream", testsupport::BuildCompoundFile({{u"TEXT0001.DOC", B("abc")}}).bytes,
       "not an OASYS document: no OasysStreamFileList stream"},
      {"no .DOC line", ob::Oa3Document(B("abc"), "TEXT0001.DOC", "StreamName=LAYOUT.DAT\r\n"),
       "not an OASYS document: OasysStreamFileList names no .DOC stream"},
      {"lower-case extension is not a text stream", ob::Oa3Document(B("abc"), "text.doc"),
       "not an OASYS document: OasysStreamFileList names no .DOC stream"},
      {"the named stream is missing", ob::Oa3Document(B("abc"), "TEXT0001.DOC", "StreamName=OTHER.DOC"),
       "damaged: the text stream OTHER.DOC cannot be read (no such stream)"},
      {"not a compound file", B("StreamName=TEXT0001.DOC\r\n"),
       "damaged compound file: not a compound file (bad signature)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Outcome(ReadAs("x.oa3", c.file)), c.reason) << c.what;
}

TEST(OasysFiles, CellFileShorterThanItsHeaderFails) {
  // 768 is 0x300, the size of the zero header OasFile writes before the cells.
  EXPECT_EQ(Outcome(ReadAs("x.oas", B("plain text"))),
            "not an OASYS document: shorter than the 768-byte header of a cell file");
}

TEST(OasysFiles, ExtensionChoosesTheDecoder) {
  // The suffix is matched regardless of case: ".DOC" decodes the bytes as OASYS text, and ".OAS"
  // decodes cells after the header.
  EXPECT_EQ(ReadAs("notes.DOC", B(kText)), kExpected);
  // The pair '$','"' gives the double-byte character, the pair '/','"' the paragraph CRLF, and 'A'
  // followed by 0xC2 gives "AB".
  EXPECT_EQ(ReadAs("cells.OAS", ob::OasFile(B("$\"/\"A\xC2"))), "\x82\xA0\r\nAB");
}

TEST(OasysFiles, ConverterSendsDocToOasysOnlyWhenAsked) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("letter.doc", B("\xEC\x40" "abc"));
  ConvertOptions options;
  // A ".doc" file reaches the OASYS reader only because docReader is set to kOasys. Its EC 40 pair
  // then maps through the extended table.
  options.docReader = DocReaderChoice::kOasys;
  DocumentConverter converter(Formats());
  EXPECT_EQ(converter.Convert(path, options), "\xFA\x55" "abc");
  EXPECT_TRUE(converter.Handled());
  const std::string oas = dir.Write("cells.oas", ob::OasFile(B("$\"")));
  ConvertOptions defaults;
  // A ".oas" file needs no option; default options still route it to the OASYS reader.
  EXPECT_EQ(converter.Convert(oas, defaults), "\x82\xA0");
}

}  // namespace
}  // namespace scrivo
