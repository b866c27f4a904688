/*
 * Checks the cp932 conversions against the system's iconv over every single- and double-byte code
 * and every UTF-16 unit outside the surrogates. It then checks the bulk paths of FromUtf16 and
 * ToUtf8 against unit-by-unit conversion, starting from every alignment. Further tests pin the
 * replacement rules for unmappable units and invalid bytes, the Shift_JIS to JIS row arithmetic,
 * and PairsOfBlock's lead and trail masks against a byte walk. Iconv is the reference: whatever it
 * refuses, the library is expected to refuse too.
 */
#include "platform/cp932/cp932.h"
#include "platform/cp932/pair_scan.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

namespace cp = platform::cp932;

// One conversion through the system's iconv; nullopt when iconv refuses it.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string src = in;
  // Sixteen bytes is room for one converted character in either direction, which is all each call
  // feeds in.
  char out[16];
  char* inp = src.data();
  size_t inLeft = src.size();
  char* outp = out;
  size_t outLeft = sizeof out;
  const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  // A partial conversion counts as a refusal, so input that iconv leaves unconsumed gives nullopt
  // rather than a shortened result.
  if (r == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  return std::string(out, sizeof out - outLeft);
}

TEST(Cp932, EveryCodeDecodesAsIconvDoes) {
  int checked = 0;
  for (unsigned code = 0; code < 0x10000; ++code) {
    const auto lead = static_cast<std::uint8_t>(code >> 8);
    // Two-byte codes are tried only with a lead byte first and a trail of at least 0x40; single
    // bytes that are lead bytes are skipped next, since alone they are incomplete.
    if (code >= 0x100 && (!cp::IsLeadByte(lead) || (code & 0xFF) < 0x40)) continue;
    if (code < 0x100 && cp::IsLeadByte(static_cast<std::uint8_t>(code))) continue;
    const std::string bytes = code < 0x100 ? std::string(1, static_cast<char>(code))
                                           : std::string{static_cast<char>(lead), static_cast<char>(code & 0xFF)};
    const auto want = Iconv("UTF-16LE", "CP932", bytes);
    const auto got = cp::DecodeCode(static_cast<std::uint16_t>(code));
    // A refused code, or one iconv maps to anything other than exactly one UTF-16 unit (two
    // bytes), is expected to decode to nothing.
    if (!want || want->size() != 2) {
      EXPECT_FALSE(got.has_value()) << std::hex << code;
      continue;
    }
    // The two output bytes are little-endian: 0x42 then 0x30 make 0x3042.
    const char16_t unit = static_cast<char16_t>(static_cast<std::uint8_t>((*want)[0]) |
                                                (static_cast<std::uint8_t>((*want)[1]) << 8));
    ASSERT_TRUE(got.has_value()) << std::hex << code;
    EXPECT_EQ(*got, unit) << std::hex << code;
    ++checked;
  }
  // Guards against the skips above quietly excluding nearly every code.
  EXPECT_GT(checked, 9000);
}

TEST(Cp932, EveryUnitEncodesAsIconvDoes) {
  for (unsigned u = 0; u < 0x10000; ++u) {
    // Lone surrogate halves are not characters, so they are left out rather than compared.
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const std::string in{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    const auto want = Iconv("CP932", "UTF-16LE", in);
    const auto got = cp::EncodeUnit(static_cast<char16_t>(u));
    if (!want || want->empty()) {
      EXPECT_FALSE(got.has_value()) << std::hex << u;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << std::hex << u;
    // One output byte is the code itself; two bytes become lead << 8 | trail. For example, 0x82
    // 0xA0 gives 0x82A0, the order FromUtf16 writes them in.
    const std::uint16_t code = want->size() == 1
                                   ? static_cast<std::uint8_t>((*want)[0])
                                   : static_cast<std::uint16_t>((static_cast<std::uint8_t>((*want)[0]) << 8) |
                                                                static_cast<std::uint8_t>((*want)[1]));
    EXPECT_EQ(*got, code) << std::hex << u;
  }
}

// Runs of ASCII go four units at a time: every run length, next to every kind
// of other unit and from every start, gives what the units give one by one.
TEST(Cp932, TextEncodesAsItsUnitsDo) {
  const char16_t others[] = {0x80, 0xFF, 0x100, 0x0101, 0x3042, 0x8041, 0xFF71, 0xFFFF};
  std::u16string text;
  for (std::size_t run = 0; run < 20; ++run) {
    for (char16_t other : others) {
      for (std::size_t k = 0; k < run; ++k) {
        // Printable ASCII only: 0x20 plus a value below 0x60 stays within 0x20..0x7F. For run 3
        // and k = 1 this gives 0x20 + 40 = 0x48.
        text += static_cast<char16_t>(0x20 + (k * 37 + run) % 0x60);
      }
      text += other;
      text += u'\x7F';
    }
  }
  // Starting at offsets 0 to 3 shifts every run against the four-unit groups, so each group
  // boundary meets each kind of neighbour.
  for (std::size_t from = 0; from < 4; ++from) {
    std::string want;
    for (char16_t u : text.substr(from)) {
      const auto code = cp::EncodeUnit(u);
      // An unmappable unit becomes '?', the rule the next test checks directly.
      if (!code) {
        want += '?';
      } else if (*code > 0xFF) {
        want += static_cast<char>(*code >> 8);
        want += static_cast<char>(*code & 0xFF);
      } else {
        want += static_cast<char>(*code);
      }
    }
    EXPECT_EQ(cp::FromUtf16(text.substr(from)), want) << "from " << from;
  }
}

TEST(Cp932, UnmappableUnitBecomesQuestionMarkAndTheRestIsKept) {
  EXPECT_EQ(cp::FromUtf16(u"a\u0101\u3042b"), std::string("a?\x82\xA0" "b"));
}

TEST(Cp932, RoundTripsJapaneseThroughUtf8) {
  const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA ABC \xB1";  // 日本語 ABC ｱ
  EXPECT_EQ(cp::ToUtf8(sjis), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E ABC \xEF\xBD\xB1");
  EXPECT_EQ(cp::FromUtf16(cp::ToUtf16(sjis)), sjis);
}

// ASCII goes eight bytes at a time: runs of every length between double-byte
// characters, lone and invalid bytes give what decoding unit by unit gives.
TEST(Cp932, Utf8OfMixedTextMatchesItsUnits) {
  // Each kind of non-ASCII byte sequence follows an ASCII run of length 0 to 17, so the bytes
  // around it vary from one repetition to the next.
  const std::string others[] = {"\x82\xA0", "\xB1", "\x81", "\x80", "\xFF", "\x88\x9F"};
  std::string text;
  for (std::size_t run = 0; run < 18; ++run) {
    for (const std::string& other : others) {
      text += std::string(run, static_cast<char>('a' + run % 26));
      text += other;
    }
  }
  // Offsets 0 to 7 shift the text against the eight-byte groups; going through ToUtf16 and then
  // Utf16ToUtf8 is the unit-by-unit reference.
  for (std::size_t from = 0; from < 8; ++from) {
    const std::string part = text.substr(from);
    EXPECT_EQ(cp::ToUtf8(part), cp::Utf16ToUtf8(cp::ToUtf16(part))) << "from " << from;
  }
}

TEST(Cp932, InvalidBytesDecodeToReplacementWithoutSwallowingTheNext) {
  // A lone 0x80 yields one replacement character, and the following A still decodes as itself.
  EXPECT_EQ(cp::ToUtf16("\x80" "A"), u"\uFFFD" "A");
  EXPECT_EQ(cp::ToUtf16("\x82"), u"\uFFFD");          // lead at the end
  EXPECT_EQ(cp::ToUtf16("\x82\x20"), u"\uFFFD ");      // bad trail stays a character
}

// Each expected value follows the row arithmetic. For lead 0x88 and trail 0x9F, a trail at or
// above 0x9F selects the even row (0x88 - 0x81) * 2 + 0x22 = 0x30 and the column 0x9F - 0x7E =
// 0x21, giving 0x3021. Leads from 0xE0 on continue the rows after 0x9F: (0xE0 - 0xC1) * 2 + 0x21 =
// 0x5F. Bytes outside the mapped ranges (lead 0xF0 or 0xA0, trail 0x7F or 0x3F) expect 0.
TEST(Cp932, SjisToJisFollowsTheRowArithmetic) {
  struct Case {
    std::uint8_t lead, trail;
    std::uint16_t jis;
  } cases[] = {
      {0x81, 0x40, 0x2121}, {0x88, 0x9F, 0x3021}, {0x82, 0xA0, 0x2422}, {0x9F, 0xFC, 0x5E7E},
      {0xE0, 0x40, 0x5F21}, {0xEF, 0xFC, 0x7E7E}, {0xF0, 0x40, 0},      {0x81, 0x7F, 0},
      {0x81, 0x3F, 0},      {0xA0, 0x40, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp::SjisToJis(c.lead, c.trail), c.jis) << std::hex << int(c.lead) << " " << int(c.trail);
  }
}

// Every pattern of lead bytes in a 16-byte block, against a walk byte by
// byte: a lead byte takes the next one, whatever it is.
TEST(Cp932, BlockPairsFollowAWalkOverTheBlock) {
  // All 65536 patterns of lead bytes in a 16-byte block.
  for (std::uint32_t leads = 0; leads < 0x10000; ++leads) {
    std::uint32_t firsts = 0, seconds = 0;
    // The walk: a lead at i marks a first at i and a second at i + 1, then skips i + 1, so a lead
    // bit there is taken as a trail. For leads = 0b11 this gives firsts = 1 and seconds = 2. A
    // lead at position 15 has its second in the next block and sets no second bit.
    for (unsigned i = 0; i < 16;) {
      if ((leads >> i & 1) == 0) {
        ++i;
        continue;
      }
      firsts |= 1u << i;
      if (i + 1 < 16) seconds |= 1u << (i + 1);
      i += 2;
    }
    const cp::BlockPairs pairs = cp::PairsOfBlock(leads);
    ASSERT_EQ(pairs.firsts, firsts) << std::hex << leads;
    ASSERT_EQ(pairs.seconds, seconds) << std::hex << leads;
  }
}

}  // namespace
