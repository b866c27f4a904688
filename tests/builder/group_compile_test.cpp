// The group compile without a window: stand-in compilers in M, the previous
// compiled book set aside and put back, renames that fail, the estimate and
// calibration, and the bound books deleted afterwards.
#include "builder/group/group_compile.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builder/app/work_layout.h"
#include "builder/group/group_rules.h"
#include "tests/support/fixture_files.h"

namespace libravo {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;

std::error_code Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return {errno, std::generic_category()};
}

class GroupCompileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w_dir = w.path().native() + "/";
    w.Write("GROUP1/Alpha.txt", "alpha");
    w.Write("GROUP1/sub/Beta.txt", "beta");
    fs::create_directories(w.path() / "iso/GROUP1");
  }

  CompileJob Job(bool compiled = false) const {
    CompileJob job;
    job.workDir = w_dir;
    job.programDir = m.path().native() + "/";
    job.groupNumber = 1;
    job.groupDir = w_dir + "GROUP1/";
    job.bookCount = 2;
    job.totalSize = 9;
    job.maxSize = MaxSizeLimit(kMaxSizeDefault);
    job.compiled = compiled;
    return job;
  }

  // A shell script named bindry in M, found there before anywhere else.
  void Compiler(const std::string& body) const {
    const std::string path = m.Write("bindry", "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
  }

  std::string Start() const { return (w.path() / "iso/GROUP1/START").native(); }
  std::optional<std::string> StartBytes() const {
    if (!fs::is_regular_file(fs::symlink_status(Start()))) return std::nullopt;
    return ReadFileBytes(Start());
  }
  // Names in the staging folder other than START (a book set aside, a placeholder).
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(w.path() / "iso/GROUP1"))
      if (e.path().filename() != "START") names.push_back(e.path().native());
    return names;
  }
  void ExpectBooksKept(const std::string& label) const {
    EXPECT_EQ(ReadFileBytes(w.path() / "GROUP1/Alpha.txt"), "alpha") << label;
    EXPECT_EQ(ReadFileBytes(w.path() / "GROUP1/sub/Beta.txt"), "beta") << label;
  }

  testsupport::TempDir m, w;
  std::string w_dir;
};

const std::string kFailed =
    "Compile failed: the book compiler reported an error. The books were kept.";
const std::string kStopped =
    "Compile failed: the book compiler was stopped before it ended. The books were kept.";
const std::string kNoBook =
    "Compile failed: the book compiler wrote no compiled book (START). The books were kept.";

enum class FailingRename { None, SetAside, PutBack };

// Every end of a compile: what it says, what START holds afterwards, whether
// the previous compile is gone, and that nothing the user had is lost: the
// books always stay, and a previous compiled book is either back as START,
// replaced by a new one, or kept beside it under a name the message gives.
TEST_F(GroupCompileTest, EveryEndKeepsWhatTheUserHad) {
  struct Case {
    const char* label;
    const char* previous;  // START before the compile (a compiled group's book); null: none
    const char* compiler;
    FailingRename failing;
    CompileEnd end;
    std::vector<std::string> messages;  // "<kept>" stands for the name the previous book is kept as
    std::optional<std::string> start;   // START afterwards
    bool previousGone;
    bool compilerRuns;
  } cases[] = {
      {"first compile",
       nullptr,
       "echo new > \"$2\"",
       FailingRename::None,
       CompileEnd::Compiled,
       {},
       "new\n",
       false,
       true},
      {"compile replaces the previous one",
       "old",
       "echo new > \"$2\"",
       FailingRename::None,
       CompileEnd::Compiled,
       {},
       "new\n",
       true,
       true},
      {"compiler error",
       "old",
       "echo partial > \"$2\"; exit 3",
       FailingRename::None,
       CompileEnd::Failed,
       {kFailed},
       "old",
       false,
       true},
      {"compiler killed",
       "old",
       "echo partial > \"$2\"; kill -9 $$",
       FailingRename::None,
       CompileEnd::Failed,
       {kStopped},
       "old",
       false,
       true},
      {"empty output",
       "old",
       ": > \"$2\"",
       FailingRename::None,
       CompileEnd::Failed,
       {kNoBook},
       "old",
       false,
       true},
      {"no output, nothing before",
       nullptr,
       "exit 0",
       FailingRename::None,
       CompileEnd::Failed,
       {kNoBook},
       std::nullopt,
       false,
       true},
      {"output is a folder: put-back fails",
       "old",
       "mkdir \"$2\"; touch \"$2/x\"",
       FailingRename::None,
       CompileEnd::Failed,
       {kNoBook,
        "The previous compiled book could not be put back as <START> (Is a directory); it "
        "is kept as <kept>."},
       std::nullopt,
       false,
       true},
      {"set-aside fails",
       "old",
       "echo new > \"$2\"",
       FailingRename::SetAside,
       CompileEnd::Failed,
       {"Compile failed: the previous compiled book could not be set aside (Permission denied). "
        "The books were kept."},
       "old",
       false,
       false},
      {"put-back fails",
       "old",
       "echo partial > \"$2\"; exit 1",
       FailingRename::PutBack,
       CompileEnd::Failed,
       {kFailed,
        "The previous compiled book could not be put back as <START> (Input/output error); "
        "it is kept as <kept>."},
       std::nullopt,
       false,
       true},
  };
  for (const Case& c : cases) {
    fs::remove_all(w.path() / "iso/GROUP1");
    fs::create_directories(w.path() / "iso/GROUP1");
    fs::remove(w.path() / "ran");
    if (c.previous != nullptr) w.Write("iso/GROUP1/START", c.previous);
    Compiler(std::string("touch ran; ") + c.compiler);

    int renames = 0;
    const auto rename = [&](const std::string& from, const std::string& to) -> std::error_code {
      ++renames;
      if (c.failing == FailingRename::SetAside && renames == 1)
        return {EACCES, std::generic_category()};
      if (c.failing == FailingRename::PutBack && renames == 2)
        return {EIO, std::generic_category()};
      return Rename(from, to);
    };
    const auto run = [](const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& workDir, const std::function<void()>& onPoll) {
      return RunPolled(program, arguments, workDir, onPoll, 10);
    };
    GroupCompile compile(Job(c.previous != nullptr), run, rename);
    const CompileResult result = compile.Run();

    const std::vector<std::string> others = Others();
    std::vector<std::string> expected = c.messages;
    for (std::string& message : expected) {
      if (const auto at = message.find("<START>"); at != std::string::npos)
        message.replace(at, 7, Start());
      if (const auto at = message.find("<kept>"); at != std::string::npos) {
        ASSERT_EQ(others.size(), 1u) << c.label;
        message.replace(at, 6, others[0]);
      }
    }
    EXPECT_EQ(result.end, c.end) << c.label;
    EXPECT_EQ(result.messages, expected) << c.label;
    EXPECT_EQ(StartBytes(), c.start) << c.label;
    EXPECT_EQ(result.previousGone, c.previousGone) << c.label;
    EXPECT_EQ(result.isoGroupDir, w_dir + "iso/GROUP1/") << c.label;
    EXPECT_EQ(fs::exists(w.path() / "ran"), c.compilerRuns) << c.label;
    ExpectBooksKept(c.label);
    // The previous book is START again, or the new one replaced it, or it is
    // kept under the name the message gives; nothing else is left beside START.
    const bool keptBeside = std::any_of(expected.begin(), expected.end(), [](const std::string& m) {
      return m.find("it is kept as") != std::string::npos;
    });
    if (keptBeside) {
      ASSERT_EQ(others.size(), 1u) << c.label;
      EXPECT_EQ(ReadFileBytes(others[0]), c.previous) << c.label;
    } else {
      EXPECT_TRUE(others.empty()) << c.label;
    }
  }
}

// The checks before the staging folder is touched, and a compiler that cannot
// be found: the previous compiled book is back as START in every case.
TEST_F(GroupCompileTest, ChecksStopBeforeTheCompilerRuns) {
  const std::string linked = "<linked GROUP1>";
  struct Case {
    const char* label;
    void (*arrange)(const fs::path& w, CompileJob& job);
    CompileEnd end;
    std::vector<std::string> messages;
  } cases[] = {
      {"no books",
       [](const fs::path&, CompileJob& job) { job.bookCount = 0; },
       CompileEnd::Refused,
       {}},
      {"over MAX SIZE",
       [](const fs::path&, CompileJob& job) { job.totalSize = job.maxSize + 1; },
       CompileEnd::Refused,
       {kMaxSizeMessage}},
      {"linked group folder",
       [](const fs::path& w, CompileJob&) {
         fs::rename(w / "GROUP1", w / "real");
         fs::create_directory_symlink(w / "real", w / "GROUP1");
       },
       CompileEnd::Refused,
       {linked}},
      {"no compiler",
       [](const fs::path&, CompileJob& job) { job.programDir = "/nonexistent/"; },
       CompileEnd::Failed,
       {"CreateProcess failed."}},
  };
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent", 1);
  for (const Case& c : cases) {
    testsupport::TempDir fresh;
    w_dir = fresh.path().native() + "/";
    fresh.Write("GROUP1/Alpha.txt", "alpha");
    fresh.Write("iso/GROUP1/START", "old");
    Compiler("echo new > \"$2\"");
    CompileJob job = Job(true);
    c.arrange(fresh.path(), job);
    const CompileResult result = GroupCompile(job).Run();
    std::vector<std::string> expected = c.messages;
    for (std::string& message : expected)
      if (message == linked) message = LinkedFolderMessage(w_dir + "GROUP1");
    EXPECT_EQ(result.end, c.end) << c.label;
    EXPECT_EQ(result.messages, expected) << c.label;
    EXPECT_EQ(ReadFileBytes(fresh.path() / "iso/GROUP1/START"), "old") << c.label;
    EXPECT_FALSE(result.previousGone) << c.label;
    std::size_t staged = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(fresh.path() / "iso/GROUP1"))
      ++staged;
    EXPECT_EQ(staged, 1u) << c.label;
    EXPECT_TRUE(fs::exists(fresh.path() / "GROUP1/Alpha.txt")) << c.label;
  }
  ::setenv("PATH", oldPath.c_str(), 1);
}

// The estimate the page's bar is set to, the polls it steps, and the
// calibration after a slow and after a quick run (no real waiting: the runner
// reports the polls).
TEST_F(GroupCompileTest, EstimateAndCalibration) {
  struct Case {
    std::uint64_t totalSize;
    int calibration;
    int polls;
    std::uint64_t expected;
    int calibrationAfter;
  } cases[] = {
      {2500000, 10, 0, 5, 10},       // 2 x 10 / 10 = 2, raised to 5; a quick run changes nothing
      {2500000, 10, 12, 5, 80},      // 12 x 1,000,000 / 2,500,000 = 4, times 20
      {25000000, 80, 150, 200, 80},  // 25 x 80 / 10; fewer polls than expected
  };
  Compiler("exit 0");
  for (const auto& c : cases) {
    CompileJob job = Job();
    job.totalSize = c.totalSize;
    job.maxSize = MaxSizeLimit(kMaxSizeMaximum);
    job.calibration = c.calibration;
    std::vector<std::string> ran;
    const auto run = [&](const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workDir, const std::function<void()>& onPoll) {
      ran = arguments;
      ran.insert(ran.begin(), {program, workDir});
      for (int i = 0; i < c.polls; ++i) onPoll();
      std::ofstream(arguments.at(1)) << "compiled";
      PolledRun result;
      result.started = true;
      result.polls = c.polls;
      result.exitedCleanly = true;
      return result;
    };
    GroupCompile compile(job, run, Rename);
    std::uint64_t started = 0;
    int polled = 0;
    const CompileResult result =
        compile.Run({[&](std::uint64_t expected) { started = expected; }, [&] { ++polled; }});
    EXPECT_EQ(result.end, CompileEnd::Compiled) << c.totalSize;
    EXPECT_EQ(started, c.expected) << c.totalSize;
    EXPECT_EQ(polled, c.polls) << c.totalSize;
    EXPECT_EQ(result.calibration, c.calibrationAfter) << c.totalSize;
    EXPECT_EQ(ran, (std::vector<std::string>{m.path().native() + "/bindry", w_dir,
                                             w_dir + "GROUP1/", w_dir + "iso/GROUP1/START"}));
  }
}

// "Compile Clears List": the bound books go, last first, and nothing outside
// the group folder nor behind a link there.
TEST_F(GroupCompileTest, RemoveBooksDeletesOnlyTheGroupsOwnBooks) {
  testsupport::TempDir outside;
  const std::string elsewhere = outside.Write("Elsewhere.txt", "keep");
  fs::create_directory_symlink(outside.path(), w.path() / "GROUP1/linked");
  const std::string readOnly = w.Write("GROUP1/ReadOnly.txt", "r");
  fs::permissions(readOnly, fs::perms::owner_read);
  CFileRecordList books;
  for (const std::string& path : {w_dir + "GROUP1/Alpha.txt", w_dir + "GROUP1/sub/Beta.txt",
                                  readOnly, elsewhere, w_dir + "GROUP1/linked/Elsewhere.txt"})
    books.Insert({path, 1}, RecordOrder::Append);
  GroupCompile(Job()).RemoveBooks(books);
  EXPECT_FALSE(fs::exists(w.path() / "GROUP1/Alpha.txt"));
  EXPECT_FALSE(fs::exists(w.path() / "GROUP1/sub/Beta.txt"));
  EXPECT_FALSE(fs::exists(readOnly));
  EXPECT_EQ(ReadFileBytes(elsewhere), "keep");
}

}  // namespace
}  // namespace libravo
