#include "converter/readers/pdf/stream_filters.h"

#include <gtest/gtest.h>

#include <map>

#include "pdf_builder.h"

namespace scrivo::pdf {
namespace {

TEST(PdfAscii85, DecodesGroupsAndRejectsJunk) {
  struct Case {
    std::string_view input;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"87cURD]i,\"Ebo7~>", "Hello World"},
      {"87cUR\nD]i,\"\r\nEbo7~>", "Hello World"},  // line breaks inside groups
      {"z~>", std::string(4, '\0')},
      {"87_~>", "He"},  // a final group of three characters gives two bytes
      {"87cURD]i,\"Ebo7", "Hello World"},  // the end of the data ends it as well
      {"", ""},
      {"8~>", std::nullopt},     // a final group of one character
      {"87z~>", std::nullopt},   // z inside a group
      {"87{~>", std::nullopt},   // outside the alphabet
      {"uuuuu~>", std::nullopt}, // more than 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    EXPECT_EQ(Ascii85Decode(c.input), c.expected);
  }
}

TEST(PdfInflate, DecodesAndReportsDamage) {
  const std::string text(100000, 'a');
  const std::string packed = pdftest::Deflate(text);
  const InflateResult whole = Inflate(packed, 1 << 30);
  EXPECT_EQ(whole.data, text);
  EXPECT_FALSE(whole.truncated);
  EXPECT_EQ(whole.error, "");

  std::string checksum = packed;
  checksum.back() = static_cast<char>(checksum.back() ^ 1);
  struct Case {
    std::string_view name;
    std::string input;
    std::string_view error;
    bool keepsAPrefix;
  };
  const Case cases[] = {
      {"cut short", packed.substr(0, packed.size() / 2), "inflate: unexpected end of data", true},
      {"not zlib", "not zlib at all", "inflate: incorrect header check", false},
      {"a block of an unknown type", "\x78\x9C\x07", "inflate: invalid block type", false},
      // All the data is there; other readers take it as it is.
      {"a wrong checksum", checksum, "", true},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const InflateResult r = Inflate(c.input, 1 << 30);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(!r.data.empty(), c.keepsAPrefix);
    EXPECT_TRUE(text.starts_with(r.data));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PdfInflate, StopsAtTheCapKeepingWhatCameBefore) {
  const std::string packed = pdftest::Deflate(std::string(200000, 'b'));
  const InflateResult r = Inflate(packed, 70000);
  EXPECT_TRUE(r.truncated);
  EXPECT_EQ(r.data, std::string(70000, 'b'));
}

TEST(PdfInflate, StopsABombPastTheFreeAllowance) {
  // 64 MB of zeros packs into about 64 KB: a ratio of about 1000.
  const std::string packed = pdftest::Deflate(std::string(std::size_t{64} << 20, '\0'));
  const InflateResult r = Inflate(packed, std::size_t{1} << 30);
  EXPECT_TRUE(r.truncated);
  EXPECT_LT(r.data.size(), std::size_t{64} << 20);
  EXPECT_GE(r.data.size(), std::size_t{50} << 20);
}

// LZW as PDF writers write it: codes widen one code early, a clear code
// when the table is full.
std::string LzwEncode(std::string_view data, bool earlyChange = true) {
  std::map<std::string, int> table;
  const auto reset = [&] {
    table.clear();
    for (int i = 0; i < 256; ++i) table[std::string(1, static_cast<char>(i))] = i;
  };
  reset();
  std::string out;
  std::uint32_t bits = 0;
  int held = 0, next = 258, width = 9;
  const auto put = [&](int code) {
    bits = bits << width | static_cast<std::uint32_t>(code);
    held += width;
    while (held >= 8) {
      out.push_back(static_cast<char>(bits >> (held - 8)));
      held -= 8;
    }
  };
  put(256);
  std::string w;
  for (const char c : data) {
    std::string wc = w + c;
    if (table.count(wc)) {
      w = wc;
      continue;
    }
    put(table[w]);
    table[wc] = next++;
    if (next + (earlyChange ? 1 : 0) > (1 << width) && width < 12) ++width;
    if (next >= 4094) {
      put(256);
      reset();
      next = 258;
      width = 9;
    }
    w = std::string(1, c);
  }
  if (!w.empty()) put(table[w]);
  put(257);
  if (held > 0) out.push_back(static_cast<char>(bits << (8 - held)));
  return out;
}

TEST(PdfLzw, DecodesWhatWritersWrite) {
  // The example of the PDF reference: "-----A---B".
  EXPECT_EQ(LzwDecode(std::string("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9), 1 << 20).data, "-----A---B");
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "BT /F1 12 Tf 72 " + std::to_string(700 - i % 50) + " Td (line " + std::to_string(i) + ") Tj ET\n";
  for (const bool early : {true, false}) {
    SCOPED_TRACE(early);
    const InflateResult r = LzwDecode(LzwEncode(text, early), 1 << 30, early);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.data, text);
  }
  // Cut at the cap; a code not yet defined stops it, keeping what came before.
  const InflateResult capped = LzwDecode(LzwEncode(text), 1000);
  EXPECT_TRUE(capped.truncated);
  EXPECT_EQ(capped.data, text.substr(0, 1000));
  const InflateResult damaged = LzwDecode(std::string("\x80\x0B\x7F\xFF\xFF", 5), 1 << 20);
  EXPECT_EQ(damaged.error.substr(0, 10), "LZW: code ");
  EXPECT_EQ(damaged.data, "-");
}

TEST(PdfRunLength, DecodesRunsAndLiterals) {
  EXPECT_EQ(RunLengthDecode(std::string("\x02" "abc" "\xFE" "x" "\x80" "zz", 9), 100).data, "abcxxx");
  EXPECT_EQ(RunLengthDecode(std::string("\xFE" "x", 2), 2).data, "xx");
  EXPECT_TRUE(RunLengthDecode(std::string("\xFE" "x", 2), 2).truncated);
  const InflateResult short_ = RunLengthDecode(std::string("\x05" "ab", 3), 100);  // cut short: what is there, and why
  EXPECT_EQ(short_.data, "ab");
  EXPECT_EQ(short_.error, "run-length: data ends early");
}

TEST(PdfPredictor, UndoesPngAndTiffRows) {
  // Two rows of three bytes: 1 2 3 and 4 6 8.
  const std::string up = std::string("\x02\x01\x02\x03\x02\x03\x04\x05", 8);
  EXPECT_EQ(UndoPredictor(up, {12, 1, 8, 3}), std::string("\x01\x02\x03\x04\x06\x08", 6));
  const std::string sub = std::string("\x01\x01\x01\x01", 4);
  EXPECT_EQ(UndoPredictor(sub, {11, 1, 8, 3}), std::string("\x01\x02\x03", 3));
  // Paeth over a zero row predicts from the left neighbour.
  EXPECT_EQ(UndoPredictor(std::string("\x04\x01\x01\x01", 4), {14, 1, 8, 3}), std::string("\x01\x02\x03", 3));
  const std::string avg = std::string("\x00\x02\x02\x02\x03\x01\x01\x01", 8);
  EXPECT_EQ(UndoPredictor(avg, {13, 1, 8, 3}), std::string("\x02\x02\x02\x02\x03\x03", 6));
  EXPECT_EQ(UndoPredictor(std::string("\x01\x01\x01\x05\x01\x01", 6), {2, 1, 8, 3}),
            std::string("\x01\x02\x03\x05\x06\x07", 6));
  EXPECT_EQ(UndoPredictor("\x02\x01", {12, 1, 8, 3}), std::string("\x01"));  // a short last row
  EXPECT_FALSE(UndoPredictor("x", {12, 0, 8, 3}));
  EXPECT_FALSE(UndoPredictor("x", {12, 1, 7, 3}));
  EXPECT_FALSE(UndoPredictor("x", {12, 1, 8, -1}));
}

}  // namespace
}  // namespace scrivo::pdf
