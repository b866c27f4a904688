// The chunked UTF-16 text streams: characters, line ends, embedded items and
// their marks, and chunk counts and totals that disagree with the data.
#include <gtest/gtest.h>

#include "converter/readers/ichitaro/document_text.h"
#include "tests/readers/ichitaro/ichitaro_builder.h"
#include "tests/support/compound_file_writer.h"

namespace scrivo::ichitaro {
namespace {

namespace ib = testsupport::ichitaro;
using ib::Chunk;
using ib::Units;

// Runs the decoder on a whole stream; with `marks` off the cases below show a closing mark writing
// a space and the tab item writing nothing, while plain characters and line ends stay the same.
std::optional<std::string> Decode(const ib::Bytes& stream, bool marks = true) {
  return DecodeDocumentText(stream, marks);
}
// Wraps the units in one chunk whose count and header total match the data, so only the units
// decide the result.
std::optional<std::string> DecodeUnits(const Units& units, bool marks = true) {
  return Decode(ib::TextStream({{units}}), marks);
}

// One unit sequence with the UTF-8 expected with item marks on and with them off; a case whose two
// strings agree does not depend on the setting.
struct UnitCase {
  const char* name;
  Units units;
  std::string marksOn;
  std::string marksOff;
};

TEST(DocumentText, DecodesUnits) {
  // The item cases rest on the builder's honest length, 4 + content + 1: "pic" gives 8, so 0 and
  // 0x7FFFFFFF make the decoder search from the item header, 6 for "picture" (honest 12) falls
  // short, and 9 with end unit 0x41 leaves no 0x1D at all, which drops the rest of the chunk, "b"
  // included. With nothing written between item and close, neither bracket appears with marks on.
  const UnitCase cases[] = {
      {"Japanese and ASCII", Units().Text(u"\u3042A b"), "\xE3\x81\x82" "A b", "\xE3\x81\x82" "A b"},
      {"Latin-1 letters kept, C1 controls dropped", Units().Text(u"a\u00E9b\u007F\u0085"), "a\xC3\xA9" "b",
       "a\xC3\xA9" "b"},
      {"characters without a Shift_JIS form kept", Units().Text(u"a\u0100\u20ACb"), "a\xC4\x80\xE2\x82\xAC" "b",
       "a\xC4\x80\xE2\x82\xAC" "b"},
      {"a surrogate pair is one character", Units().Text(u"a\U0001F600b"), "a\xF0\x9F\x98\x80" "b",
       "a\xF0\x9F\x98\x80" "b"},
      {"half-width katakana", Units().Text(u"\uFF71"), "\xEF\xBD\xB1", "\xEF\xBD\xB1"},
      {"a lone surrogate becomes U+FFFD", Units().Text(u"a").Unit(0xD800).Text(u"b").Unit(0xDC00),
       "a\xEF\xBF\xBD" "b\xEF\xBF\xBD", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"line and paragraph ends",
       Units().Text(u"a").Unit(0x0A).Unit(0x0B).Unit(0x0C).Unit(0x0D).Unit(0x0E).Unit(0x0F).Unit(0x10),
       "a\r\n\r\n\r\n\r\n\r\n\r\n", "a\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"bracket item around text", Units().Item(1, u"ruby").Text(u"\u6F22").Close(), "[\xE6\xBC\xA2]", "\xE6\xBC\xA2 "},
      {"empty bracket item leaves nothing", Units().Text(u"a").Item(1, u"x").Close().Text(u"b"), "ab", "a b"},
      {"units that write nothing keep the bracket pending", Units().Item(1, u"x").Unit(0x0001).Close(), "", " "},
      {"a document bracket is not an item mark", Units().Text(u"[").Close(), "[]", "[ "},
      {"tab item", Units().Text(u"a").Item(0x30, u"tab").Text(u"b"), "a\tb", "ab"},
      {"other items leave nothing", Units().Text(u"a").Item(7, u"pic").Text(u"b"), "ab", "ab"},
      {"item ended by 1F", Units().Item(7, u"pic", -1, 0x001F).Text(u"b"), "b", "b"},
      {"closing mark skips its five units", Units().Text(u"a").Close().Text(u"b"), "a]b", "a b"},
      {"item length 0 searches from the header", Units().Item(7, u"pic", 0).Text(u"b"), "b", "b"},
      {"item length beyond the chunk searches from the header", Units().Item(7, u"pic", 0x7FFFFFFF).Text(u"b"),
       "b", "b"},
      {"item length short of its end unit", Units().Item(7, u"picture", 6).Text(u"b"), "b", "b"},
      {"item without end unit ends the chunk", Units().Text(u"a").Item(7, u"pic", 9, 0x41).Text(u"b"), "a", "a"},
      {"item cut off after its start unit", Units().Text(u"a").Unit(0x1C), "a", "a"},
  };
  // Each case is checked under both settings, so one table covers output that depends on marks and
  // output that does not.
  for (const UnitCase& c : cases) {
    EXPECT_EQ(DecodeUnits(c.units, true), c.marksOn) << c.name;
    EXPECT_EQ(DecodeUnits(c.units, false), c.marksOff) << c.name << " (marks off)";
  }
}

TEST(DocumentText, ChunksAndTotals) {
  // `one` is 4 units and `two` 3, so a chunk of `one` takes 8 marker bytes, 4 count bytes and 8
  // unit bytes, 20 in all.
  const Units one = Units().Text(u"one ");
  const Units two = Units().Text(u"two");
  struct Case {
    const char* name;
    ib::Bytes stream;
    std::optional<std::string> expected;
  };
  // An empty chunk list gives the 20-byte header alone; "raw" then follows as bare big-endian
  // units with no TextV.01 marker, and the rewritten total, 1 x 6 + 20 = 26, covers exactly those
  // six bytes.
  ib::Bytes noChunkHeader = ib::TextStream({});
  for (char16_t c : std::u16string_view(u"raw")) testsupport::AppendU16be(noChunkHeader, c);
  testsupport::PutU32le(noChunkHeader, 12, 0x01000000);  // A = 1 (big-endian)
  testsupport::PutU32le(noChunkHeader, 16, 0x06000000);  // B = 6
  // Two chunks make 20 + 20 + 18 = 58 bytes; dropping 3 removes the 'o' and half of the 'w', so
  // only "t" of the second chunk survives while the header total still names 58.
  ib::Bytes truncated = ib::TextStream({{one}, {two}});
  truncated.resize(truncated.size() - 3);
  // In "total ends the text", 12 + 8 is the first chunk's marker, count and four units, so 1 x 20
  // + 20 = 40 ends right after "one "; 2 x 10 gives the same 40, and 0 x 0 + 20 leaves only the
  // header.
  const Case cases[] = {
      {"two chunks", ib::TextStream({{one}, {two}}), "one two"},
      {"count larger than the stream runs to the end", ib::TextStream({{two, 1000}}), "two"},
      {"count smaller than the data drops the rest of the chunk", ib::TextStream({{one, 2}, {two}}), "ontwo"},
      {"a count past the next chunk stops at its marker", ib::TextStream({{one, 20}, {two}}), "one two"},
      {"total ends the text", ib::TextStream({{one}, {two}}, 1, 12 + 8), "one "},
      {"total from A x B", ib::TextStream({{one}, {two}}, 2, 10), "one "},
      {"huge total is bounded by the stream", ib::TextStream({{one}}, 0xFFFFFFFF, 0xFFFFFFFF), "one "},
      {"zero total gives an empty text", ib::TextStream({{one}}, 0, 0), ""},
      {"data without a chunk header is one run", noChunkHeader, "raw"},
      {"stream cut inside a unit", truncated, "one t"},
      {"wrong header", ib::Bytes{'S', 's', 'm', 'g', 'V', '.', '0', '2', 0, 0, 0, 0}, std::nullopt},
      {"empty stream", ib::Bytes{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.stream), c.expected) << c.name;

  // A chunk marker whose count is cut off is read as units, then the search
  // for the next marker moves on instead of finding the same one again.
  const ib::Bytes cutMarker = {'S', 's', 'm', 'g', 'V', '.', '0', '1', 0, 0, 0, 0, 0, 0, 0, 1,
                               0, 0, 0, 20, 'T', 'e', 'x', 't', 'V', '.', '0', '1', 0};
  // Only that a value comes back is checked: the marker at byte 20 keeps one of its four count
  // bytes, and the header total, 1 x 20 + 20 = 40, lies past the 29-byte stream.
  EXPECT_TRUE(Decode(cutMarker).has_value());
}

}  // namespace
}  // namespace scrivo::ichitaro
