// OASYS text and cell decoding: control codes, break suppression, extended
// characters and the hostile lengths of skipped fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/readers/oasys/oasys_reader.h"
#include "tests/readers/oasys/oasys_builder.h"

namespace scrivo {
namespace {

using testsupport::oasys::Bytes;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

struct TextCase {
  const char* name;
  std::string input;
  // Second argument to DecodeOasysText: 0 drops soft line ends and paragraph breaks, though a
  // forced break still gives CRLF.
  int layout;
  // Third argument: 0 turns extended characters into white squares (81 A0).
  int extra;
  std::string expected;
};

// Worked skips: EF AF and EF BF skip five bytes counting the code, so "123" goes; EF C0 skips
// three. EF CC reads two hex digits as a count from the first digit, so "10" skips the digits and
// fourteen letters, leaving "OK". A count past the end keeps only the earlier text.
const TextCase kTextCases[] = {
    {"soft line end kept", "\x82\xA0\r\n\x82\xA2", 1, 1, "\x82\xA0\r\n\x82\xA2"},
    {"soft line end dropped without layout", "\x82\xA0\r\n\x82\xA2", 0, 1, "\x82\xA0\x82\xA2"},
    {"paragraph end then line end gives one break", "a\xEF\xA3\r\nb", 1, 1, "a\r\nb"},
    {"paragraph end without layout", "a\xEF\xA3\r\nb", 0, 1, "ab"},
    {"two paragraph ends give one break", "a\xEF\xA3\xEF\xA3" "b", 1, 1, "a\r\nb"},
    {"EF A2 clears the break", "a\xEF\xA3\xEF\xA2\r\nb", 1, 1, "a\r\n\r\nb"},
    {"forced break drops the rest of its line", "x\xEF\xA0" "abc\r\ny", 1, 1, "x\r\ny"},
    {"forced break also without layout", "x\xEF\xA1" "abc\r\ny", 0, 1, "x\r\ny"},
    {"forced break without a CR ends the text", "x\xEF\xA0" "abc", 1, 1, "x\r\n"},
    {"EF AF skips five bytes", "\xEF\xAF" "123a", 1, 1, "a"},
    {"EF BF skips five bytes", "\xEF\xBF" "123a", 1, 1, "a"},
    {"EF C0 skips three bytes", "\xEF\xC0" "1a", 1, 1, "a"},
    {"EF CC skips 0x10 bytes from its first digit", "\xEF\xCC" "10abcdefghijklmnOK", 1, 1, "OK"},
    {"EF CC with upper-case hex", "\xEF\xCC" "0Axxxxxxxxok", 1, 1, "ok"},
    {"EF CC skip past the end keeps the text so far", "ab\xEF\xCC" "FFxyz", 1, 1, "ab"},
    {"EF CC without digits skips only the code", "\xEF\xCC" "zz", 1, 1, "zz"},
    {"EF CC cut off after the code", "ab\xEF\xCC", 1, 1, "ab"},
    {"extended EC 40", "\xEC\x40", 1, 1, "\xFA\x55"},
    {"extended EC 41", "\xEC\x41", 1, 1, "\xFA\x56"},
    {"extended off gives white squares", "\xEC\x40\xEC\x41", 1, 0, "\x81\xA0\x81\xA0"},
    {"EB 40 is ordinary Shift_JIS", "\xEB\x40", 1, 1, "\xEB\x40"},
    {"second half of a row (a >= 9F)", "\xEF\xE8", 1, 1, "\x81\xE3"},
    {"empty entry gives nothing", "a\xEF\xE7" "b", 1, 1, "ab"},
    {"two-letter entry", "\xEC\xB2", 1, 1, "1)"},
    {"position outside the row gives nothing", "a\xED\x20" "b", 1, 1, "ab"},
    {"trail below 0x40 after a lead", "\x81\x3F", 1, 1, "\x81\xA0"},
    {"lead from F0 up", "\xF0\x40", 1, 1, "\x81\xA0"},
    {"single bytes: controls dropped, kana kept", "A\tB\xB1", 1, 1, "AB\xB1"},
    {"1A ends the text", "ab\x1A" "cd", 1, 1, "ab"},
    {"00 00 ends the text", std::string("ab\0\0cd", 6), 1, 1, "ab"},
    {"lone NUL is skipped", std::string("ab\0cd", 5), 1, 1, "abcd"},
    {"lead byte cut off by the end", "ab\x82", 1, 1, "ab"},
    {"81 with a trail from 0x40 is copied amid text", "a\x81\x40\x81\x42" "b", 1, 1, "a\x81\x40\x81\x42" "b"},
    {"EC with a trail below 0x40 is copied", "a\xEC\x3F" "b", 1, 1, "a\xEC\x3F" "b"},
    {"a pair as the last two bytes", "ab\x82\xA0", 1, 1, "ab\x82\xA0"},
    {"text after a paragraph end clears the break", "a\xEF\xA3" "bc\r\nd", 1, 1, "a\r\nbc\r\nd"},
    {"a control byte clears the break", "a\xEF\xA3\t\r\nd", 1, 1, "a\r\n\r\nd"},
    // Long runs of plain text go 16 bytes at a time: the cases below put
    // codes and pairs deep inside and across such blocks.
    {"a pair that starts in the 16th byte", std::string(15, 'a') + "\x82\xA0" + std::string(16, 'b'), 1, 1,
     std::string(15, 'a') + "\x82\xA0" + std::string(16, 'b')},
    {"81 before a byte below 40 in a long run", std::string(20, 'a') + "\x81\x3F" + std::string(20, 'b'), 1, 1,
     std::string(20, 'a') + "\x81\xA0" + std::string(20, 'b')},
    {"second bytes from EC on in a long run", std::string(20, 'a') + "\x82\xF1\x88\xEC" + std::string(20, 'b'), 1, 1,
     std::string(20, 'a') + "\x82\xF1\x88\xEC" + std::string(20, 'b')},
    {"a control byte in a long run is dropped", std::string(20, 'a') + "\x05" + std::string(20, 'b'), 1, 1,
     std::string(20, 'a') + std::string(20, 'b')},
    {"line ends between long runs", std::string(40, 'a') + "\r\n" + std::string(40, 'b'), 0, 1,
     std::string(40, 'a') + std::string(40, 'b')},
};

TEST(OasysText, DecodesControlCodesAndCharacters) {
  for (const TextCase& c : kTextCases) {
    // A fresh reader for each case, so no break state carries over between cases.
    OasysReader reader;
    EXPECT_EQ(reader.DecodeOasysText(B(c.input), c.layout, c.extra), c.expected) << c.name;
  }
}

struct CellCase {
  const char* name;
  // Raw cell bytes; OasFile adds the 0x300 header before decoding.
  std::string cells;
  int layout;
  int extra;
  std::string expected;
};

// An ideographic space cell right after a break gives nothing, and a trailing half cell is
// dropped, unlike the Matsu reader, which keeps it as a character. "/$" clears the break without
// output, so a later "!!" still prints.
const CellCase kCellCases[] = {
    {"paragraph cell", "/\"", 1, 1, "\r\n"},
    {"paragraph cell #", "/#", 0, 1, "\r\n"},
    {"ideographic space", "!!", 1, 1, "\x81\x40"},
    {"no ideographic space right after a break", "/\"!!$\"", 1, 1, "\r\n\x82\xA0"},
    {"soft line end", "$\"/%$$", 1, 1, "\x82\xA0\r\n\x82\xA2"},
    {"soft line end without layout", "$\"/%$$", 0, 1, "\x82\xA0\x82\xA2"},
    {"soft line end after a paragraph", "/\"/%", 1, 1, "\r\n"},
    {"/$ gives nothing and clears the break", "/\"/$!!", 1, 1, "\r\n\x81\x40"},
    {"JIS pair with bit 7 on the first byte", "\xA4\x22", 1, 1, "\x82\xA0"},
    {"two single-byte characters", "A\xC2", 1, 1, "AB"},
    {"extended row on", "(!", 1, 1, "\xFA\x55"},
    {"extended row off goes through the JIS rule", "(!", 1, 0, "\x84\x9F"},
    {"extended entry of two letters", ")+", 1, 1, "2."},
    {"empty extended entry", "/!", 1, 1, ""},
    {"extended entry on row 2F", "/j", 1, 1, "\x81\xE3"},
    {"bytes below 0x20 are skipped one by one", "\n$\"", 1, 1, "\x82\xA0"},
    {"unprintable second byte gives nothing", "A\x05" "$\"", 1, 1, "\x82\xA0"},
    {"half a cell at the end", "$\"$", 1, 1, "\x82\xA0"},
    {"row 21 pairs other than !! are characters", "!#!\"", 1, 1, "\x81\x42\x81\x41"},
    {"row 2F without extended rows is a JIS pair", "/&", 1, 0, "\x88\x45"},
    {"a character cell clears the break", "/\"$\"/%", 1, 1, "\r\n\x82\xA0\r\n"},
    {"single bytes beside a paragraph cell", "A\xC2/\"C\xC4", 1, 1, "AB\r\nCD"},
    {"codes among runs of four cells", "$\"$\"$\"$\"$\"/\"$\"$\"\n$\"$\"A\xC2!!", 1, 1,
     "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\r\n\x82\xA0\x82\xA0\x82\xA0\x82\xA0" "AB\x81\x40"},
};

TEST(OasysCells, ConvertsCells) {
  for (const CellCase& c : kCellCases) {
    OasysReader reader;
    EXPECT_EQ(reader.DecodeOasCells(testsupport::oasys::OasFile(B(c.cells)), c.layout, c.extra), c.expected)
        << c.name;
  }
}

TEST(OasysCells, FileShorterThanTheCellAreaHasNoText) {
  OasysReader reader;
  // 0x200 bytes is below the 0x300 cell offset, so there are no cells and the result is empty, not
  // a failure.
  EXPECT_EQ(reader.DecodeOasCells(Bytes(0x200, 'A'), 1, 1), "");
}

TEST(OasysCells, RoundTripsJapaneseAndEnglish) {
  // " texts" has six bytes and fills three single-byte cells with no blank padding. An odd count
  // would end in a cell padded with a blank.
  const std::string sjis = "\x93\xfa\x96\x7b\x8c\xea texts\n\x82\xa0\x82\xa2";  // 日本語 text / あい
  OasysReader reader;
  EXPECT_EQ(reader.DecodeOasCells(testsupport::oasys::OasFile(testsupport::oasys::SjisToCells(sjis)), 1, 1),
            "\x93\xfa\x96\x7b\x8c\xea texts\r\n\x82\xa0\x82\xa2");
}

}  // namespace
}  // namespace scrivo
