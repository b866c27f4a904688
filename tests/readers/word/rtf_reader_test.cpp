#include "converter/readers/word/rtf_reader.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "platform/bytes/byte_reader.h"

namespace scrivo::word {
namespace {

// Returns only the text. Tests that need metadata or the partial flag call ReadRtfDocument
// directly.
std::string Rtf(std::string_view source) { return ReadRtf(platform::AsBytes(source)); }

// Both views refer to string literals, which have static storage, so the case arrays can be passed
// around as spans.
struct Case {
  const char* name;
  std::string_view rtf;
  std::string_view text;
};

// EXPECT rather than ASSERT lets every failing case report in a single run.
void ExpectAll(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(Rtf(c.rtf), c.text) << c.name;
}

TEST(RtfReader, KeepsTextAndParagraphsAndDropsTheRest) {
  // An escape cut after one digit reads the missing digit as 0: \'8 becomes 0x80, which is € in
  // Windows-1252. In a table, \cell writes a tab except before \row, and \row writes CR LF. A \par
  // that ends a cell's last paragraph is not written, but a \par between paragraphs of one cell
  // is.
  const Case cases[] = {
      {"par writes CR LF, its blank is no text", "{\\rtf1\\par Hello}", "\r\nHello"},
      {"plain", "{\\rtf1\\plain\\f0 Hi\\par}", "Hi\r\n"},
      {"pard is not par", "{\\rtf1\\pard x}", "x"},
      {"picture group with par", "{\\rtf1\\plain{\\pict\\par abc{\\*\\x 1}def}x}", "x"},
      {"binary picture data holding braces", "{\\rtf1{\\pict\\bin6 {}}{\\}a}b}", "b"},
      {"binary data longer than the rest", "{\\rtf1 a{\\pict\\bin99999 xyz}", "a"},
      {"object group", "{\\rtf1\\plain{\\object{\\*\\objdata 01}\\par zz}y}", "y"},
      {"escaped braces and backslash are text", "{\\rtf1\\plain{\\pict \\} x}y\\{\\}\\\\}", "y{}\\"},
      {"line breaks in the source are no text", "{\\rtf1\\plain a\r\nb}", "ab"},
      {"list number text", "{\\rtf1\\plain{\\pntext\\pntxtb 1.}x}", "x"},
      {"shape property name and value", "{\\rtf1\\plain{\\sn fillColor}{\\sv 255}x}", "x"},
      {"unicode with question-mark fallback", "{\\rtf1\\plain\\u26085?\\u26412?}", "日本"},
      {"uc2 skips two escapes", "{\\rtf1\\plain\\uc2\\u26085\\'93\\'fa!}", "日!"},
      {"uc0 and the delimiter blank", "{\\rtf1\\plain\\uc0\\u26085 x}", "日x"},
      {"negative unit counts from 65536", "{\\rtf1\\plain\\u-255?}", "！"},
      {"characters beyond Shift_JIS", "{\\rtf1\\plain\\u1488?\\u8364?}", "א€"},
      {"surrogate pair", "{\\rtf1\\uc0\\u55349\\uc1\\u56320\\'3f\\u-10174?\\u-8265?}", "𝐀𠮷"},
      {"surrogate pair across a line break", "{\\rtf1\\uc0\\u55349\r\n\\u56320}", "𝐀"},
      {"lone surrogates", "{\\rtf1\\u55349?x\\u56320?}", "\uFFFDx\uFFFD"},
      {"uc ends with its group", "{\\rtf1\\plain{\\uc2 a}\\u26085?b}", "a日b"},
      {"fallback stops at a brace", "{\\rtf1\\plain{\\uc3\\u26085}c}", "日c"},
      {"unicode in a picture", "{\\rtf1\\plain{\\pict\\u26085?}z}", "z"},
      {"backslash at the end", "{\\rtf1\\plain a\\", "a"},
      {"escape cut short", "{\\rtf1\\plain\\'8", "€"},
      {"special characters",
       "{\\rtf1 a\\tab b\\line c\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\~\\_\\-d}",
       "a\tb\r\nc—–‘’“”•\u00A0-d"},
      {"section break ends its paragraph", "{\\rtf1 one\\sect\\sectd two\\par}", "one\r\ntwo\r\n"},
      {"table cells and rows", "{\\rtf1\\intbl a\\cell b\\cell\\row\\intbl\\cell c\\cell\\row after\\par}",
       "a\tb\r\n\tc\r\nafter\r\n"},
      {"paragraph mark at the end of a cell (pandoc)",
       "{\\rtf1\\trowd{{\\pard\\intbl Name\\par}\\cell}{{\\pard\\intbl Two\\par lines\\par}\\cell}{\\intbl\\row}x}",
       "Name\tTwo\r\nlines\r\nx"},
  };
  ExpectAll(cases);
}

// WordPad writes its first paragraph before any \par or \plain; TextEdit
// (Cocoa) never writes \par and ends paragraphs with a backslash before the
// line break.
TEST(RtfReader, TextBeforeTheFirstParagraphMark) {
  // A backslash directly before a line break is a paragraph mark, and CR LF after it counts once.
  // Text before any \pard or \par is still body text.
  const Case cases[] = {
      {"WordPad",
       "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\r\n"
       "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
       "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 First paragraph.\\par\r\nSecond.\\par\r\n}",
       "First paragraph.\r\nSecond.\r\n"},
      {"TextEdit",
       "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\r\n\\cocoatextscaling0\\cocoaplatform0"
       "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\r\n{\\colortbl;\\red255\\green255\\blue255;}\r\n"
       "{\\*\\expandedcolortbl;;}\r\n\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520"
       "\\viewh8400\\viewkind0\r\n\\pard\\tx566\\pardirnatural\\partightenfactor0\r\n\r\n"
       "\\f0\\fs24 \\cf0 Hello world\\\nSecond line\\\nCaf\\'e9}",
       "Hello world\r\nSecond line\r\nCafé"},
      {"no paragraph mark at all", "{\\rtf1 Just text}", "Just text"},
      {"backslash before CR LF is one paragraph mark", "{\\rtf1 a\\\r\nb}", "a\r\nb"},
  };
  ExpectAll(cases);
}

// Font, colour and style tables, \info, list, revision and theme tables, and any {\* group with an
// unknown word are skipped with all their nested groups. The last case shows that a \par inside a
// skipped group writes nothing; only the outer \par gives CR LF.
TEST(RtfReader, SkipsDestinationsThatHoldNoText) {
  const Case cases[] = {
      {"font table", "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1 Arial{\\*\\falt Helvetica};}}x}", "x"},
      {"colour table", "{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}x}", "x"},
      {"style sheet", "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\*\\cs15 Link;}}x}", "x"},
      {"document information", "{\\rtf1{\\info{\\title Report}{\\author Me}{\\creatim\\yr2024}}x}", "x"},
      {"ignorable destinations", "{\\rtf1{\\*\\generator LibreOffice;}{\\*\\pgdsctbl{\\pgdsc0 Default Page Style;}}x}", "x"},
      {"unknown ignorable destination", "{\\rtf1{\\*\\futureword {nested} text}x}", "x"},
      {"list tables", "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext \\'02\\'00.;}}{\\listname ;}}}"
                      "{\\*\\listoverridetable{\\listoverride\\ls1}}x}", "x"},
      {"revision and rsid tables", "{\\rtf1{\\*\\revtbl{Unknown;}}{\\*\\rsidtbl \\rsid123}x}", "x"},
      {"theme, colour mapping, latent styles, data store",
       "{\\rtf1{\\*\\themedata 504b0304}{\\*\\colorschememapping 3c3f786d}"
       "{\\*\\latentstyles\\lsdstimax376{\\lsdlockedexcept Normal;heading 1;}}{\\*\\datastore 0105}x}", "x"},
      {"words of a skipped group never leak", "{\\rtf1{\\stylesheet{\\s1\\par Heading;}}\\par x}", "\r\nx"},
  };
  ExpectAll(cases);
}

// The \fldinst instruction is dropped with or without \*, and the \fldrslt text is shown,
// including fields nested in a result. EQ is the exception: its instruction is rendered, with the
// base text first and the raised reading after it in parentheses, while its empty result adds
// nothing.
TEST(RtfReader, FieldsShowTheirResult) {
  const Case cases[] = {
      {"hyperlink", "{\\rtf1 Visit {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/\"}}{\\fldrslt{our site}}} now}",
       "Visit our site now"},
      {"page number", "{\\rtf1 Page {\\field{\\*\\fldinst PAGE }{\\fldrslt 3}}.}", "Page 3."},
      {"instruction without \\*", "{\\rtf1{\\field{\\fldinst PAGEREF _Toc1 \\\\h}{\\fldrslt 7}}}", "7"},
      {"nested field in the result",
       "{\\rtf1{\\field{\\*\\fldinst TOC}{\\fldrslt Intro\\tab {\\field{\\*\\fldinst PAGEREF x}{\\fldrslt 1}}\\par}}}",
       "Intro\t1\r\n"},
      {"equation gives base text and reading",
       "{\\rtf1{\\field{\\*\\fldinst { EQ \\\\* jc3 \\\\o\\\\al(\\\\s\\\\up 10(\\u12363\\'3f\\u12435\\'3f),\\u28450\\'3f)}}{\\fldrslt {}}}}",
       "漢(かん)"},
  };
  ExpectAll(cases);
}

// \'hh bytes follow \ansicpg, which is 1252 by default. A font's \fcharset overrides the code page
// while that font is selected, \plain returns to the \deff font, and charset 2 passes bytes
// through. 61537 is 0xF061: inside a symbol font such private-use units become that font's
// characters, and outside one they stay as they are. A trail byte may be a literal letter. A lead
// byte cut by a group end, or a double-byte page with no table, gives one U+FFFD.
TEST(RtfReader, HexEscapesFollowTheCodePage) {
  const Case cases[] = {
      {"Windows-1252 by default", "{\\rtf1\\ansi don\\'92t \\'93x\\'94 caf\\'e9 \\'80}", "don’t “x” café €"},
      {"ansicpg 1252", "{\\rtf1\\ansi\\ansicpg1252 don\\'92t}", "don’t"},
      {"ansicpg 932", "{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}", "日本"},
      {"Shift_JIS font in a Western document",
       "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset128 MS Mincho;}}\\f0 caf\\'e9 {\\f1 \\'93\\'fa}\\'e9}",
       "café 日é"},
      {"font table without inner groups", "{\\rtf1{\\fonttbl\\f0\\fcharset128 Mincho;}\\f0\\'82\\'a0}", "あ"},
      {"default font's charset", "{\\rtf1\\deff1{\\fonttbl{\\f1\\fcharset128 Mincho;}}\\'82\\'a0}", "あ"},
      {"plain returns to the default font",
       "{\\rtf1\\deff0{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 M;}}\\f1\\'82\\'a0\\plain\\'e9}", "あé"},
      {"Cyrillic and Greek fonts",
       "{\\rtf1{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset161 B;}{\\f2\\fcharset238 C;}}\\f0\\'cf\\f1\\'c1\\f2\\'a3}",
       "ПΑŁ"},
      {"symbol font passes the bytes", "{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 a\\'b7}", "a·"},
      {"Symbol's private-use units are its characters (LibreOffice)",
       "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f5\\froman\\fprq2\\fcharset2 Symbol;}{\\f6\\fcharset2 Wingdings;}}"
       "Greek {\\f5\\u61537\\'3f\\u61538\\'3f\\u946?} {\\f6\\u61514\\'4a} \\u61537?}",
       "Greek αββ \uF04A \uF061"},
      {"Symbol as the default font", "{\\rtf1\\deff1{\\fonttbl{\\f1 Symbol{\\*\\falt Arial};}}\\u61623?}", "•"},
      {"trail byte written as a letter", "{\\rtf1\\ansicpg932 \\'83e}", "テ"},
      {"lead byte cut by a group end", "{\\rtf1\\ansicpg932{\\'82}x}", "\uFFFDx"},
      {"raw Shift_JIS bytes", "{\\rtf1\\ansicpg932 \x93\xfa}", "日"},
      {"double-byte page without a table", "{\\rtf1\\ansicpg936 \\'c4\\'e3!}", "\uFFFD!"},
  };
  ExpectAll(cases);
}

// \ucN fallback characters after \uN: exactly N of them, a \'hh escape
// counting as one.
TEST(RtfReader, UnicodeFallbackTakesExactlyItsCount) {
  const Case cases[] = {
      {"dash fallback (pandoc)", "{\\rtf1 1\\u8211-2 3\\u8212-4}", "1–2 3—4"},
      {"negative unit with a dash fallback", "{\\rtf1 a\\u-3-b}", "a\uFFFDb"},
      {"uc2 with two plain characters", "{\\rtf1\\uc2\\u8212--x}", "—x"},
      {"uc2 with an escape and a character", "{\\rtf1\\uc2\\u26085\\'93-x}", "日x"},
      {"line break before the fallback", "{\\rtf1\\u8212\r\n-x}", "—x"},
      {"blank delimiter, then the fallback", "{\\rtf1 1\\u8211 -2}", "1–2"},
  };
  ExpectAll(cases);
}

// Footnotes and endnotes ({\footnote}, {\*\footnote}, \ftnalt for an
// endnote) and the text of shapes (\shptxt) follow the body, as in a Word
// document's text: footnotes, endnotes, then text boxes.
TEST(RtfReader, NotesAndShapeTextFollowTheBody) {
  const Case cases[] = {
      {"ignorable footnote (LibreOffice, pandoc)",
       "{\\rtf1 Body{\\super\\chftn{\\*\\footnote \\chftn\\pard\\plain{\\loch\r\n\\tab Note one.}\r\n}} more\\par Last.\\par}",
       "Body more\r\nLast.\r\nNote one.\r\n"},
      {"plain footnote", "{\\rtf1 A{\\footnote\\pard {\\super\\chftn} Note.\\par}B}", "AB\r\nNote.\r\n"},
      {"endnotes after footnotes",
       "{\\rtf1 a{\\*\\footnote\\ftnalt End.}b{\\*\\footnote Foot.}c\\par}", "abc\r\nFoot.\r\nEnd.\r\n"},
      {"note of two paragraphs", "{\\rtf1 x{\\*\\footnote One.\\par Two.}}", "x\r\nOne.\r\nTwo.\r\n"},
      {"field inside a note", "{\\rtf1 x{\\*\\footnote See {\\field{\\*\\fldinst PAGE}{\\fldrslt 2}}.}y}", "xy\r\nSee 2.\r\n"},
      {"shape text (LibreOffice frame)",
       "{\\rtf1 {\\shp{\\*\\shpinst\\shpleft3402{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\s25 Box text.\\par\\pard}}}"
       "Anchor.\\par Next.\\par}",
       "Anchor.\r\nNext.\r\nBox text.\r\n"},
      {"shape result is not read twice",
       "{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt Box}}{\\shprslt{\\*\\do\\dptxbx{\\dptxbxtext Box}}}}a\\par}", "a\r\nBox\r\n"},
      {"shape without text", "{\\rtf1 {\\shp{\\*\\shpinst\\shpleft1{\\sp{\\sn fillColor}{\\sv 255}}}}a}", "a"},
      {"boxes after notes", "{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt B}}}{\\*\\footnote N}}", "a\r\nN\r\nB\r\n"},
  };
  ExpectAll(cases);
}

// Hidden text (\v) and tracked deletions (\deleted) are left out, as the
// docx and Word readers leave them out; a hidden or deleted paragraph mark
// joins its paragraph to the next, table structure stays.
TEST(RtfReader, HiddenAndDeletedTextLeftOut) {
  const Case cases[] = {
      {"hidden run (LibreOffice)", "{\\rtf1 Visible {\\loch\\v\\loch\r\nsecret }{\\loch\r\ntext.}\\par}", "Visible text.\r\n"},
      {"v0 ends hidden text", "{\\rtf1 a\\v b\\v0 c}", "ac"},
      {"plain ends hidden text", "{\\rtf1 a\\v b\\plain c}", "ac"},
      {"tracked deletion (LibreOffice)", "{\\rtf1 Kept {\\deleted\\revauthdel1\\revdttmdel-14803 \\loch\r\nremoved words }words stay.}",
       "Kept words stay."},
      {"deleted escapes and units", "{\\rtf1 a{\\deleted \\'e9\\u8212-\\emdash\\tab}b}", "ab"},
      {"hidden paragraph mark joins paragraphs", "{\\rtf1 One{\\v  hidden\\par}Two\\par}", "OneTwo\r\n"},
      {"hidden cell keeps the row", "{\\rtf1\\intbl a\\cell{\\v b\\cell}c\\cell\\row}", "a\t\tc\r\n"},
      {"hidden equation", "{\\rtf1{\\v{\\field{\\*\\fldinst EQ \\\\x(a)}{\\fldrslt}}}b}", "b"},
      {"inserted text stays", "{\\rtf1 a{\\revised b}c}", "abc"},
  };
  ExpectAll(cases);
}

// The document information ({\info}) gives the metadata; its text is no
// document text.
TEST(RtfReader, DocumentInformationIsMetadata) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252{\\info{\\title Harbour \\u26085?\\u26412? report}{\\subject Ships}"
      "{\\keywords ports, ships}{\\author Hanako Yamada}{\\operator Bob}{\\*\\company Acme}"
      "{\\creatim\\yr2024\\mo3\\dy1\\hr9\\min30}{\\revtim\\yr2024\\mo12\\dy15\\hr23\\min5\\sec7}"
      "{\\printim\\yr0\\mo0\\dy0\\hr0\\min0}{\\version2}{\\nofpages3}{\\nofwords120}{\\doccomm caf\\'e9}}"
      "Body.\\par}";
  const ReadResult r = ReadRtfDocument(platform::AsBytes(rtf));
  EXPECT_EQ(r.text, "Body.\r\n");
  EXPECT_EQ(r.metadata.title, "Harbour 日本 report");
  EXPECT_EQ(r.metadata.subject, "Ships");
  EXPECT_EQ(r.metadata.keywords, "ports, ships");
  EXPECT_EQ(r.metadata.author, "Hanako Yamada");
  EXPECT_EQ(r.metadata.lastSavedBy, "Bob");
  EXPECT_EQ(r.metadata.created, "2024-03-01T09:30:00");
  EXPECT_EQ(r.metadata.modified, "2024-12-15T23:05:07");
  EXPECT_EQ(r.metadata.pages, 3);
  EXPECT_EQ(r.metadata.words, 120);
  // A document cut short keeps its text and says so.
  const ReadResult cut = ReadRtfDocument(platform::AsBytes(rtf.substr(0, rtf.find("Body.") + 5)));
  EXPECT_EQ(cut.text, "Body.");
  EXPECT_TRUE(cut.Partial());
  EXPECT_FALSE(r.Partial());
  // LibreOffice writes unset dates as zeros: no date.
  const std::string unset = "{\\rtf1{\\info{\\revtim\\yr0\\mo0\\dy0\\hr0\\min0}{\\creatim\\yr2024\\mo13\\dy1}}x}";
  EXPECT_TRUE(ReadRtfDocument(platform::AsBytes(unset)).metadata.Empty());
}

// Digits are case-insensitive, and a non-hex digit counts as 0: ('z','1') gives 0x01 and ('4','z')
// gives 0x40.
TEST(RtfReader, HexByte) {
  struct Case {
    char high, low;
    std::uint8_t value;
  };
  const Case cases[] = {{'8', '2', 0x82}, {'a', 'F', 0xAF}, {'z', '1', 0x01}, {'4', 'z', 0x40}};
  for (const Case& c : cases) EXPECT_EQ(HexByte(c.high, c.low), c.value) << c.high << c.low;
}

// The word is the run of letters, capped at 255. The parameter is an optional '-' followed by
// digits, so "x-" and "li--3" have none. A delimiting blank is not counted in consumed. For
// \pntxta and \sn, consumed runs on into the text after them (8 and 12). A non-letter, including
// the quote of a hex escape, is a one-character word, and empty input consumes 0.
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
      {"u8211-2", "u", "8211", 5},
      {"x-", "x", "", 1},
      {"li--3", "li", "", 2},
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

// The sources are a million nested groups, a million stray closing braces, parameters too large
// for any integer, and 100000 backslashes. Output is held to three times the input length, so
// depth and counts cannot make it grow, and the nested source still reads as "x".
TEST(RtfReader, HostileNestingAndSizesStayBounded) {
  const std::string sources[] = {
      "{\\rtf1\\plain" + std::string(1'000'000, '{') + "x" + std::string(1'000'000, '}'),
      "{\\rtf1\\plain" + std::string(1'000'000, '}') + "x",
      "{\\rtf1\\plain\\uc99999999999999\\u99999999999999999 y",
      "{\\rtf1\\plain" + std::string(100'000, '\\'),
  };
  // The same limit applies to every source; only the first also has its exact text checked.
  for (const std::string& s : sources) EXPECT_LE(Rtf(s).size(), 3 * s.size());
  EXPECT_EQ(Rtf(sources[0]), "x");
  // More groups closed than opened: what follows is still read as usual.
  const Case unbalanced[] = {
      {"picture after too many closing braces", "}}}{\\pict 01}x", "x"},
      {"an instruction's text is written once",
       "{{\\field{\\*\\fldinst EQ \\\\x(a)}{\\fldrslt}}}}}}}}z", "(a)z"},
      {"font table after too many closing braces", "}}{\\fonttbl{\\f0 Arial;}}y", "y"},
  };
  ExpectAll(unbalanced);
}

}  // namespace
}  // namespace scrivo::word
