// Matsu documents: the three headers, cells of every kind, tabs and the
// document's own line width.
#include <gtest/gtest.h>

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "converter/readers/matsu/matsu_reader.h"
#include "tests/readers/matsu/matsu_builder.h"
#include "tests/support/compound_file_writer.h"
#include "tests/support/fixture_files.h"

namespace scrivo {
namespace {

namespace mb = testsupport::matsu;
using mb::Cell;
using mb::Variant;

// Short alias so the case tables read as text; tabs and newlines still become control cells
// through SjisToCells.
std::vector<Cell> Text(std::string_view sjis) { return mb::SjisToCells(sjis); }

// Concatenates cell lists in order, so a case can put raw control cells, such as an end or skip
// cell, between runs of converted text.
std::vector<Cell> Join(std::initializer_list<std::vector<Cell>> parts) {
  std::vector<Cell> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Reads from memory under a ".bun" name and passes layoutBreaks through as the reader's second
// argument. It is on by default.
ReadResult Read(const mb::Bytes& file, bool layoutBreaks = true) {
  return MatsuReader().Read(InputFile::FromBytes("doc.bun", file), layoutBreaks);
}

TEST(MatsuHeader, EachVariantFindsItsText) {
  struct Case {
    Variant variant;
    std::uint16_t startField;
    std::size_t textStart;
  };
  // The third 4D00 case gives a start field of 0x100, which TextStart does not accept, so its text
  // must still be found at 0x192.
  const Case cases[] = {
      {Variant::k4D00, 0x20A, 0x20A}, {Variant::k4D00, 0x192, 0x192}, {Variant::k4D00, 0x100, 0x192},
      {Variant::k4D01, 0, 0x19E},     {Variant::k4D1A, 0, 0x10A},
  };
  for (const Case& c : cases) {
    // Cells of "X" fill the header beyond 0x100, so a wrong start shows.
    mb::Bytes file = mb::Header(c.variant, 40, 8, c.startField);
    // Only even offsets get 'X', and each is followed by a zero kind byte. If the reader starts
    // too early, the filler reads as single-byte character cells and shows up in the output.
    for (std::size_t at = 0x100; at + 1 < file.size(); at += 2) file[at] = 'X';
    // Checks that the header ends exactly where the case expects the text before any cell is
    // appended.
    ASSERT_EQ(file.size(), c.textStart);
    for (const Cell& cell : Text("\x95\xb6\x8f\x91 ok")) {  // 文書
      file.push_back(cell.c);
      file.push_back(cell.kind);
    }
    EXPECT_EQ(Read(file), "\x95\xb6\x8f\x91 ok") << std::hex << static_cast<int>(c.variant) << " " << c.startField;
  }
}

TEST(MatsuHeader, UnknownHeaderOrNoTextFails) {
  const struct {
    const char* name;
    mb::Bytes file;
    const char* reason;
  } cases[] = {
      {"bytes 4D 00: not a variant", {0x4D, 0x00}, "not a Matsu document: unknown header"},
      {"empty file", {}, "not a Matsu document: unknown header"},
      {"plain text", testsupport::Bytes("Dear reader"), "not a Matsu document: unknown header"},
      {"no cells", mb::Header(Variant::k4D01, 40, 8), "not a Matsu document: no text cells"},
      {"end cell first", mb::Document(Variant::k4D01, 40, 8, {{0, mb::kEnd}, {'a', 0}}),
       "not a Matsu document: no text cells"},
  };
  // The first three cases must be rejected by their header. The last two have a valid header but
  // nothing to decode, because an end cell before any character counts as no text.
  for (const auto& c : cases) {
    const ReadResult result = Read(c.file);
    EXPECT_TRUE(result.Failed()) << c.name;
    EXPECT_EQ(result.error, c.reason) << c.name;
  }
}

struct CellCase {
  const char* name;
  std::vector<Cell> cells;
  // Line width written to the header. The expected outputs break after twice this many columns:
  // width 2 gives four letters or two double-byte characters per line, and 0 adds no breaks.
  std::uint16_t width;
  // Tab width written to the header; 0 or anything above 16 behaves as 8.
  std::uint16_t tab;
  // Passed to DecodeCells: 1 also breaks at the line width, 0 breaks only at line-end cells.
  int layout;
  std::string expected;
};

TEST(MatsuCells, DecodesCells) {
  // A worked example from the table: "ab\tc\td" with tab 4 pads from column 2 to 4 and from column
  // 5 to 8, giving "ab  c   d". With width 3, a double-byte character counts two columns, so
  // "ghij" plus one such character closes that line at six.
  const CellCase cases[] = {
      {"tab width 0 counts as 8", Text("a\tb"), 40, 0, 1, "a       b"},
      {"tab width above 16 counts as 8", Text("a\tb"), 40, 17, 1, "a       b"},
      {"tab to the next multiple", Text("ab\tc\td"), 40, 4, 1, "ab  c   d"},
      {"kind 83 is a tab too", {{'a', 0}, {0, 0x83}, {'b', 0}}, 40, 2, 1, "a b"},
      {"line width breaks lines", Text("abcdef"), 2, 8, 1, "abcd\r\nef"},
      {"no layout: breaks only at line ends", Text("abcdef\ngh"), 2, 8, 0, "abcdef\r\ngh"},
      {"a line end starts a new line", Text("ab\ncdefg"), 2, 8, 1, "ab\r\ncdef\r\ng"},
      {"double-byte characters count two", Text("\x82\xa0\x82\xa2\x82\xa4"), 2, 8, 1,
       "\x82\xa0\x82\xa2\r\n\x82\xa4"},
      {"a tab that reaches the width ends the line", Text("ab\tc"), 2, 8, 1, "ab  \r\nc"},
      {"width 0 adds no breaks", Text("abc"), 0, 8, 1, "abc"},
      {"end cell stops the text", Join({Text("ab"), {{0, mb::kEnd}}, Text("cd")}), 40, 8, 1, "ab"},
      {"skipped region", Join({Text("a"), {{'x', mb::kSkip}, {'y', 0}, {'z', mb::kSkip}}, Text("b")}), 40, 8, 1,
       "ab"},
      {"unclosed skipped region runs to the end", Join({Text("a"), {{'x', mb::kSkip}}, Text("bc")}), 40, 8, 1,
       "a"},
      {"double-byte cell with a character byte outside 21..7E", {{0x80, 0x24}, {'a', 0}}, 40, 8, 1, "a"},
      {"single-byte kinds", {{'a', 0x00}, {'b', 0x01}, {'c', 0x02}, {0xB1, 0xC5}}, 40, 8, 1, "abc\xB1"},
      {"line-end kinds", {{0, 0x80}, {0, 0x81}, {0, 0x85}, {0, 0x86}, {0, 0x87}, {0, 0xD2}}, 40, 8, 1,
       "\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"other kinds give nothing", {{'a', 0x90}, {'b', 0x7F}, {'c', 0x03}, {'d', 0}}, 40, 8, 1, "d"},
      {"empty cells give nothing", {{0, 0}, {'a', 0}, {0, 0}}, 40, 8, 1, "a"},
      // Long runs of characters go four cells at a time; breaks still fall
      // on the width, and any other cell among them still counts.
      {"long runs keep the width", Text("abcdefghij\x82\xa0klmnopqrs"), 3, 8, 1,
       "abcdef\r\nghij\x82\xa0\r\nklmnop\r\nqrs"},
      {"a tab among long runs", Text("abcdefghij\tklmnopqrstu"), 40, 4, 1, "abcdefghij  klmnopqrstu"},
      {"an end cell among long runs", Join({Text("abcdefghi"), {{0, mb::kEnd}}, Text("jklmnopq")}), 40, 8, 1,
       "abcdefghi"},
      // Eight cells at a time while they are all letters or all two-byte characters.
      {"runs of eight letters and of eight two-byte characters",
       Text("abcdefghijklmnopqrstuvwxyz\x88\x9f\x88\xa0\x88\xa1\x88\xa2\x88\xa3\x88\xa4\x88\xa5\x88\xa6\x88\xa7!"),
       40, 8, 1, "abcdefghijklmnopqrstuvwxyz\x88\x9f\x88\xa0\x88\xa1\x88\xa2\x88\xa3\x88\xa4\x88\xa5\x88\xa6\x88\xa7!"},
      {"runs of eight cells keep the width", Text("abcdefghijklmnopqrstuvwxyz"), 10, 8, 1,
       "abcdefghijklmnopqrst\r\nuvwxyz"},
  };
  for (const CellCase& c : cases) {
    // Every cell case uses the 4D01 header; only width, tab and layout change from case to case.
    const auto text = DecodeCells(mb::Document(Variant::k4D01, c.width, c.tab, c.cells), c.layout);
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

TEST(MatsuCells, HalfCellAtTheEndIsASingleByte) {
  // The extra byte leaves the file one byte short of a whole cell. The test expects that lone byte
  // to be read as a plain character.
  mb::Bytes file = mb::Document(Variant::k4D1A, 40, 8, Text("ab"));
  file.push_back('c');
  EXPECT_EQ(Read(file), "abc");
}

TEST(MatsuCells, ConverterReadsBunFiles) {
  testsupport::TempDir dir;
  // An upper-case ".BUN" name with a 4D00 header and start field 0x20A. The converter must choose
  // the reader from the file alone and turn the line-end cell into CRLF.
  const auto path = dir.Write("memo.BUN", mb::Document(Variant::k4D00, 40, 8, Text("\x82\xa0\n"), 0x20A));
  ConvertOptions options;
  DocumentConverter converter(Formats());
  EXPECT_EQ(converter.Convert(path, options), "\x82\xa0\r\n");
  EXPECT_TRUE(converter.Handled());
}

}  // namespace
}  // namespace scrivo
