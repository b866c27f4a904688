#include "converter/core/plain_text_reader.h"

#include <gtest/gtest.h>

namespace {

using scrivo::InputFile;
using scrivo::ReadPlainText;

InputFile File(std::string_view bytes) {
  return InputFile::FromBytes("t.txt", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

TEST(PlainTextReader, DecodesEachEncodingToShiftJis) {
  struct Case {
    const char* name;
    std::string in;
    int encoding;  // given code, 0 detect
    std::string out;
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
    const auto r = ReadPlainText(File(c.in), c.encoding, 1);
    EXPECT_EQ(r.text, c.out) << c.name;
    EXPECT_EQ(r.encoding, c.used) << c.name;
  }
}

TEST(PlainTextReader, UnicodeSourcesStayUnicodeWhenTheOutputIsUnicode) {
  using scrivo::TextEncoding;
  const std::string multi = "Caf\xC3\xA9 \xE2\x82\xAC \xED\x95\x9C \xF0\x9D\x90\x80\r\n";
  std::string many;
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
    const auto r = ReadPlainText(File(c.in), c.given, 1, TextEncoding::kUtf8);
    EXPECT_EQ(r.text, c.out) << c.name;
    EXPECT_EQ(r.textEncoding, c.encoding) << c.name;
  }
  // A surrogate pair across the decoder's 4096-unit chunks stays one character.
  std::string utf16 = "\xFF\xFE";
  for (int i = 0; i < 4095; ++i) utf16 += std::string("a\0", 2);
  utf16 += std::string("\x35\xD8\x00\xDC", 4);
  const std::string asUtf8 = ReadPlainText(File(utf16), 0, 0, TextEncoding::kUtf8).text;
  EXPECT_EQ(asUtf8.size(), 4095u + 4u);
  EXPECT_TRUE(asUtf8.ends_with("a\xF0\x9D\x90\x80"));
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
  for (const Case& c : cases) EXPECT_EQ(ReadPlainText(File(c.in), 1, c.repair).text, c.out) << c.name;

  std::string late(4000, 'x');
  late += "\r\nz\n";
  EXPECT_EQ(ReadPlainText(File(late), 1, 1).text, std::string(4000, 'x') + "\r\nz\r\n");
}

}  // namespace
