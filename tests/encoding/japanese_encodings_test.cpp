/*
 * Checks the Japanese encoding routines of scrivo::encoding against fixed cases and against
 * computed references. JisPairToSjis is checked pair by pair, and with SSE2 the eight-lane
 * JisPairsToSjis is compared with JisPairTable for every pair in 0x21..0x7E by 0x21..0x7E.
 * DetectEncoding is run over tables of inputs with the integer code each must give, including
 * texts with a stray byte inserted and calls that pass option switches. The decoders (EucToSjis,
 * JisToSjis, Utf8ToUtf16) and encoders (ToEuc, ToJis) are checked on edge cases and in round
 * trips, and EucToSjis is also compared with a byte-by-byte model on 2000 random inputs.
 */
#include "converter/encoding/japanese_encodings.h"
#include "converter/encoding/jis_pairs_sse2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

namespace enc = scrivo::encoding;

// Reinterprets the string's chars as uint8_t and passes the data pointer and size as the Bytes
// value the encoding functions take; every use below passes it straight into a single call.
enc::Bytes B(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// JisPairToSjis rewrites both bytes in place, so each case copies its JIS pair into a and b and
// compares them afterwards. The two cases with a byte outside 0x21..0x7E (0x7F first, 0x20 second)
// expect the same output pair.
TEST(JisPairToSjis, MapsRowsAndRejectsNonJisBytes) {
  struct Case {
    std::uint8_t j1, j2, s1, s2;
  } cases[] = {
      {0x30, 0x21, 0x88, 0x9F}, {0x21, 0x21, 0x81, 0x40}, {0x7F, 0x21, 0x81, 0xA1},
      {0x24, 0x22, 0x82, 0xA0}, {0x21, 0x60, 0x81, 0x80}, {0x5F, 0x21, 0xE0, 0x40},
      {0x7E, 0x7E, 0xEF, 0xFC}, {0x21, 0x20, 0x81, 0xA1},
  };
  for (const Case& c : cases) {
    // Local copies, because the call overwrites its arguments.
    std::uint8_t a = c.j1, b = c.j2;
    enc::JisPairToSjis(a, b);
    EXPECT_EQ(a, c.s1) << std::hex << int(c.j1) << " " << int(c.j2);
    EXPECT_EQ(b, c.s2) << std::hex << int(c.j1) << " " << int(c.j2);
  }
}

#if defined(__SSE2__)
// Eight pairs at a time give what the table gives for every JIS pair.
TEST(JisPairToSjis, EightAtATimeMatchTheTable) {
  // The table is laid out row by row with 94 entries per row, indexed by (j1 - 0x21) * 94 + (j2 -
  // 0x21); for example j1 0x30, j2 0x21 gives 15 * 94 + 0 = 1410.
  const std::uint16_t* const table = enc::JisPairTable();
  for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1) {
    // The second byte steps by 8, so each 128-bit call covers eight consecutive second bytes of
    // one row; 12 steps (0x21 up to 0x79) cover the row's 94 values.
    for (unsigned j2 = 0x21; j2 <= 0x7E; j2 += 8) {
      alignas(16) std::uint16_t first[8], second[8], out[8];
      for (unsigned k = 0; k < 8; ++k) {
        first[k] = static_cast<std::uint16_t>(j1);
        // In the last step (j2 0x79) lanes 6 and 7 would be 0x7F and 0x80; the clamp repeats 0x7E
        // so that every lane holds a valid JIS byte.
        second[k] = static_cast<std::uint16_t>(std::min(j2 + k, 0x7Eu));
      }
      // _mm_load_si128 and _mm_store_si128 require 16-byte alignment, which is why the three
      // arrays are declared alignas(16).
      _mm_store_si128(reinterpret_cast<__m128i*>(out),
                      enc::JisPairsToSjis(_mm_load_si128(reinterpret_cast<const __m128i*>(first)),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(second))));
      for (unsigned k = 0; k < 8; ++k) {
        // Looks up the expected value with the clamped second byte, the same byte the lane was
        // given.
        const std::uint16_t sjis = table[(j1 - 0x21) * 94 + (second[k] - 0x21)];
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&out[k]);
        // The byte at the lower address of each 16-bit lane is taken as the high byte of the table
        // value, so the vector result has to store its two output bytes in memory order. ASSERT
        // stops the test at the first mismatch rather than reporting up to 94 * 96 lane failures.
        ASSERT_EQ(bytes[0] << 8 | bytes[1], sjis) << std::hex << j1 << " " << second[k];
      }
    }
  }
}
#endif

// Each case pairs an input with the integer DetectEncoding must return. The same code recurs for
// inputs of one kind: both byte-order marks, both "<?" forms and both bomless UTF-16 texts expect
// 5. The XML cases check that an encoding declaration decides the result, and the cases after them
// check the byte scan.
TEST(DetectEncoding, FollowsTheRulesInOrder) {
  struct Case {
    const char* name;
    std::string data;
    int code;
  } cases[] = {
      {"empty", "", 1},
      {"pure ASCII", "hello world\r\n", 1},
      {"FF FE mark", std::string("\xFF\xFE" "a\0", 4), 5},
      {"FE FF mark", std::string("\xFE\xFF\0a", 4), 5},
      {"<? in UTF-16LE", std::string("<\0?\0", 4), 5},
      {"<? in UTF-16BE", std::string("\0<\0?", 4), 5},
      {"xml euc-jp", "<?xml version=\"1.0\" encoding=\"euc-jp\"?><a/>", 3},
      {"xml Shift_JIS", "<?xml version='1.0' encoding='Shift_JIS'?>", 1},
      {"xml Windows-31J", "<?xml encoding=\"windows-31j\"?>", 1},
      {"xml ISO-2022-JP", "<?xml encoding=\"ISO-2022-JP\"?>", 2},
      {"xml without encoding", "<?xml version=\"1.0\"?>\x82\xA0", 4},
      {"xml blank after =", "<?xml encoding= \"euc-jp\"?>\xA4\xA2", 3},
      {"xml blank after = falls to the scan", "<?xml encoding= \"utf-8\"?>abc", 1},
      {"xml tab after = is skipped", "<?xml encoding=\t'utf-8'?>", 4},
      {"first high byte 0x8A", "ab\x8A\x40", 1},
      {"two half-width kana", "\xB1\xB2", 3},
      {"half-width kana then ASCII", "\xB1" "A", 1},
      {"JIS escape", "abc\x1B$Bxyz\x1B(B", 2},
      {"ESC at the very end", "abc\x1B$", 1},
      {"byte above 0xFC", "\xFD\xA1", 3},
      {"EUC pair", "\xA4\xA2\xA4\xA4", 3},
      {"Shift_JIS hiragana", "\x82\xA0\x82\xA2", 1},
      {"pending lead then a byte below 0x40", "\xA1\xE0 ", 3},
      {"user area above 0xEF after a lead", "\xE0\xF0", 3},
      {"UTF-8 Japanese", "\xE6\x97\xA5\xE6\x9C\xAC", 4},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" "abc", 4},
      {"bomless UTF-16LE", std::string("h\0e\0l\0l\0o\0\r\0\n\0", 14), 5},
      {"bomless UTF-16BE", std::string("\0h\0e\0l\0l\0o", 10), 5},
  };
  // The case name is streamed into the failure message, so a failing row can be identified.
  for (const Case& c : cases) EXPECT_EQ(enc::DetectEncoding(B(c.data)), c.code) << c.name;
}

// Forty-odd characters of Western, Greek, Chinese, Korean and Japanese text in
// UTF-8: enough valid multi-byte characters to outweigh a stray byte.
const std::string kMultiScriptLine =
    "Caf\u00E9 r\u00E9sum\u00E9 costs \u20AC5 \u00A9 2024 \u2122 \u2022 na\u00EFve \u2014 Stra\u00DFe "
    "\u0141\u00F3d\u017A \u0395\u03BB\u03BB\u03AC\u03B4\u03B1 \u4E2D\u6587\u7B80\u4F53 "
    "\uD55C\uAD6D\uC5B4 \u65E5\u672C\u8A9E\n";

// The byte scan alone took short texts for the wrong encoding; both readings
// are now checked and the more plausible valid one wins. A UTF-8 reading may
// hold a rare invalid byte; a few are not enough to outweigh one.
TEST(DetectEncoding, ShortTextsAreDecidedByTheirValidReadings) {
  // A copy, so the cases can build longer texts from it with +.
  const std::string line = kMultiScriptLine;
  struct Case {
    const char* name;
    std::string data;
    int code;
  } cases[] = {
      {"EUC-JP kanji that are valid UTF-8 (nen)", "\xC7\xAF", 3},
      {"EUC-JP kanji only (mura mei)", "\xC2\xBC\xCC\xBE", 3},
      {"EUC-JP kanji only (tan)", "\xC3\xB1", 3},
      {"EUC-JP kanji with a line break", "\xC6\xFC\xCB\xDC\xB8\xEC\r\n", 3},
      {"Shift_JIS IBM-extension kanji (taka hashi)", "\xFB\xFC\x8B\xB4", 1},
      {"Shift_JIS IBM-extension kanji alone", "\xFB\xFC", 1},
      {"UTF-8 French stays UTF-8", "caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9", 4},
      {"UTF-8 Japanese stays UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 4},
      {"Shift_JIS text stays Shift_JIS", "\x93\xFA\x96\x7B\x8C\xEA\x82\xC5\x82\xB7", 1},
      {"EUC-JP hiragana stays EUC-JP", "\xA4\xA2\xA4\xA4\xA4\xA6", 3},
      {"UTF-8 with one invalid byte", line + line + "x\xFFy\n" + line, 4},
      {"UTF-8 with one invalid byte first", "x\xFFy\n" + line, 4},
      {"UTF-8 with a Latin-1 letter", line + "caf\xE9\n", 4},
      {"UTF-8 cut inside its last character", line + line + "\xE6\x97", 4},
      {"UTF-8 with a broken character inside", line + "\xE6\x97" "abc" + line, 4},
      {"UTF-8 with too many invalid bytes", line + "\xFF\xFF\xFF\xFF", 1},
      {"few UTF-8 characters do not outweigh an invalid byte", "caf\xC3\xA9 x\xFFy", 3},
      {"Shift_JIS with an invalid byte stays Shift_JIS", "\x93\xFA\x96\x7B\xFF\x8C\xEA", 1},
      {"EUC-JP with an invalid byte stays EUC-JP", "\xA4\xA2\xFF\xA4\xA4\xA4\xA6", 3},
      {"EUC-JP kanji and an invalid byte stay EUC-JP", "\xC7\xAF\xC2\xBC\x80", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(enc::DetectEncoding(B(c.data)), c.code) << c.name;
}

// A stray byte in a longer Japanese text leaves its encoding as it was, and a
// UTF-8 text longer than the check window stays UTF-8 with one anywhere. (The
// first high byte of a Shift_JIS or EUC-JP text decides the byte scan, so a
// stray byte there is not tried.)
TEST(DetectEncoding, AStrayByteDoesNotChangeTheDecision) {
  // Twenty repeats of one CRLF-ended line, giving a text long enough for the byte scan; every copy
  // of it (Shift_JIS, EUC-JP, UTF-8) has a line break to cut at.
  std::string japanese;
  for (int i = 0; i < 20; ++i) {
    japanese += "\u543E\u8F29\u306F\u732B\u3067\u3042\u308B\u3002\u540D\u524D\u306F\u307E\u3060"
                "\u7121\u3044\u3002\u30AB\u30BF\u30AB\u30CA\u3082\u3042\u308B\r\n";
  }
  // The Shift_JIS form comes from the UTF-8 text and the EUC-JP form from the Shift_JIS one, so
  // all three hold the same characters.
  const std::string sjis = enc::Utf8ToSjis(B(japanese));
  const std::string euc = enc::ToEuc(sjis);
  // Grown by whole lines until it holds at least 80 << 10 = 81920 bytes.
  std::string longUtf8;
  while (longUtf8.size() < (std::size_t{80} << 10)) longUtf8 += kMultiScriptLine;
  struct Case {
    const char* name;
    std::string text;
    int code;
    // Only the UTF-8 texts are also damaged at offset 0; the Shift_JIS and EUC-JP texts start at
    // one third instead.
    bool strayFirst;
  } cases[] = {
      {"Shift_JIS", sjis, 1, false},
      {"EUC-JP", euc, 3, false},
      {"UTF-8", japanese, 4, true},
      {"long UTF-8", longUtf8, 4, true},
  };
  for (const Case& c : cases) {
    // Five stray bytes at three places per text: 4 texts × 5 × 3 = 60 detections.
    for (const char* stray : {"\xFF", "\x80", "\xE9", "\xA1", "\xFD"}) {
      // Trying at == size puts the stray byte after the final line break: rfind from size - 1
      // finds the last '\n', so cut == size and the byte is appended. When no '\n' comes before
      // at, rfind returns npos and npos + 1 wraps to 0.
      for (std::size_t at : {c.strayFirst ? std::size_t{0} : c.text.size() / 3, c.text.size() / 2, c.text.size()}) {
        // Not inside a character: after the line break before `at`.
        const std::size_t cut = at == 0 ? 0 : c.text.rfind('\n', at - 1) + 1;
        // The stray byte is inserted, not substituted, so the text around it is kept whole.
        const std::string damaged = c.text.substr(0, cut) + stray + c.text.substr(cut);
        EXPECT_EQ(enc::DetectEncoding(B(damaged)), c.code) << c.name << " with " << std::hex
                                                            << int(static_cast<std::uint8_t>(*stray)) << " at " << cut;
      }
    }
  }
}

TEST(DetectEncoding, SwitchesChangeTheDecision) {
  // Both inputs gave 3 with the default options in the earlier table ("two half-width kana" and
  // "user area above 0xEF after a lead"). Each switch that is turned off here makes its input give
  // 1 instead.
  EXPECT_EQ(enc::DetectEncoding(B("\xB1\xB2"), {.userAreaLead = true, .halfWidthKana = false}), 1);
  EXPECT_EQ(enc::DetectEncoding(B("\xE0\xF0"), {.userAreaLead = false, .halfWidthKana = true}), 1);
}

TEST(Decoders, ConvertToShiftJis) {
  struct Case {
    const char* name;
    // A plain function pointer, so EucToSjis and JisToSjis cases can share one table.
    std::string (*decode)(enc::Bytes);
    std::string in, out;
  } cases[] = {
      {"EUC kana", enc::EucToSjis, "\x8E\xB1" "A", "\xB1" "A"},
      {"EUC pair", enc::EucToSjis, "\xA4\xA2", "\x82\xA0"},
      {"EUC 0x8F copied", enc::EucToSjis, "\x8F" "A", "\x8F" "A"},
      {"EUC NUL ends", enc::EucToSjis, std::string("a\0b", 3), "a"},
      {"EUC pair cut by the end", enc::EucToSjis, "a\xA4", "a"},
      {"JIS escapes, back to JIS-Roman", enc::JisToSjis, "a\x1B$B$\"\x1B(Jb", "a\x82\xA0" "b"},
      {"JIS escapes, back to ASCII", enc::JisToSjis, "a\x1B$B$\"\x1B(B\\~", "a\x82\xA0" "\\~"},
      {"JIS ESC K / ESC H", enc::JisToSjis, "\x1BK$\"\x1BHc", "\x82\xA0" "c"},
      {"JIS kana escape and back", enc::JisToSjis, "\x1B(I1\x1B(Ba1", "\xB1" "a1"},
      {"JIS kana after double-byte text", enc::JisToSjis, "\x1B$B$\"\x1B(I12\x1B(Bz", "\x82\xA0\xB1\xB2" "z"},
      {"unknown escape in double-byte text keeps the closing escape",
       enc::JisToSjis, "\x1B$B$\"\x1B$(D\x1B(Bxyz", "\x82\xA0" "xyz"},
      {"unknown escape dropped, text kept", enc::JisToSjis, "a\x1B-Ab", "ab"},
      {"ISO-2022-JP-2 designation of JIS X 0208", enc::JisToSjis, "\x1B$(B$\"\x1B(B!", "\x82\xA0!"},
      {"line break inside double-byte text stays", enc::JisToSjis, "\x1B$B$\"\r\n$\"", "\x82\xA0\r\n\x82\xA0"},
      {"JIS pair cut by NUL", enc::JisToSjis, std::string("\x1B$B$\0", 5), ""},
      {"JIS ESC at the end", enc::JisToSjis, "a\x1B", "a\x1B"},
  };
  // Each decoder gets its input as Bytes and returns a std::string that is compared byte for byte.
  for (const Case& c : cases) EXPECT_EQ(c.decode(B(c.in)), c.out) << c.name;
}

TEST(Utf8ToUtf16, DecodesAndReportsCutCharacters) {
  // A four-byte sequence becomes a UTF-16 surrogate pair, so units holds two code units here.
  EXPECT_EQ(enc::Utf8ToUtf16(B("\xF0\x9F\x98\x80")).units, u"\U0001F600");
  EXPECT_EQ(enc::Utf8ToUtf16(B("a\xE3\x81\x82")).units, u"a\u3042");
  EXPECT_EQ(enc::Utf8ToUtf16(B("\x80")).units, std::u16string(1, 0));  // stray byte: low bits
  // The incomplete three-byte sequence at the end is dropped from units and reported through
  // truncated.
  const auto cut = enc::Utf8ToUtf16(B("ab\xE3\x81"));
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.units, u"ab");
  // The NUL is counted as a unit: "a\0b" gives three units and no truncation.
  EXPECT_FALSE(enc::Utf8ToUtf16(B(std::string("a\0b", 3))).truncated);  // NUL does not stop it
  EXPECT_EQ(enc::Utf8ToUtf16(B(std::string("a\0b", 3))).units.size(), 3u);
}

TEST(Encoders, ProduceEucAndJis) {
  struct Case {
    const char* name;
    // Encoders take Shift_JIS text as a string_view, not Bytes.
    std::string (*encode)(std::string_view);
    std::string in, out;
  } cases[] = {
      {"EUC kana", enc::ToEuc, "\xB1", "\x8E\xB1"},
      {"EUC hiragana", enc::ToEuc, "\x82\xA0", "\xA4\xA2"},
      {"EUC user-defined area has no form", enc::ToEuc, "\xF0\x40", "?"},
      {"EUC IBM extension takes its NEC-row code", enc::ToEuc, "\xFA\xB1\xFB\xFC\xFA\x55", "\xF9\xF5\xFC\xE2\xFC\xFC"},
      {"EUC IBM extension with a JIS X 0208 twin", enc::ToEuc, "\xFA\x5B\xFA\x4A", "\xA2\xE8\xAD\xB5"},
      {"EUC NUL is an ordinary byte", enc::ToEuc, std::string("a\0\x82\xA0", 4), std::string("a\0\xA4\xA2", 4)},
      {"EUC lead at the end", enc::ToEuc, "a\x82", "a"},
      // Back from kanji to ASCII with ESC ( B, as nkf writes it, so that a
      // backslash and a tilde stay themselves (ESC ( J makes them yen and overline).
      {"JIS a-a-b", enc::ToJis, "a\x82\xA0" "b", "a\x1B$B$\"\x1B(Bb"},
      {"JIS backslash and tilde after kanji", enc::ToJis, "\x8A\xBF\x8E\x9A\\~", "\x1B$B4A;z\x1B(B\\~"},
      {"JIS ends double-byte", enc::ToJis, "\x82\xA0", "\x1B$B$\"\x1B(B"},
      {"JIS no form: ? in ASCII", enc::ToJis, "\x82\xA0\xF0\x40\x82\xA0", "\x1B$B$\"\x1B(B?\x1B$B$\"\x1B(B"},
      {"JIS IBM extension as ISO-2022-JP-MS", enc::ToJis, "\xFA\xB1", "\x1B$Byu\x1B(B"},
      {"JIS kana copied", enc::ToJis, "\xB1", "\xB1"},
      {"JIS NUL is an ordinary byte", enc::ToJis, std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // Compares the whole encoded string, including escape sequences and the NUL cases built with an
  // explicit length.
  for (const Case& c : cases) EXPECT_EQ(c.encode(c.in), c.out) << c.name;
}

TEST(Encoders, RoundTripThroughTheDecoders) {
  // The EUC-JP check round-trips the full line; the JIS check below uses a shorter line that
  // leaves out the two single-byte characters.
  const std::string sjis = "Tokyo \x93\x8C\x8B\x9E \xB1\xB2 \x82\xA0\r\n";
  EXPECT_EQ(enc::EucToSjis(B(enc::ToEuc(sjis))), sjis);
  EXPECT_EQ(enc::JisToSjis(B(enc::ToJis("Tokyo \x93\x8C\x8B\x9E\r\n"))), "Tokyo \x93\x8C\x8B\x9E\r\n");
}

}  // namespace

namespace {

// The byte-by-byte reading of EUC-JP, against which the grouped, table-driven
// decoder is checked on random text of every byte class.
std::string EucToSjisByteByByte(const std::string& in) {
  // Model decoder: one byte at a time, with no tables other than JisPairToSjis, used as the
  // reference for EucToSjis.
  std::string out;
  // Output ends at the first NUL byte, as EucToSjis does in the "EUC NUL ends" case.
  for (std::size_t i = 0; i < in.size() && in[i] != 0; ++i) {
    const auto b = static_cast<std::uint8_t>(in[i]);
    // A missing next byte reads as 0, so a lead byte at the end of input and a lead byte before a
    // NUL are treated alike.
    const auto next = i + 1 < in.size() ? static_cast<std::uint8_t>(in[i + 1]) : 0;
    // 0x8E followed by 0xA1..0xDF writes only the second byte. 0x8E before any other byte falls
    // through to the last branch and is copied on its own.
    if (b == 0x8E && i + 1 < in.size() && next >= 0xA1 && next <= 0xDF) {
      out += static_cast<char>(next);
      ++i;
    } else if (b >= 0xA0) {
      // A lead byte without a partner ends the output; the lead byte itself is not written.
      if (next == 0) break;
      // Clearing the high bits turns an EUC pair into a JIS pair; for example 0xA4 0xA2 becomes
      // 0x24 0x22, which the first test maps to 0x82 0xA0. Leads 0xA0 and 0xFF mask to 0x20 and
      // 0x7F, outside 0x21..0x7E, and still go through JisPairToSjis.
      std::uint8_t j1 = b & 0x7F, j2 = next & 0x7F;
      enc::JisPairToSjis(j1, j2);
      out += static_cast<char>(j1);
      out += static_cast<char>(j2);
      ++i;
    } else {
      // Bytes below 0xA0 other than a kana-prefixed 0x8E, including 0x80..0x9F and 0x8F, are
      // copied unchanged.
      out += static_cast<char>(b);
    }
  }
  return out;
}

TEST(Decoders, EucMatchesTheByteByByteReading) {
  // A fixed seed, so every run generates the same 2000 inputs and a failing round can be replayed.
  std::mt19937 random(11);
  // Byte groups: ASCII and line breaks, EUC pair bytes, 0x8E with and without a kana byte, bytes
  // the model copies or treats as an unpaired lead, and NUL.
  const std::string classes[] = {"abc \r\n", "\xA4\xA2\xB0\xA1\xFE\xFE", "\x8E\xB1\x8E\xDF\x8E\xA0",
                                 "\xA0\xFF\x80\x9F", std::string("\0", 1)};
  for (int round = 0; round < 2000; ++round) {
    std::string in;
    // Length target 0..199. Because padding is appended after the size check, the final input can
    // be longer than the target.
    const std::size_t length = random() % 200;
    while (in.size() < length) {
      // The NUL group (index 4) can only be picked on rounds divisible by 7, which is 286 of the
      // 2000 rounds; the others test long texts without an early end.
      const std::string& pick = classes[random() % (round % 7 == 0 ? 5 : 4)];
      in += pick[random() % pick.size()];
      // About one pick in three is followed by 0..19 'x' bytes, which makes long ASCII runs appear
      // between the multi-byte bytes.
      if (random() % 3 == 0) in += std::string(random() % 20, 'x');
    }
    const auto bytes = reinterpret_cast<const std::uint8_t*>(in.data());
    // The round number in the message identifies the failing input under the fixed seed.
    ASSERT_EQ(enc::EucToSjis({bytes, in.size()}), EucToSjisByteByByte(in)) << round;
  }
}

}  // namespace
