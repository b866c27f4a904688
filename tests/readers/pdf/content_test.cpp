/*
 * Checks that the PDF content interpreter turns page operators into text. Extract runs
 * ExtractPageText into a UTF-8 TextSink of a chosen byte capacity and returns what the sink holds.
 * Table-driven cases cover positioning operators, string syntax, decoding through a ResourceSet
 * that maps font names to PdfFont objects, glyph widths moving the position, and the capacity cut,
 * which LayoutPage shares with the interpreter.
 */
#include "converter/readers/pdf/content_interpreter.h"

#include <gtest/gtest.h>

#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/page_layout.h"

namespace scrivo::pdf {
namespace {

// With no resources, shown strings are decoded without a font. unicode false selects the mode in
// which Latin glyphs keep their ASCII forms for Shift_JIS output.
std::string Extract(std::string_view content, const ResourceSet* resources = nullptr, std::size_t capacity = 1 << 20,
                    bool unicode = true) {
  TextState state;
  state.mode.unicode = unicode;
  TextSink sink(TextEncoding::kUtf8, capacity);
  // The count ExtractPageText returns must equal the sink's size, so every caller of Extract also
  // checks that count.
  const std::size_t written = ExtractPageText(content, sink, resources, state);
  EXPECT_EQ(written, sink.Size());
  return sink.Take();
}

TEST(PdfContent, PositionsBecomeLineBreaksAndSpaces) {
  struct Case {
    std::string_view name, content, expected;
  };
  // Spacing thresholds, traced from the cases: with no widths known, a horizontal Td of 5 between
  // shows gives a space and 2 joins; a drop of 3 stays on the line while 14 breaks it; TJ
  // adjustments of -250 split a word and -100 do not. A leading line break appears when text is
  // first placed away from the origin, as at y 700, but not for a show at the starting position.
  const Case cases[] = {
      {"two lines", "BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -14 Td (World) Tj ET", "\r\nHello\r\nWorld"},
      {"gap of 5 makes a space", "BT /F1 12 Tf 100 700 Td (A) Tj 5 0 Td (B) Tj ET", "\r\nA B"},
      {"gap of 2 joins", "BT /F1 12 Tf 100 700 Td (A) Tj 2 0 Td (B) Tj ET", "\r\nAB"},
      {"3 lower joins", "BT /F1 12 Tf 100 700 Td (A) Tj 0 -3 Td (B) Tj ET", "\r\nAB"},
      {"first show near 0", "BT (x) Tj ET", "x"},
      {"TJ wide gap", "BT [(Hel) -250 (lo)] TJ ET", "Hel lo"},
      {"TJ kerning", "BT [(Hel) -100 (lo)] TJ ET", "Hello"},
      {"duplicate show", "BT 0 700 Td (X) Tj (X) Tj ET", "\r\nX"},
      {"nested parentheses", "BT (f(x)) Tj ET", "f(x)"},
      {"operators touch names", "BT/F1 12 Tf(a)Tj ET", "a"},
      {"no BT", "(abc) Tj", ""},
      {"T* always breaks", "BT 14 TL (a) Tj T* T* (b) Tj ET", "a\r\n\r\nb"},
      {"next-line show", "BT 14 TL 0 700 Td (a) Tj (b) ' ET", "\r\na\r\nb"},
      {"quote sets spacing", "BT 14 TL 1 2 (b) \" ET", "\r\nb"},
      {"ET writes pending", "BT (dangling) ET", "dangling"},
      {"hex without font", "BT <4142> Tj < 43 44 > Tj ET", "ABCD"},
      {"hex odd digit", "BT <414> Tj ET", "A@"},
      {"hex lead pairs", "BT <82\nA0> Tj ET", "あ"},
      {"escapes", "BT (a\\)\\101\\\nb\\x) Tj ET", "a)Abx"},
      {"comment", "BT % (hidden) Tj\n(shown) Tj ET", "shown"},
      {"leading point", "BT 0 700 Td (a) Tj 0 -.5 Td 0 -6 Td (b) Tj ET", "\r\na\r\nb"},
      {"q Q restore", "q 1 0 0 1 0 100 cm Q BT (a) Tj ET", "a"},
      {"cm moves", "q 1 0 0 1 0 100 cm BT (a) Tj ET", "\r\na"},
      {"Tm", "BT 1 0 0 1 50 600 Tm (a) Tj 1 0 0 1 50 580 Tm (b) Tj ET", "\r\na\r\nb"},
      {"two text objects on one line", "BT 1 0 0 1 72 700 Tm (left) Tj ET BT 1 0 0 1 250 700 Tm (right) Tj ET",
       "\r\nleft right"},
      {"marked content dict", "BT /Span <</ActualText (XYZ) /Alt <</X (>>)>> >> BDC (a) Tj EMC ET", "a"},
      {"unterminated string", "BT (abc", ""},
  };
  for (const Case& c : cases) {
    // The case name tags any failure, so the loop reports which table row broke.
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(Extract(c.content), c.expected);
  }
}

TEST(PdfContent, FontsDecodeShownStrings) {
  // The fonts are built by hand with only an encoding set. The ResourceSet holds raw pointers to
  // them, so they must outlive every Extract call below.
  PdfFont identity;
  identity.encoding = kEncodingIdentity;
  PdfFont sjis;
  sjis.encoding = kEncodingShiftJisCMap;
  PdfFont winAnsi;
  winAnsi.encoding = kEncodingWinAnsi;
  ResourceSet res;
  res.fonts = {{"/Id", &identity}, {"/Sj", &sjis}, {"/Wa", &winAnsi}};

  struct Case {
    std::string_view name, content, expected;
  };
  // Identity codes are read two bytes at a time, and white space inside a hex string is ignored.
  // So the three-byte literal yields a single character, and an unknown font name leaves the bytes
  // as they are.
  const Case cases[] = {
      {"identity hex", "BT /Id 10 Tf <0022 0279\n23 28> Tj ET", "A\u3000\u25A1"},
      {"identity literal", "BT /Id 10 Tf (\\000\\042\\000) Tj ET", "A"},
      {"shift_jis hex", "BT /Sj 10 Tf <82A082A2> Tj ET", "あい"},
      {"shift_jis literal", "BT /Sj 10 Tf (\x82\xA0) Tj ET", "あ"},
      {"winansi", "BT /Wa 10 Tf (\x93q\x94\xA3) Tj ET", "\u201Cq\u201D\u00A3"},
      {"unknown font name", "BT /Nope 10 Tf (A) Tj ET", "A"},
      // The text state holds outside text objects too.
      {"Tf before BT", "/Wa 10 Tf BT (\x93) Tj ET", "\u201C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(Extract(c.content, &res), c.expected);
  }
  // For Shift_JIS output the Latin glyphs keep their ASCII forms; what has
  // none comes through as itself (and becomes "?" only at the output).
  EXPECT_EQ(Extract("BT /Wa 10 Tf (\x93q\x94\xA3\xE9) Tj ET", &res, 1 << 20, false), "\"q\"\u00A3e");
}

TEST(PdfContent, WidthsMoveTheTextPosition) {
  PdfFont font;
  font.firstChar = 65;
  font.lastChar = 66;
  font.widths = {500, 500};
  ResourceSet res;
  res.fonts = {{"/F", &font}};
  // "A" at 10 pt advances 5 units; the next show 1 unit further is joined, 5 further gets a space.
  EXPECT_EQ(Extract("BT /F 10 Tf 0 700 Td (A) Tj 6 0 Td (B) Tj ET", &res), "\r\nAB");
  // At 10 pt, A's width of 500 advances 5 units. Td 10 then puts B at 10, a gap of 5, which gets a
  // space just as the font-less gap of 5 does.
  EXPECT_EQ(Extract("BT /F 10 Tf 0 700 Td (A) Tj 10 0 Td (B) Tj ET", &res), "\r\nA B");
  // Td moves in the units of the line matrix.
  EXPECT_EQ(Extract("BT /F 10 Tf 2 0 0 2 0 700 Tm (A) Tj 8 0 Td (B) Tj ET", &res), "\r\nA B");
}

TEST(PdfContent, StopsAtTheCapacityOnACharacterBoundary) {
  // A capacity of 4 holds the 2-byte line break and 2 letters.
  EXPECT_EQ(Extract("BT 0 700 Td (Hello) Tj 0 -20 Td (World) Tj ET", nullptr, 4), "\r\nHe");
  std::string big = "BT ";
  for (int i = 0; i < 1000; ++i) big += "0 -20 Td (line) Tj ";
  // A thousand lines of ASCII overrun 100 bytes. Every character is one byte, so the cut lands
  // exactly on the capacity.
  EXPECT_EQ(Extract(big, nullptr, 100).size(), 100u);
  // Shift_JIS bytes shown without a font: "日本" in UTF-8 is 6 bytes; a cap
  // inside the second character keeps only the first.
  const std::string_view japanese = "BT 0 700 Td (\x93\xFA\x96\x7B) Tj ET";
  // The line break takes 2 bytes and the first character 3, giving 5. The second character would
  // need 8 bytes, more than the capacity of 7, so it is dropped whole rather than split.
  EXPECT_EQ(Extract(japanese, nullptr, 7), "\r\n\u65E5");
  // The layout pass writes through the same cut.
  std::vector<PositionedGlyph> glyphs = {{0, 700, 10, 700, 10, false, 0, "\u65E5"},
                                         {10, 700, 20, 700, 10, false, 0, "\u672C"}};
  // The same capacity of 7 applied to two positioned glyphs must give the same cut, and Full must
  // then report the sink as full.
  TextSink sink(TextEncoding::kUtf8, 7);
  LayoutPage(glyphs, sink);
  EXPECT_EQ(sink.View(), "\r\n\u65E5");
  EXPECT_TRUE(sink.Full());
}

}  // namespace
}  // namespace scrivo::pdf
