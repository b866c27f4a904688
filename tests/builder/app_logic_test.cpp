// Start-up layout, program search, the process runner, the start-up script,
// the single-instance lock and the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "builder/app/polled_process.h"
#include "builder/app/program_search.h"
#include "builder/app/startup.h"
#include "builder/app/work_layout.h"
#include "tests/support/fixture_files.h"

namespace libravo {
namespace {

namespace fs = std::filesystem;

std::string Slash(const testsupport::TempDir& dir) { return dir.path().native() + "/"; }

std::string Script(const testsupport::TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.Write(name, "#!/bin/sh\n" + body + "\n");
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

TEST(WorkLayout, CreateDirectoryPath) {
  testsupport::TempDir dir;
  const std::string w = Slash(dir);
  EXPECT_TRUE(CreateDirectoryPath(w + "a/b/c/"));
  EXPECT_TRUE(fs::is_directory(w + "a/b/c"));
  dir.Write("file", "x");
  EXPECT_TRUE(CreateDirectoryPath(w + "file"));  // an existing file counts
  EXPECT_FALSE(CreateDirectoryPath(w + "file/below"));
  EXPECT_FALSE(CreateDirectoryPath("relative-without-root"));
}

TEST(WorkLayout, PrepareCreatesGroupsAndClearsThePreviousRun) {
  testsupport::TempDir dir;
  const std::string w = Slash(dir);
  fs::create_directories(w + "iso/GROUP2");
  dir.Write("iso/GROUP2/START", "old");
  dir.Write("GROUP2/Kept.txt", "book");
  dir.Write("Group2.txt", "x");
  // A user's files that only look like group lists are kept.
  const char* kept[] = {"group7.TXT", "GroupNotes.txt", "Grouping ideas.txt", "group-photos.TXT",
                        "Group9.txt", "MyGroup1.txt", "cdinfo.txt"};
  for (const char* name : kept) dir.Write(name, "x");
  // Links: removed themselves, never what they point to, never entered.
  testsupport::TempDir outside;
  outside.Write("Group3.txt", "not ours");
  outside.Write("GROUP4/START", "not ours either");
  fs::create_symlink(outside.path() / "Group3.txt", dir.path() / "Group3.txt");
  fs::create_directories(w + "iso");
  fs::create_directory_symlink(outside.path() / "GROUP4", w + "iso/GROUP4");

  const PreparedLayout layout = PrepareWorkDirectory(w);
  // The linked staging folder is reported and not used.
  EXPECT_EQ(layout.messages, std::vector<std::string>{LinkedFolderMessage(w + "iso/GROUP4")});
  for (int n = 1; n <= 8; ++n) {
    const auto& g = layout.groups[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(g.groupDir, w + "GROUP" + std::to_string(n) + "/");
    EXPECT_EQ(g.title, "Group" + std::to_string(n));
    EXPECT_TRUE(fs::is_directory(g.groupDir));
    if (n == 4) {
      EXPECT_TRUE(g.isoGroupDir.empty());
      continue;
    }
    EXPECT_EQ(g.isoGroupDir, w + "iso/GROUP" + std::to_string(n) + "/");
    EXPECT_TRUE(fs::is_directory(g.isoGroupDir));
  }
  EXPECT_FALSE(fs::exists(w + "iso/GROUP2/START"));
  EXPECT_TRUE(fs::exists(w + "GROUP2/Kept.txt"));
  EXPECT_FALSE(fs::exists(w + "Group2.txt"));
  for (const char* name : kept) EXPECT_TRUE(fs::exists(w + name)) << name;
  EXPECT_FALSE(fs::exists(fs::symlink_status(w + "Group3.txt")));
  EXPECT_EQ(testsupport::ReadFileBytes(outside.path() / "Group3.txt"), "not ours");
  EXPECT_EQ(testsupport::ReadFileBytes(outside.path() / "GROUP4" / "START"), "not ours either");
}

TEST(WorkLayout, FailuresAreReportedAndStartUpGoesOn) {
  testsupport::TempDir dir;
  const std::string w = Slash(dir);
  dir.Write("iso", "a file where the staging root should be");
  dir.Write("GROUP1", "a file counts as the group directory");
  const PreparedLayout layout = PrepareWorkDirectory(w);
  EXPECT_EQ(layout.messages, std::vector<std::string>(8, "ISO Directory creation failed"));
  EXPECT_TRUE(layout.groups[0].isoGroupDir.empty());
  EXPECT_EQ(layout.groups[0].groupDir, w + "GROUP1/");

  testsupport::TempDir m;
  EXPECT_FALSE(CopyLanguageFile(Slash(m), w));  // no LANGUAGE in M, no iso/ in W
  testsupport::TempDir w2;
  fs::create_directories(w2.path() / "iso");
  m.Write("LANGUAGE", "ja\r\n");
  w2.Write("iso/LANGUAGE", "old");
  EXPECT_TRUE(CopyLanguageFile(Slash(m), Slash(w2)));
  EXPECT_EQ(testsupport::ReadFileBytes(w2.path() / "iso" / "LANGUAGE"), "ja\r\n");
}

// The working folder's own folders are used only when they are real folders:
// a link at GROUP<n>, iso or iso/GROUP<n> is reported once, nothing is made,
// written or deleted behind it. The working folder itself may be a link.
TEST(WorkLayout, LinkedFoldersInTheWorkingFolderAreReportedAndNeverUsed) {
  testsupport::TempDir dir, outside;
  const std::string w = Slash(dir);
  outside.Write("books/START", "someone's START");
  outside.Write("books/Group1.txt", "someone's list");
  fs::create_directory_symlink(outside.path() / "books", w + "GROUP3");
  fs::create_directory_symlink(outside.path() / "books", w + "iso");
  const PreparedLayout layout = PrepareWorkDirectory(w);
  EXPECT_EQ(layout.messages,
            (std::vector<std::string>{LinkedFolderMessage(w + "iso"), LinkedFolderMessage(w + "GROUP3")}));
  EXPECT_NE(layout.messages[0].find(" is a symbolic link; it must be a real folder."), std::string::npos);
  for (const auto& g : layout.groups) EXPECT_TRUE(g.isoGroupDir.empty()) << g.title;
  EXPECT_EQ(layout.groups[2].groupDir, w + "GROUP3/");
  testsupport::TempDir m;
  m.Write("LANGUAGE", "ja\r\n");
  EXPECT_FALSE(CopyLanguageFile(Slash(m), w));
  // Behind the links: nothing made, written or removed.
  std::vector<std::string> behind;
  for (const auto& e : fs::directory_iterator(outside.path() / "books")) behind.push_back(e.path().filename());
  std::sort(behind.begin(), behind.end());
  EXPECT_EQ(behind, (std::vector<std::string>{"Group1.txt", "START"}));
  EXPECT_EQ(testsupport::ReadFileBytes(outside.path() / "books" / "START"), "someone's START");

  // Started in a working folder reached through a link: all is made inside it.
  testsupport::TempDir real;
  const std::string linked = Slash(outside) + "w-link/";
  fs::create_directory_symlink(real.path(), outside.path() / "w-link");
  const PreparedLayout throughLink = PrepareWorkDirectory(linked);
  EXPECT_TRUE(throughLink.messages.empty());
  EXPECT_EQ(throughLink.groups[7].isoGroupDir, linked + "iso/GROUP8/");
  EXPECT_TRUE(fs::is_directory(real.path() / "iso" / "GROUP8"));
  EXPECT_TRUE(fs::is_directory(real.path() / "GROUP8"));
  EXPECT_TRUE(CopyLanguageFile(Slash(m), linked));
  EXPECT_EQ(testsupport::ReadFileBytes(real.path() / "iso" / "LANGUAGE"), "ja\r\n");
}

// M, then PATH; never the folder the builder was started in, whatever PATH says.
TEST(ProgramSearch, ProgramDirectoryThenPathNeverTheWorkingFolder) {
  testsupport::TempDir m, w, p;
  const fs::path before = fs::current_path();
  fs::current_path(w.path());
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ("relative::.:" + p.path().native()).c_str(), 1);
  Script(w, "tool", "exit 0");
  Script(w, "relative/tool", "exit 0");
  EXPECT_EQ(FindProgram("tool", Slash(m)), std::nullopt);
  Script(p, "tool", "exit 0");
  EXPECT_EQ(FindProgram("tool", Slash(m)), Slash(p) + "tool");
  Script(m, "tool", "exit 0");
  EXPECT_EQ(FindProgram("tool", Slash(m)), Slash(m) + "tool");
  // Started in its own folder (a portable copy): that folder is M.
  EXPECT_EQ(FindProgram("tool", Slash(w)), Slash(w) + "tool");
  m.Write("notexec", "x");
  EXPECT_EQ(FindProgram("notexec", Slash(m)), std::nullopt);
  EXPECT_EQ(FindProgram("notexec", Slash(m), false), Slash(m) + "notexec");
  EXPECT_EQ(FindProgram("../tool", Slash(m)), std::nullopt);
  EXPECT_EQ(FindProgram("", Slash(m)), std::nullopt);
  ::setenv("PATH", oldPath.c_str(), 1);
  fs::current_path(before);
}

// Installed, M is <prefix>/bin/ and the shipped files lie in
// <prefix>/share/scrivo-toolkit/: found there after M and before PATH.
TEST(ProgramSearch, InstalledSharedFolderComesBeforePath) {
  testsupport::TempDir prefix, w, p;
  const std::string m = Slash(prefix) + "bin/";
  const std::string shared = Slash(prefix) + "share/scrivo-toolkit/";
  fs::create_directories(m);
  fs::create_directories(shared);
  fs::create_directories(w.path() / "iso");
  EXPECT_EQ(InstalledDataDir(m), shared);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", p.path().c_str(), 1);

  EXPECT_EQ(FindProgram("bindry", m), std::nullopt);
  Script(p, "bindry", "exit 0");
  EXPECT_EQ(FindProgram("bindry", m), Slash(p) + "bindry");
  Script(prefix, "share/scrivo-toolkit/bindry", "exit 0");
  prefix.Write("share/scrivo-toolkit/cd.sh", "exit 0\n");  // run through /bin/sh
  EXPECT_EQ(FindProgram("bindry", m), shared + "bindry");
  EXPECT_EQ(FindProgram("cd.sh", m, false), shared + "cd.sh");
  Script(prefix, "bin/bindry", "exit 0");
  EXPECT_EQ(FindProgram("bindry", m), m + "bindry");
  ::setenv("PATH", oldPath.c_str(), 1);

  // LANGUAGE and the help page: M's own first, else the shared folder's.
  EXPECT_FALSE(CopyLanguageFile(m, Slash(w)));
  EXPECT_EQ(ShippedFile("help/LIBRAVO HELP.htm", m), m + "help/LIBRAVO HELP.htm");
  prefix.Write("share/scrivo-toolkit/LANGUAGE", "en\n");
  prefix.Write("share/scrivo-toolkit/help/LIBRAVO HELP.htm", "<html>");
  EXPECT_TRUE(CopyLanguageFile(m, Slash(w)));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso" / "LANGUAGE"), "en\n");
  EXPECT_EQ(ShippedFile("help/LIBRAVO HELP.htm", m), shared + "help/LIBRAVO HELP.htm");
  prefix.Write("bin/LANGUAGE", "ja\n");
  EXPECT_TRUE(CopyLanguageFile(m, Slash(w)));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso" / "LANGUAGE"), "ja\n");
}

TEST(PolledProcess, CountsPollsAndPassesArgumentsAsTheyAre) {
  testsupport::TempDir dir;
  const std::string args = dir.path().native() + "/args";
  const std::string tool = Script(dir, "tool", "for a in \"$@\"; do printf '%s|' \"$a\"; done > \"$PWD/args\"\nsleep 0.35");
  int calls = 0;
  const PolledRun run = RunPolled(tool, {"-x", "a b", "it's \"q\"", "$(touch boom)"}, Slash(dir), [&] { ++calls; }, 100);
  EXPECT_TRUE(run.started);
  EXPECT_GE(run.polls, 2);
  EXPECT_EQ(run.polls, calls);
  EXPECT_EQ(testsupport::ReadFileBytes(args), "-x|a b|it's \"q\"|$(touch boom)|");
  EXPECT_FALSE(fs::exists(dir.path() / "boom"));

  const PolledRun missing = RunPolled(Slash(dir) + "missing", {}, Slash(dir), nullptr, 100);
  EXPECT_FALSE(missing.started);
}

TEST(StartupScript, RunsOnlyWithoutCdInfoAndWaitsAtMostEightSteps) {
  testsupport::TempDir m, w;
  EXPECT_FALSE(RunStartupScript(Slash(m), Slash(w), 20).started);  // no cd.sh anywhere
  // A cd.sh in the working folder is someone's file, not the builder's: never run.
  w.Write("cd.sh", "touch ran\n");
  EXPECT_FALSE(RunStartupScript(Slash(m), Slash(w), 20).started);
  EXPECT_FALSE(fs::exists(w.path() / "ran"));
  fs::remove(w.path() / "cd.sh");

  m.Write("cd.sh", "echo '0,0,0 CD-ROM' > cdinfo.txt\n");  // run by /bin/sh: needs no x bit
  const StartupScriptRun quick = RunStartupScript(Slash(m), Slash(w), 100);
  EXPECT_TRUE(quick.started);
  EXPECT_TRUE(quick.finished);
  EXPECT_LT(quick.waits, 8);
  EXPECT_TRUE(fs::exists(w.path() / "cdinfo.txt"));  // it ran in W
  EXPECT_FALSE(RunStartupScript(Slash(m), Slash(w), 20).started);  // cdinfo.txt present

  testsupport::TempDir w2;
  m.Write("cd.sh", "sleep 2; echo late > cdinfo.txt\n");
  const StartupScriptRun slow = RunStartupScript(Slash(m), Slash(w2), 20);
  EXPECT_TRUE(slow.started);
  EXPECT_FALSE(slow.finished);
  EXPECT_EQ(slow.waits, 8);
}

TEST(SingleInstance, SecondInstanceIsRefused) {
  testsupport::TempDir dir;
  const QString where = QString::fromStdString(dir.path().native());
  {
    SingleInstance first(where);
    EXPECT_TRUE(first.IsFirstInstance());
    SingleInstance second(where);
    EXPECT_FALSE(second.IsFirstInstance());
    EXPECT_TRUE(second.HeldByAnother());
  }
  SingleInstance again(where);
  EXPECT_TRUE(again.IsFirstInstance());
  // No lock can be made at all: that is not another instance.
  SingleInstance nowhere(where + "/missing");
  EXPECT_FALSE(nowhere.IsFirstInstance());
  EXPECT_FALSE(nowhere.HeldByAnother());
}

// The lock's folder: $XDG_RUNTIME_DIR, else ~/.cache/libravo made 0700 and
// refused when it is a link or not the user's.
TEST(SingleInstance, PrivateRuntimeFolder) {
  testsupport::TempDir home, runtime;
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldRuntimeValue = std::getenv("XDG_RUNTIME_DIR");
  const std::string oldRuntime = oldRuntimeValue ? oldRuntimeValue : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_EQ(RuntimeDirectory().toStdString(), runtime.path().native());

  const fs::path own = home.path() / ".cache" / "libravo";
  ::setenv("XDG_RUNTIME_DIR", (runtime.path() / "gone").c_str(), 1);  // set, but no folder
  EXPECT_EQ(RuntimeDirectory().toStdString(), own.native());
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(RuntimeDirectory().toStdString(), own.native());
  struct stat st {};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::chmod(own.c_str(), 0777);  // opened up: narrowed again before use
  EXPECT_EQ(RuntimeDirectory().toStdString(), own.native());
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Planted as a link to a folder someone else can reach: refused, with a reason.
  testsupport::TempDir shared;
  fs::remove(own);
  fs::create_directory_symlink(shared.path(), own);
  std::string why;
  EXPECT_TRUE(RuntimeDirectory(&why).isEmpty());
  EXPECT_NE(why.find(own.native()), std::string::npos) << why;
  // Owned by another user (root can hand it over to test this).
  if (::geteuid() == 0) {
    fs::remove(own);
    fs::create_directory(own, own.parent_path());
    ::chmod(own.c_str(), 0700);
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(RuntimeDirectory().isEmpty());
  }
  ::setenv("HOME", oldHome.c_str(), 1);
  if (oldRuntimeValue) ::setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
}

TEST(SingleInstance, RecordsTheFolderOfTheRunningBuilder) {
  testsupport::TempDir dir;
  const QString where = QString::fromStdString(dir.path().native());
  EXPECT_EQ(RunningInstanceFolder(where), "");
  RecordInstanceFolder(where, "/home/ann/books/");
  EXPECT_EQ(RunningInstanceFolder(where), "/home/ann/books/");
}

TEST(CommandLine, Actions) {
  struct Case {
    QStringList args;
    CommandLineAction action;
  } cases[] = {
      {{"libravo"}, CommandLineAction::Run},
      {{"libravo", "--refresh"}, CommandLineAction::Refresh},
      {{"libravo", "--refresh", "x"}, CommandLineAction::Usage},
      {{"libravo", "-h"}, CommandLineAction::Usage},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.args), c.action) << c.args.join(' ').toStdString();
}

}  // namespace
}  // namespace libravo
