#include "converter/readers/pdf/stream_filters.h"

#include <gtest/gtest.h>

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
