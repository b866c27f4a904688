#include "converter/readers/powerpoint/powerpoint_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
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
      {"double-byte atom keeps its break", Join({Chars(u"日本語"), Chars(u"題")}), "日本語\r\n題\r\n"},
      {"paragraph and line breaks", Join({Chars(u"a\rb\vc"), Latin("d\re\vf")}),
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n"},
      {"characters beyond Shift_JIS", Chars(u"caf\u00E9 \u20AC \U0001F600!"), "caf\u00E9 \u20AC \U0001F600!\r\n"},
      {"lone and reversed surrogates", Chars(std::u16string{u'a', 0xD800, u'b', 0xDC00, 0xD800, u'c'}),
       "a\uFFFDb\uFFFD\uFFFDc\r\n"},
      {"8-bit atom holds Latin-1 characters", Latin("2\xD7" "3 \xE9t\xE9"), "2\u00D73 \u00E9t\u00E9\r\n"},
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
    EXPECT_EQ(ReadPptStream(c.stream), c.text) << c.what;
  }
}

// ASCII goes over four units at a time: other characters at every place
// around such a run come out whole.
TEST(PowerPointReaderTest, CharactersAtEveryAlignment) {
  for (std::size_t before = 0; before < 9; ++before) {
    const std::u16string ascii(before, u'a');
    const std::string expected = std::string(before, 'a') + "é日𝐀\uFFFD" + std::string(before, 'a') + "\r\n";
    const std::u16string units = ascii + u"é日\U0001D400" + char16_t{0xDC00} + ascii;
    EXPECT_EQ(ReadPptStream(Chars(units)), expected) << before;
  }
}

// Only records that are containers by their type are entered: PowerPoint
// 2007 marks round-trip atoms holding zip packages with the container
// version, and reading a zip as records loses the rest of the deck.
TEST(PowerPointReaderTest, EntersOnlyContainersByType) {
  // The start of a zip: local file header, version 20, flags 6, deflate.
  static constexpr char kZip[] = "PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00 zip data here";
  const Bytes zip = testsupport::Bytes(std::string_view(kZip, sizeof kZip - 1));
  const StreamCase cases[] = {
      {"round-trip atom with container version holding a zip",
       Join({HeaderWith(0x0428, 0xF, 0, zip), Chars(u"After")}), "After\r\n"},
      {"theme atom with container version",
       Container(kMainMaster, {HeaderWith(0x040E, 0xF, 0, zip), Chars(u"Master")}), "Master\r\n"},
      {"unknown type marked as container whose body is no records",
       Join({HeaderWith(0x7777, 0xF, 0, zip), Latin("Kept")}), "Kept\r\n"},
      {"unknown type marked as container holding records",
       HeaderWith(0x7777, 0xF, 0, Join({Chars(u"Inside"), Latin("Too")})), "Inside\r\nToo\r\n"},
      {"known container without the container version",
       HeaderWith(kSlide, 0, 0, Chars(u"Slide")), "Slide\r\n"},
      {"text box in a drawing",
       HeaderWith(0x040C, 0xF, 0, HeaderWith(0xF002, 0xF, 0, HeaderWith(0xF00D, 0xF, 0, Chars(u"Box")))),
       "Box\r\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(ReadPptStream(c.stream), c.text) << c.what;
  }
}

// Slides moved in PowerPoint stay where they were stored; the slide list
// (through the persist directory) says the order a reader sees them in.
TEST(PowerPointReaderTest, SlidesComeInTheSlideListOrder) {
  const Bytes notes = Container(kNotes, {Chars(u"Notes")});
  const StreamCase cases[] = {
      {"stored in order", Deck({u"One", u"Two", u"Three"}, {0, 1, 2}), "One\r\nTwo\r\nThree\r\n"},
      {"moved slides", Deck({u"Three", u"One", u"Two"}, {1, 2, 0}), "One\r\nTwo\r\nThree\r\n"},
      {"notes stay after the slides", Deck({u"B", u"A"}, {1, 0}, notes), "A\r\nB\r\nNotes\r\n"},
      {"a slide missing from the list keeps its place", Deck({u"Old", u"B", u"A"}, {2, 1}),
       "Old\r\nA\r\nB\r\n"},
      {"a slide listed twice comes once", Deck({u"A", u"B"}, {1, 0, 1}), "B\r\nA\r\n"},
      {"no user edit: storage order",
       Join({Container(kSlide, {Chars(u"Second")}), Container(kSlide, {Chars(u"First")})}),
       "Second\r\nFirst\r\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(ReadPptStream(c.stream), c.text) << c.what;
  }
  // Hostile links: a persist directory pointing nowhere, an edit chain that
  // loops, a slide list naming the document itself.
  Bytes looping = Deck({u"A", u"B"}, {1, 0});
  const std::size_t editBody = looping.size() - 28;
  testsupport::PutU32le(looping, editBody + 8, static_cast<std::uint32_t>(editBody - 8));
  Bytes nowhere = Deck({u"A", u"B"}, {1, 0});
  testsupport::PutU32le(nowhere, editBody + 12, 0xFFFFFFF0u);
  const StreamCase hostile[] = {
      {"edit chain loops back to itself", looping, "B\r\nA\r\n"},
      {"persist directory outside the stream", nowhere, "A\r\nB\r\n"},
  };
  for (const StreamCase& c : hostile) {
    EXPECT_EQ(ReadPptStream(c.stream), c.text) << c.what;
  }
}

// PowerPoint keeps the text of a slide's placeholders in the document's
// slide list, with a reference to it in the slide's drawing, and the text of
// other shapes (diagrams, text boxes) in the drawing: each slide's text comes
// together, in slide order, placeholders where the drawing shows them.
TEST(PowerPointReaderTest, PlaceholderTextsOfTheSlideListGoWithTheirSlides) {
  const Bytes zero = Drawing(Join({Shape(OutlineRef(0)), Shape(Chars(u"Diagram zero"))}));
  const Bytes one = Drawing(Join({Shape(OutlineRef(0)), Shape(Chars(u"Diagram one")), Shape(OutlineRef(1))}));
  const StreamCase cases[] = {
      {"moved slides with placeholders and diagrams",
       DeckOf({zero, one}, {1, 0}, {{u"Title one", u"Body one"}, {u"Title zero"}}),
       "Title one\r\nDiagram one\r\nBody one\r\nTitle zero\r\nDiagram zero\r\n"},
      {"a placeholder text the drawing does not show comes first",
       DeckOf({Drawing(Shape(Chars(u"Drawn")))}, {0}, {{u"Listed"}}), "Listed\r\nDrawn\r\n"},
      {"references out of range or repeated",
       DeckOf({Drawing(Join({Shape(OutlineRef(7)), Shape(OutlineRef(0)), Shape(OutlineRef(0))}))}, {0},
              {{u"Once"}}),
       "Once\r\n"},
      {"texts of a slide that cannot be found stay where the list is",
       DeckOf({Chars(u"Stored")}, {0, 5}, {{u"Listed"}, {u"Orphan"}}), "Orphan\r\nListed\r\nStored\r\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(ReadPptStream(c.stream), c.text) << c.what;
  }
}

// A fast save appends new versions of the parts it changed; the earlier
// versions stay in the stream and are no longer part of the presentation.
TEST(PowerPointReaderTest, EarlierSavesAreLeftOut) {
  const Bytes first = Deck({u"A", u"B"}, {0, 1});
  const Bytes edited = Container(kSlide, {Chars(u"A edited")});
  const Bytes moved = Container(kDocument, {SlideList({3, 2})});
  const StreamCase cases[] = {
      {"a slide edited", SaveAgain(first, {{2, edited}}), "A edited\r\nB\r\n"},
      {"slides moved", SaveAgain(first, {{1, moved}}), "B\r\nA\r\n"},
      {"slides moved, then one edited", SaveAgain(SaveAgain(first, {{1, moved}}), {{2, edited}}),
       "B\r\nA edited\r\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(ReadPptStream(c.stream), c.text) << c.what;
  }
}

// The `*` of a slide number, date, header or footer is a field's stand-in,
// not text: masters and notes pages give no line for such placeholders.
TEST(PowerPointReaderTest, FieldStandInsAreNoText) {
  const StreamCase cases[] = {
      {"slide number placeholder of a master",
       Container(kMainMaster, {Drawing(Join({Shape(Chars(u"Master title")),
                                             Shape(Join({TextHeader(), Chars(u"*"), Field(kSlideNumberField, 0)}))}))}),
       "Master title\r\n"},
      {"date placeholder with its paragraph end",
       Drawing(Shape(Join({Chars(u"*\r"), Field(kGenericDateField, 0)}))), ""},
      {"8-bit stand-in", Drawing(Shape(Join({Latin("*"), Field(kSlideNumberField, 0)}))), ""},
      {"a field within text", Drawing(Shape(Join({Chars(u"Page *"), Field(kSlideNumberField, 5)}))),
       "Page \r\n"},
      {"an asterisk that is no field", Drawing(Shape(Chars(u"*"))), "*\r\n"},
      {"a field pointing at other text", Drawing(Shape(Join({Chars(u"a*b"), Field(kSlideNumberField, 0)}))),
       "a*b\r\n"},
      {"a field belongs to the text before it",
       Drawing(Shape(Join({Chars(u"*"), TextHeader(), Chars(u"*"), Field(kSlideNumberField, 0)}))), "*\r\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(ReadPptStream(c.stream), c.text) << c.what;
  }
}

TEST(PowerPointReaderTest, CutRecordsAndTheTextLimitMakeThePartialResult) {
  const ReadResult cut = ReadPptStream(Join({Chars(u"Before"), Header(kTextBytes, false, 100), testsupport::Bytes("short")}));
  EXPECT_EQ(cut, "Before\r\n");
  EXPECT_TRUE(cut.Partial());
  ASSERT_EQ(cut.warnings.size(), 1u);
  EXPECT_EQ(cut.warnings[0], "truncated: the record at byte 20 of the PowerPoint Document stream claims 100 bytes, 5 remain");

  // The limit falls inside the second character: the first stays whole.
  const ReadResult limited = ReadPptStream(Chars(u"日本語"), std::nullopt, 4);
  EXPECT_EQ(limited, "日");
  EXPECT_TRUE(limited.Partial());

  const ReadResult whole = ReadPptStream(Deck({u"A"}, {0}));
  EXPECT_FALSE(whole.Partial());
  EXPECT_EQ(whole.metadata.slides, 1);
}

// LibreOffice stores slides in slide order, and the text of shapes and
// groups in each slide's drawing; the summary holds the document's own data.
TEST(PowerPointReaderTest, DrawingsAndMetadataOfALibreOfficeDeck) {
  const ReadResult result = PowerPointReader().Read(
      InputFile::FromBytes("drawings.ppt", testsupport::Bytes(testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/drawings.ppt"))));
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result, testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/drawings.txt"));
  EXPECT_EQ(result.metadata.title, "Moved slides");
  EXPECT_EQ(result.metadata.subject, "Drawings with text");
  EXPECT_EQ(result.metadata.author, "Scrivo Tests");
  EXPECT_EQ(result.metadata.keywords, "ppt");
  EXPECT_EQ(result.metadata.created, "2024-03-01T09:30:00Z");
  EXPECT_EQ(result.metadata.modified, "2024-03-02T10:00:00Z");
  EXPECT_EQ(result.metadata.slides, 3);
}

// The LibreOffice deck with its first two slides swapped in the slide list
// (as moving a slide in PowerPoint does) gives them in the new order.
TEST(PowerPointReaderTest, MovedSlidesOfARealDeck) {
  std::string file = testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/slides.ppt");
  const std::string slideList("\x0F\x00\xF0\x0F", 4);  // SlideListWithText, instance 0
  const std::string persistAtom("\x00\x00\xF3\x03\x14\x00\x00\x00", 8);
  const std::size_t list = file.find(slideList);
  ASSERT_NE(list, std::string::npos);
  const std::size_t first = file.find(persistAtom, list);
  const std::size_t second = file.find(persistAtom, first + 1);
  ASSERT_NE(second, std::string::npos);
  for (std::size_t k = 8; k < 12; ++k) std::swap(file[first + k], file[second + k]);
  const auto text = PowerPointReader().Read(InputFile::FromBytes("moved.ppt", testsupport::Bytes(file)));
  ASSERT_TRUE(text) << text.error;
  const std::string original = testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/slides.txt");
  const std::size_t one = original.find("Quarterly Report");
  const std::size_t two = original.find("四半期報告");
  const std::size_t three = original.find("Mixed");
  const std::string expected = original.substr(0, one) + original.substr(two, three - two) +
                               original.substr(one, two - one) + original.substr(three);
  EXPECT_EQ(text, expected);
}

TEST(PowerPointReaderTest, ReadsTheStreamOfACompoundFile) {
  struct FileCase {
    const char* what;
    Bytes file;
    std::string text;   // when read
    std::string error;  // when it fails
  };
  const Bytes stream = Join({Chars(u"Title"), Latin("Body")});
  Bytes truncated = Presentation(stream);
  truncated.resize(600);
  Bytes big;  // beyond the mini-stream cutoff, so in regular sectors
  for (int i = 0; i < 400; ++i) big = Join({big, Latin("line")});
  std::string bigText;
  for (int i = 0; i < 400; ++i) bigText += "line\r\n";
  const FileCase cases[] = {
      {"presentation", Presentation(stream), "Title\r\nBody\r\n", ""},
      {"large stream", Presentation(big), bigText, ""},
      {"not a compound file", testsupport::Bytes("Title Body, but plain text"), "",
       "not a PowerPoint presentation: no compound file signature"},
      {"empty file", {}, "", "not a PowerPoint presentation: no compound file signature"},
      {"compound file without the stream",
       testsupport::BuildCompoundFile({{u"Pictures", testsupport::Bytes("x")}}).bytes, "",
       "not a PowerPoint presentation: no \"PowerPoint Document\" stream"},
      {"stream name in other case",
       testsupport::BuildCompoundFile({{u"powerpoint document", stream}}).bytes,
       "Title\r\nBody\r\n", ""},
      {"truncated compound file", truncated, "", "damaged compound file: FAT sector past the end"},
  };
  for (const FileCase& c : cases) {
    const ReadResult result = PowerPointReader().Read(InputFile::FromBytes("x.ppt", c.file));
    if (c.error.empty()) {
      EXPECT_EQ(result, c.text) << c.what;
      EXPECT_FALSE(result.Partial()) << c.what;
    } else {
      EXPECT_TRUE(result.Failed()) << c.what;
      EXPECT_EQ(result.error, c.error) << c.what;
    }
  }
}

TEST(PowerPointReaderTest, BrokenStreamChainIsAFailure) {
  auto image = testsupport::BuildCompoundFile({{u"PowerPoint Document", Bytes(5000, 0)}});
  // Point the stream's first sector at itself: a loop in its chain.
  const std::uint32_t first = image.streamStart[0];
  testsupport::PutU32le(image.bytes, image.FatEntryOffset(first), first);
  const ReadResult result = PowerPointReader().Read(InputFile::FromBytes("x.ppt", image.bytes));
  EXPECT_TRUE(result.Failed());
  EXPECT_EQ(result.error, "the \"PowerPoint Document\" stream cannot be read: chain loops");
}

TEST(PowerPointReaderTest, ConverterSendsPptFilesHere) {
  ConvertOptions options;
  DocumentConverter converter(Formats());
  const auto text = converter.Dispatch(
      InputFile::FromBytes("/tmp/Slides.PPT", Presentation(Chars(u"Hello"))), options);
  EXPECT_EQ(text, "Hello\r\n");
  EXPECT_TRUE(converter.Handled());
}

TEST(PowerPointReaderTest, ReadsAPresentationMadeByLibreOffice) {
  ConvertOptions options;
  DocumentConverter converter(Formats());
  const auto text = converter.Convert(TEST_FIXTURE_DIR "/slides.ppt", options);
  ASSERT_TRUE(text) << text.error;
  EXPECT_EQ(text.text, testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/slides.txt"));
}

// Every character of a deck made from the multi-script text comes through:
// Greek, Cyrillic, Polish, Chinese, Hangul, symbols and characters beyond
// the BMP, none of which Shift_JIS holds.
TEST(PowerPointReaderTest, KeepsEveryCharacterOfAMultiScriptDeck) {
  const auto text = PowerPointReader().Read(
      InputFile::FromBytes("multiscript.ppt", testsupport::Bytes(testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/multiscript.ppt"))));
  ASSERT_TRUE(text) << text.error;
  std::istringstream lines(testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/../../../support/multiscript.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_NE(text.text.find(line + "\r\n"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace scrivo
