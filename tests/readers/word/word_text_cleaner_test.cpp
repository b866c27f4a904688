/*
 * Tests CleanWordText, which turns raw document text bytes into display text: paragraph and line
 * marks become "\r\n", cell marks become tabs, other control bytes are dropped, and each field
 * shows its result while its instruction is hidden. Equation fields with groups such as \o, \ad,
 * \s, \ac and \x are shown as base text followed by the bracketed upper text. An optional list of
 * byte offsets says which cell marks end a table row. FieldResult, tested on its own, returns one
 * field's result and reports how many bytes the field spans.
 */
#include "converter/readers/word/word_text_cleaner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bytes/byte_reader.h"

namespace scrivo::word {
namespace {

using namespace std::string_literals;

// Goes through platform::AsBytes so the whole std::string is passed, including embedded NULs from
// literals built with the s suffix.
std::string Clean(const std::string& raw) { return CleanWordText(platform::AsBytes(raw)); }

TEST(CleanWordText, ControlCharactersAndFields) {
  struct Case {
    const char* name;
    std::string raw;
    std::string text;
  };
  // Literals are split, as in "\x07" "B", because a hex escape would otherwise swallow the
  // following hex digit. The first case shows that \r and \x0b both become "\r\n"; the second
  // shows that a \x07 cell mark becomes a tab.
  const Case cases[] = {
      {"paragraph and line marks", "a\rb\x0b" "c", "a\r\nb\r\nc"},
      {"cell mark and tab", "A\x07" "B\tC\x07\r", "A\tB\tC\t\r\n"},
      {"NUL, LF, stray field marks", "a\0b\nc\x14" "d\x15" "e\x01"s, "abcde"},
      {"UTF-8 passes through", "日本語 café", "日本語 café"},
      {"hyperlink shows its display text",
       "Go \x13 HYPERLINK \"http://x.example/\" \x14" "Click\x15 now", "Go Click now"},
      {"hyperlink around a picture and a nested field",
       "\x13 HYPERLINK \"u\" \x14\x01" "A\x13 PAGE \x14" "3\x15" "B\x15", "A3B"},
      {"page number field shows its result", "p\x13 PAGE \x14" "3\x15.", "p3."},
      {"ruby: base text then reading",
       "\x13 EQ \\* jc2 \\o\\ad(\\s\\up 9(\x82\xa9\x82\xf1\x82\xb6),\x8a\xbf\x8e\x9a)\x15",
       "\x8a\xbf\x8e\x9a(\x82\xa9\x82\xf1\x82\xb6)"},
      {"ruby aligned left", "\x13 EQ \\o\\al(\\s\\up 10(ab),cd)\x15", "cd(ab)"},
      {"overstrike", "\x13 EQ \\o(\\s(ab),cd)\x15", "cd(ab)"},
      {"ac group, case-insensitive", "\x13 EQ \\AC(x,abc)\x15", "(abc)"},
      {"x group", "\x13 EQ \\x(abc)\x15!", "(abc)!"},
      {"field cut by the end of the text", "\x13 HYPERLINK \"u\"\x14" "Click", "Click"},
      {"NUL inside an instruction", "\x13 PAGE\0after\x15"s, ""},
      {"ruby without a comma", "\x13\\ad(\\s(kana)", "(kana)"},
      {"nested field in an instruction shows nothing", "\x13 A \x13 PAGE \x15 tail\x15.", "."},
      {"ruby in UTF-8", "\x13 EQ \\o\\ad(\\s\\up 9(かんじ),漢字)\x15", "漢字(かんじ)"},
  };
  // The case name is streamed so a failure says which row broke.
  for (const Case& c : cases) EXPECT_EQ(Clean(c.raw), c.text) << c.name;
}

// A section break (or page break, 0x0C) ends its paragraph; a note's text
// starts after its number and the blank or tab behind it.
TEST(CleanWordText, BreaksAndNoteNumbers) {
  struct Case {
    const char* name;
    std::string raw;
    std::string text;
  };
  // A break directly next to a paragraph mark adds no extra line end, two breaks in a row give one
  // "\r\n", and a break at the very start gives nothing. In note text, a \x02 number drops the
  // blanks or tab after it.
  const Case cases[] = {
      {"section break between paragraphs", "Section one body.\x0cSection two body.\r",
       "Section one body.\r\nSection two body.\r\n"},
      {"break before a paragraph mark", "Page\x0c\rNext\r", "Page\r\nNext\r\n"},
      {"break in a paragraph of its own", "Page\r\x0c\rNext", "Page\r\n\r\nNext"},
      {"break at the start", "\x0cText", "Text"},
      {"two breaks", "a\x0c\x0c" "b", "a\r\nb"},
      {"note number, tab, text", "Body\r\x02\tNote text.\r", "Body\r\nNote text.\r\n"},
      {"note number and blanks", "\x02  Note.\r", "Note.\r\n"},
      {"reference mark in the body keeps the blank", "Body\x02 continues.", "Body continues."},
  };
  for (const Case& c : cases) EXPECT_EQ(Clean(c.raw), c.text) << c.name;
}

// Text runs are searched eight bytes at a time: a mark at every place in a
// word, and high bytes (which are no marks) beside it, are each seen.
TEST(CleanWordText, MarksAreFoundWhereverTheyFall) {
  // With before running from 0 to 17 and the tail at before % 9 bytes, both marks land at every
  // offset within an eight-byte word. The high bytes \x82\xa0\xff\x80 must come through unchanged;
  // \r shows as "\r\n", \x07 as a tab and \x01 as nothing.
  for (std::size_t before = 0; before < 18; ++before) {
    for (const char mark : {'\r', '\x07', '\x01'}) {
      const std::string run = std::string(before, 'a') + "\x82\xa0\xff\x80";
      const std::string tail = std::string(before % 9, 'z');
      const std::string shown = mark == '\r' ? "\r\n" : mark == '\x07' ? "\t" : "";
      EXPECT_EQ(Clean(run + mark + tail + mark), run + shown + tail + shown) << before;
    }
  }
}

// A 1000-byte result checks that the field result is not cut to a fixed size.
TEST(CleanWordText, LongFieldResultIsKeptWhole) {
  const std::string display(1000, 'w');
  EXPECT_EQ(Clean("\x13 HYPERLINK \"u\"\x14" + display + "\x15"), display);
}

// Starting at offset 1 (the \x13), the outer TOC field's result is the nested field's result "3".
// The raw string is 25 bytes, so consumed is 23: bytes 1 through 23, ending at the second \x15 and
// leaving the final "y" uncounted.
TEST(FieldResult, ConsumesThroughTheMatchingFieldEnd) {
  const std::string raw = "x\x13 TOC \x14\x13 PAGEREF a \x14" "3\x15\x15y";
  std::size_t consumed = 0;
  EXPECT_EQ(FieldResult(platform::AsBytes(raw), 1, consumed), "3");
  EXPECT_EQ(consumed, raw.size() - 2);
}

// Every field shows its result and hides its instruction, at any depth, as
// Word displays it.
TEST(CleanWordText, FieldsShowTheirResults) {
  struct Case {
    const char* name;
    std::string raw;
    std::string text;
  };
  // In "second separator", the \x14 after "a" is kept as result text and dropped, so "a" and "b"
  // join. Outside any field, \x14 and \x15 are simply removed.
  const Case cases[] = {
      {"SEQ", "See Figure \x13 SEQ Figure \\* ARABIC \x14" "3\x15.", "See Figure 3."},
      {"PAGEREF", "on page \x13 PAGEREF _Toc1 \\h \x14" "12\x15", "on page 12"},
      {"MERGEFIELD", "Dear \x13 MERGEFIELD Name \x14\xc2\xabName\xc2\xbb\x15,", "Dear «Name»,"},
      {"DOCPROPERTY", "\x13 DOCPROPERTY Title \\* MERGEFORMAT \x14Report\x15", "Report"},
      {"TOC with nested hyperlinks and page numbers",
       "\x13 TOC \\o \"1-3\" \\h \x14"
       "\x13 HYPERLINK \\l \"_Toc1\" \x14Introduction\t\x13 PAGEREF _Toc1 \\h \x14" "1\x15\x15\r"
       "\x13 HYPERLINK \\l \"_Toc2\" \x14Results\t\x13 PAGEREF _Toc2 \\h \x14" "2\x15\x15\r"
       "\x15" "After\r",
       "Introduction\t1\r\nResults\t2\r\nAfter\r\n"},
      {"HYPERLINK keeps its display text only", "\x13 HYPERLINK \"http://x/\" \\o \"tip\" \x14site\x15", "site"},
      {"field inside an instruction hides with it",
       "\x13 IF \x13 DOCPROPERTY A \x14x\x15 = \"x\" \"yes\" \x14yes\x15", "yes"},
      {"equation with a drawn result shows its text",
       "\x13 EQ \\o\\ad(\\s\\up 9(かな),仮名)\x14\x01\x15", "仮名(かな)"},
      {"field without result", "a\x13 PAGE \x15" "b", "ab"},
      {"second separator is result text", "\x13 X \x14" "a\x14" "b\x15", "ab"},
      {"stray separator and end outside fields", "a\x14" "b\x15" "c", "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Clean(c.raw), c.text) << c.name;
}

TEST(CleanWordText, DeepNestingStaysBounded) {
  std::string raw;
  // 100000 open fields are far past the nesting limit, so the whole nest, "deep" included, is
  // dropped and only "after" remains.
  for (int i = 0; i < 100000; ++i) raw += "\x13 A \x14";
  raw += "deep";
  for (int i = 0; i < 100000; ++i) raw += "\x15";
  raw += "after";
  // Fields past the nesting limit are left out whole; the text after them stays.
  const std::string text = Clean(raw);
  EXPECT_TRUE(text == "after") << text.size() << " bytes: " << text.substr(0, 40);
  // Ten levels stay within the limit and still show the innermost result.
  std::string shallow;
  for (int i = 0; i < 10; ++i) shallow += "\x13 A \x14";
  shallow += "ten";
  for (int i = 0; i < 10; ++i) shallow += "\x15";
  EXPECT_EQ(Clean(shallow), "ten");
}

// The cell mark that ends a table row is a line break, and the row's last
// cell gets no tab after it.
TEST(CleanWordText, TableRowsEndTheirLine) {
  struct Case {
    const char* name;
    std::string raw;
    std::vector<std::size_t> rowEnds;
    std::string text;
  };
  // rowEnds are offsets into the raw bytes. In the first case, offset 4 is the third byte of
  // "a\x07b\x07\x07" and offset 9 is the matching byte of the second row, so those cell marks
  // become "\r\n" instead of a tab. Offset 7 in the last case counts from the start of the field,
  // not from its result. An offset that lands on 'b', which is not a cell mark, has no effect.
  const Case cases[] = {
      {"two rows and a paragraph", "a\x07" "b\x07\x07" "c\x07" "d\x07\x07" "After\r", {4, 9},
       "a\tb\r\nc\td\r\nAfter\r\n"},
      {"empty last cell keeps its separator", "a\x07\x07\x07", {3}, "a\t\r\n"},
      {"no row ends known: cells only", "a\x07" "b\x07\x07", {}, "a\tb\t\t"},
      {"row end that is no cell mark is ignored", "ab\r", {1}, "ab\r\n"},
      {"row end inside a field result", "\x13 X \x14" "a\x07\x07\x15", {7}, "a\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanWordText(platform::AsBytes(c.raw), c.rowEnds), c.text) << c.name;
  }
}

}  // namespace
}  // namespace scrivo::word
