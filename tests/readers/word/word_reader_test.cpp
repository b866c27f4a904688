#include "converter/readers/word/word_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/cp932/cp932.h"
#include "tests/readers/word/word_fixture_builder.h"
#include "tests/support/compound_file_writer.h"
#include "tests/support/fixture_files.h"

namespace scrivo {
namespace {

using namespace wordtest;
using namespace std::string_literals;
using testsupport::BuildCompoundFile;
using testsupport::Utf16;

constexpr std::uint32_t kText = 0x400;     // where the fixtures put their text
constexpr std::uint32_t k8Bit = 0x40000000;  // piece descriptor: 8-bit text at fc / 2

struct Result {
  ExtractedText text;
  std::string messages;
};

Result ReadBytes(const Bytes& bytes, const std::string& name = "x.doc") {
  std::ostringstream messages;
  WordReader reader(messages);
  Result r{reader.Read(InputFile::FromBytes(name, bytes)), messages.str()};
  return r;
}

// A Word 97 compound file: the text stream and the given table streams.
Bytes Word97(const Bytes& stream, const Bytes& table0, const Bytes* table1 = nullptr) {
  std::vector<testsupport::CompoundStream> streams{{Utf16("WordDocument"), stream},
                                                   {Utf16("0Table"), table0}};
  if (table1) streams.push_back({Utf16("1Table"), *table1});
  return BuildCompoundFile(streams).bytes;
}

// A stream whose Clx (at offset 0 of the table) is `clx`.
Bytes StreamWithClx(const Bytes& clx, std::uint16_t flags = 0) {
  FibFields fib;
  fib.flags = flags;
  fib.lcbClx = static_cast<std::uint32_t>(clx.size());
  return WordStream(fib);
}

TEST(WordReader, Word97PieceTables) {
  const Bytes hello = Utf16le(u"Hello\rWorld\x07");
  const Bytes japanese = Utf16le(u"日本語\r");
  struct Case {
    const char* name;
    Bytes clx;
    std::string text;  // UTF-8
    bool fastSaved = false;
  };
  const Case cases[] = {
      {"one UTF-16 piece", PieceList({{12, kText}}), "Hello\r\nWorld\t"},
      {"Japanese UTF-16 piece", PieceList({{4, kText + 0x100}}), "日本語\r\n"},
      {"8-bit Windows-1252 piece", PieceList({{4, k8Bit | (kText + 0x200) * 2}}), "“A”?"},
      {"pieces in order", PieceList({{4, kText + 0x100}, {5, kText}}), "日本語\r\nHello"},
      {"type 0 and type 1 entries first", Bytes{0, 0} + PropertyEntry(5) + PieceList({{5, kText}}),
       "Hello"},
      {"unknown entry", Bytes{7} + PieceList({{5, kText}}), "", true},
      {"no piece list", PropertyEntry(3), ""},
      {"piece list longer than the table", Bytes{2, 0xFF, 0xFF, 0, 0}, ""},
      {"piece outside the stream ends the text", PieceList({{5, kText}, {4, 0x7FFFFFF0}, {5, kText}}),
       "Hello"},
      {"8-bit piece outside the stream", PieceList({{5, kText}, {9, k8Bit | 0x3FFFFFF0}}), "Hello"},
      {"backwards piece ends the text",
       [] {
         Bytes clx = PieceList({{5, kText}, {5, kText}});
         testsupport::PutU32le(clx, 5 + 8, 2);  // cp[2] < cp[1]
         return clx;
       }(),
       "Hello"},
      {"piece larger than the stream", PieceList({{5, kText}, {0x10000000, kText}}), "Hello"},
  };
  for (const Case& c : cases) {
    Bytes stream = StreamWithClx(c.clx);
    Place(stream, kText, hello);
    Place(stream, kText + 0x100, japanese);
    Place(stream, kText + 0x200, Raw("\x93" "A\x94\xe9"));
    const Result r = ReadBytes(Word97(stream, c.clx));
    ASSERT_TRUE(r.text) << c.name;
    EXPECT_EQ(platform::cp932::ToUtf8(*r.text), c.text) << c.name;
    EXPECT_EQ(r.messages, c.fastSaved ? "Unknown type of 'fastsaved' format\n" : "") << c.name;
  }
}

TEST(WordReader, TableStreamChosenByFlag) {
  const Bytes clx0 = PieceList({{3, kText}});
  const Bytes clx1 = PieceList({{3, kText + 6}});
  for (const std::uint16_t flags : {0x0000, 0x0200}) {
    Bytes stream = StreamWithClx(clx0, flags);
    Place(stream, kText, Utf16le(u"abcxyz"));
    const Result r = ReadBytes(Word97(stream, clx0, &clx1));
    EXPECT_EQ(r.text, flags ? "xyz" : "abc");
  }
  // 1Table named but missing: no pieces to read.
  Bytes stream = StreamWithClx(clx0, 0x0200);
  EXPECT_EQ(ReadBytes(Word97(stream, clx0)).text, "");
}

TEST(WordReader, ClxPositionOutsideTheTable) {
  FibFields fib;
  fib.fcClx = 0xFFFFFFF0;
  fib.lcbClx = 0x100;
  const Bytes clx = PieceList({{3, kText}});
  EXPECT_EQ(ReadBytes(Word97(WordStream(fib), clx)).text, "");
}

TEST(WordReader, NativeTextByVersion) {
  struct Case {
    const char* name;
    FibFields fib;
    std::string text;
  };
  const auto fib = [](std::uint16_t nFib, std::uint16_t nProduct, std::uint32_t fcMin,
                      std::uint32_t fcMac, std::uint16_t flags = 0) {
    FibFields f;
    f.nFib = nFib;
    f.nProduct = nProduct;
    f.fcMin = fcMin;
    f.fcMac = fcMac;
    f.flags = flags;
    return f;
  };
  const Case cases[] = {
      {"Word 2", fib(45, 0, kText, kText + 6), "Word\r\n"},
      {"Word 6, 8-bit product", fib(101, 0xE063, kText, kText + 6), "Word\r\n"},
      {"Word 95, pairs exchanged", fib(104, 0x8000, kText, kText + 6), "oWdr\r\n"},
      {"Word 97 without table streams", fib(193, 0, kText, kText + 6), "\xec\xa5\xc1"},
      {"encrypted", fib(193, 0, kText, kText + 6, 0x0100), "encrypted file.\n"},
  };
  for (const Case& c : cases) {
    Bytes stream = WordStream(c.fib);
    Place(stream, kText, Raw("Word\r\n"));
    EXPECT_EQ(ReadBytes(stream).text, c.text) << c.name;
  }
}

TEST(WordReader, TextRangeOutsideTheStreamMeansTheWholeStream) {
  const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
      {kText, kText},                // empty
      {kText, 0xFFFFFFF0},           // end past the stream
      {kText + 8, kText},            // end before start
      {0xFFFFFF00, 0xFFFFFF10},      // short range far outside
  };
  for (const auto& [fcMin, fcMac] : ranges) {
    FibFields f;
    f.nFib = 45;
    f.fcMin = fcMin;
    f.fcMac = fcMac;
    Bytes stream = WordStream(f, 1024);
    Place(stream, kText, Raw("Word"));
    std::ostringstream ignored;
    WordReader reader(ignored);
    const std::string text = reader.ReadWordNative(stream, std::nullopt, std::nullopt);
    // The header's printable bytes and the text, nothing from outside.
    EXPECT_NE(text.find("Word"), std::string::npos) << fcMin << "-" << fcMac;
    EXPECT_LE(text.size(), stream.size());
  }
}

TEST(WordReader, WriteFiles) {
  const auto write = [](std::uint32_t fcMac, std::size_t size) {
    Bytes file = Raw("\x31\xbe\0\0\0\xab"s);
    file.resize(size, 'x');
    testsupport::PutU32le(file, 14, fcMac);
    Place(file, 128, Raw("Text"));
    return file;
  };
  struct Case {
    const char* name;
    Bytes file;
    std::size_t textSize;
    std::size_t at;  // where the text starts in the file
  };
  const Case cases[] = {
      {"text up to fcMac", write(132, 200), 4, 128},
      {"fcMac past the end", write(300, 200), 200, 0},
      {"fcMac before the text", write(100, 200), 200, 0},
      {"text longer than 64 KiB", write(128 + 70000, 70200), 70000, 128},
      {"header cut short", Raw("\x32\xbe\0\0\0\xab\1"s), 7, 0},
  };
  for (const Case& c : cases) {
    const Result r = ReadBytes(c.file, "x.wri");
    ASSERT_TRUE(r.text) << c.name;
    EXPECT_EQ(r.text->size(), c.textSize) << c.name;
    EXPECT_EQ(*r.text, std::string(c.file.begin() + c.at, c.file.begin() + c.at + c.textSize))
        << c.name;
  }
}

TEST(WordReader, OtherContent) {
  // Plain text, RTF and short files with a Word-like byte pass the checks in order.
  EXPECT_EQ(ReadBytes(Raw("just text\r\n")).text, "just text\r\n");
  EXPECT_EQ(ReadBytes(Raw("{\\rtf1\\par Hi}"), "x.wri").text, "\r\n Hi");
  Bytes shortWord(512, 'a');
  shortWord[1] = 0xA5;
  EXPECT_EQ(ReadBytes(shortWord).text, std::string(shortWord.begin(), shortWord.end()));
  // A compound file without the text stream is no Word document.
  const Bytes book = BuildCompoundFile({{Utf16("Workbook"), Raw("data")}}).bytes;
  EXPECT_EQ(ReadBytes(book).text, std::nullopt);
  // A compound file that is not well formed.
  Bytes broken = book;
  broken.resize(600);
  EXPECT_EQ(ReadBytes(broken).text, std::nullopt);
  EXPECT_EQ(ReadBytes(Raw("\xD0\xCF\x11\xE0 short")).text, std::nullopt);
}

// Documents made by LibreOffice (see fixtures/README.md).
std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(TEST_FIXTURE_DIR) + "/" + name, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::ostringstream messages;
  const auto text = WordReader(messages).Read(InputFile::FromBytes(name, Raw(bytes)));
  EXPECT_TRUE(text) << name;
  return platform::cp932::ToUtf8(text.value_or(""));
}

TEST(WordReader, RealDocuments) {
  struct Case {
    const char* file;
    std::string text;
  };
  const Case cases[] = {
      {"report.doc",
       "Quarterly report\r\n"
       "The library opened on Monday. Visit our site for hours.\r\n"
       "Apples\t12\t\tPears\t7\t\t日本語の文書です。漢字かんじを読みます。\r\n"
       "Last line.\r\n"},
      // The blanks that end control words and the hyperlink's instruction are text here.
      {"report.rtf",
       " Quarterly report\r\n"
       "  The library opened on Monday. Visit  HYPERLINK \"https://example.com/\"  our site for hours.\r\n"
       "  Apples 12 Pears 7 日本語の文書です。漢字かんじを読みます。\r\n"
       "  Last line.\r\n "},
      {"ruby.doc", "図書館の案内\r\n漢字(かんじ)の読み方。\r\nページです。\r\n"},
      {"ruby.rtf",
       "  図書館の案内\r\n"
       "     EQ * jc3 * \"Font:DejaVu Sans\" * hps12 oal(sup 10(かんじ),漢字) の読み方。\r\n"
       "   ページ  PAGE  1です。\r\n "},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFixture(c.file), c.text) << c.file;
}

}  // namespace
}  // namespace scrivo
