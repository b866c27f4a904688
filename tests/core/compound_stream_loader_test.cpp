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

TEST(CompoundStreamLoader, PlainFileIsNoCompoundFile) {
  const auto file = scrivo::InputFile::FromBytes("a.doc", testsupport::Bytes("just text"));
  scrivo::CompoundStreamLoader loader;
  EXPECT_FALSE(loader.ReadStream(file, "WordDocument").has_value());
  EXPECT_FALSE(loader.LastError().empty());
}

}  // namespace
