/*
 * Builds a tree of CompoundNode storages and streams, serialises it with WriteCompoundFile and
 * parses the image back with CompoundFile::Parse. It then reads streams by name or by entry index
 * and compares them with freshly regenerated bytes. The first test mixes stream sizes with a
 * nested storage that carries a class id, then uses CopyStorage to lift that storage into a node
 * tree that writes and parses on its own. The second test uses one stream large enough to need a
 * DIFAT. Parse and CopyStorage report failure through the string they are given.
 */
#include "platform/cfb/compound_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Deterministic and distinct per seed: byte i is seed + 7i modulo 256, so seed 2 gives 2, 9, 16,
// and at i = 40 gives 282 mod 256 = 26. A second call with the same arguments is therefore the
// expected value.
std::vector<std::uint8_t> Filled(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

CompoundNode Stream(std::u16string name, std::vector<std::uint8_t> data) {
  CompoundNode node;
  node.name = std::move(name);
  node.data = std::move(data);
  return node;
}

// Streams small (mini stream) and large, empty, in a nested storage; many
// streams so that the directory takes several sectors.
TEST(CompoundFileWriter, WhatIsWrittenReadsBackThroughTheReader) {
  CompoundNode root;
  root.storage = true;
  root.children.push_back(Stream(u"Small", Filled(100, 1)));
  root.children.push_back(Stream(u"Large", Filled(10000, 2)));
  root.children.push_back(Stream(u"Empty", {}));
  CompoundNode inner;
  inner.name = u"_1234";
  inner.storage = true;
  inner.clsid[0] = 0x42;
  inner.children.push_back(Stream(u"Workbook", Filled(5000, 3)));
  inner.children.push_back(Stream(u"\x01" u"CompObj", Filled(60, 4)));
  root.children.push_back(inner);
  // Twenty streams named sa to st, the i-th holding i bytes, so "sk" (i = 10) holds Filled(10, 5).
  for (int i = 0; i < 20; ++i) root.children.push_back(Stream(u"s" + std::u16string(1, u'a' + i), Filled(i, 5)));

  const std::vector<std::uint8_t> image = WriteCompoundFile(root);
  std::string why;
  const auto file = CompoundFile::Parse(image, &why);
  ASSERT_TRUE(file) << why;
  EXPECT_EQ(file->ReadStream(u"Small"), Filled(100, 1));
  // Lookup ignores case: the stream is written as "Large" and read as "large", and the same holds
  // for "WORKBOOK" below.
  EXPECT_EQ(file->ReadStream(u"large"), Filled(10000, 2));
  EXPECT_EQ(file->ReadStream(u"Empty"), std::vector<std::uint8_t>{});
  EXPECT_EQ(file->ReadStream(u"sk"), Filled(10, 5));
  const auto storage = file->FindChild(CompoundFile::kRootEntry, u"_1234");
  ASSERT_TRUE(storage);
  // The reader reports entry type 1 for this storage.
  EXPECT_EQ(file->EntryAt(*storage).type, 1);
  EXPECT_EQ(file->EntryAt(*storage).clsid[0], 0x42);
  const auto workbook = file->FindChild(*storage, u"WORKBOOK");
  ASSERT_TRUE(workbook);
  EXPECT_EQ(file->ReadStreamAt(*workbook), Filled(5000, 3));
  // 24 is Small, Large, Empty, the _1234 storage and the 20 short streams; the storage's own
  // children are not counted here.
  EXPECT_EQ(file->Children(CompoundFile::kRootEntry).size(), 24u);

  // The storage copied out is a compound file of its own.
  const auto copy = CopyStorage(*file, *storage, 1 << 20, &why);
  ASSERT_TRUE(copy) << why;
  // The copied tree is written as a separate image, and its Workbook stream is expected back
  // unchanged.
  const std::vector<std::uint8_t> ownImage = WriteCompoundFile(*copy);
  const auto own = CompoundFile::Parse(ownImage, &why);
  ASSERT_TRUE(own) << why;
  EXPECT_EQ(own->ReadStream(u"Workbook"), Filled(5000, 3));
  // A 4000-byte limit is already under the Workbook stream's 5000 bytes, so the copy is refused
  // with this message.
  EXPECT_FALSE(CopyStorage(*file, *storage, 4000, &why));
  EXPECT_EQ(why, "storage larger than allowed");
}

// Enough FAT sectors that the header's 109 slots do not hold them all.
TEST(CompoundFileWriter, LargeFilesGetADifat) {
  CompoundNode root;
  root.storage = true;
  // 8 MiB of stream data; the test relies on this needing more FAT sectors than the header's 109
  // slots.
  root.children.push_back(Stream(u"Big", Filled(std::size_t{8} << 20, 9)));
  const std::vector<std::uint8_t> image = WriteCompoundFile(root);
  std::string why;
  const auto file = CompoundFile::Parse(image, &why);
  ASSERT_TRUE(file) << why;
  EXPECT_EQ(file->ReadStream(u"Big"), Filled(std::size_t{8} << 20, 9));
}

}  // namespace
}  // namespace platform
