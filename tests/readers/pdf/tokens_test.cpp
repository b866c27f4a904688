/*
 * Table-driven checks of the PDF tokenizer: each case reads one token from offset 0 with NextToken
 * and compares its kind, value, text and consumed byte count. Further tests cover three things:
 * the cap on token text, a TokenCursor walking a whole dictionary with ValueOfKey lookups, and
 * OperandStack dropping its oldest value when full.
 */
#include "converter/readers/pdf/tokens.h"

#include <gtest/gtest.h>

#include "converter/readers/pdf/operand_stack.h"

namespace scrivo::pdf {
namespace {

struct TokenCase {
  std::string_view input;
  int kind;
  // The cases expect the integer part for numbers (3.75 gives 3, 99999999999 clamps to INT32_MAX)
  // and 1 or 0 for booleans.
  std::int32_t value;
  std::string_view text;  // checked when the kind has text
  // Bytes from the start of input through the token, including skipped whitespace and comments: "
  // /A#20B rest" gives 8.
  std::size_t consumed;
};

TEST(PdfTokens, ReadsOneTokenOfEachKind) {
  const TokenCase cases[] = {
      {"12 0 R", kReference, 12, "12", 6},
      {"12 0 obj", kNumber, 12, "12", 2},
      {"3.75", kNumber, 3, "3.75", 4},
      {"-2", kNumber, -2, "-2", 2},
      {"+7", kNumber, 7, "+7", 2},
      {"-.5", kNumber, 0, "-.5", 3},
      {"99999999999", kNumber, INT32_MAX, "99999999999", 11},
      {"  /A#20B rest", kName, 0, "/A B", 8},
      {"/Type/Page", kName, 0, "/Type", 5},
      {"<48656C6C6F>", kString, 0x656C6C6F, "Hello", 12},
      {"<0041>", kString, 0x41, std::string_view("\0A", 2), 6},
      {"<>", kString, 0, "", 2},
      {"<4 1 4>", kString, 0x4140, "A@", 7},
      {"(a\\)b)", kString, 0, "a)b", 6},
      {"(\\101\\n\\\\)", kString, 0, "A\n\\", 10},
      {"(line\\\r\nnext)", kString, 0, "linenext", 13},
      {std::string_view("(\xFE\xFF\x00\x30\x00\x41)", 8), kString, 0, "0A", 8},
      {"(unterminated", kString, 0, "unterminated", 13},
      {"<< /A 1 >>", kDelimiter, 0, "<<", 2},
      {">>", kDelimiter, 0, ">>", 2},
      {"]", kDelimiter, 0, "]", 1},
      {"true", kBoolean, 1, "true", 4},
      {"false ", kBoolean, 0, "false", 5},
      {"obj<<", kString, 0, "obj", 3},
      {"%comment\r\n1", kString, 0, "", 9},
      {"%comment\n7", kNumber, 7, "7", 10},
      {"   ", kEnd, 0, "", 3},
      {std::string_view("\0 1", 3), kEnd, 0, "", 0},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    const Token t = NextToken(c.input, 0);
    EXPECT_EQ(t.kind, c.kind);
    // Values are compared for every kind except names and literal (parenthesised) strings; hex
    // strings starting with '<' are still checked.
    if (c.kind != kName && (c.kind != kString || c.input[0] == '<')) {
      EXPECT_EQ(t.value, c.value);
    }
    // End and reference tokens have no text compared.
    if (c.kind != kEnd && c.kind != kReference) {
      EXPECT_EQ(t.text, c.text);
    }
    EXPECT_EQ(t.consumed, c.consumed);
  }
}

TEST(PdfTokens, LongTokensAreCutAt255Bytes) {
  const std::string name = "/" + std::string(400, 'x');
  Token t = NextToken(name, 0);
  EXPECT_EQ(t.text.size(), kMaxTokenText);
  const std::string literal = "(" + std::string(400, 'y') + ") next";
  t = NextToken(literal, 0);
  EXPECT_EQ(t.text.size(), kMaxTokenText);
  // Text stops at kMaxTokenText, but consumed counts the opening '(', all 400 bytes and the
  // closing ')': 1 + 400 + 1 = 402.
  EXPECT_EQ(t.consumed, 402u);  // the whole string is consumed
}

TEST(PdfTokens, CursorWalksADictionaryToItsEnd) {
  TokenCursor cursor("/Type /Font /Widths [1 2 3] /ToUnicode 9 0 R");
  std::vector<int> kinds;
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) kinds.push_back(t.kind);
  EXPECT_EQ(kinds, (std::vector<int>{kName, kName, kName, kDelimiter, kNumber, kNumber, kNumber, kDelimiter, kName,
                                     kReference}));
  // The lookup yields the token after the key; a missing key yields a kEnd token.
  EXPECT_EQ(ValueOfKey("/A 1 /Length 42", "/Length").value, 42);
  EXPECT_EQ(ValueOfKey("/A 1", "/Length").kind, kEnd);
}

// Of 21 pushes the first value (1) is dropped, so pops return 21 down to 2, and popping the empty
// stack returns 0.0f.
TEST(PdfOperandStack, KeepsTheNewestTwentyValues) {
  OperandStack s;
  for (int i = 1; i <= 21; ++i) s.Push(static_cast<float>(i));
  EXPECT_EQ(s.count(), 20);
  for (int i = 21; i >= 2; --i) EXPECT_EQ(s.Pop(), static_cast<float>(i));
  EXPECT_EQ(s.Pop(), 0.0f);
  EXPECT_EQ(s.count(), 0);
}

}  // namespace
}  // namespace scrivo::pdf
