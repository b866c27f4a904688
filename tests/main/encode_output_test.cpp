/*
 * Checks that EncodeOutput turns a DocumentText, held as UTF-8 or Shift_JIS, into the requested
 * output mode in one pass, with a fixed replacement for anything that cannot be carried over.
 */
#include <gtest/gtest.h>

#include "converter/main/driver.h"
#include "platform/unicode/utf8.h"

namespace {

using scrivo::DocumentText;
using scrivo::EncodeOutput;
using scrivo::OutputMode;
using scrivo::TextEncoding;

TEST(EncodeOutput, ConvertsOnceToTheAskedEncoding) {
  // Mixes 2-, 3- and 4-byte UTF-8 sequences. In Shift_JIS only the one with a mapping survives;
  // every other character, the 4-byte one included, becomes a single "?".
  const std::string multi = "Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5 \xED\x95\x9C \xF0\x9D\x90\x80";
  struct Case {
    const char* name;
    DocumentText text;
    OutputMode mode;
    std::string out;
  } cases[] = {
      {"UTF-8 to UTF-8 is lossless", {multi, TextEncoding::kUtf8}, OutputMode::kUtf8, multi},
      {"UTF-8 to Shift_JIS: one ? per missing character, pairs included", {multi, TextEncoding::kUtf8},
       OutputMode::kShiftJis, "Caf? ? \x93\xFA ? ?"},
      {"UTF-8 to EUC-JP", {"\xE6\x97\xA5\xC3\xA9", TextEncoding::kUtf8}, OutputMode::kEuc, "\xC6\xFC?"},
      {"UTF-8 to JIS", {"\xE6\x97\xA5", TextEncoding::kUtf8}, OutputMode::kJis, "\x1B$BF|\x1B(B"},
      {"invalid UTF-8 becomes U+FFFD in UTF-8", {"don\x92t", TextEncoding::kUtf8}, OutputMode::kUtf8,
       "don\xEF\xBF\xBDt"},
      {"invalid UTF-8 becomes ? in Shift_JIS", {"don\x92t", TextEncoding::kUtf8}, OutputMode::kShiftJis, "don?t"},
      {"Shift_JIS to UTF-8", {"\x93\xFA", TextEncoding::kShiftJis}, OutputMode::kUtf8, "\xE6\x97\xA5"},
      {"Shift_JIS stays as it is", {"\x93\xFA", TextEncoding::kShiftJis}, OutputMode::kShiftJis, "\x93\xFA"},
  };
  for (Case& c : cases) {
    const std::string out = EncodeOutput(c.text, c.mode);
    EXPECT_EQ(out, c.out) << c.name;
    // Every UTF-8 result, including one where invalid input was replaced, must itself be valid
    // UTF-8.
    if (c.mode == OutputMode::kUtf8) {
      EXPECT_TRUE(platform::unicode::IsValidUtf8(out)) << c.name;
    }
  }
}

}  // namespace
