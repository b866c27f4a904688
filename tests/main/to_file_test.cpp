// -f replacing an existing text file: the file keeps its permissions, a
// symbolic link is written through to its target (the link stays), and the
// text still goes through a temporary file in the target's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "converter/main/driver.h"
#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

std::string ConvertAll(const std::vector<std::string>& args) {
  std::ostringstream out;
  scrivo::RunCommandLine(args, out);
  return out.str();
}

mode_t Permissions(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

std::size_t EntriesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ToFile, ExistingTextKeepsItsPermissions) {
  TempDir dir;
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}, mode_t{0755}}) {
    const std::string source = dir.Write("report.log", "new text\n");
    const std::string target = dir.Write("report.txt", "old text\r\n");
    ::chmod(target.c_str(), mode);
    EXPECT_EQ(ConvertAll({"-f", source}), source + " ==> " + target + "\n");
    EXPECT_EQ(ReadFileBytes(target), "new text\r\n");
    EXPECT_EQ(Permissions(target), mode) << std::oct << mode;
  }
  // A new text file gets the usual permissions.
  const std::string fresh = dir.Write("fresh.log", "x\n");
  const mode_t mask = ::umask(022);
  ConvertAll({"-f", fresh});
  ::umask(mask);
  EXPECT_EQ(Permissions(dir.path() / "fresh.txt"), mode_t{0644});
}

TEST(ToFile, WritesThroughSymbolicLinksToTheirTarget) {
  TempDir dir;
  fs::create_directories(dir.path() / "store");
  fs::create_directories(dir.path() / "docs");
  const std::string stored = dir.Write("store/report.txt", "old\r\n");
  ::chmod(stored.c_str(), 0640);
  const std::string source = dir.Write("docs/report.log", "new\n");
  const fs::path link = dir.path() / "docs/report.txt";
  fs::create_symlink("../store/link2.txt", link);              // relative, through a second link
  fs::create_symlink(stored, dir.path() / "store/link2.txt");  // absolute
  EXPECT_EQ(ConvertAll({"-f", source}), source + " ==> " + link.string() + "\n");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "store/link2.txt"));
  EXPECT_EQ(ReadFileBytes(stored), "new\r\n");
  EXPECT_EQ(Permissions(stored), mode_t{0640});
  EXPECT_EQ(EntriesIn(dir.path() / "store"), 2u);  // no temporary file left behind
  EXPECT_EQ(EntriesIn(dir.path() / "docs"), 2u);

  // A link to a file not yet there creates it, as `>` does.
  const std::string other = dir.Write("docs/other.log", "o\n");
  fs::create_symlink("../store/other-new.txt", dir.path() / "docs/other.txt");
  ConvertAll({"-f", other});
  EXPECT_EQ(ReadFileBytes(dir.path() / "store/other-new.txt"), "o\r\n");

  // A loop of links and a link to a device are refused; nothing is replaced.
  const std::string looped = dir.Write("docs/loop.log", "l\n");
  fs::create_symlink("loop.txt", dir.path() / "docs/loop.txt");
  EXPECT_NE(ConvertAll({"-f", looped}).find("error in " + looped + ": cannot write"), std::string::npos);
  const std::string device = dir.Write("docs/null.log", "n\n");
  fs::create_symlink("/dev/null", dir.path() / "docs/null.txt");
  EXPECT_EQ(ConvertAll({"-f", device}),
            "error in " + device + ": cannot write " + (dir.path() / "docs/null.txt").string() +
                " (not a regular file)\n");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(ToFile, StarDotStarTakesNamesWithoutADot) {
  TempDir dir;
  dir.Write("README", "read me\n");
  dir.Write("notes.txt", "notes\n");
  std::ostringstream out;
  scrivo::RunCommandLine({(dir.path() / "*.*").string()}, out);
  EXPECT_EQ(out.str(), "read me\r\nnotes\r\n");  // sorted by name: README first
}

}  // namespace
