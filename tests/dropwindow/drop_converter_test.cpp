#include "dropwindow/drop_converter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dropwindow/drop_names.h"
#include "tests/dropwindow/drop_test_support.h"

namespace {

namespace fs = std::filesystem;
using droptest::RecordingMessageBoxes;
using droptest::Sandbox;
using droptest::StandIn;
using scrivodrop::DropConverter;
using testsupport::ReadFileBytes;

// Every message box must carry this caption, and Drop checks it for each box shown.
constexpr const char* kCaption = "/opt/scrivo/scrivodrop";

struct DropResult {
  std::vector<std::string> runs;
  std::vector<std::string> messages;
};

// The recorder is made fresh for each call, so messages never carry over between Drops. Runs come
// from the sandbox's log and keep growing across Drops on the same sandbox.
DropResult Drop(const Sandbox& box, const std::vector<std::string>& paths) {
  scrivodrop::ProcessScriptRunner runner = box.Runner();
  RecordingMessageBoxes boxes;
  DropConverter converter(runner, boxes, kCaption, box.work());
  converter.HandleDrop(paths);
  for (const std::string& caption : boxes.captions) EXPECT_EQ(caption, kCaption);
  return {box.Runs(), boxes.texts};
}

TEST(DropConverter, ConvertsFromLastToFirstAndMovesEachText) {
  Sandbox box;
  const std::vector<std::string> docs = {box.Document("report.doc"), box.Document("index.html"),
                                         box.Document("INDEX2.HTM"), box.Document("Index3.Html")};
  const DropResult result = Drop(box, docs);

  // Documents are converted from the last dropped to the first. The ".html" and ".HTM" tails go to
  // tgrun.sh. "Index3.Html", whose mixed-case tail is not matched, goes to scrun.sh like the .doc.
  EXPECT_EQ(result.runs, (std::vector<std::string>{"scrun.sh " + docs[3], "tgrun.sh " + docs[2],
                                                   "tgrun.sh " + docs[1], "scrun.sh " + docs[0]}));
  const struct {
    const char* output;
    const std::string& document;
  } outputs[] = {{"report.txt", docs[0]},
                 {"index.txt", docs[1]},
                 {"INDEX2.txt", docs[2]},
                 {"Index3.Htxt", docs[3]}};
  for (const auto& o : outputs)
    EXPECT_EQ(ReadFileBytes(box.docs() / o.output), "text of " + o.document);
  // Every private folder is gone again.
  EXPECT_TRUE(fs::is_empty(box.work()));
  EXPECT_EQ(result.messages, std::vector<std::string>{"Finished"});
}

TEST(DropConverter, AtMostOneHundredFilesPerDrop) {
  // 100 is the largest drop that is handled. At 101 no script runs at all, an error box comes
  // first, and "Finished" still follows.
  for (const std::size_t count : {100u, 101u}) {
    Sandbox box;
    std::vector<std::string> docs;
    for (std::size_t i = 0; i < count; ++i)
      docs.push_back(box.Document("d" + std::to_string(i) + ".doc"));
    const DropResult result = Drop(box, docs);
    if (count == 100) {
      EXPECT_EQ(result.runs.size(), 100u);
      EXPECT_EQ(result.messages, std::vector<std::string>{"Finished"});
    } else {
      EXPECT_TRUE(result.runs.empty());
      EXPECT_EQ(result.messages, (std::vector<std::string>{
                                     "Error: Number of dropped files exceeds 100", "Finished"}));
    }
  }
}

TEST(DropConverter, NamesTheFirstTenUnreadableFilesAndSkipsFoldersQuietly) {
  Sandbox box;
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) {
    // A pipe holds no document: it counts as a file that cannot be opened
    // (also for root, whom file permissions never stop).
    const std::string fifo = (box.docs() / ("pipe" + std::to_string(i))).string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    paths.push_back(fifo);
  }
  paths.push_back(box.docs().string());                     // a folder
  paths.push_back((box.docs() / "vanished.doc").string());  // gone before its turn
  const std::string doc = box.Document("fine.doc");
  // Inserted at index 5 among the pipes. The folder and the vanished path sit at the end of the
  // list, so they are met first in the last-to-first order.
  paths.insert(paths.begin() + 5, doc);

  const DropResult result = Drop(box, paths);

  std::string expected = "The following file(s) could not be opened:\n";
  // Only the first ten unreadable files met, pipe11 down to pipe2, are named, followed by one
  // count line. pipe1, pipe0, the folder and the vanished path add nothing to the message.
  for (int i = 11; i >= 2; --i)
    expected += (box.docs() / ("pipe" + std::to_string(i))).string() + "\n";
  expected += "Bad file count of 10 exceeded\n";
  EXPECT_EQ(result.messages, (std::vector<std::string>{expected, "Finished"}));
  EXPECT_EQ(result.runs, std::vector<std::string>{"scrun.sh " + doc});
}

TEST(DropConverter, UnreadableByPermissionIsNamed) {
  // Root is not stopped by the 0 mode set below, so the file would open and no failure could be
  // seen.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  Sandbox box;
  const std::string doc = box.Document("locked.doc");
  ::chmod(doc.c_str(), 0);
  const DropResult result = Drop(box, {doc});
  EXPECT_EQ(result.messages,
            (std::vector<std::string>{"The following file(s) could not be opened:\n" + doc + "\n",
                                      "Finished"}));
  EXPECT_TRUE(result.runs.empty());
}

TEST(DropConverter, ScriptThatCannotStartIsReportedForEachDocument) {
  // kMissing writes no scripts. Each document gets its own "CreateProcess failed" box, b before a,
  // and the closing summary names both with the script that could not start. No "Finished" follows
  // a drop with a failure.
  Sandbox box(StandIn::kMissing);
  const std::string a = box.Document("a.doc");
  const std::string b = box.Document("b.htm");
  const DropResult result = Drop(box, {a, b});
  EXPECT_EQ(result.messages,
            (std::vector<std::string>{"CreateProcess failed", "CreateProcess failed",
                                      "The following file(s) could not be converted:\n" + b +
                                          " (tgrun.sh could not be started)\n" + a +
                                          " (scrun.sh could not be started)\n"}));
  EXPECT_FALSE(fs::exists(box.docs() / "a.txt"));
  EXPECT_FALSE(fs::exists(box.docs() / "b.txt"));
}

// A conversion that fails is named, never reported as "Finished", and leaves
// no output; the documents that did convert are moved as usual.
TEST(DropConverter, FailedConversionsAreNamedAndLeaveNoOutput) {
  struct Case {
    StandIn stand_in;
    const char* why;
  } cases[] = {{StandIn::kFails, "scrun.sh reported an error"},
               {StandIn::kWritesNothing, "scrun.sh wrote no text"}};
  // kFails still leaves temp.txt but exits with status 3, while kWritesNothing exits cleanly
  // without temp.txt. Both count as failures, and each must leave no report.txt and an empty work
  // folder.
  for (const Case& c : cases) {
    Sandbox box(c.stand_in);
    const std::string doc = box.Document("report.doc");
    const DropResult result = Drop(box, {doc});
    EXPECT_EQ(result.runs.size(), 1u);
    EXPECT_FALSE(fs::exists(box.docs() / "report.txt")) << c.why;
    EXPECT_EQ(result.messages,
              std::vector<std::string>{"The following file(s) could not be converted:\n" + doc +
                                       " (" + c.why + ")\n"});
    EXPECT_TRUE(fs::is_empty(box.work()));
  }
  // Twelve failures: the first ten by name, then the count line.
  Sandbox box(StandIn::kFails);
  std::vector<std::string> docs;
  for (int i = 0; i < 12; ++i) docs.push_back(box.Document("d" + std::to_string(i) + ".doc"));
  const DropResult result = Drop(box, docs);
  std::string expected = "The following file(s) could not be converted:\n";
  for (int i = 11; i >= 2; --i) expected += docs[static_cast<std::size_t>(i)] + " (scrun.sh reported an error)\n";
  expected += "Failed file count of 10 exceeded\n";
  EXPECT_EQ(result.messages, std::vector<std::string>{expected});
}

TEST(DropConverter, NeverReplacesAFile) {
  // notes.txt is its own output name: the document stays as it was and the
  // drop says why it has no text.
  Sandbox box;
  // The document's own bytes are given so the check after the drop can prove they are unchanged.
  // Its script still runs, since two runs are logged; only the move onto the existing name is
  // refused.
  const std::string doc = box.Document("notes.txt", "original");
  const std::string other = box.Document("other.doc");
  const DropResult result = Drop(box, {doc, other});
  EXPECT_EQ(result.runs.size(), 2u);
  EXPECT_EQ(ReadFileBytes(doc), "original");
  EXPECT_EQ(ReadFileBytes(box.docs() / "other.txt"), "text of " + other);
  EXPECT_EQ(result.messages,
            std::vector<std::string>{"The following file(s) could not be converted:\n" + doc + " (" +
                                     doc + " already exists)\n"});
  // A document refused as "already exists" still leaves no private folder behind.
  EXPECT_TRUE(fs::is_empty(box.work()));
}

// Each script runs in a private folder: a temp.txt in the folder scrivodrop was
// started in (here a link planted there, pointing at another file) is never
// written, moved or deleted, and a link planted as the output name is not
// written through.
TEST(DropConverter, PlantedLinksAreNeverWrittenThrough) {
  Sandbox box;
  testsupport::TempDir start;
  const fs::path victim = start.Write("victim", "someone else's");
  fs::create_symlink(victim, start.path() / "temp.txt");
  const fs::path elsewhere = start.path() / "elsewhere.txt";
  const std::string doc = box.Document("report.doc");
  // A link at the output name pointing to a file that does not exist yet. Writing or moving
  // through it would create elsewhere.txt.
  fs::create_symlink(elsewhere, box.docs() / "report.txt");  // dangling: no file there yet
  const std::string page = box.Document("page.html");

  const fs::path before = fs::current_path();
  // The drop runs with the start folder as working directory, so a temp.txt written there would go
  // through the planted link into victim. The previous directory is restored right after.
  fs::current_path(start.path());
  const DropResult result = Drop(box, {doc, page});
  fs::current_path(before);

  EXPECT_EQ(ReadFileBytes(victim), "someone else's");
  EXPECT_TRUE(fs::is_symlink(start.path() / "temp.txt"));
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_TRUE(fs::is_symlink(box.docs() / "report.txt"));
  EXPECT_EQ(ReadFileBytes(box.docs() / "page.txt"), "text of " + page);
  ASSERT_EQ(result.messages.size(), 1u);
  // report.doc is named as a failure, because its output name is taken by the link, while
  // page.html converts normally.
  EXPECT_NE(result.messages[0].find(doc + " ("), std::string::npos) << result.messages[0];
  EXPECT_TRUE(fs::is_empty(box.work()));
}

TEST(DropConverter, AnyNameReachesTheScriptAsOneArgument) {
  Sandbox box;
  // Blanks, quotes, a leading dash, a line break, invalid UTF-8, and shell substitution and glob
  // characters. Each name must arrive as the script's single $1, and no file named injected may
  // appear in docs.
  const char* const names[] = {
      "with blanks.doc",       "quote\"s and 'apostrophes'.doc",
      "-leading-dash.doc",     "line\nbreak.doc",
      "bad\xFF\xFEutf8.doc",   "$(touch injected).doc",
      "`touch injected`;.doc", "star*and?.doc",
  };
  std::vector<std::string> docs;
  for (const char* name : names) docs.push_back(box.Document(name));
  const DropResult result = Drop(box, docs);

  ASSERT_EQ(result.runs.size(), docs.size());
  for (std::size_t i = 0; i < docs.size(); ++i) {
    // Runs are logged in reverse drop order, hence the index docs.size() - 1 - i.
    EXPECT_EQ(result.runs[docs.size() - 1 - i], "scrun.sh " + docs[i]);
    EXPECT_EQ(ReadFileBytes(scrivodrop::OutputNameFor(docs[i])), "text of " + docs[i]);
  }
  EXPECT_TRUE(fs::is_empty(box.work()));
  EXPECT_FALSE(fs::exists(box.docs() / "injected"));
}

TEST(MoveWithoutReplacing, MovesOnlyOntoAFreeName) {
  testsupport::TempDir dir;
  const fs::path from = dir.Write("temp.txt", "new");
  const fs::path taken = dir.Write("taken.txt", "old");
  // A taken target makes the move return false and leaves both files as they were. A missing
  // source also returns false.
  EXPECT_FALSE(scrivodrop::MoveWithoutReplacing(from, taken));
  EXPECT_EQ(ReadFileBytes(taken), "old");
  EXPECT_EQ(ReadFileBytes(from), "new");
  EXPECT_FALSE(scrivodrop::MoveWithoutReplacing(dir.path() / "none.txt", dir.path() / "x.txt"));
  EXPECT_TRUE(scrivodrop::MoveWithoutReplacing(from, dir.path() / "free.txt"));
  EXPECT_EQ(ReadFileBytes(dir.path() / "free.txt"), "new");
  EXPECT_FALSE(fs::exists(from));

  // Across file systems the text is copied and the original removed.
  const fs::path shm = "/dev/shm";
  // The empty braces value-initialize both stat structs.
  struct stat a {
  }, b{};
  // Runs only when /dev/shm exists on a different device from the temp folder. Otherwise the
  // cross-file-system case is skipped without a message.
  if (::stat(shm.c_str(), &a) == 0 && ::stat(dir.path().c_str(), &b) == 0 && a.st_dev != b.st_dev) {
    const fs::path other = shm / ("scrivodrop-test-" + std::to_string(::getpid()) + ".txt");
    EXPECT_TRUE(scrivodrop::MoveWithoutReplacing(dir.path() / "free.txt", other));
    EXPECT_EQ(ReadFileBytes(other), "new");
    EXPECT_FALSE(fs::exists(dir.path() / "free.txt"));
    fs::remove(other);
  }
}

// The program's folder, the installation's shared folder, then PATH: never the
// folder scrivodrop was started in, not even through "" or "." in PATH.
TEST(ScriptSearch, ProgramFolderThenInstalledShareThenPath) {
  // From "/opt/app/bin" the shared folder is the parent's share/scrivo-toolkit. Of the PATH
  // entries, the empty one, "." and the relative "rel/bin" are dropped, and the absolute ones keep
  // their order.
  const auto folders = scrivodrop::ScriptSearchFolders("/opt/app/bin", "/usr/bin::.:rel/bin:/bin");
  EXPECT_EQ(folders, (std::vector<fs::path>{"/opt/app/bin", "/opt/app/share/scrivo-toolkit",
                                            "/usr/bin", "/bin"}));

  testsupport::TempDir dir;
  dir.Write("work/scrun.sh", "");
  dir.Write("path/scrun.sh", "");
  dir.Write("path/tgrun.sh", "");
  // bin comes first in the search but holds a folder named tgrun.sh, so FindScript must pass over
  // it to path. scrun.sh is found in work before path, so the first match wins. cd.sh is in none
  // of the folders.
  fs::create_directories(dir.path() / "bin/tgrun.sh");  // a folder is no script
  const std::vector<fs::path> search = {dir.path() / "bin", dir.path() / "work",
                                        dir.path() / "path"};
  EXPECT_EQ(scrivodrop::FindScript("scrun.sh", search), dir.path() / "work/scrun.sh");
  EXPECT_EQ(scrivodrop::FindScript("tgrun.sh", search), dir.path() / "path/tgrun.sh");
  EXPECT_EQ(scrivodrop::FindScript("cd.sh", search), std::nullopt);
}

}  // namespace
