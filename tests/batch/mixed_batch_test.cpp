// scrivo -f over a folder of 200 documents of every kind: intact, cut short and
// with random bytes changed. Every document gets either its text file or an
// "error in " line, the batch never stops, and the exit code is 0; several
// jobs give the same lines and the same files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

// Collects fixtures from six folders, skipping .md, .py, .ps and every extension starting with
// ".fod". They are sorted because directory_iterator's order is unspecified, and the batch depends
// on index order.
std::vector<fs::path> SourceDocuments() {
  const fs::path root(SCRIVO_SOURCE_DIR);
  std::vector<fs::path> sources;
  for (const char* dir : {"samples", "tests/readers/word/fixtures", "tests/readers/excel/fixtures",
                          "tests/readers/pdf/fixtures", "tests/readers/powerpoint/fixtures",
                          "tests/readers/lotus/fixtures"}) {
    for (const auto& entry : fs::directory_iterator(root / dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".md" || ext == ".py" || ext == ".ps" || ext.starts_with(".fod")) continue;
      sources.push_back(entry.path());
    }
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

enum class Kind { kIntact, kTruncated, kCorrupted };

struct Document {
  std::string name;
  Kind kind;
};

// Writes 200 documents named docNNN.<source extension> and says which is which.
std::vector<Document> WriteBatch(const TempDir& dir) {
  const std::vector<fs::path> sources = SourceDocuments();
  // A fixed seed makes the same truncations and corruptions on every run.
  std::mt19937 random(20261215);
  std::vector<Document> docs;
  for (int i = 0; i < 200; ++i) {
    // Document i uses source i mod N, and its kind is (i / N) mod 3, so kinds change every N
    // documents. For example, with N = 40, documents 0–39 are intact, 40–79 truncated, 80–119
    // corrupted and 120–159 intact again.
    const fs::path& source = sources[static_cast<std::size_t>(i) % sources.size()];
    std::string bytes = ReadFileBytes(source);
    const Kind kind = static_cast<Kind>(i / static_cast<int>(sources.size()) % 3);
    // Keeps a random prefix shorter than the original, possibly empty.
    if (kind == Kind::kTruncated) bytes.resize(random() % bytes.size());
    if (kind == Kind::kCorrupted) {
      // Overwrites between 1 and 24 bytes at random positions. A position may be hit twice, and a
      // byte may get its old value back.
      for (unsigned flips = 1 + random() % 24; flips > 0; --flips) {
        bytes[random() % bytes.size()] = static_cast<char>(random());
      }
    }
    char name[32];
    // Names run from doc000 to doc199, followed by the source's extension, such as doc007.xls.
    std::snprintf(name, sizeof name, "doc%03d", i);
    docs.push_back({name + source.extension().string(), kind});
    dir.Write(docs.back().name, bytes);
  }
  return docs;
}

struct ProgramRun {
  int code = -1;
  std::string out;
};

// Runs through the shell via popen, so `args` is shell text. Only standard output is captured. The
// code stays -1 when popen fails or the program ends by a signal.
ProgramRun Scrivo(const std::string& args) {
  ProgramRun run;
  FILE* pipe = ::popen((std::string(SCRIVO_PATH) + " " + args).c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// What the batch printed for each document: the text file it wrote, or "".
std::map<std::string, std::string> Outcomes(const std::string& out, const fs::path& dir) {
  std::map<std::string, std::string> outcomes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t arrow = line.find(" ==> ");
    if (line.starts_with("error in ")) {
      outcomes[fs::path(line.substr(9)).filename().string()] = "";
    } else if (arrow != std::string::npos) {
      outcomes[fs::path(line.substr(0, arrow)).filename().string()] = line.substr(arrow + 5);
    } else {
      ADD_FAILURE() << "unexpected line: " << line;
    }
  }
  for (auto& [name, target] : outcomes) {
    if (!target.empty()) {
      EXPECT_EQ(fs::path(target).parent_path(), dir) << name;
    }
  }
  return outcomes;
}

TEST(MixedBatch, EveryDocumentGetsItsTextOrAnErrorLine) {
  TempDir one, parallel;
  const std::vector<Document> docs = WriteBatch(one);
  // The copy is made before either run, so the parallel run starts from the same inputs and never
  // sees the sequential run's text files.
  fs::copy(one.path(), parallel.path(), fs::copy_options::recursive);

  // Single quotes keep the shell from expanding doc*, leaving the pattern to scrivo's -f.
  const ProgramRun sequential = Scrivo("-f '" + one.path().string() + "/doc*'");
  EXPECT_EQ(sequential.code, 0);
  const auto outcomes = Outcomes(sequential.out, one.path());
  // A document printed twice would collapse into one map entry, making the count fall short.
  ASSERT_EQ(outcomes.size(), docs.size()) << sequential.out;
  int converted = 0;
  for (const Document& doc : docs) {
    const auto it = outcomes.find(doc.name);
    ASSERT_NE(it, outcomes.end()) << doc.name;
    if (doc.kind == Kind::kIntact) {
      EXPECT_FALSE(it->second.empty()) << doc.name << " was not converted";
    }
    if (!it->second.empty()) {
      EXPECT_TRUE(fs::exists(it->second)) << it->second;
      ++converted;
    }
  }
  // At least 68 documents must convert.
  EXPECT_GT(converted, 67);  // the intact third at least

  const ProgramRun jobs = Scrivo("--jobs=2 -f '" + parallel.path().string() + "/doc*'");
  EXPECT_EQ(jobs.code, 0);
  std::string expected = sequential.out;
  // Rewrites every mention of the first folder as the second, so with two jobs the lines must
  // match in content and in order.
  for (std::size_t at; (at = expected.find(one.path().string())) != std::string::npos;) {
    expected.replace(at, one.path().string().size(), parallel.path().string());
  }
  EXPECT_EQ(jobs.out, expected);
  for (const auto& [name, target] : outcomes) {
    if (target.empty()) continue;
    const fs::path twin = parallel.path() / fs::path(target).filename();
    // Each text file from the parallel run must equal the sequential one byte for byte.
    EXPECT_EQ(ReadFileBytes(twin), ReadFileBytes(target)) << name;
  }
}

}  // namespace
