#include "converter/readers/powerpoint/powerpoint_reader.h"

#include <gtest/gtest.h>

#include "converter/core/document_converter.h"
#include "platform/cp932/cp932.h"
#include "tests/readers/powerpoint/ppt_records.h"
#include "tests/support/fixture_files.h"

namespace scrivo {
namespace {

using namespace ppttest;

struct StreamCase {
  const char* what;
  Bytes stream;
  std::string text;
};

TEST(PowerPointReaderTest, ExtractsTextAtomsInStorageOrder) {
  const Bytes title = Chars(u"Title");
  const StreamCase cases[] = {
      {"empty stream", {}, ""},
      {"UTF-16 and 8-bit atom", Join({Chars(u"Title"), Latin("Body")}), "Title\r\nBody\r\n"},
      {"double-byte atom keeps its break", Join({Chars(u"日本語"), Chars(u"題")}),
       "\x93\xFA\x96\x7B\x8C\xEA\r\n\x91\xE8\r\n"},
      {"paragraph and line breaks", Join({Chars(u"a\rb\vc"), Latin("d\re\vf")}),
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n"},
      {"character without CP932 form", Chars(u"caf\u00E9 \U0001F600!"), "caf? ?!\r\n"},
      {"lone and reversed surrogates", Chars(std::u16string{u'a', 0xD800, u'b', 0xDC00, 0xD800, u'c'}), "a?b??c\r\n"},
      {"8-bit atom holds Latin-1 characters", Latin("2\xD7" "3 \xE9t\xE9"), "2\x81\x7E" "3 ?t?\r\n"},
      {"NUL units are no text", Chars(std::u16string(u"a\0b", 3)), "ab\r\n"},
      {"empty atoms keep their break", Join({Chars(u""), Latin("")}), "\r\n\r\n"},
      {"odd UTF-16 length drops the last byte",
       Atom(kTextChars, {'O', 0, 'K', 0, 'x'}), "OK\r\n"},
      {"slides, notes and masters in storage order",
       Container(kDocument, {Container(kSlide, {Chars(u"Slide")}),
                             Container(kNotes, {Latin("Notes")}),
                             Container(kMainMaster, {Chars(u"Master")})}),
       "Slide\r\nNotes\r\nMaster\r\n"},
      {"other atoms are skipped with their body",
       Join({Atom(kCString, {'X', 0, 'Y', 0}), Atom(0x0FA1, {1, 0, 0, 0, 0, 0}), Chars(u"Kept")}),
       "Kept\r\n"},
      {"atom claiming more than remains ends the walk",
       Join({Chars(u"Before"), Header(kTextBytes, false, 100), testsupport::Bytes("short")}),
       "Before\r\n"},
      {"container claiming more than remains ends the walk",
       Join({Latin("Before"), Header(kSlide, true, 0xFFFFFFFF), Latin("After")}), "Before\r\n"},
      {"a 4 GiB atom ends the walk", Join({Header(kTextChars, false, 0xFFFFFFFF), title}), ""},
      {"trailing bytes shorter than a header", Join({title, Bytes{1, 2, 3}}), "Title\r\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(ExtractPptText(c.stream), c.text) << c.what;
  }
}

TEST(PowerPointReaderTest, ReadsTheStreamOfACompoundFile) {
  struct FileCase {
    const char* what;
    Bytes file;
    std::optional<std::string> text;
  };
  const Bytes stream = Join({Chars(u"Title"), Latin("Body")});
  Bytes truncated = Presentation(stream);
  truncated.resize(600);
  Bytes big;  // beyond the mini-stream cutoff, so in regular sectors
  for (int i = 0; i < 400; ++i) big = Join({big, Latin("line")});
  std::string bigText;
  for (int i = 0; i < 400; ++i) bigText += "line\r\n";
  const FileCase cases[] = {
      {"presentation", Presentation(stream), "Title\r\nBody\r\n"},
      {"large stream", Presentation(big), bigText},
      {"not a compound file", testsupport::Bytes("Title Body, but plain text"), std::nullopt},
      {"empty file", {}, std::nullopt},
      {"compound file without the stream",
       testsupport::BuildCompoundFile({{u"Pictures", testsupport::Bytes("x")}}).bytes, ""},
      {"stream name in other case",
       testsupport::BuildCompoundFile({{u"powerpoint document", stream}}).bytes,
       "Title\r\nBody\r\n"},
      {"truncated compound file", truncated, std::nullopt},
  };
  for (const FileCase& c : cases) {
    EXPECT_EQ(PowerPointReader().Read(InputFile::FromBytes("x.ppt", c.file)), c.text) << c.what;
  }
}

TEST(PowerPointReaderTest, BrokenStreamChainIsAFailure) {
  auto image = testsupport::BuildCompoundFile({{u"PowerPoint Document", Bytes(5000, 0)}});
  // Point the stream's first sector at itself: a loop in its chain.
  const std::uint32_t first = image.streamStart[0];
  testsupport::PutU32le(image.bytes, image.FatEntryOffset(first), first);
  EXPECT_EQ(PowerPointReader().Read(InputFile::FromBytes("x.ppt", image.bytes)), std::nullopt);
}

TEST(PowerPointReaderTest, ConverterSendsPptFilesHere) {
  ConvertOptions options;
  DocumentConverter converter;
  const auto text = converter.Dispatch(
      InputFile::FromBytes("/tmp/Slides.PPT", Presentation(Chars(u"Hello"))), options);
  EXPECT_EQ(text, "Hello\r\n");
  EXPECT_EQ(options.handled, 1);
}

TEST(PowerPointReaderTest, ReadsAPresentationMadeByLibreOffice) {
  ConvertOptions options;
  DocumentConverter converter;
  const auto text = converter.Convert(TEST_FIXTURE_DIR "/slides.ppt", options);
  ASSERT_TRUE(text) << converter.LastError();
  EXPECT_EQ(platform::cp932::ToUtf8(text->bytes), testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/slides.txt"));
}

}  // namespace
}  // namespace scrivo
