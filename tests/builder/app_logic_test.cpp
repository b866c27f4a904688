// Start-up layout, program search, the process runner, the start-up script,
// the single-instance lock and the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QStringList>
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
  for (const char* stale : {"Group2.txt", "group7.TXT", "GroupNotes.txt"}) dir.Write(stale, "x");
  dir.Write("MyGroup1.txt", "x");
  dir.Write("cdinfo.txt", "x");

  const PreparedLayout layout = PrepareWorkDirectory(w);
  EXPECT_TRUE(layout.messages.empty());
  for (int n = 1; n <= 8; ++n) {
    const auto& g = layout.groups[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(g.groupDir, w + "GROUP" + std::to_string(n) + "/");
    EXPECT_EQ(g.isoGroupDir, w + "iso/GROUP" + std::to_string(n) + "/");
    EXPECT_EQ(g.title, "Group" + std::to_string(n));
    EXPECT_TRUE(fs::is_directory(g.groupDir));
    EXPECT_TRUE(fs::is_directory(g.isoGroupDir));
  }
  EXPECT_FALSE(fs::exists(w + "iso/GROUP2/START"));
  EXPECT_TRUE(fs::exists(w + "GROUP2/Kept.txt"));
  for (const char* gone : {"Group2.txt", "group7.TXT", "GroupNotes.txt"}) EXPECT_FALSE(fs::exists(w + gone)) << gone;
  EXPECT_TRUE(fs::exists(w + "MyGroup1.txt"));
  EXPECT_TRUE(fs::exists(w + "cdinfo.txt"));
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

TEST(ProgramSearch, ProgramDirectoryThenWorkDirectoryThenPath) {
  testsupport::TempDir m, w, p;
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ("relative:" + p.path().native()).c_str(), 1);
  Script(p, "tool", "exit 0");
  EXPECT_EQ(FindProgram("tool", Slash(m), Slash(w)), Slash(p) + "tool");
  Script(w, "tool", "exit 0");
  EXPECT_EQ(FindProgram("tool", Slash(m), Slash(w)), Slash(w) + "tool");
  Script(m, "tool", "exit 0");
  EXPECT_EQ(FindProgram("tool", Slash(m), Slash(w)), Slash(m) + "tool");
  m.Write("notexec", "x");
  EXPECT_EQ(FindProgram("notexec", Slash(m), Slash(w)), std::nullopt);
  EXPECT_EQ(FindProgram("notexec", Slash(m), Slash(w), false), Slash(m) + "notexec");
  EXPECT_EQ(FindProgram("../tool", Slash(m), Slash(w)), std::nullopt);
  EXPECT_EQ(FindProgram("", Slash(m), Slash(w)), std::nullopt);
  ::setenv("PATH", oldPath.c_str(), 1);
}

// Installed, M is <prefix>/bin/ and the shipped files lie in
// <prefix>/share/scrivo-toolkit/: found there, but after a user's own.
TEST(ProgramSearch, InstalledSharedFolderComesLast) {
  testsupport::TempDir prefix, w, p;
  const std::string m = Slash(prefix) + "bin/";
  const std::string shared = Slash(prefix) + "share/scrivo-toolkit/";
  fs::create_directories(m);
  fs::create_directories(shared);
  fs::create_directories(w.path() / "iso");
  EXPECT_EQ(InstalledDataDir(m), shared);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", p.path().c_str(), 1);

  EXPECT_EQ(FindProgram("bindry", m, Slash(w)), std::nullopt);
  Script(prefix, "share/scrivo-toolkit/bindry", "exit 0");
  prefix.Write("share/scrivo-toolkit/cd.sh", "exit 0\n");  // run through /bin/sh
  EXPECT_EQ(FindProgram("bindry", m, Slash(w)), shared + "bindry");
  EXPECT_EQ(FindProgram("cd.sh", m, Slash(w), false), shared + "cd.sh");
  Script(p, "bindry", "exit 0");
  EXPECT_EQ(FindProgram("bindry", m, Slash(w)), Slash(p) + "bindry");
  Script(w, "bindry", "exit 0");
  EXPECT_EQ(FindProgram("bindry", m, Slash(w)), Slash(w) + "bindry");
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
  }
  SingleInstance again(where);
  EXPECT_TRUE(again.IsFirstInstance());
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
