// Block documents: index blocks in both field widths, block chains in any
// order, the text without a directory entry, control codes and ruled lines,
// and the broken chains and indexes of damaged files.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "converter/readers/ichitaro/block_document.h"
#include "converter/readers/ichitaro/ruled_lines.h"
#include "tests/readers/ichitaro/ichitaro_builder.h"
#include "tests/support/compound_file_writer.h"

namespace scrivo::ichitaro {
namespace {

namespace ib = testsupport::ichitaro;
using namespace std::string_literals;

// Copies the bytes of a string into the builder's byte vector.
ib::Bytes B(std::string_view s) { return ib::Bytes(s.begin(), s.end()); }

// Long enough for several blocks; Japanese and English.
const std::string kBody =
    "\x88\xea\x8d\x73\x96\xda first line\xFE\x41second line \x93\xf1\x8d\x73\x96\xda\xFE\x42"
    "third line with some more words to fill the blocks";
// kBody with each FE control pair replaced by CRLF; all other bytes are the same.
const std::string kBodyText =
    "\x88\xea\x8d\x73\x96\xda first line\r\nsecond line \x93\xf1\x8d\x73\x96\xda\r\n"
    "third line with some more words to fill the blocks";

// Each case builds a document from kBody and must read back the same text. The cases change the
// index field width, split the index over a second index block, store the chain against file
// order, or use a block size large enough to hold the whole text.
TEST(BlockDocument, ReadsTheTextChain) {
  struct Case {
    const char* name;
    int width;
    bool split;
    bool reverse;
    std::uint16_t blockSize;
  };
  const Case cases[] = {
      {"2-byte index", 2, false, false, 16},
      {"4-byte index", 4, false, false, 16},
      {"chain against file order", 2, false, true, 16},
      {"index continued in a second index block", 2, true, false, 64},
      {"4-byte split index, reversed chain", 4, true, true, 64},
      {"one block holds everything", 2, false, false, 4096},
  };
  for (const Case& c : cases) {
    // The three fields are the text, the block size and the index field width in bytes.
    ib::BlockDocSpec spec{B(kBody), c.blockSize, c.width};
    spec.splitIndex = c.split;
    spec.reverseChain = c.reverse;
    EXPECT_EQ(DecodeBlockDocument(ib::BlockDocument(spec).bytes), kBodyText) << c.name;
  }
}

// Without a directory entry the text is read from offset 0x804, and a declared length larger than
// the file stops at the end of the data.
TEST(BlockDocument, WithoutTextEntryReadsFrom0x804) {
  ib::BlockDocSpec spec{B(kBody)};
  spec.withDirectory = false;
  EXPECT_EQ(DecodeBlockDocument(ib::BlockDocument(spec).bytes), kBodyText);
  spec.declaredLength = 1 << 30;  // longer than the file
  EXPECT_EQ(DecodeBlockDocument(ib::BlockDocument(spec).bytes), kBodyText);
  spec.declaredLength = 5;
  EXPECT_EQ(DecodeBlockDocument(ib::BlockDocument(spec).bytes), "\x88\xea\x8d\x73");
  ib::Bytes shortFile = ib::BlockDocument(spec).bytes;
  // A file that ends before offset 0x804 has no text, so the reader gives an empty string rather
  // than no result.
  shortFile.resize(0x802);
  EXPECT_EQ(DecodeBlockDocument(shortFile), "");
}

// The text of the first `bytes` bytes of the chain (the length field included).
std::string ChainText(std::size_t bytes) {
  // The first four bytes of the chain are the length field, so only bytes - 4 of them are text.
  // With 16-byte blocks, ChainText(32) is the 28 text bytes of the first two blocks.
  const std::string head = kBody.substr(0, bytes - 4);
  return DecodeBlockText(ib::Bytes(head.begin(), head.end()));
}

TEST(BlockDocument, DamagedFiles) {
  // Sixteen-byte blocks and two-byte index fields spread kBody over at least four blocks, which
  // lets a damaged link fall between blocks.
  const ib::BlockDocImage good = ib::BlockDocument({B(kBody), 16, 2});
  const auto& chain = good.textBlocks;
  ASSERT_GE(chain.size(), 4u);
  // The offset of block k's entry in the index block at 0x100; writing a block number there makes
  // it block k's successor.
  auto entry = [&](std::uint32_t k) { return good.EntryOffset(0x100, 1, k); };
  struct Case {
    const char* name;
    std::function<void(ib::BlockDocImage&)> damage;
    // nullopt means the bytes are not taken as a block document at all; an empty string means they
    // are, but no text is found.
    std::optional<std::string> expected;
  };
  // Where a link is bad, the reader keeps the blocks read before it: after a loop back, a link
  // past the end or a link to block 0 following chain[1], two blocks remain, giving ChainText(32).
  // A length of 6 keeps six text bytes (ChainText(10)), and a file cut 8 bytes into chain[1] keeps
  // 24 chain bytes.
  const Case cases[] = {
      {"chain loops back", [&](auto& im) { im.PutField(entry(chain[1]), chain[0]); }, ChainText(32)},
      {"chain points past the end", [&](auto& im) { im.PutField(entry(chain[1]), 0x7000); }, ChainText(32)},
      {"chain points to block 0", [&](auto& im) { im.PutField(entry(chain[1]), 0); }, ChainText(32)},
      {"index first and last reversed", [&](auto& im) { im.PutField(0x100, 9); im.PutField(0x102, 1); },
       ChainText(16)},
      {"blocks beyond the index have no successor", [&](auto& im) { im.PutField(0x102, chain[0]); },
       ChainText(32)},
      {"next index block outside the file", [&](auto& im) { im.PutField(0x104, 0x7777); }, kBodyText},
      {"first text block past the end", [&](auto& im) { testsupport::PutU32le(im.bytes, im.directory + 72, 0x9999); }, ""},
      {"block size 0", [&](auto& im) { testsupport::PutU16le(im.bytes, 0xE8, 0); }, ""},
      {"text length larger than the chain",
       [&](auto& im) { testsupport::PutU32le(im.bytes, im.BlockOffset(chain[0]), 0xFFFFFFF0); }, kBodyText},
      {"text length shorter than the chain", [&](auto& im) { testsupport::PutU32le(im.bytes, im.BlockOffset(chain[0]), 6); },
       ChainText(10)},
      {"directory past the end",
       [&](auto& im) { testsupport::PutU16le(im.bytes, 0xE2, 0xFFF0); testsupport::PutU16le(im.bytes, 0xE4, 0xFFFF); }, ""},
      {"file cut inside the chain", [&](auto& im) { im.bytes.resize(im.BlockOffset(chain[1]) + 8); }, ChainText(24)},
      {"wrong signature", [&](auto& im) { im.bytes[2] = 'X'; }, std::nullopt},
      {"wrong magic number", [&](auto& im) { testsupport::PutU32le(im.bytes, 0x3C, 0x22028918); }, std::nullopt},
      {"header cut short", [&](auto& im) { im.bytes.resize(0xE5); }, std::nullopt},
  };
  for (const Case& c : cases) {
    // Every case damages its own copy of the good image, so damage never carries over to the next
    // case.
    ib::BlockDocImage image = good;
    c.damage(image);
    EXPECT_EQ(DecodeBlockDocument(image.bytes), c.expected) << c.name;
  }
}

TEST(BlockDocument, IndexBlockChainThatLoops) {
  ib::BlockDocSpec spec{B(kBody), 64, 2};
  spec.splitIndex = true;
  ib::BlockDocImage image = ib::BlockDocument(spec);
  // The index block that names itself must not loop forever; the text is still read whole.
  image.PutField(image.secondIndexAt + 4, 1);  // the second index block names itself next
  EXPECT_EQ(DecodeBlockDocument(image.bytes), kBodyText);
  image.PutField(0x104, 0x100);  // the first names a block far outside the file
  // Only a difference from the whole text is required.
  EXPECT_NE(DecodeBlockDocument(image.bytes), kBodyText);
}

// The three-byte codes 11, 12 and 1C drop the two bytes that follow, while 1E is dropped alone.
// 1F's two-byte length counts from the 1F itself: 00 04 drops 1F, the length and one more byte,
// and a length of 0 drops only the 1F. Some FE codes end a line and the rest are dropped, and each
// FD code becomes one character pair.
TEST(BlockText, ControlCodes) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"three-byte codes", "a\x11xyb\x12xyc\x1Cxyd", "abcd"},
      {"1E is one byte", "a\x1E" "b", "ab"},
      {"1F with its length", "a\x1F\x00\x04" "xb"s, "ab"},
      {"1F with length 0 counts as 1", "a\x1F\x00\x00" "b"s, "ab"},
      {"1F cut off", "a\x1F", "a"},
      {"FE line ends", "a\xFE\x41" "b\xFE\x45" "c\xFE\x4B" "d", "a\r\nb\r\nc\r\nd"},
      {"FE other codes", "a\xFE\x44" "b\xFE\x48" "c\xFE\x40" "d\xFE\x4C", "abcd"},
      {"ruled lines", "\xFD\x21\xFD\x2F\xFD\x30", "\x84\xA0\x84\xA9\x81\x45"},
      {"Shift_JIS pairs, CR and LF are copied", "\x82\xA0\r\n\xEA\xA4", "\x82\xA0\r\n\xEA\xA4"},
      {"other bytes are dropped", "a\x01\x7F\x80\xA0\xB1\xFF" "b", "ab"},
      {"lead byte at the end", "a\x82", "a"},
      // Long runs of plain text go 16 bytes at a time.
      {"a pair that starts in the 16th byte", std::string(15, 'a') + "\x82\xA0" + std::string(16, 'b'),
       std::string(15, 'a') + "\x82\xA0" + std::string(16, 'b')},
      {"half-width kana kept as a second byte, dropped alone",
       std::string(20, 'a') + "\x82\xB1\xB1" + std::string(20, 'b'),
       std::string(20, 'a') + "\x82\xB1" + std::string(20, 'b')},
      {"a code after a long run", std::string(30, 'a') + "\xFE\x41" + std::string(30, 'b'),
       std::string(30, 'a') + "\r\n" + std::string(30, 'b')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeBlockText(ib::Bytes(c.text.begin(), c.text.end())), c.expected) << c.name;
  }
}

// Each of the 256 codes is checked: the listed codes map to their row's value, and every code that
// no row lists maps to the default 0x8145.
TEST(RuledLines, MatchTheTable) {
  struct Row {
    std::vector<std::uint8_t> codes;
    std::uint16_t sjis;
  };
  const Row rows[] = {
      {{0x21, 0x22, 0x23, 0x81, 0x82, 0x83}, 0x84A0}, {{0x24, 0x28, 0x2C, 0x84, 0x88, 0x8C}, 0x849F},
      {{0x25, 0x85}, 0x84A1}, {{0x26, 0x86}, 0x84A4}, {{0x27, 0x87}, 0x84A5}, {{0x29, 0x89}, 0x84A2},
      {{0x2A, 0x8A}, 0x84A3}, {{0x2B, 0x8B}, 0x84A7}, {{0x2D, 0x8D}, 0x84A6}, {{0x2E, 0x8E}, 0x84A8},
      {{0x2F, 0x8F}, 0x84A9},
  };
  std::array<std::uint16_t, 256> expected;
  // The default value for codes that no row lists; the rows then overwrite their own codes.
  expected.fill(0x8145);
  for (const Row& row : rows) {
    for (std::uint8_t code : row.codes) expected[code] = row.sjis;
  }
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(RuledLineChar(static_cast<std::uint8_t>(code)), expected[static_cast<std::size_t>(code)])
        << std::hex << code;
  }
}

}  // namespace
}  // namespace scrivo::ichitaro
