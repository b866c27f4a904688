// The walk over documents inside documents, on crafted containers: nesting
// 40 deep, a zip inside itself, a budget shared by every level, a failed
// member among good ones.
#include "converter/main/embedded_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/readers/archive/archive_reader.h"
#include "tests/support/zip_writer.h"

namespace scrivo {
namespace {

// Zips through the archive reader, anything else as its bytes.
ReadResult ReadByName(const InputFile& file, ConvertOptions& options, std::string& format) {
  // Only a name ending in lower-case ".zip" picks the archive reader, because ends_with compares
  // case by case. Anything else is handed back whole as text.
  if (file.FilePath().ends_with(".zip")) {
    format = "Archive";
    // The unpack budget comes from the options, and the walk hands those same options to every
    // read. The budget test below relies on one budget covering all levels.
    return ArchiveReader().Read(file, options.unpackBudget);
  }
  // Any other name gives its bytes unchanged as the text, under the format "Text".
  format = "Text";
  const auto bytes = file.Bytes();
  return ReadResult::Read(std::string(bytes.begin(), bytes.end()));
}

// Reads the top document with the same reader the walk uses, then walks what it holds. Only
// members produce outcomes, never the top document itself. The outcomes come back in the order the
// walk reports them.
std::vector<MemberOutcome> Walk(const std::string& path, const std::string& bytes, std::uint64_t budget = limits::kMaxDecodedBytes,
                                MemberReader read = ReadByName) {
  std::vector<MemberOutcome> outcomes;
  ConvertOptions options;
  options.unpackBudget = budget;
  // The bytes are copied into the InputFile, and the walk later gets a view of them through
  // top.Bytes(). Because of that view, top must stay alive until walk.Walk returns.
  const InputFile top = InputFile::FromBytes(path, {bytes.begin(), bytes.end()});
  std::string format;
  // The top-level read happens here, outside the walk. Its result is handed to Walk, which starts
  // from that result's embedded list.
  ReadResult result = read(top, options, format);
  // Each outcome is moved onto the vector, so the vector keeps the exact visit order.
  EmbeddedWalk walk(read, options, [&](MemberOutcome outcome) { outcomes.push_back(std::move(outcome)); });
  walk.Walk(path, top.Bytes(), result);
  return outcomes;
}

// Visiting is depth first: deep.txt comes right after inner.zip and before z.txt. Paths join
// levels with "!/", and members of the top document are at depth 1.
TEST(EmbeddedWalk, NestedArchivesAreReadDepthFirstWithTheirPaths) {
  const std::string inner = testsupport::BuildZip({{"deep.txt", "deep"}});
  const std::string outer = testsupport::BuildZip({{"a.txt", "first"}, {"docs/inner.zip", inner}, {"z.txt", "last"}});
  const auto outcomes = Walk("outer.zip", outer);
  ASSERT_EQ(outcomes.size(), 4u);
  // For example, deep.txt lies in inner.zip, which lies in outer.zip, so its path is
  // "outer.zip!/docs/inner.zip!/deep.txt" and its depth is 2.
  const std::string paths[] = {"outer.zip!/a.txt", "outer.zip!/docs/inner.zip", "outer.zip!/docs/inner.zip!/deep.txt",
                               "outer.zip!/z.txt"};
  const int depths[] = {1, 1, 2, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(outcomes[i].path, paths[i]);
    EXPECT_EQ(outcomes[i].depth, depths[i]);
  }
  // A member's container is the full path of the document that holds it.
  EXPECT_EQ(outcomes[2].container, "outer.zip!/docs/inner.zip");
  EXPECT_EQ(outcomes[2].result.text, "deep");
  // An inner archive gets its own outcome, carrying the format its reader reported.
  EXPECT_EQ(outcomes[1].format, "Archive");
}

// A zip nested 40 deep: read down to depth 10, where a warning says the
// rest is left unread.
TEST(EmbeddedWalk, NestingEndsAtTheDepthLimit) {
  std::string zip = testsupport::BuildZip({{"bottom.txt", "the bottom"}});
  // The zip is built from the inside out. After the loop, level0.zip holds level1.zip, which holds
  // level2.zip, and so on down to level39.zip, which holds bottom.txt.
  for (int level = 39; level >= 1; --level) zip = testsupport::BuildZip({{"level" + std::to_string(level) + ".zip", zip}});
  const auto outcomes = Walk("level0.zip", zip);
  // There is one outcome for each depth up to the limit: level1.zip at depth 1 through level10.zip
  // at depth 10. Nothing below that is read.
  ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(limits::kMaxEmbeddingDepth));
  EXPECT_EQ(outcomes.back().depth, limits::kMaxEmbeddingDepth);
  // The deepest member read is partial, not failed. Its archive was listed, but its one member,
  // level11.zip, was left, hence the count of 1 in the warning.
  EXPECT_EQ(outcomes.back().result.status, ReadStatus::kPartial);
  ASSERT_EQ(outcomes.back().result.warnings.size(), 1u);
  EXPECT_EQ(outcomes.back().result.warnings[0], "1 documents inside left unread: documents nest at most 10 deep");
}

// What a quine zip does: a member whose bytes are the archive's own.
TEST(EmbeddedWalk, AContainerInsideItselfEnds) {
  // For any input, this reader returns one embedded member whose bytes are exactly the input's
  // bytes. Without the walk's check, it would recurse forever.
  MemberReader quine = [](const InputFile& file, ConvertOptions&, std::string& format) {
    format = "Archive";
    ReadResult result;
    EmbeddedDocument self;
    self.name = "self.zip";
    self.bytes.assign(file.Bytes().begin(), file.Bytes().end());
    result.embedded.push_back(std::move(self));
    return result;
  };
  const auto outcomes = Walk("r.zip", "any bytes", limits::kMaxDecodedBytes, quine);
  // The walk yields a single outcome. self.zip is seen to carry the same bytes as its holder and
  // fails without being read, so no deeper outcome follows.
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].result.Failed());
  EXPECT_EQ(outcomes[0].result.error, "not read again: the same bytes as a document that holds it");
}

TEST(EmbeddedWalk, OneBudgetForEveryLevelAndFailedMembersAmongGoodOnes) {
  const std::string one = testsupport::BuildZip({{"one.txt", std::string(600, '1')}});
  const std::string two = testsupport::BuildZip({{"two.txt", std::string(600, '2')}});
  testsupport::ZipMember broken("broken.txt", "will not match");
  // A stated CRC of 1 does not match the member's data, so unpacking it fails.
  broken.statedCrc = 1;
  const std::string outer = testsupport::BuildZip({{"one.zip", one}, broken, {"two.zip", two}});
  // The outer archive takes about 1.5 KB, the first inner one 600 bytes:
  // nothing is left for the second.
  const auto outcomes = Walk("outer.zip", outer, outer.size() + 700);
  // The five outcomes, depth first, are one.zip, one.txt, broken.txt, two.zip and two.txt.
  ASSERT_EQ(outcomes.size(), 5u);
  EXPECT_EQ(outcomes[1].result.text, std::string(600, '1'));
  EXPECT_EQ(outcomes[2].path, "outer.zip!/broken.txt");
  // The CRC failure fails only this member; the walk goes on to two.zip.
  EXPECT_TRUE(outcomes[2].result.Failed());
  EXPECT_EQ(outcomes[3].path, "outer.zip!/two.zip");
  // two.zip is partial: it was listed, but its own member failed to unpack.
  EXPECT_EQ(outcomes[3].result.status, ReadStatus::kPartial);
  EXPECT_TRUE(outcomes[4].result.Failed());
  // The error is streamed into the failure message, so a different reason shows in the log.
  EXPECT_TRUE(outcomes[4].result.error.starts_with("too large")) << outcomes[4].result.error;
}

TEST(EmbeddedWalk, NamingLinesCannotBeForgedByNamesOrTexts) {
  // NamingLine builds a line of a leading control byte, "==> ", the path, " <==" and CR LF.
  EXPECT_EQ(NamingLine("a.zip!/b.txt"), "\x1C==> a.zip!/b.txt <==\r\n");
  EXPECT_EQ(NamingLine("a.zip!/x\r\n\x1C==> y"), "\x1C==> a.zip!/x??" "?==> y <==\r\n");
  std::string text = "line\r\n\x1C==> fake <==\r\n";
  // NeutralizeSeparators works in place on text. It turns the control byte that would start a
  // naming line into "?", and keeps the CR LF before it.
  NeutralizeSeparators(text);
  EXPECT_EQ(text, "line\r\n?==> fake <==\r\n");
}

}  // namespace
}  // namespace scrivo
