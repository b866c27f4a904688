/*
 * Tests the loader that opens a compound file and hands out its named streams, either as copies
 * charged to a per-loader byte budget or as views. ReadStream copies a stream. It returns no value
 * when the stream is missing, the file is not a compound file, or the copy would pass the budget,
 * and LastError then gives the reason. StreamInPlace returns a view into the file's own bytes,
 * free of budget, and only for a stream stored in one piece. StreamView also covers streams that
 * must be copied: the copy is kept with the file, so later views, even from other loaders, share
 * it.
 */
#include "converter/core/compound_stream_loader.h"

#include <gtest/gtest.h>

#include "tests/support/compound_file_writer.h"

namespace {

TEST(CompoundStreamLoader, ReadsNamedStreamsOfOneFile) {
  // The image holds two streams, of 4 and 5 bytes.
  const auto img = testsupport::BuildCompoundFile(
      {{u"WordDocument", testsupport::Bytes("word")}, {u"1Table", testsupport::Bytes("table")}});
  const auto file = scrivo::InputFile::FromBytes("a.doc", img.bytes);
  scrivo::CompoundStreamLoader loader;
  // Streams are found by name, whatever order they are asked for in.
  EXPECT_EQ(loader.ReadStream(file, "1Table"), testsupport::Bytes("table"));
  EXPECT_EQ(loader.ReadStream(file, "WordDocument"), testsupport::Bytes("word"));
  // A name that is not in the file gives no value and the reason "no such stream".
  EXPECT_FALSE(loader.ReadStream(file, "0Table").has_value());
  EXPECT_EQ(loader.LastError(), "no such stream");
}

TEST(CompoundStreamLoader, StreamsOfOneDocumentShareOneMemoryBudget) {
  const auto img = testsupport::BuildCompoundFile(
      {{u"WordDocument", testsupport::Bytes("word")}, {u"1Table", testsupport::Bytes("table")}});
  const auto file = scrivo::InputFile::FromBytes("a.doc", img.bytes);
  // A budget of 9 is 4 bytes for "word" plus 5 for "table": exactly one read of each.
  scrivo::CompoundStreamLoader loader(9);
  EXPECT_TRUE(loader.ReadStream(file, "WordDocument").has_value());
  EXPECT_TRUE(loader.ReadStream(file, "1Table").has_value());
  // The same stream again would pass the budget: reading it twice costs twice.
  EXPECT_FALSE(loader.ReadStream(file, "WordDocument").has_value());
  EXPECT_EQ(loader.LastError(), "the document's streams together pass the memory limit");
}

TEST(CompoundStreamLoader, LargeStreamInOnePieceIsSeenInPlace) {
  // 6000 bytes is large enough for the stream to sit in regular sectors as one piece, which a view
  // in place needs.
  const std::vector<std::uint8_t> big(6000, 'x');
  const auto img = testsupport::BuildCompoundFile({{u"Big", big}, {u"Small", testsupport::Bytes("small")}});
  const auto file = scrivo::InputFile::FromBytes("a.doc", img.bytes);
  scrivo::CompoundStreamLoader loader(10);  // a view takes none of the budget
  const auto view = loader.StreamInPlace(file, "Big");
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(std::vector<std::uint8_t>(view->begin(), view->end()), big);
  // The view points into the file's own image rather than a copy; its start lies at or after the
  // image's start.
  EXPECT_GE(view->data(), file.Bytes().data());
  // "Small" is not held in one piece, so StreamInPlace declines it. ReadStream can still copy its
  // 5 bytes within the budget of 10.
  EXPECT_FALSE(loader.StreamInPlace(file, "Small").has_value());
  EXPECT_EQ(loader.ReadStream(file, "Small"), testsupport::Bytes("small"));
  // A file that is not a compound file gives no view.
  EXPECT_FALSE(loader.StreamInPlace(scrivo::InputFile::FromBytes("b.doc", testsupport::Bytes("text")), "Big"));
}

TEST(CompoundStreamLoader, PlainFileIsNoCompoundFile) {
  const auto file = scrivo::InputFile::FromBytes("a.doc", testsupport::Bytes("just text"));
  scrivo::CompoundStreamLoader loader;
  EXPECT_FALSE(loader.ReadStream(file, "WordDocument").has_value());
  EXPECT_FALSE(loader.LastError().empty());
}

}  // namespace

namespace {

// A stream too small for its own sectors lies in the mini stream, never in
// place: the view is a copy the file keeps, charged to the budget once. A
// second view (the embedded-object pass after the reader) is the same copy.
TEST(CompoundStreamLoader, ViewOfACopiedStreamIsCopiedOnceAndOutlivesTheLoader) {
  const auto img = testsupport::BuildCompoundFile(
      {{u"WordDocument", testsupport::Bytes("word")}, {u"1Table", testsupport::Bytes("table")}});
  const auto file = scrivo::InputFile::FromBytes("a.doc", img.bytes);
  std::optional<std::span<const std::uint8_t>> view;
  {
    // A budget of 4 fits the 4 bytes of "word" and nothing more.
    scrivo::CompoundStreamLoader loader(4);
    view = loader.StreamView(file, "WordDocument");
    ASSERT_TRUE(view.has_value());
    EXPECT_FALSE(loader.StreamView(file, "0Table").has_value());
    // This second view of WordDocument succeeds although the budget is already used up, so it is
    // not charged again. It points at the same copy.
    const auto again = loader.StreamView(file, "WordDocument");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->data(), view->data());
    EXPECT_FALSE(loader.StreamView(file, "1Table").has_value());  // the budget is spent
    EXPECT_EQ(loader.LastError(), "the document's streams together pass the memory limit");
  }
  // The view still reads "word" after its loader is gone, so the copy does not belong to the
  // loader.
  EXPECT_EQ(std::vector<std::uint8_t>(view->begin(), view->end()), testsupport::Bytes("word"));
  scrivo::CompoundStreamLoader another(0);
  // Even with a budget of 0, this loader gets the view, because the copy already kept with the
  // file costs it nothing.
  const auto kept = another.StreamView(file, "WordDocument");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->data(), view->data());
  EXPECT_EQ(another.Compound(file), scrivo::CompoundStreamLoader().Compound(file));  // one parse
}

}  // namespace
