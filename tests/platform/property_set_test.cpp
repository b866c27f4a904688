/*
 * Assembles property set streams byte by byte, each holding one set of id/offset pairs followed by
 * typed values, and parses them with ParsePropertySetStream into SummaryProperties. The tests
 * cover text read in the code page the set declares, counts and FILETIME dates, every truncation,
 * and out-of-range offsets and counts. FileTimeToIso8601 is also tested on its own, and a fixture
 * document is read through CompoundFile::Parse and ReadSummaryProperties.
 */
#include "platform/cfb/property_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/compound_file_writer.h"
#include "tests/support/fixture_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, as every field of the stream is written.
void U16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void U32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void U64(Bytes& b, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Property {
  std::uint32_t id;
  Bytes value;  // type, padding and data
};

// A type tag, two padding bytes, and a length that counts the terminating NUL, followed by the
// bytes and the NUL, then zero padding to a multiple of 4. For example, "Title" takes 8 + 6 = 14
// bytes, padded to 16.
Bytes Text(std::string_view s) {
  Bytes b;
  U16(b, 0x1E);
  U16(b, 0);
  U32(b, static_cast<std::uint32_t>(s.size() + 1));
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
  while (b.size() % 4) b.push_back(0);
  return b;
}
// A type tag chosen by the caller, followed by a four-byte value.
Bytes Int(std::uint16_t type, std::uint32_t v) {
  Bytes b;
  U16(b, type);
  U16(b, 0);
  U32(b, v);
  return b;
}
Bytes Time(std::uint64_t v) {
  Bytes b;
  U16(b, 0x40);
  U16(b, 0);
  U64(b, v);
  return b;
}

// A SummaryInformation stream holding `properties`.
Bytes SummaryStream(const std::vector<Property>& properties) {
  Bytes set;
  Bytes table;
  // Offsets are counted from the set's start: 8 bytes of size and count, then 8 bytes per table
  // entry. With seven properties, the first value sits at 64.
  std::uint32_t at = 8 + static_cast<std::uint32_t>(properties.size()) * 8;
  Bytes values;
  for (const Property& p : properties) {
    U32(table, p.id);
    U32(table, at + static_cast<std::uint32_t>(values.size()));
    values.insert(values.end(), p.value.begin(), p.value.end());
  }
  // The size includes the size and count fields themselves.
  U32(set, 8 + static_cast<std::uint32_t>(table.size() + values.size()));
  U32(set, static_cast<std::uint32_t>(properties.size()));
  set.insert(set.end(), table.begin(), table.end());
  set.insert(set.end(), values.begin(), values.end());
  Bytes stream;
  U16(stream, 0xFFFE);
  U16(stream, 0);
  U32(stream, 0x00020006);
  stream.insert(stream.end(), 16, 0);
  U32(stream, 1);
  const std::uint8_t id[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                               0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
  stream.insert(stream.end(), id, id + 16);
  // The set starts at 48: 28 bytes of header, then the 16-byte id and this 4-byte offset.
  U32(stream, 48);
  stream.insert(stream.end(), set.begin(), set.end());
  return stream;
}

TEST(PropertySet, ReadsTextCountsAndDatesInTheSetsCodePage) {
  // 2024-03-01 09:30:00 UTC as a FILETIME.
  const std::uint64_t filetime = (1709285400ull + 11644473600ull) * 10'000'000ull;
  // Id 1 carries the code page, 1252 here, so the title's 0xE9 byte comes out as U+00E9 in UTF-8.
  // Ids 2, 4, 8, 12, 14 and 18 feed the fields checked below.
  const Bytes stream = SummaryStream({{1, Int(2, 1252)},
                                      {2, Text("Caf\xE9 report")},
                                      {4, Text("Ann")},
                                      {8, Text("Bob")},
                                      {12, Time(filetime)},
                                      {14, Int(3, 7)},
                                      {18, Text("Microsoft Office Word")}});
  platform::SummaryProperties p;
  platform::ParsePropertySetStream(stream, p);
  EXPECT_EQ(p.title, "Caf\u00E9 report");
  EXPECT_EQ(p.author, "Ann");
  EXPECT_EQ(p.lastAuthor, "Bob");
  EXPECT_EQ(p.created, "2024-03-01T09:30:00Z");
  EXPECT_EQ(p.pages, 7);
  EXPECT_EQ(p.application, "Microsoft Office Word");

  // Shift_JIS strings under code page 932.
  platform::SummaryProperties japanese;
  // The same title bytes are decoded as Shift_JIS once id 1 says 932.
  platform::ParsePropertySetStream(SummaryStream({{1, Int(2, 932)}, {2, Text("\x93\xFA\x96\x7B")}}), japanese);
  EXPECT_EQ(japanese.title, "\u65E5\u672C");
}

TEST(PropertySet, DamageGivesWhatWasReadAndNeverReadsOutside) {
  const Bytes whole = SummaryStream({{2, Text("Title")}, {4, Text("Author")}});
  // Every prefix is parsed; nothing is checked except that each parse completes.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    platform::SummaryProperties p;
    platform::ParsePropertySetStream(platform::ByteSpan(whole.data(), cut), p);
  }
  // A property offset far past the end and a huge count.
  Bytes stream = SummaryStream({{2, Text("Title")}});
  // Byte 4 of the set is the low byte of the count, so the count of 1 becomes 0x7F0000FF.
  stream[48 + 4] = 0xFF;
  stream[48 + 7] = 0x7F;
  // Bytes 12 to 15 of the set hold the first entry's offset, so 16 becomes 0xFF0000F0, far past
  // the end, and no title is read.
  stream[48 + 12] = 0xF0;
  stream[48 + 15] = 0xFF;
  platform::SummaryProperties p;
  platform::ParsePropertySetStream(stream, p);
  EXPECT_EQ(p.title, "");
}

TEST(PropertySet, FileTimes) {
  // Zero means no date and gives an empty string; one 100 ns tick rounds down to the epoch's first
  // second; all ones is beyond what is formatted.
  EXPECT_EQ(platform::FileTimeToIso8601(0), "");
  EXPECT_EQ(platform::FileTimeToIso8601(1), "1601-01-01T00:00:00Z");
  EXPECT_EQ(platform::FileTimeToIso8601((951782400ull + 11644473600ull) * 10'000'000ull), "2000-02-29T00:00:00Z");
  EXPECT_EQ(platform::FileTimeToIso8601(~0ull), "");
}

TEST(PropertySet, ADocumentSavedByLibreOffice) {
  const std::string bytes = testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/summary-properties.doc");
  // The whole compound file is parsed, because ReadSummaryProperties takes the file rather than a
  // single stream.
  const auto file = platform::CompoundFile::Parse(platform::AsBytes(bytes));
  ASSERT_TRUE(file);
  const platform::SummaryProperties p = platform::ReadSummaryProperties(*file);
  EXPECT_EQ(p.title, "Harbour report");
  EXPECT_EQ(p.author, "Hanako Yamada");
  EXPECT_EQ(p.keywords, "ports, ships");
  EXPECT_EQ(p.created, "2026-12-15T23:27:48Z");
  EXPECT_EQ(p.modified, "2026-12-15T23:27:48Z");
}

}  // namespace
