#include "platform/zip/zip_archive.h"

#include <gtest/gtest.h>

#include "tests/support/fixture_files.h"
#include "tests/support/zip_writer.h"

namespace {

using platform::AsBytes;
using platform::zip::ZipArchive;
using platform::zip::ZipError;
using testsupport::BuildZip;
using testsupport::ZipLayout;
using testsupport::ZipMember;

constexpr std::uint64_t kBudget = std::uint64_t{256} << 20;

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

ZipMember Flagged(ZipMember m, std::uint16_t flags) {
  m.flags = flags;
  return m;
}
ZipMember WithCrc(ZipMember m, std::uint32_t crc) {
  m.statedCrc = crc;
  return m;
}
ZipMember WithSize(ZipMember m, std::uint32_t size) {
  m.statedSize = size;
  return m;
}

TEST(ZipArchive, ReadsStoredAndDeflatedEntriesByName) {
  const std::string big = Pattern(300000);
  const std::string zip = BuildZip({{"[Content_Types].xml", "<Types/>", false},
                                    {"word/document.xml", big},
                                    {"empty", "", true},
                                    {"folder/", "", false}});
  ZipError why{};
  auto archive = ZipArchive::Open(AsBytes(zip), kBudget, &why);
  ASSERT_TRUE(archive) << platform::zip::ZipErrorText(why);
  EXPECT_EQ(archive->Entries().size(), 4u);
  EXPECT_EQ(archive->Read("[Content_Types].xml"), "<Types/>");
  EXPECT_EQ(archive->Read("/word/document.xml"), big);  // leading slash of a part name
  EXPECT_EQ(archive->Read("WORD/Document.XML"), big);   // case differs
  EXPECT_EQ(archive->Read("empty"), "");
  EXPECT_FALSE(archive->Read("missing"));
  EXPECT_EQ(archive->LastError(), ZipError::kNoSuchEntry);

  // Streaming gives the same bytes in bounded chunks, and the sink may stop.
  std::string streamed;
  std::size_t largest = 0;
  ASSERT_TRUE(archive->Stream(*archive->Find("word/document.xml"), [&](std::string_view chunk) {
    largest = std::max(largest, chunk.size());
    streamed += chunk;
    return true;
  }));
  EXPECT_EQ(streamed, big);
  EXPECT_LE(largest, 64u * 1024);
  EXPECT_FALSE(
      archive->Stream(*archive->Find("word/document.xml"), [](std::string_view) { return false; }));
  EXPECT_EQ(archive->LastError(), ZipError::kStopped);
}

TEST(ZipArchive, BrokenArchivesFailOpenOrTheirEntry) {
  const std::string good = BuildZip({{"a.xml", Pattern(5000)}, {"b.xml", Pattern(100)}});
  struct Case {
    const char* name;
    std::string bytes;
    ZipError openError;  // kNone: opens, then reading a.xml fails with readError
    ZipError readError = ZipError::kNone;
  } cases[] = {
      {"not a zip", "just some text, nothing more, no end record here", ZipError::kNotZip},
      {"empty file", "", ZipError::kNotZip},
      {"cut before the directory", good.substr(0, good.size() / 2), ZipError::kNotZip},
      {"directory claims more entries", BuildZip({{"a.xml", "x"}}, ZipLayout::Claiming(40)),
       ZipError::kDamaged},
      {"overlapping entries",
       BuildZip({{"a.xml", Pattern(5000)}, {"b.xml", Pattern(5000)}}, ZipLayout::Overlapping(1)),
       ZipError::kDamaged},
      {"encrypted entry", BuildZip({Flagged({"a.xml", "secret"}, 1)}), ZipError::kNone,
       ZipError::kEncrypted},
      {"wrong checksum", BuildZip({WithCrc({"a.xml", Pattern(5000)}, 1234)}), ZipError::kNone,
       ZipError::kDamaged},
      {"inflates past its stated size", BuildZip({WithSize({"a.xml", Pattern(5000)}, 100)}),
       ZipError::kNone, ZipError::kDamaged},
      {"stated size past the budget", BuildZip({WithSize({"a.xml", "x", false}, 0xFFFFFFF0u)}),
       ZipError::kNone, ZipError::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZipError why{};
    auto archive = ZipArchive::Open(AsBytes(c.bytes), kBudget, &why);
    EXPECT_EQ(why, c.openError);
    if (c.openError != ZipError::kNone) {
      EXPECT_FALSE(archive);
      continue;
    }
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->Read("a.xml"));
    EXPECT_EQ(archive->LastError(), c.readError);
  }

  // An entry's header offset pointing past the file.
  std::string outside = good;
  const std::size_t central = outside.find("PK\x01\x02");
  outside[central + 42 + 3] = '\x7F';
  EXPECT_FALSE(ZipArchive::Open(AsBytes(outside), kBudget));
}

TEST(ZipArchive, ZipBombsStopAtTheRatioOrTheBudget) {
  // 60 MB of zeros packs to about 60 KB: far beyond 250x past 50 MB.
  const std::string bomb = BuildZip({{"sheet.xml", std::string(60u << 20, '0')}});
  auto archive = ZipArchive::Open(AsBytes(bomb), kBudget);
  ASSERT_TRUE(archive);
  EXPECT_FALSE(archive->Read("sheet.xml"));
  EXPECT_EQ(archive->LastError(), ZipError::kTooLarge);

  // Below 50 MB a high ratio is fine (office XML packs 20x and more), but the
  // budget is counted over every entry inflated.
  const std::string two = BuildZip({{"a", std::string(1000, 'a')}, {"b", std::string(1000, 'b')}});
  archive = ZipArchive::Open(AsBytes(two), 1500);
  ASSERT_TRUE(archive);
  EXPECT_TRUE(archive->Read("a"));
  EXPECT_EQ(archive->BudgetLeft(), 500u);
  EXPECT_FALSE(archive->Read("b"));
  EXPECT_EQ(archive->LastError(), ZipError::kTooLarge);
}

// Archives written by another program: zip64 extra fields, and sizes given
// only in data descriptors after the data (fixtures/README.md).
TEST(ZipArchive, ReadsArchivesOfOtherWriters) {
  const std::string zip64 =
      testsupport::ReadFileBytes(std::string(TEST_FIXTURE_DIR) + "/zip64-entries.zip");
  auto archive = ZipArchive::Open(AsBytes(zip64), kBudget);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->Read("word/document.xml"),
            "<a xmlns='urn:x'><b c='1'>text &amp; more</b></a>");
  EXPECT_EQ(archive->Read("stored.txt"), "plain stored bytes");

  const std::string streamed =
      testsupport::ReadFileBytes(std::string(TEST_FIXTURE_DIR) + "/data-descriptors.zip");
  archive = ZipArchive::Open(AsBytes(streamed), kBudget);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->Read("mimetype"), "application/epub+zip");
  EXPECT_TRUE(archive->Read("content.xml"));
}

// A directory as large as a plain (not zip64) end record can count, asked
// for as many names it lacks: each look-up, exact or regardless of case, is
// a probe of an index and not a walk over the directory.
TEST(ZipArchive, FindsByNameInADirectoryOfTensOfThousands) {
  constexpr std::size_t kEntries = 0xFFFF;
  std::vector<ZipMember> members{{"Part.XML", "first", false}, {"part.xml", "second", false}};
  for (std::size_t i = members.size(); i < kEntries; ++i)
    members.emplace_back("entry" + std::to_string(i), "", false);
  const std::string zip = BuildZip(members);
  auto archive = ZipArchive::Open(AsBytes(zip), kBudget);
  ASSERT_TRUE(archive);
  ASSERT_EQ(archive->Entries().size(), kEntries);
  std::size_t found = 0;
  for (std::size_t i = 0; i < kEntries; ++i) {
    if (archive->Find("missing" + std::to_string(i))) ++found;
  }
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(archive->Read("part.xml"), "second");  // the exact name first
  EXPECT_EQ(archive->Read("PART.xml"), "first");   // else the first that differs in case only
  EXPECT_EQ(archive->Find("/ENTRY65534"), &archive->Entries().back());
}

// A zip64 end record claiming a million entries fails at once, without
// walking or reserving anything for them.
TEST(ZipArchive, MillionEntryDirectoryFails) {
  std::string zip = BuildZip({{"a", "x"}});
  const std::size_t end = zip.rfind("PK\x05\x06");
  std::string body = zip.substr(0, end);
  auto put = [&body](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) body.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const std::size_t record = body.size();
  put(0x06064b50, 4);
  put(44, 8);
  put(45, 2);
  put(45, 2);
  put(0, 4);
  put(0, 4);
  put(1000000, 8);
  put(1000000, 8);
  put(46, 8);
  put(0, 8);
  put(0x07064b50, 4);
  put(0, 4);
  put(record, 8);
  put(1, 4);
  put(0x06054b50, 4);
  put(0, 4);
  put(0xFFFF, 2);
  put(0xFFFF, 2);
  put(0xFFFFFFFF, 4);
  put(0xFFFFFFFF, 4);
  put(0, 2);
  ZipError why{};
  EXPECT_FALSE(ZipArchive::Open(AsBytes(body), kBudget, &why));
  EXPECT_EQ(why, ZipError::kTooManyEntries);
}

}  // namespace
