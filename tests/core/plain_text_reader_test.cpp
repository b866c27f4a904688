/*
 * Checks ReadPlainText. It takes an InputFile, an encoding code (0 asks it to detect one), a
 * line-break repair switch, an optional output encoding and an optional text limit. It returns the
 * text with the code it used, its TextEncoding and whether it was cut. Each test runs a table of
 * cases through one call and streams the case name, so a failure says which row broke. File turns
 * any byte string, NUL bytes included, into an in-memory input.
 */
#include "converter/core/plain_text_reader.h"

#include <gtest/gtest.h>

namespace {

using scrivo::InputFile;
using scrivo::ReadPlainText;

// Taking a string_view lets NUL bytes built with the std::string(pointer, length) form in the
// tables reach the reader. The name "t.txt" is the same for every case.
InputFile File(std::string_view bytes) {
  return InputFile::FromBytes("t.txt", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

TEST(PlainTextReader, DecodesEachEncodingToShiftJis) {
  struct Case {
    const char* name;
    std::string in;
    int encoding;  // given code, 0 detect
    std::string out;
    // The code the reader reports as used. Across the rows, 1 goes with Shift_JIS, 2 with JIS, 3
    // with EUC-JP, 4 with UTF-8 and 5 with UTF-16.
    int used;
  } cases[] = {
      {"Shift_JIS as is", "\x82\xA0\r\n", 0, "\x82\xA0\r\n", 1},
      {"EUC-JP detected", "\xA4\xA2\r\n", 0, "\x82\xA0\r\n", 3},
      {"JIS detected", "\x1B$B$\"\x1B(B\r\n", 0, "\x82\xA0\r\n", 2},
      {"UTF-8 detected", "\xE3\x81\x82\r\n", 0, "\x82\xA0\r\n", 4},
      {"UTF-8 mark dropped", "\xEF\xBB\xBF\xE3\x81\x82\r\n", 0, "\x82\xA0\r\n", 4},
      {"UTF-8 given for ASCII", "abc\r\n", 4, "abc\r\n", 4},
      {"UTF-16LE mark", std::string("\xFF\xFE\x42\x30\r\0\n\0", 8), 0, "\x82\xA0\r\n", 5},
      {"UTF-16BE mark swapped", std::string("\xFE\xFF\x30\x42\0\r\0\n", 8), 0, "\x82\xA0\r\n", 5},
      {"UTF-16 <? little-endian", std::string("<\0?\0", 4), 0, "<?", 5},
      {"bomless UTF-16BE", std::string("\0a\0b\0c\0\r\0\n", 10), 0, "abc\r\n", 5},
      {"UTF-16 character without CP932 form", std::string("\xFF\xFE\x01\x01" "a\0", 6), 0, "?a", 5},
      {"given Shift_JIS overrides detection", "\xA4\xA2", 1, "\xA4\xA2", 1},
  };
  for (const Case& c : cases) {
    // Repair is switched on, but every input either already has CR LF or has no line break at all,
    // so no row's breaks change. The output encoding is left at its default, Shift_JIS.
    const auto r = ReadPlainText(File(c.in), c.encoding, 1);
    EXPECT_EQ(r.text, c.out) << c.name;
    EXPECT_EQ(r.encoding, c.used) << c.name;
  }
}

TEST(PlainTextReader, UnicodeSourcesStayUnicodeWhenTheOutputIsUnicode) {
  using scrivo::TextEncoding;
  // Holds one-, two-, three- and four-byte UTF-8 characters, so every UTF-8 length has to pass
  // through unchanged.
  const std::string multi = "Caf\xC3\xA9 \xE2\x82\xAC \xED\x95\x9C \xF0\x9D\x90\x80\r\n";
  std::string many;
  // Eight copies put plenty of valid UTF-8 around the single 0xFF in the stray-byte row, which
  // expects detection to choose UTF-8 despite that byte.
  for (int i = 0; i < 8; ++i) many += multi;
  struct Case {
    const char* name;
    std::string in;
    int given;  // encoding code, 0 detect
    std::string out;
    TextEncoding encoding;
  } cases[] = {
      {"UTF-8 kept whole", multi, 0, multi, TextEncoding::kUtf8},
      {"UTF-8 mark dropped", "\xEF\xBB\xBF" + multi, 0, multi, TextEncoding::kUtf8},
      {"UTF-8 given, invalid byte repaired", "a\xFF", 4, "a\xEF\xBF\xBD", TextEncoding::kUtf8},
      {"UTF-8 detected in spite of a stray byte, which is repaired", many + "x\xFFy\r\n" + many, 0,
       many + "x\xEF\xBF\xBDy\r\n" + many, TextEncoding::kUtf8},
      {"UTF-16LE with a pair and a lone surrogate",
       std::string("\xFF\xFE\x35\xD8\x00\xDC\x00\xDC" "a\0", 10), 0, "\xF0\x9D\x90\x80\xEF\xBF\xBD" "a",
       TextEncoding::kUtf8},
      {"Shift_JIS stays Shift_JIS", "\x82\xA0\r\n", 0, "\x82\xA0\r\n", TextEncoding::kShiftJis},
      {"EUC-JP becomes Shift_JIS", "\xA4\xA2\r\n", 0, "\x82\xA0\r\n", TextEncoding::kShiftJis},
  };
  for (const Case& c : cases) {
    // The fourth argument asks for UTF-8 output. UTF-8 and UTF-16 sources then come out as UTF-8,
    // with a bad byte and a lone surrogate each replaced by U+FFFD (EF BF BD). The Shift_JIS and
    // EUC-JP rows still end as Shift_JIS.
    const auto r = ReadPlainText(File(c.in), c.given, 1, TextEncoding::kUtf8);
    EXPECT_EQ(r.text, c.out) << c.name;
    EXPECT_EQ(r.textEncoding, c.encoding) << c.name;
  }
  // A surrogate pair across the decoder's 4096-unit chunks stays one character.
  std::string utf16 = "\xFF\xFE";
  // The 4095 one-unit characters after the mark push the surrogate pair that follows to the
  // 4096-unit chunk boundary named above.
  for (int i = 0; i < 4095; ++i) utf16 += std::string("a\0", 2);
  utf16 += std::string("\x35\xD8\x00\xDC", 4);
  // Repair is off here (third argument 0). The result is 4095 one-byte 'a's plus the pair as one
  // four-byte character, 4099 bytes, not two replacement characters.
  const std::string asUtf8 = ReadPlainText(File(utf16), 0, 0, TextEncoding::kUtf8).text;
  EXPECT_EQ(asUtf8.size(), 4095u + 4u);
  EXPECT_TRUE(asUtf8.ends_with("a\xF0\x9D\x90\x80"));
  // In Shift_JIS output the pair has no form, so it becomes a single '?', giving 4095 + 1 = 4096
  // bytes.
  const std::string asSjis = ReadPlainText(File(utf16), 0, 0).text;
  EXPECT_EQ(asSjis.size(), 4095u + 1u);
  EXPECT_TRUE(asSjis.ends_with("a?"));
}

TEST(PlainTextReader, RepairsLineBreaksOnlyWithoutCrLfInTheFirst4000Bytes) {
  struct Case {
    const char* name;
    std::string in, out;
    int repair;
  } cases[] = {
      {"LF only", "a\nb\n", "a\r\nb\r\n", 1},
      {"lone CR", "a\rb", "a\r\nb", 1},
      {"mixed without CR LF", "a\n\rb", "a\r\n\r\nb", 1},
      {"CR LF early keeps later LF", "a\r\nb\nc", "a\r\nb\nc", 1},
      {"switch off", "a\nb", "a\nb", 0},
      {"NUL no longer cuts the text", std::string("a\n\0b\n", 5), std::string("a\r\n\0b\r\n", 7), 1},
  };
  // Encoding 1 is given, so detection plays no part and only the repair switch varies. The "CR LF
  // early" row shows that one CR LF in the first 4000 bytes turns repair off for the whole text.
  // The "mixed" row shows that LF and a following CR each become their own CR LF.
  for (const Case& c : cases) EXPECT_EQ(ReadPlainText(File(c.in), 1, c.repair).text, c.out) << c.name;

  // The CR LF starts at index 4000, just past the first 4000 bytes, so the reader does not see it
  // and still repairs the lone LF after z.
  std::string late(4000, 'x');
  late += "\r\nz\n";
  EXPECT_EQ(ReadPlainText(File(late), 1, 1).text, std::string(4000, 'x') + "\r\nz\r\n");
}

// The text limit holds for plain text too: the text stops on a character
// boundary, after the line-break repair, and the result says it was cut.
TEST(PlainTextReader, TextStopsAtTheLimitOnACharacterBoundary) {
  using scrivo::TextEncoding;
  struct Case {
    const char* name;
    std::string in;
    int encoding, repair;
    TextEncoding prefer;
    std::size_t limit;
    std::string out;
    // Whether the result reports the text as cut. The "repaired exactly to the limit" row shows
    // that a text filling the limit exactly is not cut.
    bool cut;
  } cases[] = {
      {"under the limit", "abcd", 1, 0, TextEncoding::kShiftJis, 4, "abcd", false},
      {"ASCII cut", "abcdef", 1, 0, TextEncoding::kShiftJis, 4, "abcd", true},
      {"Shift_JIS pair kept whole", "a\x82\xA0\x82\xA2", 1, 0, TextEncoding::kShiftJis, 4, "a\x82\xA0", true},
      {"UTF-8 character kept whole", "a\xE3\x81\x82\xE3\x81\x84", 4, 0, TextEncoding::kUtf8, 5, "a\xE3\x81\x82", true},
      {"UTF-8 to Shift_JIS", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 4, 0, TextEncoding::kShiftJis, 5,
       "\x82\xA0\x82\xA2", true},
      {"EUC-JP to Shift_JIS", "\xA4\xA2\xA4\xA4\xA4\xA6", 3, 0, TextEncoding::kShiftJis, 4, "\x82\xA0\x82\xA2", true},
      {"UTF-16 to UTF-8", std::string("\xFF\xFE\x42\x30\x44\x30\x46\x30", 8), 5, 0, TextEncoding::kUtf8, 7,
       "\xE3\x81\x82\xE3\x81\x84", true},
      // Escapes give no text: a long run of them must not end the text early.
      {"JIS escapes", "\x1B(B\x1B(B\x1B(B\x1B(B\x1B(B\x1B$B$\"\x1B(B", 2, 0, TextEncoding::kShiftJis, 2, "\x82\xA0",
       false},
      {"repaired breaks count", "ab\ncd\n", 1, 1, TextEncoding::kShiftJis, 6, "ab\r\ncd", true},
      {"repaired exactly to the limit", "ab\n", 1, 1, TextEncoding::kShiftJis, 4, "ab\r\n", false},
  };
  for (const Case& c : cases) {
    // The limit counts bytes of the output text after conversion and repair. Three three-byte
    // UTF-8 characters under a limit of 5 keep two two-byte Shift_JIS pairs. "ab\ncd\n" grows to
    // eight bytes, of which six are kept.
    const auto r = ReadPlainText(File(c.in), c.encoding, c.repair, c.prefer, c.limit);
    EXPECT_EQ(r.text, c.out) << c.name;
    EXPECT_EQ(r.cut, c.cut) << c.name;
  }
  // With no limit argument, a short text is not reported as cut.
  EXPECT_FALSE(ReadPlainText(File("short"), 1, 1).cut);
}

}  // namespace
