// The shipped scripts with the real scrivo and tagshed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dropwindow/drop_converter.h"
#include "tests/dropwindow/drop_test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Convert(const droptest::Sandbox& box, const std::vector<std::string>& docs) {
  scrivodrop::ProcessScriptRunner runner({SCRIVODROP_DIR});
  droptest::RecordingMessageBoxes boxes;
  scrivodrop::DropConverter converter(runner, boxes, "scrivodrop", box.work());
  converter.HandleDrop(docs);
  EXPECT_TRUE(fs::is_empty(box.work()));
  return boxes.texts;
}

// Both scripts write Shift_JIS: a UTF-8 page and a UTF-8 text give the same bytes.
TEST(DropEndToEnd, RealScriptsConvertTextAndHtmlToShiftJis) {
  droptest::Sandbox box(droptest::StandIn::kMissing);
  const std::string txt = box.Document("notes.text", "\xE6\x97\xA5\xE6\x9C\xAC text\n");
  const std::string html =
      box.Document("my page.html", "<html><body><p>Caf&eacute; &amp; bar</p></body></html>\n");
  const std::string utf8 = box.Document(
      "utf8.htm", "<html><meta charset=\"utf-8\"><body><p>\xE6\x97\xA5\xE6\x9C\xAC text&nbsp;&hellip;</p></body></html>\n");
  const std::string own = box.Document("own.txt", "Hello from a text file\n");

  const std::vector<std::string> messages = Convert(box, {txt, html, utf8, own});
  // Shift_JIS has no é: one '?', never a stray Latin-1 byte that reads as a lead byte.
  EXPECT_EQ(testsupport::ReadFileBytes(box.docs() / "my page.txt"), "Caf? & bar\r\n");
  EXPECT_EQ(testsupport::ReadFileBytes(box.docs() / "notes.ttxt"), "\x93\xFA\x96\x7B text\r\n");
  // Entities of a UTF-8 page stay UTF-8 on the way, so the page reads as one encoding.
  EXPECT_EQ(testsupport::ReadFileBytes(box.docs() / "utf8.txt"), "\x93\xFA\x96\x7B text?\x81\x63\r\n");
  // own.txt is its own output name: it stays as it was and the drop says so.
  EXPECT_EQ(testsupport::ReadFileBytes(own), "Hello from a text file\n");
  EXPECT_EQ(messages, std::vector<std::string>{"The following file(s) could not be converted:\n" + own +
                                               " (" + own + " already exists)\n"});
}

// A document scrivo cannot read ("error in ...") or a converter that cannot be
// found is a failed conversion: no text file, a named failure.
TEST(DropEndToEnd, FailuresOfTheRealScriptsAreReported) {
  droptest::Sandbox box(droptest::StandIn::kMissing);
  // Neither a PDF nor text (text under a document's name is read as text).
  const std::string broken = box.Document("broken.pdf", std::string("\x00\x01not a PDF\xff\x00", 13));
  std::vector<std::string> messages = Convert(box, {broken});
  EXPECT_FALSE(fs::exists(box.docs() / "broken.txt"));
  EXPECT_EQ(messages, std::vector<std::string>{"The following file(s) could not be converted:\n" +
                                               broken + " (scrun.sh reported an error)\n"});
  // scrivo's "error in" line then spans two lines: any name is judged the same.
  const std::string twoLines = box.Document("broken\nname.pdf", std::string("\x00\x01not a PDF\xff\x00", 13));
  messages = Convert(box, {twoLines});
  EXPECT_FALSE(fs::exists(box.docs() / "broken\nname.txt"));
  EXPECT_EQ(messages, std::vector<std::string>{"The following file(s) could not be converted:\n" +
                                               twoLines + " (scrun.sh reported an error)\n"});

  // The scripts alone, without the converters beside them or on PATH.
  testsupport::TempDir lonely;
  for (const char* script : {"scrun.sh", "tgrun.sh"})
    fs::copy_file(fs::path(SCRIVODROP_DIR) / script, lonely.path() / script);
  const std::string doc = box.Document("fine.doc", "x");
  const std::string page = box.Document("fine.html", "<p>x</p>");
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent", 1);
  scrivodrop::ProcessScriptRunner runner({lonely.path()});
  droptest::RecordingMessageBoxes boxes;
  scrivodrop::DropConverter converter(runner, boxes, "scrivodrop", box.work());
  converter.HandleDrop({doc, page});
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_FALSE(fs::exists(box.docs() / "fine.txt"));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"The following file(s) could not be converted:\n" +
                                                  page + " (tgrun.sh reported an error)\n" + doc +
                                                  " (scrun.sh reported an error)\n"});
  EXPECT_TRUE(fs::is_empty(box.work()));
}

TEST(DropEndToEnd, PatternCharactersInANameConvertOnlyThatDocument) {
  droptest::Sandbox box(droptest::StandIn::kMissing);
  const std::string doc = box.Document("odd *name?.text", "only me\n");
  box.Document("odd Xname!.text", "not me\n");  // what the name would match as a pattern

  EXPECT_EQ(Convert(box, {doc}), std::vector<std::string>{"Finished"});
  EXPECT_EQ(testsupport::ReadFileBytes(box.docs() / "odd *name?.ttxt"), "only me\r\n");
}

}  // namespace
