/*
 * Runs the command-line entry point on argument lists and checks the exact bytes it writes to a
 * captured stream, along with its exit code. The Scrivo helper runs RunCommandLine against a fresh
 * string stream, so each test compares one Outcome. TempDir supplies documents whose paths go into
 * the arguments. The first group covers usage screens, options that apply to the files after them,
 * error lines, -f output naming and wildcards. The second group covers --jobs parsing, which runs
 * need clean-up on interruption, and whether parallel batches match the output and write order of
 * a one-at-a-time run.
 */
#include "converter/main/driver.h"
#include "converter/main/parallel_batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "tests/support/fixture_files.h"

namespace {

using scrivo::RunCommandLine;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

// Exit code plus everything written to the single stream passed in; error lines land in out as
// well, since no second stream is given.
struct Outcome {
  int code;
  std::string out;
};

// A new string stream per call, so nothing reaches the real standard output and every Outcome
// starts from empty output.
Outcome Scrivo(const std::vector<std::string>& args) {
  std::ostringstream out;
  const int code = RunCommandLine(args, out);
  return {code, out.str()};
}

TEST(CommandLine, UsageScreens) {
  const Outcome none = Scrivo({});
  // With no arguments the full usage, listing every encoding option, is printed and the code is 1;
  // an explicit help option prints only the short line and exits with 0.
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out,
            "Usage: scrivo [-s|-e|-j][-f] <filename...>\n\t-s : convert to ShiftJIS(default)\n"
            "\t-e : convert to EUC\n\t-j : convert to JIS\n\t-u : convert to UTF-8\n"
            "\t-f : output to file\n\n");
  for (const char* opt : {"-h", "-?", "-help"}) {
    const Outcome h = Scrivo({opt});
    EXPECT_EQ(h.code, 0);
    EXPECT_EQ(h.out, "Usage: scrivo [-f] <filename...>\n");
  }
}

TEST(CommandLine, OptionsApplyToTheFilesAfterThem) {
  TempDir dir;
  const std::string a = dir.Write("a.txt", "\x82\xA0\r\n");
  // Every case converts the same document. The expected bytes show that an option changes only the
  // files named after it: in the last case the first copy keeps the default output and the second
  // follows -e.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{a}, "\x82\xA0\r\n"},
      {{"-e", a}, "\xA4\xA2\r\n"},
      {{"-ej", a}, "\xA4\xA2\r\n"},  // only the second character counts
      {{"-j", a}, "\x1B$B$\"\x1B(B\r\n"},
      {{"-u", a}, "\xE3\x81\x82\r\n"},
      {{"-x", a}, "\x82\xA0\r\n"},  // unknown option ignored
      {{"-", a}, "\x82\xA0\r\n"},
      {{a, "-e", a}, "\x82\xA0\r\n\xA4\xA2\r\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = Scrivo(c.args);
    EXPECT_EQ(r.code, 0);
    // front() labels a failing case; for the option cases it is the option word itself.
    EXPECT_EQ(r.out, c.out) << c.args.front();
  }
}

TEST(CommandLine, ErrorsShareStandardOutputAndTheBatchGoesOn) {
  TempDir dir;
  const std::string good = dir.Write("good.txt", "ok\r\n");
  const std::string skipped = dir.Write("tool.exe", "MZ");
  const std::string missing = (dir.path() / "missing.doc").string();
  // A missing path, a skipped .exe, a good file and the folder itself: each failing argument
  // prints one "error in" line in its own place, and the code stays 0 because the batch carries
  // on.
  const Outcome r = Scrivo({missing, skipped, good, dir.path().string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "error in " + missing + "\nerror in " + skipped + "\nok\r\n" + "error in " +
                       dir.path().string() + "\n");
}

TEST(CommandLine, ToFileWritesBesideTheDocument) {
  TempDir dir;
  const std::string report = dir.Write("report.txt", "a\nb\n");
  const std::string readme = dir.Write("my.docs/README", "plain\n");
  const std::string bad = dir.Write("bad.exe", "MZ");
  // With -f each converted file reports "source ==> target". The .txt source is its own target.
  // README gains .txt even though its folder name holds a dot. The .exe gets only an error line
  // and no output file.
  const Outcome r = Scrivo({"-f", "-e", report, readme, bad});
  const std::string readmeOut = (dir.path() / "my.docs/README.txt").string();
  EXPECT_EQ(r.out, report + " ==> " + report + "\n" + readme + " ==> " + readmeOut + "\nerror in " + bad + "\n");
  EXPECT_EQ(ReadFileBytes(report), "a\r\nb\r\n");  // a .txt source is replaced by its own text
  EXPECT_EQ(ReadFileBytes(readmeOut), "plain\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.txt"));
}

TEST(CommandLine, ToFileWithUtf8AndUnwritableTarget) {
  TempDir dir;
  const std::string doc = dir.Write("note.txt", "\x82\xA0\r\n");
  EXPECT_EQ(Scrivo({"-u", "-f", doc}).out, doc + " ==> " + doc + "\n");
  EXPECT_EQ(ReadFileBytes(doc), "\xE3\x81\x82\r\n");

  // The superuser bypasses folder permissions, so the unwritable-folder half could not fail and is
  // skipped.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  const std::string locked = dir.Write("locked/report.doc", "text\n");
  ::chmod((dir.path() / "locked").c_str(), 0555);
  // Runs while the folder is read-only; its mode is set back to 0755 right after so TempDir can
  // remove it.
  const Outcome r = Scrivo({"-f", locked});
  ::chmod((dir.path() / "locked").c_str(), 0755);
  // rfind at position 0 checks that the output starts with the error prefix, since the rest of the
  // reason varies. No " ==> " may appear, because nothing was written.
  EXPECT_EQ(r.out.rfind("error in " + locked + ": cannot write ", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find(" ==> "), std::string::npos);
}

TEST(CommandLine, OutputNames) {
  struct Case {
    const char* path;
    const char* out;
  } cases[] = {
      {"/d/report.doc", "/d/report.txt"}, {"report.doc", "report.txt"}, {"README", "README.txt"},
      {"/my.docs/README", "/my.docs/README.txt"}, {"a.b.c", "a.b.txt"}, {".profile", ".profile.txt"},
      {"/d/.profile", "/d/.profile.txt"},
  };
  // Only the part after the last dot of the final name is replaced: "a.b.c" becomes "a.b.txt". A
  // final name with no dot, or with only a leading one such as ".profile", keeps its whole name
  // and gains ".txt".
  for (const Case& c : cases) EXPECT_EQ(scrivo::OutputNameFor(c.path), c.out) << c.path;
}

TEST(CommandLine, WildcardsConvertMatchesAndSkipHiddenEntries) {
  TempDir dir;
  dir.Write("b.txt", "B\r\n");
  dir.Write("A.TXT", "A\r\n");
  dir.Write(".hidden.txt", "H\r\n");
  std::filesystem::create_directory(dir.path() / "sub.txt");
  const std::string base = dir.path().string() + "/";
  // A.TXT matches "*.txt" and is printed before b.txt; the hidden file and the sub.txt folder are
  // left out.
  EXPECT_EQ(Scrivo({base + "*.txt"}).out, "A\r\nB\r\n");
  EXPECT_EQ(Scrivo({base + "*.none"}).out, "");
  const std::string longName = base + std::string(300, 'n') + "*";
  // A pattern with no matches and a pattern over 300 characters long both give empty output, not
  // an error line.
  EXPECT_EQ(Scrivo({longName}).out, "");
}

}  // namespace

namespace {

TEST(ParallelBatch, JobsArgument) {
  struct Case {
    std::vector<std::string> args;
    int jobs;
  } cases[] = {
      {{"a.txt"}, 1},          {{"--jobs=2", "a.txt"}, 2}, {{"a.txt", "--jobs=3"}, 3},
      {{"--jobs=x"}, 1},       {{"--jobs=-2"}, 1},         {{"--jobs=2x"}, 1},
      {{"--jobs=100000"}, 64}, {{"--jobs"}, 1},
  };
  // A --jobs word counts wherever it stands. A value that is not a whole positive number, or a
  // bare --jobs, falls back to 1, and large values are capped at 64.
  for (const Case& c : cases) EXPECT_EQ(scrivo::JobsFromArguments(c.args), c.jobs) << c.args.front();
  // For --jobs=0 only at least one worker is required; the exact count is left open.
  EXPECT_GE(scrivo::JobsFromArguments({"--jobs=0"}), 1);
}

// Only runs that start workers or write files wait for interruptions (to
// clean up); a conversion to standard output just ends.
TEST(Driver, RunsThatCanLeaveSomethingBehind) {
  struct Case {
    std::vector<std::string> args;
    bool cleanUp;
  };
  // Only -f, alone or merged as in -fu, and --isolate mark a run as able to leave something
  // behind; --jobs and --json alone do not.
  const std::vector<Case> cases{
      {{"a.doc"}, false},         {{"-u", "a.doc", "b.doc"}, false}, {{"--jobs=4", "a.doc"}, false},
      {{"-f", "a.doc"}, true},    {{"a.doc", "-fu", "b.doc"}, true}, {{"--isolate", "a.doc"}, true},
      {{"--json", "a.doc"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(scrivo::RunMayLeaveSomethingBehind(c.args), c.cleanUp) << c.args.front();
}

// Several documents at once give exactly what one at a time gives: texts whole
// and in argument order, errors and usage lines in their places.
TEST(ParallelBatch, OutputMatchesOneAtATime) {
  TempDir dir;
  std::vector<std::string> args{"-e"};
  // Twelve documents whose lengths cycle through 1, 1001, 2001 and 3001 characters plus a short
  // tail, so workers finish at different times. A missing file after the fifth and "-h -u" after
  // the seventh check that error lines, usage lines and a mid-list option keep their places.
  for (int i = 0; i < 12; ++i) {
    args.push_back(dir.Write("t" + std::to_string(i) + ".txt",
                             std::string(1000 * (i % 4) + 1, static_cast<char>('a' + i)) + "\x82\xA0\n"));
    if (i == 4) args.push_back((dir.path() / "missing.doc").string());
    if (i == 6) args.insert(args.end(), {"-h", "-u"});
  }
  // t1*.txt matches t1, t10 and t11, so names from a pattern must keep their order too.
  args.push_back(dir.path().string() + "/t1*.txt");
  const std::string oneAtATime = Scrivo(args).out;
  for (const char* jobs : {"--jobs=2", "--jobs=5"}) {
    std::vector<std::string> parallel = args;
    // Index 3 puts --jobs after "-e" and the first two documents, so it must take effect wherever
    // it stands.
    parallel.insert(parallel.begin() + 3, jobs);
    EXPECT_EQ(Scrivo(parallel).out, oneAtATime) << jobs;
  }
}

TEST(ParallelBatch, ToFileWritesInArgumentOrder) {
  TempDir dir;
  const std::string a = dir.Write("a.log", "first\n");
  const std::string b = dir.Write("a.text", "second\n");  // both write a.txt: the later one wins
  const std::string c = dir.Write("c", "third\n");
  // a.log and a.text both map to a.txt. With two workers the reports still come in argument order,
  // and the file ends with the second document's text. The name c has no dot, so it simply gains
  // ".txt".
  const Outcome r = Scrivo({"--jobs=2", "-f", a, b, c});
  const std::string target = (dir.path() / "a.txt").string();
  EXPECT_EQ(r.out, a + " ==> " + target + "\n" + b + " ==> " + target + "\n" + c + " ==> " + c + ".txt\n");
  EXPECT_EQ(ReadFileBytes(target), "second\r\n");
}

// A document that reads what an earlier one writes keeps the one-at-a-time order.
TEST(ParallelBatch, DependentDocumentsRunInTurn) {
  TempDir dir;
  const std::string doc = dir.Write("n.doc", "\x82\xA0\n");
  const std::string txt = (dir.path() / "n.txt").string();
  // No plan is made when a later argument may read what an earlier -f conversion writes, whether
  // by exact name or by a pattern such as *.TXT matching n.txt. A pattern that cannot match the
  // written name, or a run without -f, still gets a plan.
  EXPECT_FALSE(scrivo::PlanBatch({"-f", doc, txt}).has_value());
  EXPECT_FALSE(scrivo::PlanBatch({"-f", doc, dir.path().string() + "/*.TXT"}).has_value());
  EXPECT_TRUE(scrivo::PlanBatch({"-f", doc, dir.path().string() + "/*.doc"}).has_value());
  EXPECT_TRUE(scrivo::PlanBatch({doc, txt}).has_value());  // nothing written to files

  // n.doc is first written as UTF-8 to n.txt; then n.txt is read and converted back over itself.
  // The final bytes are right only if the second step runs after the first.
  const Outcome r = Scrivo({"--jobs=2", "-f", "-u", doc, "-s", txt});
  EXPECT_EQ(r.out, doc + " ==> " + txt + "\n" + txt + " ==> " + txt + "\n");
  EXPECT_EQ(ReadFileBytes(txt), "\x82\xA0\r\n");  // n.doc's UTF-8 text read back as Shift_JIS output
}

}  // namespace
