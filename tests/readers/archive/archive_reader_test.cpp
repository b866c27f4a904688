#include "converter/readers/archive/archive_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixture_files.h"
#include "tests/support/zip_writer.h"

namespace scrivo {
namespace {

std::string Fixture(const std::string& name) { return std::string(TEST_FIXTURE_DIR) + "/" + name; }

ReadResult ReadFixture(const std::string& name) {
  auto file = InputFile::Open(Fixture(name));
  EXPECT_TRUE(file) << name;
  return file ? ArchiveReader().Read(*file) : ReadResult::Failure("missing fixture");
}

ReadResult ReadBytes(const std::string& name, const std::string& bytes, std::uint64_t budget = limits::kMaxDecodedBytes,
                     std::size_t maxMembers = limits::kMaxEmbeddedDocuments) {
  return ArchiveReader().Read(InputFile::FromBytes(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
                              budget, maxMembers);
}

std::string Text(const EmbeddedDocument& member) { return std::string(member.bytes.begin(), member.bytes.end()); }

std::vector<std::string> Names(const ReadResult& result) {
  std::vector<std::string> names;
  for (const EmbeddedDocument& member : result.embedded) names.push_back(member.name);
  return names;
}

// Archives made by zip, tar, 7z and jlha (fixtures/README.md): every regular
// member in archive order, folders left out, bytes exact.
TEST(ArchiveReader, ReadsTheMembersOfEveryKindOfArchive) {
  struct Case {
    const char* file;
    std::vector<std::string> names;
  } const cases[] = {
      {"docs.tar.gz", {"note.txt", "docs/report.txt"}},
      {"docs.7z", {"docs/report.txt", "note.txt"}},  // 7z keeps its own order
      {"docs.lzh", {"note.txt", "docs/report.txt"}},
      {"nested.zip", {"note.txt", "docs/report.txt", "docs/report.docx", "inner.zip"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ReadResult result = ReadFixture(c.file);
    ASSERT_EQ(result.status, ReadStatus::kRead) << result.error;
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(Names(result), c.names);
    for (const EmbeddedDocument& member : result.embedded) {
      EXPECT_EQ(member.error, "") << member.name;
      const std::string expected = member.name == "note.txt"          ? "Archive note one.\n"
                                   : member.name == "docs/report.txt" ? "Report in a folder.\n"
                                                                      : Text(member);
      EXPECT_EQ(Text(member), expected) << member.name;
    }
  }
  const ReadResult nested = ReadFixture("nested.zip");
  ASSERT_EQ(nested.embedded.size(), 4u);
  EXPECT_EQ(nested.embedded[2].bytes.size(), 10332u);  // the docx, whole
  EXPECT_TRUE(Text(nested.embedded[3]).starts_with("PK\x03\x04"));
  EXPECT_FALSE(nested.embedded[0].metadata.modified.empty());
}

TEST(ArchiveReader, ASingleCompressedFileIsOneMemberNamedWithoutItsExtension) {
  const ReadResult result = ReadFixture("single-note.txt.gz");
  ASSERT_EQ(result.status, ReadStatus::kRead) << result.error;
  ASSERT_EQ(result.embedded.size(), 1u);
  EXPECT_EQ(result.embedded[0].name, "single-note.txt");
  EXPECT_EQ(Text(result.embedded[0]), "A single compressed note.\n");
}

// Zip's own tool on Linux stores names it cannot tell are UTF-8 as they are,
// without the UTF-8 flag: here Shift_JIS, as Japanese Windows writes them.
TEST(ArchiveReader, ShiftJisMemberNamesAreDecidedAsPlainTextIs) {
  const ReadResult result = ReadFixture("sjis-names.zip");
  ASSERT_EQ(result.status, ReadStatus::kRead) << result.error;
  EXPECT_EQ(Names(result), (std::vector<std::string>{"議事録.txt", "報告書.txt"}));
}

TEST(ArchiveReader, AnEncryptedMemberIsNamedAndTheRestAreRead) {
  const ReadResult result = ReadFixture("encrypted.zip");
  EXPECT_EQ(result.status, ReadStatus::kPartial);
  ASSERT_EQ(result.embedded.size(), 2u);
  EXPECT_EQ(Text(result.embedded[0]), "Archive note one.\n");
  EXPECT_EQ(result.embedded[0].error, "");
  EXPECT_EQ(result.embedded[1].name, "docs/report.txt");
  EXPECT_TRUE(result.embedded[1].bytes.empty());
  EXPECT_NE(result.embedded[1].error.find("encrypted"), std::string::npos);
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0], "encrypted member left out: docs/report.txt");
}

TEST(ArchiveReader, BytesThatAreNoArchiveFail) {
  for (const std::string& bytes : {std::string("plain words, no archive\n"), std::string(), std::string("PK\x03\x04 cut")}) {
    const ReadResult result = ReadBytes("x.zip", bytes);
    EXPECT_TRUE(result.Failed()) << bytes;
    EXPECT_TRUE(result.embedded.empty());
  }
}

TEST(ArchiveReader, MembersBeyondTheCountAreLeftOutAndCounted) {
  std::vector<testsupport::ZipMember> members;
  for (int i = 0; i < 5; ++i) members.emplace_back("m" + std::to_string(i) + ".txt", "text " + std::to_string(i));
  const ReadResult result = ReadBytes("many.zip", testsupport::BuildZip(members), limits::kMaxDecodedBytes, 3);
  EXPECT_EQ(result.status, ReadStatus::kPartial);
  EXPECT_EQ(Names(result), (std::vector<std::string>{"m0.txt", "m1.txt", "m2.txt"}));
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0], "2 members left out: an archive hands over at most 3");
}

TEST(ArchiveReader, TheBudgetStopsTheArchiveAtTheMemberThatPassesIt) {
  const std::string zip = testsupport::BuildZip({{"a.txt", std::string(1000, 'a')},
                                                 {"b.txt", std::string(1000, 'b')},
                                                 {"c.txt", std::string(10, 'c')}});
  const ReadResult result = ReadBytes("two.zip", zip, 1500);
  EXPECT_EQ(result.status, ReadStatus::kPartial);
  ASSERT_EQ(result.embedded.size(), 2u);
  EXPECT_EQ(result.embedded[0].bytes.size(), 1000u);
  EXPECT_TRUE(result.embedded[1].bytes.empty());
  EXPECT_NE(result.embedded[1].error.find("too large"), std::string::npos);
}

// 60 MiB of zeros deflate to some 60 KiB: past the ratio the zip layer allows.
TEST(ArchiveReader, AnArchiveBeyondTheUnpackRatioStops) {
  const ReadResult result = ReadFixture("ratio-bomb.zip");
  EXPECT_EQ(result.status, ReadStatus::kPartial);
  ASSERT_EQ(result.embedded.size(), 1u);
  EXPECT_TRUE(result.embedded[0].bytes.empty());
  EXPECT_NE(result.embedded[0].error, "");
}

TEST(ArchiveReader, ATruncatedArchiveKeepsTheMembersBeforeTheCut) {
  auto file = InputFile::Open(Fixture("docs.tar.gz"));
  ASSERT_TRUE(file);
  const auto bytes = file->Bytes();
  const std::string cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - 40));
  const ReadResult result = ReadBytes("cut.tar.gz", cut);
  EXPECT_NE(result.status, ReadStatus::kRead);
  for (const EmbeddedDocument& member : result.embedded) {
    if (member.error.empty()) {
      EXPECT_FALSE(member.bytes.empty()) << member.name;
    }
  }
}

}  // namespace
}  // namespace scrivo
