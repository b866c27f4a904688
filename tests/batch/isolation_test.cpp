// --isolate: documents that crash, hang or exhaust memory in their worker get
// a failed record with the reason while every other document converts, with
// one job and with two; a document that vanished gets its record too.
// Standard output failures and the progress line are checked on the real
// program as well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "tests/batch/program_run.h"
#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;
using batchtest::ProgramSetup;
using batchtest::RunScrivo;
using testsupport::TempDir;

// The records by file name, each without its timing.
std::map<std::string, std::string> RecordsByName(const std::string& out) {
  // Each line of output is one JSON record. The path begins at offset 9, just after `{"path":"`,
  // and ends at the first `",`. The key is the path's file name. The value is the line cut before
  // `,"seconds":`, so two runs with different timings still compare equal. For example,
  // `{"path":"/t/a.doc","ok":true,"seconds":0.2}` maps "a.doc" to `{"path":"/t/a.doc","ok":true`.
  std::map<std::string, std::string> records;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t pathEnd = line.find("\",");
    const std::string path = line.substr(9, pathEnd - 9);  // after {"path":"
    records[fs::path(path).filename().string()] = line.substr(0, line.find(",\"seconds\":"));
  }
  return records;
}

// `dir` owns every file of the batch, `list` is the path of the file-list document written into
// it, and `good` names the samples expected to convert.
struct Corpus {
  TempDir dir;
  std::string list;
  std::vector<std::string> good;
};

// Copies five real samples and writes three placeholder documents named after the faults requested
// through SCRIVO_TEST_FAULTS. The list interleaves them with a missing gone.txt, nine lines in
// all, which the record count below depends on.
void MakeCorpus(Corpus& c) {
  const fs::path samples = fs::path(SCRIVO_SOURCE_DIR) / "samples";
  std::string names;
  for (const char* sample : {"report.doc", "book.xls", "paper.pdf", "neko-eucjp.txt", "slides.ppt"}) {
    fs::copy_file(samples / sample, c.dir.path() / sample);
    c.good.push_back(sample);
  }
  // The contents do not matter here: the fault is chosen by file name in the environment of each
  // run.
  for (const char* name : {"crash-me.txt", "hang-me.txt", "oom-me.txt"}) c.dir.Write(name, "never read\n");
  // Faulty documents among good ones, and one listed document that is gone.
  for (const char* name : {"report.doc", "crash-me.txt", "book.xls", "hang-me.txt", "paper.pdf", "oom-me.txt",
                           "neko-eucjp.txt", "gone.txt", "slides.ppt"}) {
    names += (c.dir.path() / name).string() + "\n";
  }
  c.list = c.dir.Write("list", names);
}

TEST(Isolation, FaultyDocumentsGetTheirRecordWhileTheRestConvert) {
  Corpus corpus;
  MakeCorpus(corpus);
  // The setup fields are environment, standard input, stdout descriptor and stderr descriptor. The
  // two -1 values keep both output streams captured by pipes.
  const ProgramSetup faults{{"SCRIVO_TEST_FAULTS=crash=crash-me,hang=hang-me,oom=oom-me"}, {}, -1, -1};
  // The reference: the good documents converted in this process.
  std::vector<std::string> goodPaths = {"--json"};
  for (const std::string& name : corpus.good) goodPaths.push_back((corpus.dir.path() / name).string());
  // This is a plain run without faults or --isolate. Its records, with timing removed, must equal
  // the isolated runs' records for the same documents exactly.
  const auto expected = RecordsByName(RunScrivo(goodPaths).out);
  ASSERT_EQ(expected.size(), corpus.good.size());

  for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
    const batchtest::ProgramRun run =
        RunScrivo({"--json", "--isolate", "--timeout=2", jobs, "--files-from=" + corpus.list}, faults);
    // The batch still exits 0 although four of its nine documents fail.
    EXPECT_EQ(run.code, 0) << run.err;
    const auto records = RecordsByName(run.out);
    // Nine records: five good documents, three faulty ones and gone.txt.
    ASSERT_EQ(records.size(), 9u) << run.out;
    for (const auto& [name, record] : expected) EXPECT_EQ(records.at(name), record) << jobs;
    const std::pair<const char*, const char*> failures[] = {
        {"crash-me.txt", "\"ok\":false,\"error\":\"crashed: signal 11\""},
        {"hang-me.txt", "\"ok\":false,\"error\":\"timed out after 2 s\""},
        {"oom-me.txt", "\"ok\":false,\"error\":\"out of memory\""},
        {"gone.txt", "\"ok\":false,\"error\":\"cannot open: No such file or directory\""},
    };
    // A substring check is used because each record starts with the document's path before these
    // fields.
    for (const auto& [name, reason] : failures) {
      EXPECT_NE(records.at(name).find(reason), std::string::npos) << jobs << " " << records.at(name);
    }
    // Records come in list order.
    EXPECT_LT(run.out.find("report.doc"), run.out.find("crash-me.txt"));
    EXPECT_LT(run.out.find("gone.txt"), run.out.find("slides.ppt"));
  }
}

TEST(Isolation, PlainOutputAndListFromStandardInput) {
  Corpus corpus;
  MakeCorpus(corpus);
  const std::string doc = (corpus.dir.path() / "neko-eucjp.txt").string();
  const std::string crash = (corpus.dir.path() / "crash-me.txt").string();
  const ProgramSetup faults{{"SCRIVO_TEST_FAULTS=crash=crash-me"}, crash + "\n" + doc + "\n", -1, -1};
  // The list comes from standard input ("-"), fed from the setup's input text, which lists the
  // crashing document first and then the good one.
  const batchtest::ProgramRun isolated = RunScrivo({"--isolate", "-u", "--files-from=-"}, faults);
  const batchtest::ProgramRun direct = RunScrivo({"-u", doc});
  // The isolated output must be the error line for the crash followed by exactly what a direct run
  // prints, so isolation adds nothing else to plain output.
  EXPECT_EQ(isolated.out, "error in " + crash + "\n" + direct.out);

  const std::string missing = (corpus.dir.path() / "no-such-list").string();
  // The list file does not exist. Although `doc` is also named, nothing is converted and the exit
  // code is 1.
  const batchtest::ProgramRun noList = RunScrivo({"--json", "--files-from=" + missing, doc});
  EXPECT_EQ(noList.code, 1);
  EXPECT_EQ(noList.out, "");  // nothing converted from a half-read command line
  EXPECT_EQ(noList.err, "scrivo: cannot read " + missing + ": No such file or directory\n");
}

TEST(StandardOutput, FailedWritesAreReportedWithExitStatusOne) {
  TempDir dir;
  const std::string doc = dir.Write("a.txt", "some text\n");
  // Writes to /dev/full fail with "No space left on device", which the program must report instead
  // of exiting 0.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const batchtest::ProgramRun toFull = RunScrivo({doc, doc}, {{}, {}, full, -1});
  ::close(full);
  EXPECT_EQ(toFull.code, 1);
  EXPECT_EQ(toFull.err, "scrivo: cannot write standard output: No space left on device\n");

  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  ::close(pipeFds[0]);  // the reader went away
  // The pipe's read end is already closed. RunScrivo ignores SIGPIPE, and posix_spawn keeps
  // ignored signals ignored in the child, so the program's writes fail with EPIPE instead of
  // killing it.
  const batchtest::ProgramRun toClosed = RunScrivo({"--jobs=2", doc, doc, doc}, {{}, {}, pipeFds[1], -1});
  ::close(pipeFds[1]);
  EXPECT_EQ(toClosed.code, 1);
  EXPECT_EQ(toClosed.err, "scrivo: cannot write standard output: Broken pipe\n");
}

TEST(ProgressLine, OnlyOnATerminal) {
  TempDir dir;
  const std::string a = dir.Write("a.txt", "a\n");
  const std::string b = dir.Write("b.txt", "b\n");
  // Standard error is a pipe here, so no progress line may appear.
  const batchtest::ProgramRun piped = RunScrivo({a, b});
  EXPECT_EQ(piped.err, "");

  // Standard error is given a pseudo-terminal's slave side, and its output is read back from the
  // master.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  const batchtest::ProgramRun shown = RunScrivo({a, b, (dir.path() / "missing").string()}, {{}, {}, -1, terminal});
  ::close(terminal);
  std::string screen;
  char buffer[4096];
  // Reads until read returns 0 or fails, which it does once every handle to the slave side is
  // closed. RunScrivo has already waited for the program.
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) screen.append(buffer, static_cast<std::size_t>(n));
  ::close(master);
  EXPECT_EQ(shown.out.substr(0, 6), "a\r\nb\r\n");
  // The count is 3/3 because the missing third file counts as a processed document that failed.
  EXPECT_NE(screen.find("3/3 documents, "), std::string::npos) << screen;
  EXPECT_NE(screen.find(", 1 failed"), std::string::npos) << screen;
}

}  // namespace
