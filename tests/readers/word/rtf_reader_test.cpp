#include "converter/readers/word/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/bytes/byte_reader.h"

namespace scrivo::word {
namespace {

std::string Rtf(std::string_view source) { return ReadRtf(platform::AsBytes(source)); }

TEST(RtfReader, KeepsTextAndParagraphsAndDropsTheRest) {
  struct Case {
    const char* name;
    std::string_view rtf;
    std::string_view text;
  };
  const Case cases[] = {
      {"nothing before par or plain", "{\\rtf1{\\fonttbl{\\f0 Arial;}}Hello}", ""},
      {"par writes CR LF, its blank is text", "{\\rtf1\\par Hello}", "\r\n Hello"},
      {"plain starts the text", "{\\rtf1\\plain\\f0 Hi\\par}", " Hi\r\n"},
      {"pard is not par", "{\\rtf1\\pard x}", ""},
      {"picture group with par", "{\\rtf1\\plain{\\pict\\par abc{\\*\\x 1}def}x}", "x"},
      {"object group", "{\\rtf1\\plain{\\object{\\*\\objdata 01}\\par zz}y}", "y"},
      {"hex escapes", "{\\rtf1\\plain\\'82\\'a0}", "\x82\xa0"},
      {"hex escape before start", "{\\rtf1\\'82\\plain}", ""},
      {"escaped braces keep the depth", "{\\rtf1\\plain{\\pict \\} x}y\\{\\}}", "y"},
      {"raw high bytes", "{\\rtf1\\plain a\x82\xa0" "b}", " ab"},
      {"line breaks in the source", "{\\rtf1\\plain a\r\nb}", " ab"},
      {"list number text", "{\\rtf1\\plain{\\pntext\\pntxtb 1.}x}", "x"},
      {"shape property name and value", "{\\rtf1\\plain{\\sn fillColor}{\\sv 255}x}", "x"},
      {"unicode with question-mark fallback", "{\\rtf1\\plain\\u26085?\\u26412?}", "\x93\xfa\x96\x7b"},
      {"uc2 skips two escapes", "{\\rtf1\\plain\\uc2\\u26085\\'93\\'fa!}", "\x93\xfa!"},
      {"uc0 and the delimiter blank", "{\\rtf1\\plain\\uc0\\u26085 x}", "\x93\xfax"},
      {"negative unit counts from 65536", "{\\rtf1\\plain\\u-255?}", "\x81\x49"},
      {"no cp932 form", "{\\rtf1\\plain\\u1488?}", "?"},
      {"uc ends with its group", "{\\rtf1\\plain{\\uc2 a}\\u26085?b}", " a\x93\xfa" "b"},
      {"fallback stops at a brace", "{\\rtf1\\plain{\\uc3\\u26085}c}", "\x93\xfa" "c"},
      {"unicode in a picture", "{\\rtf1\\plain{\\pict\\u26085?}z}", "z"},
      {"backslash at the end", "{\\rtf1\\plain a\\", " a"},
      {"escape cut short", "{\\rtf1\\plain\\'8", "\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rtf(c.rtf), c.text) << c.name;
}

TEST(RtfReader, HexByte) {
  struct Case {
    char high, low;
    std::uint8_t value;
  };
  const Case cases[] = {{'8', '2', 0x82}, {'a', 'F', 0xAF}, {'z', '1', 0x01}, {'4', 'z', 0x40}};
  for (const Case& c : cases) EXPECT_EQ(HexByte(c.high, c.low), c.value) << c.high << c.low;
}

TEST(RtfReader, ControlWords) {
  struct Case {
    std::string_view source;  // after the backslash
    std::string_view word, parameter;
    std::size_t consumed;
  };
  const std::string longWord(300, 'a');
  const Case cases[] = {
      {"par Hello", "par", "", 3},
      {"fs24x", "fs", "24", 4},
      {"li-360 ", "li", "-360", 6},
      {"{", "{", "", 1},
      {"'82", "'", "", 1},
      {"pntxta .}x", "pntxta", "", 8},
      {"sn fillColor x", "sn", "", 12},
      {"sv", "sv", "", 2},
      {longWord, std::string_view(longWord).substr(0, 255), "", 255},
      {"", "", "", 0},
  };
  for (const Case& c : cases) {
    const ControlWord cw = ReadControlWord(platform::AsBytes(c.source), 0);
    EXPECT_EQ(cw.word, c.word) << c.source;
    EXPECT_EQ(cw.parameter, c.parameter) << c.source;
    EXPECT_EQ(cw.consumed, c.consumed) << c.source;
  }
}

TEST(RtfReader, HostileNestingAndSizesStayBounded) {
  const std::string sources[] = {
      "{\\rtf1\\plain" + std::string(1'000'000, '{') + "x" + std::string(1'000'000, '}'),
      "{\\rtf1\\plain" + std::string(1'000'000, '}') + "x",
      "{\\rtf1\\plain\\uc99999999999999\\u99999999999999999 y",
      "{\\rtf1\\plain" + std::string(100'000, '\\'),
  };
  for (const std::string& s : sources) EXPECT_LE(Rtf(s).size(), s.size());
  EXPECT_EQ(Rtf(sources[0]), "x");
}

}  // namespace
}  // namespace scrivo::word
