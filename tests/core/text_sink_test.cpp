/*
 * Checks two pieces. TextSink collects text in a given encoding up to a byte limit, cutting only
 * on a character boundary and turning an overflow into a partial result whose first warning
 * mentions the "text limit". CellWriter writes the tab, line-break and label separators into a
 * sink before each cell, and the caller then appends the cell's text. Finish hands back a
 * ReadResult with the text, encoding, status and warnings.
 */
#include "converter/core/text_sink.h"

#include <gtest/gtest.h>

namespace scrivo {
namespace {

TEST(TextSinkTest, CutsAtTheLimitOnACharacterBoundaryAndMarksPartial) {
  struct Case {
    TextEncoding encoding;
    std::string text;
    std::size_t limit;
    std::string kept;
  };
  // In the last two Shift_JIS rows, 0x5C follows a lead byte and belongs to the pair. At limit 2
  // the pair "\x82\x5C" is kept whole. After "a" it would need bytes 2 and 3, so only "a" is kept.
  const Case cases[] = {
      {TextEncoding::kUtf8, "ab\xE3\x81\x82", 4, "ab"},        // あ would straddle the limit
      {TextEncoding::kUtf8, "ab\xE3\x81\x82", 5, "ab\xE3\x81\x82"},
      {TextEncoding::kShiftJis, "a\x82\xA0\x82\xA0", 4, "a\x82\xA0"},  // lead byte 0x82 not split
      {TextEncoding::kShiftJis, "\x82\x5C\x5C", 2, "\x82\x5C"},       // a trail byte that looks like ASCII
      {TextEncoding::kShiftJis, "a\x82\x5C", 2, "a"},
  };
  for (const Case& c : cases) {
    TextSink sink(c.encoding, c.limit);
    sink.Append(c.text);
    // Every limit is at most the length of the first text, so "more" always exceeds it. The result
    // is partial even in the row whose first text fits exactly.
    sink.Append("more");
    const ReadResult result = sink.Finish();
    EXPECT_EQ(result.text, c.kept);
    EXPECT_EQ(result.encoding, c.encoding);
    EXPECT_TRUE(result.Partial()) << "the second append always overflows";
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_NE(result.warnings[0].find("text limit"), std::string::npos);
  }
}

TEST(TextSinkTest, WholeTextIsRead) {
  TextSink sink;
  sink.Append("line");
  sink.EndLine();
  // The second EndLine adds nothing: two calls in a row give one CR LF. A read that stays under
  // the limit reports kRead with no warnings.
  sink.EndLine();
  const ReadResult result = sink.Finish();
  EXPECT_EQ(result.text, "line\r\n");
  EXPECT_EQ(result.status, ReadStatus::kRead);
  EXPECT_TRUE(result.warnings.empty());
}

TEST(TextSinkTest, AdoptedTextKeepsTheLimitAndWhatCameBefore) {
  struct Case {
    const char* name;
    std::string before;
    std::size_t limit;
    std::string text;  // after adopting "a" and a pair, then appending "!"
    bool partial;
  };
  const Case cases[] = {
      {"taken over whole", "", 4, "a\x82\xA0!", false},
      {"cut on a character boundary", "", 2, "a", true},
      {"appended after what is there", "xy", 10, "xya\x82\xA0!", false},
  };
  for (const Case& c : cases) {
    TextSink sink(TextEncoding::kShiftJis, c.limit);
    sink.Append(c.before);
    // Adopt places the whole string after whatever was appended before, under the same limit. At
    // limit 2 only "a" fits, because the two-byte pair would end at byte 3, and the later "!" is
    // dropped too.
    sink.Adopt(std::string("a\x82\xA0"));
    sink.Append("!");
    const ReadResult result = sink.Finish();
    EXPECT_EQ(result.text, c.text) << c.name;
    EXPECT_EQ(result.Partial(), c.partial) << c.name;
  }
}

TEST(CellWriterTest, LaysOutRowsAndCellsAsTheOptionsAsk) {
  struct Case {
    CellLayout layout;
    std::string expected;
  };
  // Cells: (0,0) a, (0,2) b, (2,1) c, (2,0) d (out of column order).
  const Case cases[] = {
      {{false, false}, "a\t\tb\r\n\tcd"},
      {{true, false}, "[R1]a\t\tb\r\n[R3]\tcd"},
      {{false, true}, "a\r\nb\r\nc\r\nd"},
      {{true, true}, "[R1C1]a\r\n[R1C3]b\r\n[R3C2]c\r\n[R3C1]d"},
  };
  // The cells arrive with a gap at row 1, and with column 0 after column 1 in row 2. The expected
  // texts show one tab per column step forward and none for a step back. Only a single CR LF
  // separates rows 0 and 2, and labels count rows and columns from 1.
  for (const Case& c : cases) {
    TextSink sink;
    CellWriter cells(sink, c.layout);
    const struct {
      int row, column;
      const char* text;
    } written[] = {{0, 0, "a"}, {0, 2, "b"}, {2, 1, "c"}, {2, 0, "d"}};
    for (const auto& cell : written) {
      cells.BeforeCell(cell.row, cell.column);
      sink.Append(cell.text);
    }
    // Streams both layout flags, so a failing case shows which layout it was.
    EXPECT_EQ(sink.View(), c.expected) << c.layout.labels << c.layout.perLine;
  }
}

}  // namespace
}  // namespace scrivo
