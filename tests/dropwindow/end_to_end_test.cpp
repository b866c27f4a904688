// The shipped scripts with the real scrivo and tagshed.
#include <gtest/gtest.h>

#include <filesystem>

#include "dropwindow/drop_converter.h"
#include "tests/dropwindow/drop_test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(DropEndToEnd, RealScriptsConvertTextAndHtml) {
  droptest::Sandbox box(droptest::StandIn::kMissing);
  const std::string txt = box.Document("notes.txt", "Hello from a text file\n");
  const std::string html =
      box.Document("my page.html", "<html><body><p>Caf&eacute; &amp; bar</p></body></html>\n");

  scrivodrop::ProcessScriptRunner runner({SCRIVODROP_DIR, box.work()}, box.work());
  droptest::RecordingMessageBoxes boxes;
  scrivodrop::DropConverter converter(runner, boxes, "scrivodrop", box.work());
  converter.HandleDrop({txt, html});

  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Finished"});
  EXPECT_EQ(testsupport::ReadFileBytes(box.docs() / "my page.txt"), "Caf\xE9 & bar\r\n");
  // notes.txt is its own output name: its text stays in temp.txt.
  EXPECT_EQ(testsupport::ReadFileBytes(box.work() / "temp.txt"), "Hello from a text file\r\n");
  EXPECT_EQ(testsupport::ReadFileBytes(txt), "Hello from a text file\n");
}

TEST(DropEndToEnd, PatternCharactersInANameConvertOnlyThatDocument) {
  droptest::Sandbox box(droptest::StandIn::kMissing);
  const std::string doc = box.Document("odd *name?.txt", "only me\n");
  box.Document("odd Xname!.txt", "not me\n");  // what the name would match as a pattern

  scrivodrop::ProcessScriptRunner runner({SCRIVODROP_DIR, box.work()}, box.work());
  droptest::RecordingMessageBoxes boxes;
  scrivodrop::DropConverter converter(runner, boxes, "scrivodrop", box.work());
  converter.HandleDrop({doc});

  EXPECT_EQ(testsupport::ReadFileBytes(box.work() / "temp.txt"), "only me\r\n");
}

}  // namespace
