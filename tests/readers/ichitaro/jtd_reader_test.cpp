// Whole Ichitaro files: the compound family with its extra streams, the block
// family, and the extension deciding the decoder.
#include <gtest/gtest.h>

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "converter/readers/ichitaro/jtd_reader.h"
#include "tests/readers/ichitaro/ichitaro_builder.h"
#include "tests/support/compound_file_writer.h"
#include "tests/support/fixture_files.h"

namespace scrivo {
namespace {

namespace ib = testsupport::ichitaro;
using ib::Units;

// The file name's extension picks the family, and `marks` is passed straight to the reader.
ReadResult ReadAs(const std::string& name, const ib::Bytes& bytes, bool marks = true) {
  return JtdReader().Read(InputFile::FromBytes(name, bytes), marks);
}

// A failure with this reason.
::testing::AssertionResult FailsWith(const ReadResult& result, std::string_view reason) {
  // A read that succeeded is reported with its whole result, and a different failure with its
  // actual reason, so a mismatch shows what came back.
  if (!result.Failed()) return ::testing::AssertionFailure() << "read: " << result;
  if (result.error != reason) return ::testing::AssertionFailure() << "failed: " << result.error;
  return ::testing::AssertionSuccess();
}

// A "\005SummaryInformation" stream with a title and an author (code page 1252).
ib::Bytes SummaryStream(std::string_view title, std::string_view author) {
  ib::Bytes values;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> table;
  const auto text = [&](std::uint32_t id, std::string_view s) {
    // Offsets count from the section start: 8 bytes of size and count, two 8-byte table entries
    // for the two properties, then the values written so far.
    table.push_back({id, static_cast<std::uint32_t>(8 + 2 * 8 + values.size())});
    testsupport::AppendU32le(values, 0x1E);
    // The byte count includes the terminating zero, and each value is padded to a 4-byte boundary.
    testsupport::AppendU32le(values, static_cast<std::uint32_t>(s.size() + 1));
    values.insert(values.end(), s.begin(), s.end());
    values.push_back(0);
    while (values.size() % 4) values.push_back(0);
  };
  // Property 2 carries the title and 4 the author.
  text(2, title);
  text(4, author);
  ib::Bytes stream;
  // Property set header: byte order, version, system identifier, a zero class id, then one
  // section.
  testsupport::AppendU16le(stream, 0xFFFE);
  testsupport::AppendU16le(stream, 0);
  testsupport::AppendU32le(stream, 0x00020006);
  stream.insert(stream.end(), 16, 0);
  testsupport::AppendU32le(stream, 1);
  const std::uint8_t id[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                               0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
  stream.insert(stream.end(), id, id + 16);
  // The section starts at byte 48, right after this offset field: 2 + 2 + 4 + 16 + 4 + 16 + 4.
  testsupport::AppendU32le(stream, 48);
  // The section size counts its size and count fields, the table and the values.
  testsupport::AppendU32le(stream, static_cast<std::uint32_t>(8 + 8 * table.size() + values.size()));
  testsupport::AppendU32le(stream, static_cast<std::uint32_t>(table.size()));
  for (const auto& [property, at] : table) {
    testsupport::AppendU32le(stream, property);
    testsupport::AppendU32le(stream, at);
  }
  stream.insert(stream.end(), values.begin(), values.end());
  return stream;
}

// A one-chunk text stream with its true count and total.
ib::Bytes Stream(std::u16string_view text) { return ib::TextStream({{Units().Text(text)}}); }

TEST(JtdReader, CompoundDocuments) {
  const ib::Bytes body = ib::TextStream({{Units().Text(u"\u672C\u6587").LineEnd().Text(u"body")}});
  const std::string bodyText = "\xE6\x9C\xAC\xE6\x96\x87\r\nbody";  // 本文
  struct Case {
    const char* name;
    ib::Bytes file;
    std::string expected;
    std::string error = {};  // when it fails
  };
  // With both extras the result is the body, a line feed, then "box" and "note" each ending in a
  // line feed. An extra stream that is present but undecodable, or decodes to nothing, adds
  // nothing, while a bad body header fails the whole read.
  const Case cases[] = {
      {"body only", ib::CompoundDocument(body), bodyText},
      {"body, layout box and footnote", ib::CompoundDocument(body, Stream(u"box"), Stream(u"note")),
       bodyText + "\nbox\nnote\n"},
      {"footnote only", ib::CompoundDocument(body, {}, Stream(u"note")), bodyText + "\nnote\n"},
      {"undecodable extra stream is left out", ib::CompoundDocument(body, {'x', 'y'}, Stream(u"note")),
       bodyText + "\nnote\n"},
      {"empty extra text is left out", ib::CompoundDocument(body, Stream(u""), {}), bodyText},
      {"body with the wrong header", ib::CompoundDocument({'x', 'y'}, Stream(u"box")), "",
       "not an Ichitaro document: the DocumentText stream has no SsmgV.01 header"},
      {"no DocumentText stream",
       testsupport::BuildCompoundFile({{u"Footnote", Stream(u"note")}}).bytes, "",
       "not an Ichitaro document: no DocumentText stream"},
      {"a broken compound file", ib::Bytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, "",
       "damaged compound file: not a compound file (bad signature)"},
      {"plain text under the name", testsupport::Bytes("Dear reader, ..."), "",
       "not an Ichitaro document: no SsmgV.01 header"},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadAs("a.jtd", c.file);
    // Successes must also be whole: none of these documents is cut short.
    if (c.error.empty()) {
      EXPECT_EQ(result, c.expected) << c.name;
      EXPECT_FALSE(result.Partial()) << c.name;
    } else {
      EXPECT_TRUE(FailsWith(result, c.error)) << c.name;
    }
  }
}

// The text limit falls inside a character: the text stops before it, in
// UTF-8 and in Shift_JIS alike, and the result says it is partial.
TEST(JtdReader, TextLimitCutsOnACharacterBoundary) {
  // The body 本文 is 6 UTF-8 bytes or 4 Shift_JIS bytes, and the layout box 日本 follows after a line
  // feed; each limit counts bytes of output in the chosen encoding.
  const ib::Bytes file = ib::CompoundDocument(Stream(u"\u672C\u6587"), Stream(u"\u65E5\u672C"));
  struct Case {
    bool shiftJis;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {false, 4, "\xE6\x9C\xAC"},                       // 本 of 本文
      {false, 8, "\xE6\x9C\xAC\xE6\x96\x87\n"},       // the body and its line feed
      {false, 9, "\xE6\x9C\xAC\xE6\x96\x87\n"},       // not two bytes of 日
      {true, 3, "\x96\x7B"},
      {true, 8, "\x96\x7B\x95\xB6\n\x93\xFA"},         // not the lead byte of 本
  };
  // With limit 9 the body and line feed take 7 bytes and 日 needs 3 more, so output stops at 7; in
  // Shift_JIS, limit 8 fits 本文, the line feed and 日 (7 bytes) but only the lead byte of the next
  // 本.
  for (const Case& c : cases) {
    JtdReader reader;
    reader.SetLimit(c.limit);
    // The third argument asks for Shift_JIS output instead of UTF-8.
    const ReadResult result = reader.Read(InputFile::FromBytes("a.jtd", file), true, c.shiftJis);
    EXPECT_EQ(result, c.expected) << c.limit;
    EXPECT_TRUE(result.Partial()) << c.limit;
  }
}

TEST(JtdReader, MetadataFromTheSummaryStream) {
  // The summary stream sits beside DocumentText; its title and author reach the metadata while the
  // text stays "body".
  const ib::Bytes file = testsupport::BuildCompoundFile({{u"DocumentText", Stream(u"body")},
                                                          {u"\u0005SummaryInformation", SummaryStream("Minutes", "Sato")}})
                             .bytes;
  const ReadResult result = ReadAs("a.jtd", file);
  EXPECT_EQ(result, "body");
  EXPECT_EQ(result.metadata.title, "Minutes");
  EXPECT_EQ(result.metadata.author, "Sato");
}

TEST(JtdReader, LargeBodyIsDecodedWhereItLies) {
  // A body beyond the mini-stream cut-off lies in the file's own sectors.
  Units units;
  std::string expected;
  // Each line is 7 text units and a line end, 16 bytes, so 600 lines make 9600 bytes of units,
  // past the 4096-byte mini-stream cut-off of compound files.
  for (int i = 0; i < 600; ++i) {
    units.Text(u"\u672C\u6587 text").LineEnd();
    expected += "\xE6\x9C\xAC\xE6\x96\x87 text\r\n";
  }
  const ib::Bytes file = ib::CompoundDocument(ib::TextStream({{units}}), Stream(u"box"), Stream(u"note"));
  // The small extras still follow the large body, so both storage paths are read from one file.
  EXPECT_EQ(ReadAs("a.jtd", file), expected + "\nbox\nnote\n");
}

TEST(JtdReader, FieldMarksOption) {
  // Item type 1 wraps "a": marks on give both brackets, marks off drop the opening mark and turn
  // the closing mark into a space.
  const ib::Bytes file = ib::CompoundDocument(ib::TextStream({{Units().Item(1, u"x").Text(u"a").Close()}}));
  // 1 and 0 convert to the bool `marks`.
  EXPECT_EQ(ReadAs("a.jtd", file, 1), "[a]");
  EXPECT_EQ(ReadAs("a.jtd", file, 0), "a ");
}

TEST(JtdReader, ExtensionChoosesTheDecoder) {
  const ib::Bytes stream = Stream(u"plain");
  const ib::Bytes block = ib::BlockDocument({ib::Sjis("\u30D6\u30ED\u30C3\u30AF block")}).bytes;
  const std::string blockText = "\xE3\x83\x96\xE3\x83\xAD\xE3\x83\x83\xE3\x82\xAF block";  // ブロック
  // Names match without regard to case, as "a.JTT" shows, and these four extensions accept a bare
  // SsmgV.01 stream that is not a compound file.
  for (const char* name : {"a.jtd", "a.JTT", "a.jfw", "a.jvw"}) {
    EXPECT_EQ(ReadAs(name, stream), "plain") << name;  // a bare text stream, not a compound file
  }
  // These four names, "a.JUW" included, go to the block decoder and yield its Shift_JIS text as
  // UTF-8.
  for (const char* name : {"a.jbw", "a.JUW", "a.jaw", "a.jtw"}) EXPECT_EQ(ReadAs(name, block), blockText) << name;
  // A compound file named as a block document fails the block signature.
  EXPECT_TRUE(FailsWith(ReadAs("a.jbw", ib::CompoundDocument(stream)), "not an Ichitaro block document: no DOC signature"));
  // A block document under a compound name fails the SsmgV.01 header check; the block decoder is
  // not tried.
  EXPECT_TRUE(FailsWith(ReadAs("a.jtd", block), "not an Ichitaro document: no SsmgV.01 header"));
  // Under another name (one the content led to) it is a compound document.
  EXPECT_EQ(ReadAs("a.doc", ib::CompoundDocument(stream)), "plain");
}

TEST(JtdReader, BlockDocumentsFailOrArePartialWithTheirReason) {
  const ib::Bytes block = ib::BlockDocument({ib::Sjis("block text")}).bytes;
  ib::Bytes cutHeader = block;
  // 0xE5 bytes end inside the 16-bit field at 0xE4, one of the layout fields the builder writes
  // from 0xE2 to 0xE9.
  cutHeader.resize(0xE5);
  EXPECT_TRUE(FailsWith(JtdReader().ReadBlockDocument(InputFile::FromBytes("a.jbw", cutHeader)),
                        "truncated: the header ends before its block layout"));
  EXPECT_TRUE(FailsWith(JtdReader().ReadBlockDocument(InputFile::FromBytes("a.jbw", testsupport::Bytes("plain text"))),
                        "not an Ichitaro block document: no DOC signature"));
  // The text's length field names more than its block chain holds.
  const ib::Bytes cutText = ib::BlockDocument({.text = ib::Sjis("block text"), .declaredLength = 1000}).bytes;
  // The text still comes back from what the chain holds, the result is partial, and rfind at
  // position 0 checks that the first warning starts with the given prefix.
  const ReadResult partial = JtdReader().ReadBlockDocument(InputFile::FromBytes("a.jbw", cutText));
  EXPECT_EQ(partial, "block text");
  EXPECT_TRUE(partial.Partial());
  ASSERT_FALSE(partial.warnings.empty());
  EXPECT_EQ(partial.warnings[0].rfind("truncated: the text block chain holds ", 0), 0u) << partial.warnings[0];
  // The same text with its true length is whole, so the partial result comes only from the length
  // field.
  const ReadResult whole = JtdReader().ReadBlockDocument(InputFile::FromBytes("a.jbw", block));
  EXPECT_EQ(whole, "block text");
  EXPECT_FALSE(whole.Partial());
}

TEST(JtdReader, ConverterReadsIchitaroFiles) {
  // Files go through the converter and the format registry from a path on disk, so routing by
  // extension is exercised end to end.
  testsupport::TempDir dir;
  ConvertOptions options;
  DocumentConverter converter(Formats());
  EXPECT_EQ(converter.Convert(dir.Write("letter.jtd", ib::CompoundDocument(Stream(u"hello"))), options), "hello");
  EXPECT_TRUE(converter.Handled());
  EXPECT_EQ(converter.Convert(dir.Write("old.jbw", ib::BlockDocument({ib::Sjis("old")}).bytes), options), "old");
}

// Compound documents hold UTF-16: UTF-8 for Unicode output, Shift_JIS for the
// Japanese encodings; block documents hold Shift_JIS and hand it over as it
// is. Either way the Japanese output takes no detour.
TEST(JtdReader, EachFamilyHandsOverItsOwnEncoding) {
  testsupport::TempDir dir;
  ConvertOptions options;
  DocumentConverter converter(Formats());
  const std::string jtd = dir.Write("a.jtd", ib::CompoundDocument(Stream(u"\u65E5\u00E9\u00A7")));
  // Default options give Shift_JIS output.
  const auto sjis = converter.Convert(jtd, options);
  ASSERT_TRUE(sjis);
  EXPECT_EQ(sjis.encoding, TextEncoding::kShiftJis);
  EXPECT_EQ(sjis, "\x93\xFA?\x81\x98");  // é has no Shift_JIS form, § has
  options.unicodeOutput = true;
  const auto compound = converter.Convert(jtd, options);
  ASSERT_TRUE(compound);
  EXPECT_EQ(compound.encoding, TextEncoding::kUtf8);
  EXPECT_EQ(compound, "\xE6\x97\xA5\xC3\xA9\xC2\xA7");
  // The option is reset so the block file is read with Unicode output off, and its Shift_JIS bytes
  // must arrive unchanged: 日 as 0x93 0xFA.
  options.unicodeOutput = false;
  const auto block =
      converter.Convert(dir.Write("b.jbw", ib::BlockDocument({ib::Sjis("\u65E5 block")}).bytes), options);
  ASSERT_TRUE(block);
  EXPECT_EQ(block.encoding, TextEncoding::kShiftJis);
  EXPECT_EQ(block, "\x93\xFA block");
}

}  // namespace
}  // namespace scrivo
