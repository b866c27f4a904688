#include <gtest/gtest.h>

#include <algorithm>

#include "converter/readers/pdf/cid_table.h"
#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/glyph_table.h"

namespace scrivo::pdf {
namespace {

TEST(PdfGlyphTable, HasTheLatinSetInNameOrder) {
  const auto rows = GlyphRecords();
  ASSERT_EQ(rows.size(), 229u);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const GlyphRecord& a, const GlyphRecord& b) {
    return std::string_view(a.name) < std::string_view(b.name);
  }));
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const GlyphRecord& g) { return g.text == nullptr; }), 26);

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
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const GlyphRecord& g) { return g.name == r.name; });
    ASSERT_NE(it, rows.end());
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
  EXPECT_EQ(GlyphText("nosuchglyph"), nullptr);
}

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
    const char* text = CodeText(c.encoding, static_cast<std::uint8_t>(c.code));
    if (c.text) {
      EXPECT_STREQ(text, c.text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
}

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
      {96, "\x81\xA0"},   // no one-byte form that keeps the text whole
      {231, " "},         // half-width forms are single bytes
      {326, "\xA0"},
      {389, "\xDF"},
      {631, "~"},
      {633, "\x81\x40"},  // ideographic space
      {842, "\x82\x9F"},  // hiragana small a
      {1125, "\x88\x9F"}, // first kanji
      {7887, "\x81\x41"}, // vertical forms follow the later ranges
      {7918, "\x82\x9F"},
      {8717, "\xEE\xEC"}, // last CID of the last range
      {8718, "\x81\xA0"},
      {8999, "\x81\xA0"},
      {9000, "\x81\xA0"},
      {65535, "\x81\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cid);
    std::string out;
    AppendCid(out, c.cid);
    EXPECT_EQ(out, c.out);
  }
  // A later range overrides an earlier one.
  EXPECT_EQ(CidToShiftJis(7918), 0x829F);
  EXPECT_EQ(CidRanges().size(), 200u);
}

TEST(PdfToUnicode, ReadsCodeSpacesCharsAndRanges) {
  const ToUnicodeMap one = ParseToUnicodeMap(
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "2 beginbfchar <41> <0042> <01> <D835DC00> endbfchar\n"
      "1 beginbfrange <61> <63> <3042> endbfrange\n"
      "1 beginbfrange <70> <71> [<0041> <0042>] endbfrange\n");
  EXPECT_EQ(one.Lookup(0x41), 0x42);
  EXPECT_EQ(one.Lookup(0x01), 0xDC00);  // two units: the last one stays
  EXPECT_EQ(one.Lookup(0x61), 0x3042);
  EXPECT_EQ(one.Lookup(0x63), 0x3044);
  EXPECT_EQ(one.Lookup(0x70), 0);       // array destinations are passed over
  EXPECT_EQ(one.Lookup(0x300), 0);

  const ToUnicodeMap two = ParseToUnicodeMap(
      "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "1 beginbfrange <0010> <FFFF> <4E00> endbfrange\n"
      "1 beginbfchar <0003> <0020> endbfchar\n");
  EXPECT_EQ(two.Lookup(0x0003), 0x20);
  EXPECT_EQ(two.Lookup(0x0011), 0x4E01);
  EXPECT_EQ(two.Lookup(0xFFFF), static_cast<std::uint16_t>(0x4E00 + 0xFFEF));

  // A section without its end keyword stops the parse; what came before stays.
  const ToUnicodeMap cut = ParseToUnicodeMap(
      "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <41> <0061> endbfrange "
      "1 beginbfchar <42> <0062> endbfchar");
  EXPECT_EQ(cut.Lookup(0x41), 0x61);
  EXPECT_EQ(cut.Lookup(0x42), 0);

  // Hostile ranges stay inside their tables.
  const ToUnicodeMap wide = ParseToUnicodeMap(
      "1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange "
      "1 beginbfrange <00000000> <FFFFFFFF> <0041> endbfrange 99999999 beginbfchar <12> <0041>");
  EXPECT_EQ(wide.Lookup(0xFFFF), static_cast<std::uint16_t>(0x0041 + 0xFFFF));
  EXPECT_EQ(wide.Lookup(0x10000), 0);
}

TEST(PdfFonts, SimpleTextWidthsAndByteDecoding) {
  PdfFont winAnsi;
  winAnsi.encoding = kEncodingWinAnsi;
  EXPECT_STREQ(SimpleText(winAnsi, 0x93), "\"");
  EXPECT_EQ(SimpleText(winAnsi, 0xA3), nullptr);
  EXPECT_EQ(SimpleText(winAnsi, 256), nullptr);

  PdfFont diff;
  diff.differences = std::make_unique<std::array<std::string, 256>>();
  (*diff.differences)[33] = "'";
  EXPECT_STREQ(SimpleText(diff, 33), "'");
  EXPECT_STREQ(SimpleText(diff, 65), "A");  // no difference: the Standard table

  PdfFont widths;
  widths.firstChar = 32;
  widths.lastChar = 34;
  widths.widths = {250, 333, 444};
  EXPECT_EQ(CodeWidth(widths, 33), 333);
  EXPECT_EQ(CodeWidth(widths, 31), 600);
  EXPECT_EQ(CodeWidth(widths, 35), 600);
  EXPECT_EQ(CodeWidth(widths, 0x82A0), 1000);
  widths.widths = {250};  // fewer widths than codes
  EXPECT_EQ(CodeWidth(widths, 34), 600);

  struct Case {
    int encoding;  // -1: no font
    std::uint8_t byte;
    bool hex;
    std::string_view out;
    bool lead;
  };
  const Case cases[] = {
      {-1, 'A', false, "A", false},
      {-1, 0x82, true, "\x82", true},
      {-1, 0x00, true, "", false},
      {kEncodingShiftJisCMap, 0x82, true, "\x82", true},
      {kEncodingShiftJisCMap, 0x82, false, "\x82", true},  // literal strings too
      {kEncodingWinAnsi, 0x93, true, "\"", false},
      {kEncodingWinAnsi, 0x82, false, "'", false},         // quotesinglbase
      {kEncodingNone, 0x41, false, "A", false},
      {kEncodingNone, 0x41, true, "A", false},
      {kEncodingNone, 0x82, true, "\x82", true},
      {kEncodingEucCMap, 0x41, true, "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.encoding << " " << int(c.byte) << " " << c.hex);
    PdfFont font;
    font.encoding = c.encoding < 0 ? 0 : c.encoding;
    std::string out;
    EXPECT_EQ(AppendSimpleByte(c.encoding < 0 ? nullptr : &font, c.byte, c.hex, out), c.lead);
    EXPECT_EQ(out, c.out);
  }

  ToUnicodeMap map = ParseToUnicodeMap("1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <41> <3042> endbfchar");
  PdfFont mapped;
  mapped.toUnicode = &map;
  std::string out;
  AppendSimpleByte(&mapped, 0x41, false, out);
  AppendSimpleByte(&mapped, 0x42, false, out);  // unmapped: nothing
  EXPECT_EQ(out, "\x82\xA0");
  out.clear();
  AppendUnicode(out, 0x00E9);  // no Shift_JIS form
  EXPECT_EQ(out, "?");
}

}  // namespace
}  // namespace scrivo::pdf
