// The shipped CD tools (tools/cdmake, tools/cdrecord, tools/cd.sh) run as
// libravo runs them: argv, no shell between the builder and the tool.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

const fs::path kTools = fs::path(SCRIVO_SOURCE_DIR) / "tools";

// Runs program with argv in dir, PATH = path; returns the exit status (-1 when
// it did not end normally).
int RunTool(const fs::path& program, const Args& args, const fs::path& dir, const std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string name = program.string();
    argv.push_back(name.data());
    Args copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("PATH", path.c_str(), 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk;
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) out.append(chunk.data(), n);
    ::pclose(pipe);
  }
  return out;
}

// A folder on PATH holding a stand-in `name` that records its arguments in
// <folder>/<name>.args and runs `body`; the system folders follow it.
struct FakeBin {
  testsupport::TempDir dir;
  void Add(const std::string& name, const std::string& body) {
    const std::string path = dir.Write(
        name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
  }
  std::string Path() const { return dir.path().string() + ":/usr/bin:/bin"; }
  Args Recorded(const std::string& name) const {
    Args lines;
    std::string text = testsupport::ReadFileBytes(dir.path() / (name + ".args"));
    for (std::size_t at; (at = text.find('\n')) != std::string::npos; text.erase(0, at + 1))
      lines.push_back(text.substr(0, at));
    return lines;
  }
};

TEST(CdTools, CdmakeMakesAnImageNamedByTheLabel) {
  if (Output("command -v xorriso").empty()) GTEST_SKIP() << "xorriso is not installed";
  testsupport::TempDir w;
  w.Write("-root/CATALOG", std::string(336, '\0'));
  w.Write("-root/GROUP1/START", "book");
  struct Case { std::string label; std::string volumeId; };
  const Case cases[] = {
      {"-v \"quoted\"", "-v \"quoted\""},
      {std::string(30, 'x'), std::string(30, 'x')},
      // Japanese labels are three bytes a character: cut to 32 bytes on a character boundary.
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac",
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c"},
  };
  for (const Case& c : cases) {
    // Relative names that start with "-" stay names, never options.
    ASSERT_EQ(RunTool(kTools / "cdmake", {"-root", c.label, "-image.iso"}, w.path(), "/usr/bin:/bin"), 0) << c.label;
    const std::string info = Output("xorriso -indev '" + (w.path() / "-image.iso").string() + "' -pvd_info 2>/dev/null");
    EXPECT_NE(info.find("Volume Id    : " + c.volumeId + "\n"), std::string::npos) << info;
  }
  // Made again over the old image, not appended to it as a second session.
  const std::string listing = Output("xorriso -indev '" + (w.path() / "-image.iso").string() + "' -toc 2>&1");
  EXPECT_NE(listing.find("Media nwa"), std::string::npos);
  EXPECT_EQ(listing.find("session  2"), std::string::npos) << listing;
}

// What the tools write replaces a link planted in its place; nothing is
// written through it.
TEST(CdTools, PlantedLinksAreReplacedNotWrittenThrough) {
  testsupport::TempDir w, outside;
  const std::string victim = outside.Write("victim", "not ours");
  FakeBin bin;
  bin.Add("wodim", "printf '\\t0,1,0\\t1) Removable CD-ROM\\n'");
  fs::create_symlink(victim, w.path() / "cdinfo.txt");
  EXPECT_EQ(RunTool("/bin/sh", {(kTools / "cd.sh").string()}, w.path(), bin.Path()), 0);
  EXPECT_FALSE(fs::is_symlink(w.path() / "cdinfo.txt"));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "cdinfo.txt"), "\t0,1,0\t1) Removable CD-ROM\n");
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "not ours");

  if (!Output("command -v xorriso").empty()) {
    w.Write("root/START", "book");
    fs::create_symlink(victim, w.path() / "image.iso");
    ASSERT_EQ(RunTool(kTools / "cdmake", {"root", "LABEL", "image.iso"}, w.path(), "/usr/bin:/bin"), 0);
    EXPECT_FALSE(fs::is_symlink(w.path() / "image.iso"));
    EXPECT_GT(fs::file_size(w.path() / "image.iso"), 0u);
    EXPECT_EQ(testsupport::ReadFileBytes(victim), "not ours");
  }
  // bindry: a link at its output is replaced, a folder there is an error.
  w.Write("group/book.txt", "book");
  fs::create_symlink(victim, w.path() / "START");
  EXPECT_EQ(RunTool(kTools / "bindry", {"group", "START"}, w.path(), "/usr/bin:/bin"), 0);
  EXPECT_FALSE(fs::is_symlink(w.path() / "START"));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "START"), "BINDRY2\n1\n8 4\nbook.txtDATA\nbookEND\n");
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "not ours");
  fs::create_directory(w.path() / "folder");
  EXPECT_EQ(RunTool(kTools / "bindry", {"group", "folder"}, w.path(), "/usr/bin:/bin"), 1);
  EXPECT_TRUE(fs::is_empty(w.path() / "folder"));
  for (const auto& entry : fs::directory_iterator(w.path()))
    EXPECT_NE(entry.path().filename().native()[0], '.') << entry.path();  // no temporary file left
}

// bindry and cdmake refuse a group folder, an output folder or a staging folder
// that is a symbolic link, or lies behind one below the current folder: nothing
// is bound, written or imaged through it. The current folder may be a link.
TEST(CdTools, LinkedFoldersAreRefused) {
  testsupport::TempDir w, outside;
  const std::string victim = outside.Write("shelf/START", "not ours");
  outside.Write("shelf/Far.txt", "far");
  fs::create_directories(outside.path() / "shelf" / "GROUP1");
  w.Write("GROUP1/book.txt", "book");
  w.Write("iso/CATALOG", "catalog");
  fs::create_directory_symlink(outside.path() / "shelf", w.path() / "iso" / "GROUP2");
  fs::create_directory_symlink(outside.path() / "shelf", w.path() / "GROUP3");
  fs::create_directory_symlink(outside.path() / "shelf", w.path() / "linked-iso");
  const std::string abs = w.path().string() + "/";
  const Args bindryCases[] = {
      {"GROUP1", "iso/GROUP2/START"},
      {abs + "GROUP1/", abs + "iso/GROUP2/START"},
      {"GROUP1", "linked-iso/GROUP1/START"},
      {"GROUP3", "iso/START"},
      {"GROUP3/", abs + "iso/START"},
      {abs + "GROUP3", "iso/START"},
      {"./GROUP3/GROUP1", "iso/START"},
  };
  for (const Args& args : bindryCases)
    EXPECT_EQ(RunTool(kTools / "bindry", args, w.path(), "/usr/bin:/bin"), 1) << args[0] << " " << args[1];
  const Args cdmakeCases[] = {
      {"linked-iso", "L", "x.iso"},
      {abs + "linked-iso/", "L", "x.iso"},
      {"iso", "L", "x.iso"},  // iso/GROUP2 is a link
      {"linked-iso/GROUP1", "L", "x.iso"},
  };
  for (const Args& args : cdmakeCases)
    EXPECT_EQ(RunTool(kTools / "cdmake", args, w.path(), "/usr/bin:/bin"), 1) << args[0];
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "not ours");
  std::vector<std::string> behind;
  for (const auto& e : fs::directory_iterator(outside.path() / "shelf")) behind.push_back(e.path().filename());
  std::sort(behind.begin(), behind.end());
  EXPECT_EQ(behind, (Args{"Far.txt", "GROUP1", "START"}));
  EXPECT_TRUE(fs::is_empty(outside.path() / "shelf" / "GROUP1"));
  EXPECT_FALSE(fs::exists(w.path() / "iso" / "START"));
  EXPECT_FALSE(fs::exists(w.path() / "x.iso"));

  // Started in a folder reached through a link, with real folders below it.
  fs::create_directory_symlink(w.path(), outside.path() / "w-link");
  const fs::path linked = outside.path() / "w-link";
  EXPECT_EQ(RunTool(kTools / "bindry", {"GROUP1", "iso/START"}, linked, "/usr/bin:/bin"), 0);
  EXPECT_EQ(RunTool(kTools / "bindry", {(linked / "GROUP1").string(), (linked / "iso/START").string()}, linked,
                    "/usr/bin:/bin"),
            0);
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso" / "START"), "BINDRY2\n1\n8 4\nbook.txtDATA\nbookEND\n");
}

TEST(CdTools, CdmakeFailuresLeaveNoImage) {
  testsupport::TempDir w;
  w.Write("root/START", "book");
  struct Case { Args args; int status; };
  const Case cases[] = {
      {{"root", "LABEL"}, 2},                          // wrong argument count
      {{"missing", "LABEL", "x.iso"}, 1},              // no staging root
      {{"root", "LABEL", "no/such/dir/x.iso"}, 1},     // image folder missing
  };
  for (const Case& c : cases) EXPECT_EQ(RunTool(kTools / "cdmake", c.args, w.path(), "/usr/bin:/bin"), c.status);
  EXPECT_EQ(RunTool(kTools / "cdmake", {"root", "LABEL", "x.iso"}, w.path(), "/nonexistent"), 127);
  for (const auto& entry : fs::directory_iterator(w.path()))
    EXPECT_EQ(entry.path().filename(), "root") << entry.path();
}

TEST(CdTools, CdrecordPassesItsArgumentsToTheWriterProgram) {
  testsupport::TempDir w;
  w.Write("-image.iso", "image");
  FakeBin bin;
  bin.Add("wodim", "exit 0");
  EXPECT_EQ(RunTool(kTools / "cdrecord", {"dev=0,1,0", "-multi", "-v", "speed=2", "-image.iso"}, w.path(), bin.Path()), 0);
  EXPECT_EQ(bin.Recorded("wodim"), (Args{"dev=0,1,0", "-multi", "-v", "speed=2", "./-image.iso"}));

  // The writer's failure is the tool's failure; a missing image never reaches it.
  bin.Add("wodim", "exit 5");
  EXPECT_EQ(RunTool(kTools / "cdrecord", {"dev=0,1,0", "/abs/missing.iso"}, w.path(), bin.Path()), 1);
  EXPECT_EQ(RunTool(kTools / "cdrecord", {"dev=0,1,0", "-image.iso"}, w.path(), bin.Path()), 5);

  // cdrskin stands in where wodim is missing (the script needs nothing else from PATH).
  FakeBin other;
  other.Add("cdrskin", "exit 0");
  fs::path onlyCdrskin = other.dir.path();
  EXPECT_EQ(RunTool(kTools / "cdrecord", {"dev=0,1,0", "-image.iso"}, w.path(), onlyCdrskin.string()), 0);
  EXPECT_EQ(other.Recorded("cdrskin"), (Args{"dev=0,1,0", "./-image.iso"}));
}

TEST(CdTools, CdShWritesTheScanOnlyWhenItWorked) {
  testsupport::TempDir w;
  FakeBin bin;
  bin.Add("wodim", "exit 1");
  EXPECT_NE(RunTool("/bin/sh", {(kTools / "cd.sh").string()}, w.path(), bin.Path()), 0);
  EXPECT_FALSE(fs::exists(w.path() / "cdinfo.txt"));

  bin.Add("wodim", "printf 'scsibus1:\\n\\t1,0,0\\t100) '\"'\"'ACME'\"'\"' Removable CD-ROM\\n'");
  EXPECT_EQ(RunTool("/bin/sh", {(kTools / "cd.sh").string()}, w.path(), bin.Path()), 0);
  EXPECT_EQ(bin.Recorded("wodim"), Args{"-scanbus"});
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "cdinfo.txt"),
            "scsibus1:\n\t1,0,0\t100) 'ACME' Removable CD-ROM\n");
  for (const auto& entry : fs::directory_iterator(w.path()))
    EXPECT_EQ(entry.path().filename(), "cdinfo.txt");
}

}  // namespace
