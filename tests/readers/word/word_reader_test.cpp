/*
 * Exercises WordReader on streams built in memory and on fixture files: Word 97 piece tables in
 * compound files, the FIB flag that picks the table stream, native 8-bit text by version and
 * language, Write files, table rows and character properties from FKP pages, and content that is
 * not a Word document. Most tests build a WordDocument stream with WordStream, Place text at
 * kText, join table parts with operator+, wrap them with Word97 or BuildCompoundFile and read the
 * result through ReadBytes. Cases check the text, status, warning count or error prefix; hostile
 * cases check that bad offsets and counts do not change the text.
 */
#include "converter/readers/word/word_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/unicode/utf8.h"
#include "tests/readers/word/word_fixture_builder.h"
#include "tests/support/compound_file_writer.h"
#include "tests/support/fixture_files.h"

namespace scrivo {
namespace {

using namespace wordtest;
using namespace std::string_literals;
using testsupport::BuildCompoundFile;
using testsupport::Utf16;

// Equal to the default 1024-byte WordStream size, so text placed here in such a stream grows it.
constexpr std::uint32_t kText = 0x400;     // where the fixtures put their text
// With this bit set, the text's byte offset is the rest of the fc halved: k8Bit | 0x1200 reads
// 8-bit text at 0x900.
constexpr std::uint32_t k8Bit = 0x40000000;  // piece descriptor: 8-bit text at fc / 2

// Goes through the public Read entry point; the name supplies the extension, such as "x.wri" for
// Write files.
ReadResult ReadBytes(const Bytes& bytes, const std::string& name = "x.doc") {
  return WordReader().Read(InputFile::FromBytes(name, bytes));
}

// A Word 97 compound file: the text stream and the given table streams.
Bytes Word97(const Bytes& stream, const Bytes& table0, const Bytes* table1 = nullptr) {
  // Stream names are UTF-16, as compound-file directory entries hold them; 1Table is added only
  // when table1 is given, so a test can name a table that is absent.
  std::vector<testsupport::CompoundStream> streams{{Utf16("WordDocument"), stream},
                                                   {Utf16("0Table"), table0}};
  if (table1) streams.push_back({Utf16("1Table"), *table1});
  return BuildCompoundFile(streams).bytes;
}

// A stream whose Clx (at offset 0 of the table) is `clx`.
Bytes StreamWithClx(const Bytes& clx, std::uint16_t flags = 0) {
  // fcClx stays 0, so the Clx sits at offset 0 of whichever table stream the flags select; callers
  // pass the same clx as that table.
  FibFields fib;
  fib.flags = flags;
  fib.lcbClx = static_cast<std::uint32_t>(clx.size());
  return WordStream(fib);
}

TEST(WordReader, Word97PieceTables) {
  // Twelve UTF-16 units: the paragraph mark comes out as \r\n and the cell mark 0x07 as a tab, as
  // the first case expects.
  const Bytes hello = Utf16le(u"Hello\rWorld\x07");
  const Bytes japanese = Utf16le(u"日本語\r");
  struct Case {
    const char* name;
    Bytes clx;
    std::string text;  // UTF-8; for a failure, the start of its reason
    // Cases default to kRead; partial cases expect exactly one warning and the text read before
    // the bad piece.
    ReadStatus status = ReadStatus::kRead;
  };
  constexpr ReadStatus kPartial = ReadStatus::kPartial, kFailed = ReadStatus::kFailed;
  const Case cases[] = {
      {"one UTF-16 piece", PieceList({{12, kText}}), "Hello\r\nWorld\t"},
      {"Japanese UTF-16 piece", PieceList({{4, kText + 0x100}}), "日本語\r\n"},
      {"8-bit Windows-1252 piece", PieceList({{4, k8Bit | (kText + 0x200) * 2}}), "“A”é"},
      {"pieces in order", PieceList({{4, kText + 0x100}, {5, kText}}), "日本語\r\nHello"},
      {"type 0 and type 1 entries first", Bytes{0, 0} + PropertyEntry(5) + PieceList({{5, kText}}),
       "Hello"},
      {"unknown entry", Bytes{7} + PieceList({{5, kText}}), "fast-saved Word document not read: unknown piece table entry 7", kFailed},
      {"no piece list", PropertyEntry(3), "damaged Word document: no piece list", kFailed},
      {"piece list longer than the table", Bytes{2, 0xFF, 0xFF, 0, 0}, "damaged Word document: the piece list runs past", kFailed},
      {"piece outside the stream ends the text", PieceList({{5, kText}, {4, 0x7FFFFFF0}, {5, kText}}),
       "Hello", kPartial},
      {"8-bit piece outside the stream", PieceList({{5, kText}, {9, k8Bit | 0x3FFFFFF0}}), "Hello", kPartial},
      {"backwards piece ends the text",
       [] {
         // cp[2] follows the type byte, the 4-byte lcb, cp[0] and cp[1]: 1 + 4 + 4 + 4 = 13 = 5 +
         // 8; writing 2 there makes the cps 0, 5, 2.
         Bytes clx = PieceList({{5, kText}, {5, kText}});
         testsupport::PutU32le(clx, 5 + 8, 2);  // cp[2] < cp[1]
         return clx;
       }(),
       "Hello", kPartial},
      {"piece larger than the stream", PieceList({{5, kText}, {0x10000000, kText}}), "Hello", kPartial},
  };
  for (const Case& c : cases) {
    // The same three texts sit at kText, +0x100 and +0x200 in every stream, so each case's Clx
    // decides what is read; the 8-bit case's fc (kText + 0x200) * 2 halves back to kText + 0x200.
    Bytes stream = StreamWithClx(c.clx);
    Place(stream, kText, hello);
    Place(stream, kText + 0x100, japanese);
    Place(stream, kText + 0x200, Raw("\x93" "A\x94\xe9"));
    // The clx goes into 0Table, the table used while flag 0x0200 is clear.
    const ReadResult r = ReadBytes(Word97(stream, c.clx));
    EXPECT_EQ(r.status, c.status) << c.name;
    if (c.status == kFailed) {
      // The reason may go on past the expected words, so only its start is compared.
      EXPECT_TRUE(r.error.starts_with(c.text)) << c.name << ": " << r.error;
    } else {
      EXPECT_EQ(r.text, c.text) << c.name;
      EXPECT_EQ(r.warnings.size(), c.status == kPartial ? 1U : 0U) << c.name;
    }
  }
}

TEST(WordReader, TableStreamChosenByFlag) {
  const Bytes clx0 = PieceList({{3, kText}});
  const Bytes clx1 = PieceList({{3, kText + 6}});
  // 0x0200 selects 1Table, whose piece starts 6 bytes (three UTF-16 units) later, giving "xyz"
  // instead of "abc".
  for (const std::uint16_t flags : {0x0000, 0x0200}) {
    Bytes stream = StreamWithClx(clx0, flags);
    Place(stream, kText, Utf16le(u"abcxyz"));
    const ReadResult r = ReadBytes(Word97(stream, clx0, &clx1));
    EXPECT_EQ(r.text, flags ? "xyz" : "abc");
  }
  // 1Table named but missing: no pieces to read.
  Bytes stream = StreamWithClx(clx0, 0x0200);
  // With the flag set and only 0Table present, the read fails rather than using 0Table.
  EXPECT_EQ(ReadBytes(Word97(stream, clx0)).error, "damaged Word document: its table stream 1Table is missing");
}

TEST(WordReader, ClxPositionOutsideTheTable) {
  FibFields fib;
  // The start already lies past the table, and start plus length, 0xFFFFFFF0 + 0x100, does not fit
  // in 32 bits.
  fib.fcClx = 0xFFFFFFF0;
  fib.lcbClx = 0x100;
  const Bytes clx = PieceList({{3, kText}});
  EXPECT_EQ(ReadBytes(Word97(WordStream(fib), clx)).error,
            "damaged Word document: the piece table starts beyond the table stream");
}

TEST(WordReader, NativeTextByVersion) {
  struct Case {
    const char* name;
    FibFields fib;
    std::string text;
  };
  // FIBs that differ only in version fields, text range and flags; the stream is read bare, with
  // no compound file around it.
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
      {"Word 97 without table streams", fib(193, 0, kText, kText + 6), "ì¥Á"},
      {"encrypted", fib(193, 0, kText, kText + 6, 0x0100), "encrypted file.\n"},
  };
  for (const Case& c : cases) {
    Bytes stream = WordStream(c.fib);
    // The same six bytes are stored in every case; the version fields decide whether they are read
    // as 8-bit text, with byte pairs exchanged, not as this text at all, or replaced by a notice
    // when flag 0x0100 is set.
    Place(stream, kText, Raw("Word\r\n"));
    EXPECT_EQ(ReadBytes(stream).text, c.text) << c.name;
  }
}

TEST(WordReader, TextRangeOutsideTheStreamMeansTheWholeStream) {
  // None of these is a usable text range; the reader then takes the whole stream, and only the
  // empty range keeps status kRead.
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
    // nFib 45 sends the stream down the same path as the Word 2 case above.
    Bytes stream = WordStream(f, 1024);
    Place(stream, kText, Raw("Word"));
    // Called directly with both optional arguments empty.
    const ReadResult result = WordReader().ReadWordNative(stream, std::nullopt, std::nullopt);
    const std::string& text = result.text;
    EXPECT_EQ(result.status, fcMin == fcMac ? ReadStatus::kRead : ReadStatus::kPartial);
    // The header's printable bytes and the text, nothing from outside.
    EXPECT_NE(text.find("Word"), std::string::npos) << fcMin << "-" << fcMac;
    // Bounds the output by the stream's size, so no bytes from beyond it can appear.
    EXPECT_LE(text.size(), stream.size());
  }
}

TEST(WordReader, WriteFiles) {
  // A file of size bytes filled with 'x', with the header bytes, fcMac at offset 14 and "Text" at
  // 128; the text range runs from 128 to fcMac.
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
  // The header bytes are Windows-1252 text when the whole file is taken.
  const auto utf8 = [](const Bytes& bytes) {
    std::string out;
    // Each byte maps through Windows-1252, matching what the reader gives for header bytes when it
    // takes the whole file.
    for (const std::uint8_t b : bytes) platform::unicode::AppendUtf8(out, platform::unicode::Windows1252ToUnicode(b));
    return out;
  };
  // A usable fcMac gives the bytes from 128 to fcMac; fcMac past the end or below 128, or a 7-byte
  // file, gives the whole file from offset 0. 128 + 70000 checks a text longer than 65535 bytes.
  const Case cases[] = {
      {"text up to fcMac", write(132, 200), 4, 128},
      {"fcMac past the end", write(300, 200), 200, 0},
      {"fcMac before the text", write(100, 200), 200, 0},
      {"text longer than 64 KiB", write(128 + 70000, 70200), 70000, 128},
      {"header cut short", Raw("\x32\xbe\0\0\0\xab\1"s), 7, 0},
  };
  for (const Case& c : cases) {
    const ReadResult r = ReadBytes(c.file, "x.wri");
    EXPECT_EQ(r, utf8(Bytes(c.file.begin() + c.at, c.file.begin() + c.at + c.textSize))) << c.name;
    // Partial() holds exactly for the cases that fell back to the whole file (at == 0).
    EXPECT_EQ(r.Partial(), c.at == 0) << c.name;
  }
}

// Write, Word 2 and Word 6 keep 8-bit text in the code page of the machine
// that wrote them: Shift_JIS for Japanese documents, Windows-1252 otherwise.
TEST(WordReader, EightBitTextByLanguage) {
  // Text at 128 and fcMac just after it; nothing in the file names a language.
  const auto write = [](std::string_view text) {
    Bytes file = Raw("\x31\xbe\0\0\0\xab"s);
    file.resize(128, 0);
    testsupport::PutU32le(file, 14, static_cast<std::uint32_t>(128 + text.size()));
    Place(file, 128, Raw(text));
    return file;
  };
  // The two files differ only in their text, yet one reads as Shift_JIS and the other as
  // Windows-1252, so the choice follows the bytes.
  EXPECT_EQ(ReadBytes(write("\x93\xfa\x96\x7b caf"), "x.wri").text, "日本 caf");
  EXPECT_EQ(ReadBytes(write("caf\xe9 \x93x\x94 "), "x.wri").text, "café “x” ");

  struct Case {
    const char* name;
    std::uint16_t nFib, nProduct, lid;
    std::string stored;
    std::string text;
  };
  const Case cases[] = {
      {"Word 2, English", 45, 0, 0x0409, "caf\xe9 \x93\xfa", "café “ú"},
      {"Word 2, Japanese", 45, 0, 0x0411, "\x93\xfa\x96\x7b", "日本"},
      {"Word 6, 8-bit, English", 101, 0xE063, 0x0409, "na\xefve", "naïve"},
      {"Word 6, 8-bit, Japanese", 101, 0xE063, 0x0411, "\x82\xa0\x82\xa2", "あい"},
      {"Word 6, no language, reads as Shift_JIS", 101, 0xE063, 0, "\x82\xa0\x82\xa2", "あい"},
      {"Word 95, double-byte pairs exchanged", 104, 0x8000, 0x0411, "\xa0\x82\xa2\x82", "あい"},
  };
  for (const Case& c : cases) {
    FibFields f;
    f.nFib = c.nFib;
    f.nProduct = c.nProduct;
    f.fcMin = kText;
    f.fcMac = kText + static_cast<std::uint32_t>(c.stored.size());
    Bytes stream = WordStream(f);
    // Offset 6 of the FIB holds the language: 0x0411 gives Shift_JIS and 0x0409 Windows-1252, and
    // for Word 6 a language of 0 also gives Shift_JIS.
    testsupport::PutU16le(stream, 6, c.lid);
    Place(stream, kText, Raw(c.stored));
    EXPECT_EQ(ReadBytes(stream).text, c.text) << c.name;
  }
}

// Table rows: the paragraph properties in the FKP pages mark the cell mark
// that ends each row (sprmPFTtp), and that mark ends the row's line.
TEST(WordReader, TableRowsEndTheirLine) {
  // Text: "a\x07b\x07\x07c\x07d\x07\x07After\r" as UTF-16 at kText.
  const std::u16string text = u"a\x07" "b\x07\x07" "c\x07" "d\x07\x07" "After\r";
  // Byte position after the first chars UTF-16 units: fcAfter(2) = kText + 4.
  const auto fcAfter = [&](std::size_t chars) { return static_cast<std::uint32_t>(kText + 2 * chars); };
  // One FKP page at 0x600: paragraphs end after each cell and row mark.
  const auto page = [&](bool rowFlag, std::uint16_t sprm) {
    Bytes fkp(512, 0);
    // Seven runs: a and its mark, b and its mark, a row mark, c and its mark, d and its mark, a
    // row mark, then "After" with its paragraph mark.
    const std::vector<std::uint32_t> bounds = {kText, fcAfter(2), fcAfter(4), fcAfter(5), fcAfter(7),
                                               fcAfter(9), fcAfter(10), fcAfter(16)};
    const std::size_t runs = bounds.size() - 1;
    for (std::size_t i = 0; i < bounds.size(); ++i) testsupport::PutU32le(fkp, 4 * i, bounds[i]);
    fkp[511] = static_cast<std::uint8_t>(runs);
    // Cell paragraphs: istd 0 and sprmPFInTable; row ends add the row flag.
    const std::size_t cellAt = 0x100, rowAt = 0x140;
    const Bytes cell = {3, 0, 0, 0x16, 0x24, 1};  // cb = 3 words: 5 bytes of istd and sprms
    // cb 5 means 2 * 5 - 1 = 9 bytes, as the cell's 3 means 5: istd, sprmPFInTable with its
    // operand, the tested sprm with the row flag, and a padding zero.
    Bytes row = {5, 0, 0, 0x16, 0x24, 1};
    row.push_back(static_cast<std::uint8_t>(sprm & 0xFF));
    row.push_back(static_cast<std::uint8_t>(sprm >> 8));
    row.push_back(rowFlag ? 1 : 0);
    row.push_back(0);
    std::copy(cell.begin(), cell.end(), fkp.begin() + cellAt);
    std::copy(row.begin(), row.end(), fkp.begin() + rowAt);
    const std::size_t bx = 4 * (runs + 1);
    const std::size_t kinds[] = {cellAt, cellAt, rowAt, cellAt, cellAt, rowAt, 0};
    // The BX entries here are 13 bytes each, the first byte a word offset: byte offset 0x100 is
    // written as 0x80, and the last run's 0 leaves it default properties.
    for (std::size_t i = 0; i < runs; ++i) fkp[bx + 13 * i] = static_cast<std::uint8_t>(kinds[i] / 2);
    return fkp;
  };
  struct Case {
    const char* name;
    Bytes fkp;
    // Page number in the PlcBtePapx; page n starts at byte 512 * n of the stream, so 3 is the page
    // placed at 0x600.
    std::uint32_t pn;
    std::string text;
  };
  const Case cases[] = {
      {"row end marks", page(true, 0x2417), 3, "a\tb\r\nc\td\r\nAfter\r\n"},
      {"inner table row end marks", page(true, 0x244C), 3, "a\tb\r\nc\td\r\nAfter\r\n"},
      {"flag cleared", page(false, 0x2417), 3, "a\tb\t\tc\td\t\tAfter\r\n"},
      {"page outside the stream", page(true, 0x2417), 0x3FFFFF, "a\tb\t\tc\td\t\tAfter\r\n"},
  };
  for (const Case& c : cases) {
    const Bytes clx = PieceList({{static_cast<std::uint32_t>(text.size()), kText}});
    // The PlcBtePapx after the Clx in the table: two fcs and one page number.
    Bytes plc;
    testsupport::AppendU32le(plc, kText);
    testsupport::AppendU32le(plc, fcAfter(text.size()));
    testsupport::AppendU32le(plc, c.pn);
    FibFields fib;
    fib.lcbClx = static_cast<std::uint32_t>(clx.size());
    Bytes stream = WordStream(fib, 0x800);
    // FIB fields 0x102 and 0x106 give the PlcBtePapx's offset in the table, right after the Clx,
    // and its length.
    testsupport::PutU32le(stream, 0x102, static_cast<std::uint32_t>(clx.size()));
    testsupport::PutU32le(stream, 0x106, static_cast<std::uint32_t>(plc.size()));
    Place(stream, kText, Utf16le(text));
    Place(stream, 0x600, c.fkp);
    const ReadResult r = ReadBytes(Word97(stream, clx + plc));
    // With the row flag a row's last cell mark and its row mark give one \r\n; with the flag
    // cleared or the page unreadable, every 0x07 becomes a tab.
    EXPECT_EQ(r.text, c.text) << c.name;
  }
}

// Character properties: hidden text (sprmCFVanish) and tracked deletions
// (sprmCFRMarkDel) are left out, a hidden or deleted paragraph mark joining
// its paragraph to the next; symbols (sprmCSymbol, and text in the Symbol
// font by sprmCRgFtc0) give their Unicode characters as docx w:sym does.
TEST(WordReader, CharacterPropertiesChangeTheText) {
  // A sprm with a one-byte operand: the 16-bit id little-endian, then the value; 0x80 and 0x81 are
  // taken relative to the style, as the case names show.
  const auto toggle = [](std::uint16_t sprm, std::uint8_t value) {
    return Bytes{static_cast<std::uint8_t>(sprm & 0xFF), static_cast<std::uint8_t>(sprm >> 8), value};
  };
  const Bytes vanish = toggle(0x083C, 1), deleted = toggle(0x0800, 1);
  // sprmCRgFtc0 with a 16-bit font index.
  const auto font = [](std::uint16_t index) { return Bytes{0x4F, 0x4A, static_cast<std::uint8_t>(index), 0}; };
  // sprmCSymbol: a 16-bit font index, then a 16-bit character code.
  const auto symbol = [](std::uint16_t index, std::uint16_t code) {
    return Bytes{0x09, 0x6A, static_cast<std::uint8_t>(index), 0, static_cast<std::uint8_t>(code & 0xFF),
                 static_cast<std::uint8_t>(code >> 8)};
  };
  // Fonts: 0 Arial, 1 Symbol, 2 Wingdings.
  const Bytes fonts = FontTable({u"Arial", u"Symbol", u"Wingdings"});
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, Bytes>> runs;
    std::string text;
  };
  // Private-use characters in the Symbol font or from a Symbol sprmCSymbol become Unicode
  // characters (U+F061 gives α), other fonts and a font index past the table keep them, and sprms
  // cut short change nothing.
  const Case cases[] = {
      {"hidden run", {{u"Visible ", {}}, {u"secret ", vanish}, {u"text.\r", {}}}, "Visible text.\r\n"},
      {"deleted run with a tab", {{u"Kept ", {}}, {u"gone\t", deleted}, {u"words.\r", {}}}, "Kept words.\r\n"},
      {"deleted paragraph mark joins", {{u"One ", {}}, {u"\r", deleted}, {u"two\r", {}}}, "One two\r\n"},
      {"hidden paragraph", {{u"One\r", {}}, {u"gone\r", vanish}, {u"Two\r", {}}}, "One\r\nTwo\r\n"},
      {"vanish opposite of the style", {{u"a", toggle(0x083C, 0x81)}, {u"b", {}}}, "b"},
      {"vanish off and as the style", {{u"a", toggle(0x083C, 0)}, {u"b", toggle(0x083C, 0x80)}}, "ab"},
      {"Symbol font (LibreOffice)", {{u"Greek ", {}}, {u"\uF061\uF062", font(1) + vanish}, {u"\uF061\uF062", font(1)}},
       "Greek αβ"},
      {"another font keeps private-use text", {{u"\uF04A", font(2)}, {u"\uF061", font(0)}}, "\uF04A\uF061"},
      {"inserted symbol", {{u"x", {}}, {u"(", symbol(1, 0xF0AE)}, {u"(", symbol(0, 0x00A9)}}, "x→©"},
      {"inserted symbol of another font", {{u"(", symbol(2, 0xF04A)}}, "\uF04A"},
      {"font index past the table", {{u"\uF061", font(9)}, {u"(", symbol(9, 0xF061)}}, "\uF061\uF061"},
      {"properties cut short", {{u"a", Bytes{0x3C, 0x08}}, {u"b", Bytes{0x09, 0x6A, 1}}}, "ab"},
  };
  for (const Case& c : cases) {
    std::u16string text;
    std::vector<std::uint32_t> bounds = {kText};
    std::vector<Bytes> properties;
    for (const auto& [part, sprms] : c.runs) {
      text += part;
      // Run ends are kText plus twice the UTF-16 units so far: runs of 8 and 7 units give bounds
      // kText, kText + 16, kText + 30.
      bounds.push_back(kText + 2 * static_cast<std::uint32_t>(text.size()));
      properties.push_back(sprms);
    }
    const Bytes clx = PieceList({{static_cast<std::uint32_t>(text.size()), kText}});
    const Bytes bin = BinTable({bounds.front(), bounds.back()}, {3});  // page 3, at 0x600
    FibFields fib;
    fib.lcbClx = static_cast<std::uint32_t>(clx.size());
    Bytes stream = WordStream(fib, 0x800);
    // 0xFA and 0xFE give the character bin table's offset in the table (just after the Clx) and
    // its length; 0x112 and 0x116 do the same for the font table after the bin table.
    testsupport::PutU32le(stream, 0xFA, static_cast<std::uint32_t>(clx.size()));
    testsupport::PutU32le(stream, 0xFE, static_cast<std::uint32_t>(bin.size()));
    testsupport::PutU32le(stream, 0x112, static_cast<std::uint32_t>(clx.size() + bin.size()));
    testsupport::PutU32le(stream, 0x116, static_cast<std::uint32_t>(fonts.size()));
    Place(stream, kText, Utf16le(text));
    Place(stream, 0x600, ChpxPage(bounds, properties));
    // The table stream holds Clx, bin table and font table in that order, matching the offsets
    // written above.
    EXPECT_EQ(ReadBytes(Word97(stream, clx + bin + fonts)).text, c.text) << c.name;
  }
}

// Hostile character properties change nothing outside the data.
TEST(WordReader, CharacterPropertiesOutsideTheData) {
  const std::u16string text = u"abcdef";
  const Bytes clx = PieceList({{6, kText}});
  // sprmCFVanish on, written byte by byte: 0x083C little-endian and operand 1.
  const Bytes vanish = {0x3C, 0x08, 1};
  struct Case {
    const char* name;
    Bytes page;
    Bytes bin;
    std::string text;
  };
  // Bounds given high to low, so the one run ends before it starts.
  Bytes backwards = ChpxPage({kText + 8, kText + 4}, {vanish});
  Bytes tooMany = ChpxPage({kText, kText + 4}, {vanish});
  tooMany[511] = 200;
  Bytes pastPage = ChpxPage({kText, kText + 4}, {vanish});
  // Byte 8 is the first run's offset, after the two 4-byte bounds; 255 is a word offset, pointing
  // at byte 510.
  pastPage[8] = 255;  // properties at the page's last byte
  // A well-formed page here hides the first two characters; the hostile ones hide nothing. Page 3
  // named twice still hides only "ab", and a run from kText + 8 to far past the 12 text bytes
  // hides just "ef".
  const Case cases[] = {
      {"a run ending before it starts", backwards, BinTable({kText, kText + 12}, {3}), "abcdef"},
      {"more runs than a page holds", tooMany, BinTable({kText, kText + 12}, {3}), "abcdef"},
      {"properties at the page's end", pastPage, BinTable({kText, kText + 12}, {3}), "abcdef"},
      {"page past the stream", ChpxPage({kText, kText + 4}, {vanish}), BinTable({kText, kText + 12}, {0x3FFFFF}), "abcdef"},
      {"the same page twice", ChpxPage({kText, kText + 4}, {vanish}), BinTable({kText, kText + 2, kText + 12}, {3, 3}), "cdef"},
      {"a run past the text", ChpxPage({kText + 8, kText + 0x100}, {vanish}), BinTable({kText, kText + 12}, {3}), "abcd"},
  };
  for (const Case& c : cases) {
    FibFields fib;
    fib.lcbClx = static_cast<std::uint32_t>(clx.size());
    Bytes stream = WordStream(fib, 0x800);
    // As above, 0xFA and 0xFE place the bin table right after the Clx.
    testsupport::PutU32le(stream, 0xFA, static_cast<std::uint32_t>(clx.size()));
    testsupport::PutU32le(stream, 0xFE, static_cast<std::uint32_t>(c.bin.size()));
    Place(stream, kText, Utf16le(text));
    Place(stream, 0x600, c.page);
    EXPECT_EQ(ReadBytes(Word97(stream, clx + c.bin)).text, c.text) << c.name;
  }
}

// Word 6 and 95 keep the bin table and the property pages in the text
// stream; the row-end flag is the one-byte sprm 25 (sprm 24: in a table).
TEST(WordReader, Word6TableRowsEndTheirLine) {
  // Eight 8-bit paragraphs: the lone 0x07 ones are row marks, and "caf\xe9" puts a Windows-1252
  // byte inside a cell.
  const std::vector<std::string> paragraphs = {"Before\r", "caf\xe9\x07", "b\x07", "\x07",
                                               "c\x07",    "d\x07",       "\x07", "After\r"};
  constexpr std::uint32_t kBinTable = 0x500;
  constexpr std::uint16_t kPage = 3;  // at 0x600
  // Word 6 properties: a two-byte istd 0, then the one-byte sprm 24 with operand 1.
  const Bytes cell = {0, 0, 24, 1};
  const auto word6 = [&](const Bytes& rowProperties) {
    // Bounds are byte positions of 8-bit text, so each is kText plus the text length so far:
    // "Before\r" ends at kText + 7.
    std::vector<std::uint32_t> bounds = {kText};
    std::string text;
    for (const std::string& p : paragraphs) {
      text += p;
      bounds.push_back(kText + static_cast<std::uint32_t>(text.size()));
    }
    // The row-mark paragraphs, the fourth and seventh, get the row properties; the first and last
    // keep the defaults.
    const std::vector<Bytes> properties = {{}, cell, cell, rowProperties, cell, cell, rowProperties, {}};
    const Bytes bin = Word6BinTable({bounds.front(), bounds.back()}, {kPage});
    FibFields fib;
    fib.nFib = 104;
    fib.nProduct = 0xE063;
    fib.fcMin = bounds.front();
    fib.fcMac = bounds.back();
    Bytes stream = WordStream(fib, 0x800);
    // 0xC0 and 0xC4 hold the bin table's position and length; the page it names, 3, sits at 512 *
    // 3 = 0x600.
    testsupport::PutU32le(stream, 0xC0, kBinTable);
    testsupport::PutU32le(stream, 0xC4, static_cast<std::uint32_t>(bin.size()));
    Place(stream, kText, Raw(text));
    Place(stream, kBinTable, bin);
    Place(stream, 512 * kPage, Word6PapxPage(bounds, properties));
    return stream;
  };
  // In a table, row end, then the row's cells: two columns with their edges
  // and cell borders (which the reader does not need).
  Bytes rowEnd = {0, 0, 24, 1, 25, 1, 190, 27, 0, 2, 0, 0, 0xD0, 0x07, 0xA0, 0x0F};
  rowEnd.resize(rowEnd.size() + 20, 0);
  const std::string rows = "Before\r\ncafé\tb\r\nc\td\r\nAfter\r\n";
  const std::string noRows = "Before\r\ncafé\tb\t\tc\td\t\tAfter\r\n";
  const auto pageAt = [](std::size_t offset) { return std::size_t{512} * kPage + offset; };
  struct Case {
    const char* name;
    Bytes rowProperties;
    std::function<void(Bytes&)> change;
    std::string text;
  };
  // Leaves the stream as built.
  const auto same = [](Bytes&) {};
  // All hostile cases expect noRows: when a count, operand, bin table, page number or property
  // offset runs outside the data, the row flag is not taken and the cells stay tab-separated.
  const Case cases[] = {
      {"row-end flag", rowEnd, same, rows},
      {"row-end flag alone", {0, 0, 25, 1}, same, rows},
      {"flag cleared", {0, 0, 24, 1, 25, 0}, same, noRows},
      {"sprms of each size before the flag",
       {0, 0, 2, 0, 15, 2, 25, 0, 17, 25, 0, 20, 25, 0, 25, 0, 24, 1, 25, 1}, same, rows},
      {"Shift_JIS cells", rowEnd,
       [](Bytes& s) {
         // Language 0x0411 at offset 6, and four Shift_JIS bytes in place of the four of
         // "caf\xe9", which start right after the 7 bytes of "Before\r".
         testsupport::PutU16le(s, 6, 0x0411);
         Place(s, kText + 7, Raw("\x93\xfa\x96\x7b"));
       },
       "Before\r\n日本\tb\r\nc\td\r\nAfter\r\n"},
      // Hostile numbers: nothing outside the data is read, the cells stay.
      {"a count running past the properties", {0, 0, 15, 200, 25, 1}, same, noRows},
      {"flag without its operand", {0, 0, 24, 1, 25}, same, noRows},
      {"bin table past the stream", rowEnd, [](Bytes& s) { testsupport::PutU32le(s, 0xC0, 0xFFFFFF00); }, noRows},
      {"bin table of 4 GiB", rowEnd, [](Bytes& s) { testsupport::PutU32le(s, 0xC4, 0xFFFFFFFF); }, noRows},
      {"page past the stream", rowEnd, [](Bytes& s) { testsupport::PutU16le(s, kBinTable + 8, 0xFFFF); }, noRows},
      {"more runs than a page holds", rowEnd, [&](Bytes& s) { s[pageAt(511)] = 255; }, noRows},
      {"properties at the page's last byte", rowEnd,
       [&](Bytes& s) {
         // 4 * 9 bytes of bounds, then 7-byte BX entries; entries 3 and 6 belong to the row
         // paragraphs, and 0xFF points at byte 510.
         s[pageAt(4 * 9 + 7 * 3)] = 0xFF;
         s[pageAt(4 * 9 + 7 * 6)] = 0xFF;
       },
       noRows},
  };
  for (const Case& c : cases) {
    Bytes stream = word6(c.rowProperties);
    // Each case rebuilds the stream, so no change carries over to the next case.
    c.change(stream);
    EXPECT_EQ(ReadBytes(stream).text, c.text) << c.name;
  }
  // Word 95 writes a compound file; the positions are those of its text stream.
  const Bytes compound = BuildCompoundFile({{Utf16("WordDocument"), word6(rowEnd)}}).bytes;
  // Inside a compound file the same stream must read the same, offsets counting from the start of
  // WordDocument.
  EXPECT_EQ(ReadBytes(compound).text, rows);
}

// Content of none of the reader's kinds fails with a reason (the dispatcher
// then reads text as plain text); RTF goes by content whatever the name.
TEST(WordReader, OtherContentFails) {
  EXPECT_EQ(ReadBytes(Raw("{\\rtf1\\par Hi}"), "x.wri"), "\r\nHi");
  Bytes shortWord(512, 'a');
  // Byte 1 matches the high byte of the default wIdent 0xA5EC, yet a 512-byte file like this is
  // still rejected for lack of a signature.
  shortWord[1] = 0xA5;
  const Bytes book = BuildCompoundFile({{Utf16("Workbook"), Raw("data")}}).bytes;
  Bytes broken = book;
  // Cut to 600 bytes, the file keeps the compound signature and loses the rest; the reason names
  // the missing WordDocument stream.
  broken.resize(600);
  struct Case {
    const char* name;
    Bytes bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"plain text", Raw("just text\r\n"), "not a Word document: no Word, RTF or Write signature"},
      {"Shift_JIS text", Raw("Shift_JIS \x93\xfa\x96\x7b"), "not a Word document: no Word, RTF or Write signature"},
      {"a Word-like byte in a short file", shortWord, "not a Word document: no Word, RTF or Write signature"},
      {"a compound file without the text stream", book, "not a Word document: no WordDocument stream"},
      {"a compound file that is not well formed", broken, "not a Word document: no WordDocument stream"},
      {"a compound file signature alone", Raw("\xD0\xCF\x11\xE0 short"), "not a Word document: no WordDocument stream"},
  };
  for (const Case& c : cases) {
    const ReadResult r = ReadBytes(c.bytes);
    // Only Failed() and the reason's prefix are checked, not the text.
    EXPECT_TRUE(r.Failed()) << c.name;
    EXPECT_TRUE(r.error.starts_with(c.reason)) << c.name << ": " << r.error;
  }
}

// Documents made by LibreOffice (see fixtures/README.md).
std::string ReadFixture(const char* name) {
  // A missing file reads as no bytes, so the status check below fails and prints the reader's
  // error.
  std::ifstream in(std::string(TEST_FIXTURE_DIR) + "/" + name, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const ReadResult result = WordReader().Read(InputFile::FromBytes(name, Raw(bytes)));
  EXPECT_EQ(result.status, ReadStatus::kRead) << name << ": " << result.error;
  return result.text;
}

TEST(WordReader, RealDocuments) {
  struct Case {
    const char* file;
    std::string text;
  };
  const std::string report =
      "Quarterly report\r\n"
      "The library opened on Monday. Visit our site for hours.\r\n"
      "Apples\t12\r\n"
      "Pears\t7\r\n"
      "日本語の文書です。漢字かんじを読みます。\r\n"
      "Last line.\r\n";
  const std::string ruby = "図書館の案内\r\n漢字(かんじ)の読み方。\r\nページ1です。\r\n";
  // A table of contents, a title, a figure number, a page reference, a link
  // and a table (fields.fodt).
  const std::string fields =
      "Contents\r\nIntroduction\t1\r\nResults\t1\r\n"
      "Introduction\r\nTitle: Quarterly Report. See Figure 1 on page 1.\r\n"
      "Visit the site today.\r\nName\tValue\r\nalpha\t1\r\nAfter the table.\r\nResults\r\nDone.\r\n";
  // RTF numbers headings with a list text holding only a tab.
  std::string fieldsRtf = fields;
  // Inserts a tab at the start of each numbered heading, the list text the comment above
  // describes.
  fieldsRtf.replace(fieldsRtf.find("Introduction\r\nTitle"), 0, "\t");
  fieldsRtf.replace(fieldsRtf.find("Results\r\nDone"), 0, "\t");
  std::string multiscript = testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/../../../support/multiscript.txt");
  // Puts \r before every \n; at += 2 steps past the inserted \r and the \n, so "a\nb" becomes
  // "a\r\nb" and the next search starts at 3.
  for (std::size_t at = 0; (at = multiscript.find('\n', at)) != std::string::npos; at += 2) {
    multiscript.insert(at, 1, '\r');
  }
  const Case cases[] = {
      {"report.doc", report},       {"report.rtf", report},         {"ruby.doc", ruby},
      {"ruby.rtf", ruby},           {"fields.doc", fields},         {"fields.rtf", fieldsRtf},
      {"multiscript.doc", multiscript}, {"multiscript.rtf", multiscript},
      {"pandoc-table.rtf",
       "Field Test\r\n\r\nIntroduction\r\nSee the table below and the link text.\r\n"
       "Name\tValue\r\nalpha\t1\r\nbeta\t2\r\n\r\nAfter the table.\r\nDetails\r\nMore text here.\r\n"},
  };
  // Each fixture must read with status kRead and exactly this text.
  for (const Case& c : cases) EXPECT_EQ(ReadFixture(c.file), c.text) << c.file;
}

// One LibreOffice document (fidelity.fodt) as Word 97 and as RTF: a footnote,
// a tracked deletion, hidden text, a text frame, Symbol and Wingdings
// characters and an endnote give the same body; the notes and the frame's
// text follow it (the Word file keeps its stories' closing marks). pandoc's
// RTF: dashes as \uN with a '-' fallback and a starred footnote.
TEST(WordReader, RealDocumentsWithNotesFramesAndHiddenText) {
  const std::string body =
      "Body one continues.\r\nKept words stay.\r\nVisible text.\r\nAnchor paragraph.\r\n"
      "Greek αβ and \uF04A end.\r\nEndnote here.\r\nLast.\r\n";
  // The RTF gives the footnote, endnote and frame text once each after the body; the Word file
  // adds an empty line after each of them and more at the end.
  EXPECT_EQ(ReadFixture("fidelity.rtf"), body + "Footnote text.\r\nEndnote text.\r\nBox text.\r\n");
  EXPECT_EQ(ReadFixture("fidelity.doc"),
            body + "Footnote text.\r\n\r\nEndnote text.\r\n\r\nBox text.\r\n\r\n\r\n\r\n");
  // Section breaks (0x0C) between the paragraphs; catdoc joins them.
  EXPECT_EQ(ReadFixture("sections.doc"), "Section one body.\r\nSection two body.\r\nAfter the section.\r\n");
  EXPECT_EQ(ReadFixture("pandoc-notes.rtf"),
            "Dashes\r\nPages 1–2 and 3—4 said café.\r\nAfter the note.\r\nA note — with a dash.\r\n");
}

// The summary property sets of a Word 97 file and RTF's \info are the metadata.
TEST(WordReader, MetadataOfRealDocuments) {
  // Both formats of one document must give the same metadata; only the date part of created is
  // fixed.
  for (const char* name : {"fidelity.doc", "fidelity.rtf"}) {
    const std::string bytes = testsupport::ReadFileBytes(std::string(TEST_FIXTURE_DIR) + "/" + name);
    const ReadResult r = WordReader().Read(InputFile::FromBytes(name, Raw(bytes)));
    EXPECT_EQ(r.metadata.title, "Fidelity test") << name;
    EXPECT_EQ(r.metadata.subject, "Notes and boxes") << name;
    EXPECT_EQ(r.metadata.keywords, "rtf") << name;
    EXPECT_EQ(r.metadata.author, "Ann Writer") << name;
    EXPECT_TRUE(r.metadata.created.starts_with("2024-03-01T")) << name << " " << r.metadata.created;
  }
}

}  // namespace
}  // namespace scrivo
