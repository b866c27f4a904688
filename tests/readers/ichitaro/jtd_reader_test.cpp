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

ExtractedText ReadAs(const std::string& name, const ib::Bytes& bytes, int marks = 1) {
  return JtdReader().Read(InputFile::FromBytes(name, bytes), marks);
}

ib::Bytes Stream(std::u16string_view text) { return ib::TextStream({{Units().Text(text)}}); }

TEST(JtdReader, CompoundDocuments) {
  const ib::Bytes body = ib::TextStream({{Units().Text(u"\u672C\u6587").LineEnd().Text(u"body")}});
  const std::string bodyText = "\xE6\x9C\xAC\xE6\x96\x87\r\nbody";  // 本文
  struct Case {
    const char* name;
    ib::Bytes file;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"body only", ib::CompoundDocument(body), bodyText},
      {"body, layout box and footnote", ib::CompoundDocument(body, Stream(u"box"), Stream(u"note")),
       bodyText + "\nbox\nnote\n"},
      {"footnote only", ib::CompoundDocument(body, {}, Stream(u"note")), bodyText + "\nnote\n"},
      {"undecodable extra stream is left out", ib::CompoundDocument(body, {'x', 'y'}, Stream(u"note")),
       bodyText + "\nnote\n"},
      {"empty extra text is left out", ib::CompoundDocument(body, Stream(u""), {}), bodyText},
      {"body with the wrong header", ib::CompoundDocument({'x', 'y'}, Stream(u"box")), std::nullopt},
      {"no DocumentText stream",
       testsupport::BuildCompoundFile({{u"Footnote", Stream(u"note")}}).bytes, std::nullopt},
      {"a broken compound file", ib::Bytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAs("a.jtd", c.file), c.expected) << c.name;
}

TEST(JtdReader, LargeBodyIsDecodedWhereItLies) {
  // A body beyond the mini-stream cut-off lies in the file's own sectors.
  Units units;
  std::string expected;
  for (int i = 0; i < 600; ++i) {
    units.Text(u"\u672C\u6587 text").LineEnd();
    expected += "\xE6\x9C\xAC\xE6\x96\x87 text\r\n";
  }
  const ib::Bytes file = ib::CompoundDocument(ib::TextStream({{units}}), Stream(u"box"), Stream(u"note"));
  EXPECT_EQ(ReadAs("a.jtd", file), expected + "\nbox\nnote\n");
}

TEST(JtdReader, FieldMarksOption) {
  const ib::Bytes file = ib::CompoundDocument(ib::TextStream({{Units().Item(1, u"x").Text(u"a").Close()}}));
  EXPECT_EQ(ReadAs("a.jtd", file, 1), "[a]");
  EXPECT_EQ(ReadAs("a.jtd", file, 0), "a ");
}

TEST(JtdReader, ExtensionChoosesTheDecoder) {
  const ib::Bytes stream = Stream(u"plain");
  const ib::Bytes block = ib::BlockDocument({ib::Sjis("\u30D6\u30ED\u30C3\u30AF block")}).bytes;
  const std::string blockText = "\xE3\x83\x96\xE3\x83\xAD\xE3\x83\x83\xE3\x82\xAF block";  // ブロック
  for (const char* name : {"a.jtd", "a.JTT", "a.jfw", "a.jvw"}) {
    EXPECT_EQ(ReadAs(name, stream), "plain") << name;  // a bare text stream, not a compound file
  }
  for (const char* name : {"a.jbw", "a.JUW", "a.jaw", "a.jtw"}) EXPECT_EQ(ReadAs(name, block), blockText) << name;
  // A compound file named as a block document fails the block signature.
  EXPECT_EQ(ReadAs("a.jbw", ib::CompoundDocument(stream)), std::nullopt);
  EXPECT_EQ(ReadAs("a.jtd", block), std::nullopt);
}

TEST(JtdReader, ConverterReadsIchitaroFiles) {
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
  const auto sjis = converter.Convert(jtd, options);
  ASSERT_TRUE(sjis);
  EXPECT_EQ(sjis.encoding, TextEncoding::kShiftJis);
  EXPECT_EQ(sjis, "\x93\xFA?\x81\x98");  // é has no Shift_JIS form, § has
  options.unicodeOutput = true;
  const auto compound = converter.Convert(jtd, options);
  ASSERT_TRUE(compound);
  EXPECT_EQ(compound.encoding, TextEncoding::kUtf8);
  EXPECT_EQ(compound, "\xE6\x97\xA5\xC3\xA9\xC2\xA7");
  options.unicodeOutput = false;
  const auto block =
      converter.Convert(dir.Write("b.jbw", ib::BlockDocument({ib::Sjis("\u65E5 block")}).bytes), options);
  ASSERT_TRUE(block);
  EXPECT_EQ(block.encoding, TextEncoding::kShiftJis);
  EXPECT_EQ(block, "\x93\xFA block");
}

}  // namespace
}  // namespace scrivo
