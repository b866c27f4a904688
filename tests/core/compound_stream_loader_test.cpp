#include "converter/core/compound_stream_loader.h"

#include <gtest/gtest.h>

#include "tests/support/compound_file_writer.h"

namespace {

TEST(CompoundStreamLoader, ReadsNamedStreamsOfOneFile) {
  const auto img = testsupport::BuildCompoundFile(
      {{u"WordDocument", testsupport::Bytes("word")}, {u"1Table", testsupport::Bytes("table")}});
  const auto file = scrivo::InputFile::FromBytes("a.doc", img.bytes);
  scrivo::CompoundStreamLoader loader;
  EXPECT_EQ(loader.ReadStream(file, "1Table"), testsupport::Bytes("table"));
  EXPECT_EQ(loader.ReadStream(file, "WordDocument"), testsupport::Bytes("word"));
  EXPECT_FALSE(loader.ReadStream(file, "0Table").has_value());
  EXPECT_EQ(loader.LastError(), "no such stream");
}

TEST(CompoundStreamLoader, StreamsOfOneDocumentShareOneMemoryBudget) {
  const auto img = testsupport::BuildCompoundFile(
      {{u"WordDocument", testsupport::Bytes("word")}, {u"1Table", testsupport::Bytes("table")}});
  const auto file = scrivo::InputFile::FromBytes("a.doc", img.bytes);
  scrivo::CompoundStreamLoader loader(9);
  EXPECT_TRUE(loader.ReadStream(file, "WordDocument").has_value());
  EXPECT_TRUE(loader.ReadStream(file, "1Table").has_value());
  // The same stream again would pass the budget: reading it twice costs twice.
  EXPECT_FALSE(loader.ReadStream(file, "WordDocument").has_value());
  EXPECT_EQ(loader.LastError(), "the document's streams together pass the memory limit");
}

TEST(CompoundStreamLoader, PlainFileIsNoCompoundFile) {
  const auto file = scrivo::InputFile::FromBytes("a.doc", testsupport::Bytes("just text"));
  scrivo::CompoundStreamLoader loader;
  EXPECT_FALSE(loader.ReadStream(file, "WordDocument").has_value());
  EXPECT_FALSE(loader.LastError().empty());
}

}  // namespace
