/*
 * Exercises the compound file parser against images built by testsupport::BuildCompoundFile, whose
 * image also gives the offsets of FAT entries, directory entries and sectors, so a test can
 * corrupt one structure at a time. Streams are checked byte for byte across version 3, version 4
 * and extra-DIFAT layouts, read in part, looked up by name without case, and viewed in place when
 * their sectors form one run. Damaged images must either fail to parse with a reason or parse and
 * then let every stream read finish within the buffer; a file written by LibreOffice checks the
 * parser against a real writer.
 */
#include "platform/cfb/compound_file.h"

#include <gtest/gtest.h>

#include "tests/support/compound_file_writer.h"
#include "tests/support/fixture_files.h"

namespace {

using platform::CompoundFile;
using testsupport::BuildCompoundFile;
using testsupport::CompoundLayout;
using testsupport::CompoundStream;

// Bytes that differ from position to position and from one 256-byte block to the next (the i >> 8
// term), so a sector read from the wrong place or in the wrong order shows up as a mismatch.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
  return v;
}

TEST(CompoundFile, ReadsSmallAndLargeStreamsInEveryLayout) {
  // Sizes placed around the 4096-byte mini stream cutoff: 700 lives in the mini stream, 10000
  // spans several regular sectors, the empty stream has no sectors at all, and 4096 sits exactly
  // at the boundary.
  const std::vector<CompoundStream> streams = {
      {u"WordDocument", Pattern(10000, 1)},
      {u"1Table", Pattern(700, 2)},
      {u"Empty", {}},
      {u"Exactly4096", Pattern(4096, 3)},
  };
  struct Case {
    const char* name;
    CompoundLayout layout;
  } cases[] = {
      {"version 3", {}},
      {"version 4", {.version4 = true}},
      {"DIFAT beyond the header", {.minFatSectors = 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto img = BuildCompoundFile(streams, c.layout);
    std::string why;
    const auto file = CompoundFile::Parse(img.bytes, &why);
    ASSERT_TRUE(file.has_value()) << why;
    for (const CompoundStream& s : streams) {
      const auto got = file->ReadStream(s.name, &why);
      ASSERT_TRUE(got.has_value()) << why;
      EXPECT_EQ(*got, s.data);
    }
    EXPECT_EQ(file->RootStreamNames().size(), streams.size());
  }
}

// A reader that needs only a stream's start (a summary set before its
// thumbnail) gets those bytes, from regular sectors and the mini stream.
TEST(CompoundFile, ReadsTheStartOfAStream) {
  const auto large = Pattern(10000, 1);
  const auto small = Pattern(700, 2);
  const auto img = BuildCompoundFile({{u"Large", large}, {u"Small", small}});
  const auto file = CompoundFile::Parse(img.bytes);
  ASSERT_TRUE(file);
  // Lengths around the 512-byte sector: none, one byte, exactly one sector, one byte into the
  // second, and one short of the whole stream.
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{512}, std::size_t{513}, std::size_t{9999}}) {
    const auto got = file->ReadStream(u"Large", nullptr, n);
    ASSERT_TRUE(got) << n;
    EXPECT_EQ(*got, std::vector<std::uint8_t>(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(n))) << n;
  }
  // A limit past the stream's length gives the whole stream, with no padding.
  EXPECT_EQ(file->ReadStream(u"Large", nullptr, 20000), large);
  // 65 is one byte into the second 64-byte mini sector.
  EXPECT_EQ(file->ReadStream(u"Small", nullptr, 65), std::vector<std::uint8_t>(small.begin(), small.begin() + 65));
  EXPECT_EQ(file->ReadStream(u"Small", nullptr, 5000), small);
}

TEST(CompoundFile, StreamNamesCompareCaseInsensitively) {
  const auto img = BuildCompoundFile({{u"Workbook", Pattern(100, 9)}});
  const auto file = CompoundFile::Parse(img.bytes);
  ASSERT_TRUE(file);
  // Upper case matches, but a name that is only part of an entry's name is not found.
  EXPECT_TRUE(file->ReadStream(u"WORKBOOK").has_value());
  EXPECT_FALSE(file->ReadStream(u"Book").has_value());
}

// Each case breaks one structure; the result must be a clean failure.
TEST(CompoundFile, BrokenStructuresFailCleanly) {
  const std::vector<CompoundStream> streams = {{u"Big", Pattern(5000, 4)}, {u"Small", Pattern(100, 5)}};
  struct Case {
    const char* name;
    // Alters the built image in place before it is parsed.
    void (*corrupt)(testsupport::CompoundImage&);
    bool parses;  // whether the file as a whole still parses
  } cases[] = {
      {"sector loop in a stream chain",
       [](auto& img) {
         // Points the FAT entry of the sector after the stream's first back at the first, so
         // following the chain would cycle forever.
         const std::uint32_t first = img.streamStart[0];
         testsupport::PutU32le(img.bytes, img.FatEntryOffset(first + 1), first);
       },
       true},
      {"chain points past the file",
       [](auto& img) { testsupport::PutU32le(img.bytes, img.FatEntryOffset(img.streamStart[0]), 0x00FFFFFF); },
       true},
      {"stream size beyond the file",
       [](auto& img) {
         // Offset 0x78 of a directory entry holds the stream size; 0x7FFFFFFF claims far more than
         // the image holds.
         testsupport::PutU32le(img.bytes, img.DirEntryOffset(1) + 0x78, 0x7FFFFFFF);
       },
       true},
      {"4 GiB size in a version 3 file keeps the low half",
       [](auto& img) { testsupport::PutU32le(img.bytes, img.DirEntryOffset(1) + 0x7C, 1); },
       true},
      {"directory sibling cycle",
       [](auto& img) {
         // Entry 2's right sibling (0x48) becomes 1 and entry 1's left sibling (0x44) becomes 2,
         // so a tree walk could go round between them.
         testsupport::PutU32le(img.bytes, img.DirEntryOffset(2) + 0x48, 1);
         testsupport::PutU32le(img.bytes, img.DirEntryOffset(1) + 0x44, 2);
       },
       true},
      {"directory chain loops",
       [](auto& img) { testsupport::PutU32le(img.bytes, img.FatEntryOffset(img.firstDirSector), img.firstDirSector); },
       false},
      {"FAT sector count beyond the file",
       [](auto& img) { testsupport::PutU32le(img.bytes, 0x2C, 0x7FFFFFFF); }, false},
      {"truncated to the header", [](auto& img) { img.bytes.resize(512); }, false},
      {"bad signature", [](auto& img) { img.bytes[0] = 'X'; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto img = BuildCompoundFile(streams);
    c.corrupt(img);
    std::string why;
    const auto file = CompoundFile::Parse(img.bytes, &why);
    // Each case must land on its expected side, and a failed parse must always give a reason.
    ASSERT_EQ(file.has_value(), c.parses) << why;
    if (!file) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    // Whatever the damage, reading every stream terminates and stays in bounds.
    for (const char16_t* name : {u"Big", u"Small"}) {
      (void)file->ReadStream(name, &why);
      (void)file->StreamInPlace(name);
    }
  }
}

// A stream whose sectors run in one piece is seen in place, with the bytes
// ReadStream copies; anything else is left to ReadStream.
TEST(CompoundFile, StreamInPlaceOnlyForOneRunOfSectors) {
  const std::vector<CompoundStream> streams = {
      {u"First", Pattern(5000, 1)}, {u"Second", Pattern(9000, 2)}, {u"Small", Pattern(700, 3)}};
  for (const CompoundLayout& layout : {CompoundLayout{}, CompoundLayout{.version4 = true}}) {
    const auto img = BuildCompoundFile(streams, layout);
    const auto file = CompoundFile::Parse(img.bytes);
    ASSERT_TRUE(file);
    for (const char16_t* name : {u"First", u"Second"}) {
      const auto view = file->StreamInPlace(name);
      ASSERT_TRUE(view.has_value());
      EXPECT_EQ(std::vector<std::uint8_t>(view->begin(), view->end()), *file->ReadStream(name));
    }
    EXPECT_FALSE(file->StreamInPlace(u"Small").has_value());  // in the mini stream
    EXPECT_FALSE(file->StreamInPlace(u"Missing").has_value());
  }
  // First's chain jumps into Second's sectors: still a stream, but not one run.
  auto scattered = BuildCompoundFile(streams);
  testsupport::PutU32le(scattered.bytes, scattered.FatEntryOffset(scattered.streamStart[0]), scattered.streamStart[1]);
  const auto file = CompoundFile::Parse(scattered.bytes);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->ReadStream(u"First").has_value());
  EXPECT_FALSE(file->StreamInPlace(u"First").has_value());
  // A file cut inside a stream's run.
  auto cut = BuildCompoundFile(streams);
  // Cuts the image 100 bytes into Second's first sector; parsing may or may not succeed, but if it
  // does, Second's run runs past the end and must not be offered in place.
  cut.bytes.resize(cut.SectorOffset(cut.streamStart[1]) + 100);
  if (const auto parsed = CompoundFile::Parse(cut.bytes)) {
    EXPECT_FALSE(parsed->StreamInPlace(u"Second").has_value());
  }
}

TEST(CompoundFile, DirectoryCycleStillFindsEachStreamOnce) {
  auto img = BuildCompoundFile({{u"A", Pattern(10, 1)}, {u"B", Pattern(10, 2)}});
  // Without tracking visited entries, this cycle would list A and B over and over.
  testsupport::PutU32le(img.bytes, img.DirEntryOffset(2) + 0x48, 1);  // B -> A -> B ...
  const auto file = CompoundFile::Parse(img.bytes);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->RootStreamNames().size(), 2u);
  EXPECT_TRUE(file->ReadStream(u"B").has_value());
}

TEST(CompoundFile, ReadsAFileWrittenByLibreOffice) {
  // TEST_FIXTURE_DIR is a string literal, joined to the file name at compile time.
  const std::string bytes = testsupport::ReadFileBytes(TEST_FIXTURE_DIR "/libreoffice.doc");
  ASSERT_FALSE(bytes.empty());
  const auto file = CompoundFile::Parse(platform::AsBytes(bytes));
  ASSERT_TRUE(file);
  const auto word = file->ReadStream(u"WordDocument");
  ASSERT_TRUE(word.has_value());
  ASSERT_GE(word->size(), 2u);
  EXPECT_EQ((*word)[0], 0xEC);  // the Word binary file's magic number, A5EC
  EXPECT_EQ((*word)[1], 0xA5);
}

}  // namespace
