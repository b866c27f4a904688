#include "platform/unicode/utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::unicode;

TEST(Utf8, AppendsCodePointsAndUtf16) {
  std::string out;
  for (char32_t cp : {U'A', U'é', U'€', U'𝐀', char32_t{0xD800}, char32_t{0x110000}}) AppendUtf8(out, cp);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x90\x80\xEF\xBF\xBD\xEF\xBF\xBD");

  std::string fromUtf16;
  AppendUtf16AsUtf8(fromUtf16, u"a\u00E9\U0001D400");
  AppendUtf16AsUtf8(fromUtf16, std::u16string(1, char16_t{0xDC00}));  // lone low surrogate
  AppendUtf16AsUtf8(fromUtf16, std::u16string{char16_t{0xD835}, u'x'});  // high without low
  EXPECT_EQ(fromUtf16, "a\xC3\xA9\xF0\x9D\x90\x80\xEF\xBF\xBD\xEF\xBF\xBDx");
}

TEST(Utf8, RepairsEveryKindOfInvalidSequence) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"valid text unchanged", "Caf\xC3\xA9 \xE6\x97\xA5\xF0\x9D\x90\x80", "Caf\xC3\xA9 \xE6\x97\xA5\xF0\x9D\x90\x80"},
      {"U+FFFD itself is valid", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"Windows-1252 byte", "don\x92t", "don\xEF\xBF\xBDt"},
      {"stray continuation", "a\x80" "b", "a\xEF\xBF\xBD" "b"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut at the end", "ok\xE6\x97", "ok\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"bad byte after a long ASCII run", std::string(20, 'x') + "\xFF", std::string(20, 'x') + "\xEF\xBF\xBD"},
      {"bad byte inside a long ASCII run", std::string(21, 'x') + "\xFF" + std::string(40, 'y'),
       std::string(21, 'x') + "\xEF\xBF\xBD" + std::string(40, 'y')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepairUtf8(c.in), c.out) << c.name;
    EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out) << c.name;
    EXPECT_TRUE(IsValidUtf8(RepairUtf8(c.in))) << c.name;
  }
}

TEST(Utf8, Windows1252HasTheSmartPunctuation) {
  EXPECT_EQ(Windows1252ToUnicode(0x80), U'€');
  EXPECT_EQ(Windows1252ToUnicode(0x92), U'\u2019');
  EXPECT_EQ(Windows1252ToUnicode(0x99), U'™');
  EXPECT_EQ(Windows1252ToUnicode(0xE9), U'é');
  EXPECT_EQ(Windows1252ToUnicode(0x81), char32_t{0x81});
}

}  // namespace
