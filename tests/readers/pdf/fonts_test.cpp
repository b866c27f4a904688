/*
 * Tests check the Latin glyph table, the Adobe-Japan1 CID table, ToUnicode map parsing and font
 * string decoding against hand-picked values. Glyph records are read both directly and through the
 * GlyphText and CodeText lookups, and CIDs go through AppendCid and CidToShiftJis. Font cases
 * build PdfFont values by hand and attach parsed ToUnicodeMap objects by pointer, so each map must
 * outlive the font using it. Bytes are then run through DecodeString via the local Decode helper,
 * usually once in Unicode mode and once in the mode the cases call shiftJisForm.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "converter/readers/pdf/cid_table.h"
#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/glyph_table.h"

namespace scrivo::pdf {
namespace {

// The table must hold exactly 229 records, ordered by a plain byte comparison of their names, and
// exactly 26 of them carry no text.
TEST(PdfGlyphTable, HasTheLatinSetInNameOrder) {
  const auto rows = GlyphRecords();
  ASSERT_EQ(rows.size(), 229u);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const GlyphRecord& a, const GlyphRecord& b) {
    return std::string_view(a.name) < std::string_view(b.name);
  }));
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const GlyphRecord& g) { return g.text == nullptr; }), 26);

  // Codes are octal literals, so 0101 is 65, the letter A; a 0 is expected where the record gives
  // the glyph no code in that encoding.
  struct Row {
    std::string_view name;
    const char* text;
    int standard, macRoman, winAnsi, pdfDoc;
  };
  const Row expected[] = {
      {"A", "A", 0101, 0101, 0101, 0101},
      {"Aacute", "A", 0, 0347, 0301, 0301},
      {"quoteright", "'", 047, 0325, 0222, 0220},
      {"quotesingle", "'", 0251, 047, 047, 047},
      {"bullet", "*", 0267, 0245, 0225, 0200},
      {"ellipsis", "\x81\x63", 0274, 0311, 0205, 0203},
      {"yen", "\x5C", 0245, 0264, 0245, 0245},
      {"Euro", nullptr, 0, 0, 0200, 0240},
      {"sterling", nullptr, 0243, 0243, 0243, 0243},
      {"fi", "fi", 0256, 0336, 0, 0223},
      {"copyright", "(C)", 0, 0251, 0251, 0251},
  };
  for (const Row& r : expected) {
    SCOPED_TRACE(std::string(r.name));
    // The name lookup is linear and compares through string_view, so it does not depend on the
    // sort order checked above.
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const GlyphRecord& g) { return g.name == r.name; });
    ASSERT_NE(it, rows.end());
    // GlyphText is only checked for glyphs that have text; for Euro and sterling only the record's
    // null text is checked.
    if (r.text) {
      EXPECT_STREQ(it->text, r.text);
      EXPECT_STREQ(GlyphText(r.name), r.text);
    } else {
      EXPECT_EQ(it->text, nullptr);
    }
    EXPECT_EQ(it->standard, r.standard);
    EXPECT_EQ(it->macRoman, r.macRoman);
    EXPECT_EQ(it->winAnsi, r.winAnsi);
    EXPECT_EQ(it->pdfDoc, r.pdfDoc);
  }
  // An unknown name gives a null pointer, not an empty string.
  EXPECT_EQ(GlyphText("nosuchglyph"), nullptr);
}

// The same byte can name different glyphs: 0x27 is quotesingle in WinAnsi (047 above) but
// quoteright in Standard, yet both give an apostrophe.
TEST(PdfGlyphTable, CodeTablesFollowTheirEncodings) {
  struct Case {
    LatinEncoding encoding;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {LatinEncoding::kWinAnsi, 0x93, "\""},    // quotedblleft
      {LatinEncoding::kWinAnsi, 0xA3, nullptr}, // sterling has no text
      {LatinEncoding::kWinAnsi, 0x27, "'"},
      {LatinEncoding::kStandard, 0x27, "'"},    // quoteright
      {LatinEncoding::kStandard, 0x60, "'"},    // quoteleft
      {LatinEncoding::kMacRoman, 0x8E, "e"},    // eacute
      {LatinEncoding::kMacRoman, 0xC9, "\x81\x63"},
      {LatinEncoding::kStandard, 0x00, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The cases hold codes as int, and CodeText takes a single byte.
    const char* text = CodeText(c.encoding, static_cast<std::uint8_t>(c.code));
    if (c.text) {
      EXPECT_STREQ(text, c.text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
}

// AppendCid appends the CID's text: CID 0 appends nothing, and CIDs without a form, such as 96 or
// anything from 8718 up to 65535, append the white square U+25A1.
TEST(PdfCidTable, MapsAdobeJapan1ToShiftJis) {
  struct Case {
    std::uint32_t cid;
    std::string_view out;
  };
  const Case cases[] = {
      {0, ""},
      {1, " "},
      {34, "A"},
      {95, "~"},
      {96, "\u25A1"},      // no one-byte form: the white square
      {231, " "},          // half-width forms
      {327, "\uFF61"},
      {389, "\uFF9F"},
      {631, "~"},
      {633, "\u3000"},     // ideographic space
      {842, "\u3041"},     // hiragana small a
      {1125, "\u4E9C"},    // first kanji
      {7887, "\u3001"},    // vertical forms follow the later ranges
      {7918, "\u3041"},
      {8718, "\u25A1"},
      {8999, "\u25A1"},
      {9000, "\u25A1"},
      {65535, "\u25A1"},
  };
  // Each case starts from an empty string, so the output is exactly what one CID appends.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cid);
    std::string out;
    AppendCid(out, c.cid);
    EXPECT_EQ(out, c.out);
  }
  // A later range overrides an earlier one.
  EXPECT_EQ(CidToShiftJis(7918), 0x829F);
  // The range table must hold exactly 200 entries; the case at 7918 above shows a later range
  // overriding an earlier one.
  EXPECT_EQ(CidRanges().size(), 200u);
}

// The text a map gives a code; "-" when it does not list it.
std::string MapText(const ToUnicodeMap& map, std::uint32_t code) {
  // Append reports false for an unlisted code, and the "-" marker then keeps unlisted codes apart
  // from codes mapped to empty text.
  std::string out;
  return map.Append(code, out) ? out : "-";
}

TEST(PdfToUnicode, ReadsCodeSpacesCharsAndRanges) {
  // Destinations are UTF-16BE hex, so <D835DC00> is a surrogate pair and <00660069> is two
  // characters; a bfrange adds the offset into the range, so 0x63 gives 0x3042 + 2 = 0x3044.
  const ToUnicodeMap one = ParseToUnicodeMap(
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "4 beginbfchar <41> <0042> <01> <D835DC00> <02> <00660069> <03> <006600660069> endbfchar\n"
      "1 beginbfrange <61> <63> <3042> endbfrange\n"
      "1 beginbfrange <70> <72> [<0041> <00660066006C>] endbfrange\n");
  EXPECT_EQ(MapText(one, 0x41), "B");
  EXPECT_EQ(MapText(one, 0x01), "\U0001D400");  // a surrogate pair: one character beyond the BMP
  EXPECT_EQ(MapText(one, 0x02), "fi");           // ligatures keep every letter
  EXPECT_EQ(MapText(one, 0x03), "ffi");
  EXPECT_EQ(MapText(one, 0x61), "\u3042");
  EXPECT_EQ(MapText(one, 0x63), "\u3044");
  // The array holds two destinations, so it covers only 0x70 and 0x71, leaving 0x72 unlisted.
  EXPECT_EQ(MapText(one, 0x70), "A");            // array destinations, one per code
  EXPECT_EQ(MapText(one, 0x71), "ffl");
  EXPECT_EQ(MapText(one, 0x72), "-");
  EXPECT_EQ(MapText(one, 0x42), "-");
  // 0x300 lies past the declared one-byte space and no section lists it.
  EXPECT_EQ(MapText(one, 0x300), "-");

  // Two-byte codes: 0x0011 is one past the range start 0x0010, so it gives 0x4E00 + 1 = 0x4E01;
  // 0x0003 lies below the range and comes from the bfchar.
  const ToUnicodeMap two = ParseToUnicodeMap(
      "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "1 beginbfrange <0010> <FFFF> <4E00> endbfrange\n"
      "1 beginbfchar <0003> <0020> endbfchar\n");
  EXPECT_EQ(MapText(two, 0x0003), " ");
  EXPECT_EQ(MapText(two, 0x0011), "\u4E01");

  // An empty section before further ones (LuaTeX-ja writes "0 beginbfrange").
  const ToUnicodeMap empty = ParseToUnicodeMap(
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n0 beginbfrange\nendbfrange\n"
      "2 beginbfchar <0C3B> <6F22> <0F5E> <5B57> endbfchar\n");
  EXPECT_EQ(MapText(empty, 0x0C3B), "\u6F22");
  EXPECT_EQ(MapText(empty, 0x0F5E), "\u5B57");

  // A section without its end keyword stops the parse; what came before stays.
  const ToUnicodeMap cut = ParseToUnicodeMap(
      "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <41> <0061> endbfrange "
      "1 beginbfchar <42> <0062> endbfchar");
  EXPECT_EQ(MapText(cut, 0x41), "a");
  EXPECT_EQ(MapText(cut, 0x42), "-");

  // Hostile ranges stay inside their tables.
  const ToUnicodeMap wide = ParseToUnicodeMap(
      "1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange "
      "1 beginbfrange <00000000> <FFFFFFFF> <0041> endbfrange 99999999 beginbfchar <12> <0041>");
  // 0x10000 lies inside both the declared space and the range, yet it reads as unlisted, and the
  // huge bfchar count does not hang the parse.
  EXPECT_EQ(MapText(wide, 0x10000), "-");
}

// The text of a shown string in a font.
std::string Decode(const PdfFont* font, std::string_view bytes, bool hex = false, bool unicode = true) {
  std::vector<ShownCode> codes;
  // DecodeMode{unicode} with false selects the output the cases below call shiftJisForm.
  DecodeString(font, bytes, hex, DecodeMode{unicode}, codes);
  std::string text;
  for (const ShownCode& c : codes) text += c.text;
  return text;
}

// SimpleText gives null both for a glyph with no text (sterling at 0xA3) and for a code past one
// byte.
TEST(PdfFonts, SimpleTextWidthsAndByteDecoding) {
  PdfFont winAnsi;
  winAnsi.encoding = kEncodingWinAnsi;
  EXPECT_STREQ(SimpleText(winAnsi, 0x93), "\"");
  EXPECT_EQ(SimpleText(winAnsi, 0xA3), nullptr);
  EXPECT_EQ(SimpleText(winAnsi, 256), nullptr);

  PdfFont widths;
  // Widths are indexed from firstChar: 33 gives widths[33 - 32] = 333, and codes outside 32..34
  // fall back to 600, while the two-byte code 0x82A0 gets 1000.
  widths.firstChar = 32;
  widths.lastChar = 34;
  widths.widths = {250, 333, 444};
  EXPECT_EQ(CodeWidth(widths, 33), 333);
  EXPECT_EQ(CodeWidth(widths, 31), 600);
  EXPECT_EQ(CodeWidth(widths, 35), 600);
  EXPECT_EQ(CodeWidth(widths, 0x82A0), 1000);
  widths.widths = {250};  // fewer widths than codes
  // Code 34 wants index 2 of a one-entry list, so it falls back to 600.
  EXPECT_EQ(CodeWidth(widths, 34), 600);

  PdfFont cid;
  cid.encoding = kEncodingIdentity;
  cid.defaultWidth = 900;
  // Entries read as first CID, last CID, width: 15 lies in 10..20 and gets 500, while 21 lies in
  // none and gets defaultWidth 900.
  cid.cidWidths = {{3, 3, 250}, {10, 20, 500}};
  EXPECT_EQ(CodeWidth(cid, 3), 250);
  EXPECT_EQ(CodeWidth(cid, 15), 500);
  EXPECT_EQ(CodeWidth(cid, 21), 900);

  struct Case {
    int encoding;  // -1: no font
    std::string_view bytes;
    bool hex;
    std::string_view unicode, shiftJisForm;
  };
  const Case cases[] = {
      {-1, "A", false, "A", "A"},
      {-1, "\x82\xA0", true, "\u3042", "\u3042"},
      {-1, std::string_view("\0", 1), true, "", ""},
      {kEncodingShiftJisCMap, "\x82\xA0", true, "\u3042", "\u3042"},
      {kEncodingShiftJisCMap, "\x82\xA0", false, "\u3042", "\u3042"},  // literal strings too
      {kEncodingEucCMap, "\xA4\xA2" "A", true, "\u3042A", "\u3042A"},
      {kEncodingWinAnsi, "\x93\xA3\xB0\xA7\x80\xE9\xEF", true, "\u201C\u00A3\u00B0\u00A7\u20AC\u00E9\u00EF",
       "\"\u00A3\u00B0\u00A7\u20AC" "ei"},
      {kEncodingWinAnsi, "\x82", false, "\u201A", "'"},  // quotesinglbase
      {kEncodingWinAnsi, "a\xA0" "b", false, "a b", "a b"},  // the no-break space is a blank
      {kEncodingMacRoman, "\x8E\xA3", false, "\u00E9\u00A3", "e\u00A3"},
      {kEncodingNone, "A'", false, "A\u2019", "A'"},     // the Standard encoding
      {kEncodingNone, "A", true, "A", "A"},
      {kEncodingNone, "\x82\xA0", true, "\u3042", "\u3042"},
      {kEncodingUnicodeCMap, "\x4E\x2D\xD8\x01", true, "\u4E2D\uFFFD", "\u4E2D\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.encoding << " " << c.bytes << " " << c.hex);
    PdfFont font;
    // Encoding -1 decodes with a null font; the font's own encoding is then set to 0 only so that
    // it holds no negative value.
    font.encoding = c.encoding < 0 ? 0 : c.encoding;
    const PdfFont* f = c.encoding < 0 ? nullptr : &font;
    // Each case is decoded twice, and only WinAnsi, MacRoman and Standard punctuation differ
    // between the two modes.
    EXPECT_EQ(Decode(f, c.bytes, c.hex), c.unicode);
    EXPECT_EQ(Decode(f, c.bytes, c.hex, false), c.shiftJisForm);
  }
}

TEST(PdfFonts, PartialMapsFallBackPerCode) {
  // A map listing only some codes (dvipdfmx writes such) gives those; the
  // others read as if there were no map.
  const ToUnicodeMap partial = ParseToUnicodeMap(
      "1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <0C> <00660069> <41> <0042> endbfchar");
  PdfFont simple;
  simple.encoding = kEncodingWinAnsi;
  simple.toUnicode = &partial;
  EXPECT_EQ(Decode(&simple, "\x0C" "le and \x41", false), "file and B");
  // Ligature characters keep their letters where Shift_JIS has no form for them.
  const ToUnicodeMap ligatures = ParseToUnicodeMap(
      "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfrange <01> <03> <FB01> endbfrange");
  simple.toUnicode = &ligatures;
  EXPECT_EQ(Decode(&simple, "\x01\x02\x03"), "\uFB01\uFB02\uFB03");
  EXPECT_EQ(Decode(&simple, "\x01\x02\x03", false, false), "fiflffi");

  // Code 0x0C3B is mapped; 0x0022 and 0x0279 are not, and fall back to the CID table, where CID 34
  // gives A and CID 633 gives U+3000, as in the CID cases above.
  const ToUnicodeMap cidMap = ParseToUnicodeMap(
      "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfchar <0C3B> <6F22> endbfchar");
  PdfFont cid;
  cid.encoding = kEncodingIdentity;
  cid.toUnicode = &cidMap;
  EXPECT_EQ(Decode(&cid, std::string_view("\x0C\x3B\x00\x22\x02\x79", 6), true), "\u6F22A\u3000");
}

TEST(PdfFonts, GlyphNamesOfEveryScript) {
  PdfFont font;
  font.differenceNames = std::make_unique<std::array<std::string, 256>>();
  font.differences = std::make_unique<std::array<std::string, 256>>();
  const char* names[] = {"afii10017", "uni0410", "Alpha", "u1D400", "uni00660069", "f_f_i", "a.sc", "g123", "Euro",
                         "radical", "eacute", "sterling"};
  // Names in several schemes are placed at codes 0x41 to 0x4C, so the letters A to L pick them in
  // order.
  for (std::size_t i = 0; i < std::size(names); ++i) (*font.differenceNames)[0x41 + i] = names[i];
  (*font.differences)[0x41 + 10] = "e";  // what the Latin glyph table has for eacute
  EXPECT_EQ(Decode(&font, "ABCDEFGHIJKL"),
            "\u0410\u0410\u0391\U0001D400fiffiaH\u20AC\u221A\u00E9\u00A3");  // g123: the Standard code H
  // Code 0x4B carries eacute: in Unicode mode it gives é, and in the other mode it gives the
  // differences entry "e".
  EXPECT_EQ(Decode(&font, "K", false, false), "e");

  // Symbol fonts without a map: their own encoding, not the Standard one.
  PdfFont symbol;
  // A symbol font with no map decodes 0xD6, 'p' and 'a' as radical, pi and alpha.
  symbol.symbolEncoding = true;
  EXPECT_EQ(Decode(&symbol, "\xD6p\x61"), "\u221A\u03C0\u03B1");
  PdfFont builtIn;
  // A built-in encoding supplies glyph names per code, so 'p' (0x70) reads as radical.
  builtIn.builtIn = std::make_unique<std::array<std::string, 256>>();
  (*builtIn.builtIn)[0x70] = "radical";
  EXPECT_EQ(Decode(&builtIn, "p"), "\u221A");
}

}  // namespace
}  // namespace scrivo::pdf
