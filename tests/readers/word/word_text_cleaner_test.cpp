#include "converter/readers/word/word_text_cleaner.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/bytes/byte_reader.h"

namespace scrivo::word {
namespace {

using namespace std::string_literals;

std::string Clean(const std::string& raw) { return CleanWordText(platform::AsBytes(raw)); }

TEST(CleanWordText, ControlCharactersAndFields) {
  struct Case {
    const char* name;
    std::string raw;
    std::string text;
  };
  const Case cases[] = {
      {"paragraph and line marks", "a\rb\x0b" "c", "a\r\nb\r\nc"},
      {"cell mark and tab", "A\x07" "B\tC\x07\r", "A\tB\tC\t\r\n"},
      {"page break, NUL, LF, stray field marks", "a\x0c" "b\0c\nd\x14" "e\x15" "f\x01"s, "abcdef"},
      {"Shift_JIS passes through", "\x93\xfa\x96\x7b", "\x93\xfa\x96\x7b"},
      {"hyperlink shows its display text",
       "Go \x13 HYPERLINK \"http://x.example/\" \x14" "Click\x15 now", "Go Click now"},
      {"hyperlink around a picture and a nested field",
       "\x13 HYPERLINK \"u\" \x14\x01" "A\x13 PAGE \x14" "3\x15" "B\x15", "A PAGE 3B"},
      {"page number field shows nothing", "p\x13 PAGE \x14" "3\x15.", "p."},
      {"ruby: base text then reading",
       "\x13 EQ \\* jc2 \\o\\ad(\\s\\up 9(\x82\xa9\x82\xf1\x82\xb6),\x8a\xbf\x8e\x9a)\x15",
       "\x8a\xbf\x8e\x9a(\x82\xa9\x82\xf1\x82\xb6)"},
      {"ruby aligned left", "\x13 EQ \\o\\al(\\s\\up 10(ab),cd)\x15", "cd(ab)"},
      {"overstrike", "\x13 EQ \\o(\\s(ab),cd)\x15", "cd(ab)"},
      {"ac group, case-insensitive", "\x13 EQ \\AC(x,abc)\x15", "(abc)"},
      {"x group", "\x13 EQ \\x(abc)\x15!", "(abc)!"},
      {"field cut by the end of the text", "\x13 HYPERLINK \"u\"\x14" "Click", "Click"},
      {"field cut by a NUL", "\x13 PAGE\0after\x15"s, "after"},
      {"ruby without a comma", "\x13\\ad(\\s(kana)", "(kana)"},
      {"nested field ends at the inner end", "\x13 A \x13 PAGE \x15 tail\x15.", " tail."},
      // 0x95 0x5C is one Shift_JIS character whose trail byte is a backslash.
      {"trail byte is no backslash", "\x13 PAGE \x95\\x(abc)\x15", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Clean(c.raw), c.text) << c.name;
}

// Text runs are searched eight bytes at a time: a mark at every place in a
// word, and high bytes (which are no marks) beside it, are each seen.
TEST(CleanWordText, MarksAreFoundWhereverTheyFall) {
  for (std::size_t before = 0; before < 18; ++before) {
    for (const char mark : {'\r', '\x07', '\x01'}) {
      const std::string run = std::string(before, 'a') + "\x82\xa0\xff\x80";
      const std::string tail = std::string(before % 9, 'z');
      const std::string shown = mark == '\r' ? "\r\n" : mark == '\x07' ? "\t" : "";
      EXPECT_EQ(Clean(run + mark + tail + mark), run + shown + tail + shown) << before;
    }
  }
}

TEST(CleanWordText, LongFieldResultIsKeptWhole) {
  const std::string display(1000, 'w');
  EXPECT_EQ(Clean("\x13 HYPERLINK \"u\"\x14" + display + "\x15"), display);
}

TEST(FieldResult, ConsumesThroughTheFieldEnd) {
  const std::string raw = "x\x13 PAGE \x14" "3\x15y";
  std::size_t consumed = 0;
  EXPECT_EQ(FieldResult(platform::AsBytes(raw), 1, consumed), "");
  EXPECT_EQ(consumed, raw.size() - 2);
}

}  // namespace
}  // namespace scrivo::word
