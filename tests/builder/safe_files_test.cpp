// The builder's file operations against links, pipes and folders planted in
// the working folder: nothing is written, entered or deleted through a link.
#include "builder/app/safe_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/fixture_files.h"

namespace libravo {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;

class SafeFiles : public ::testing::Test {
 protected:
  std::string W(const std::string& name) const { return (w.path() / name).native(); }
  testsupport::TempDir w, outside;
};

TEST_F(SafeFiles, ReplaceNeverWritesThroughWhatIsPlanted) {
  const std::string victim = outside.Write("victim", "someone else's");
  fs::create_symlink(victim, W("linked"));
  fs::create_symlink(outside.path() / "not-yet", W("dangling"));
  ASSERT_EQ(::mkfifo(W("pipe").c_str(), 0600), 0);
  for (const char* name : {"linked", "dangling", "pipe", "new"}) {
    ASSERT_TRUE(ReplaceFileContents(W(name), "ours")) << name;
    EXPECT_FALSE(fs::is_symlink(W(name))) << name;
    EXPECT_EQ(ReadFileBytes(W(name)), "ours") << name;
  }
  EXPECT_EQ(ReadFileBytes(victim), "someone else's");
  EXPECT_FALSE(fs::exists(outside.path() / "not-yet"));
  // A folder in the way cannot be replaced; nothing is left behind.
  fs::create_directory(W("folder"));
  EXPECT_FALSE(ReplaceFileContents(W("folder"), "ours"));
  EXPECT_FALSE(ReplaceFileContents(W("missing/file"), "ours"));
  // No temporary file remains.
  for (const auto& e : fs::directory_iterator(w.path())) EXPECT_NE(e.path().filename().native()[0], '.') << e.path();
}

TEST_F(SafeFiles, CopyToNewFileNeverReplacesOrFollows) {
  const std::string from = outside.Write("book.txt", "book");
  const std::string victim = outside.Write("victim", "someone else's");
  fs::create_symlink(victim, W("linked.txt"));
  fs::create_symlink(outside.path() / "not-yet", W("dangling.txt"));
  w.Write("kept.txt", "kept");
  EXPECT_FALSE(CopyToNewFile(from, W("linked.txt")));
  EXPECT_FALSE(CopyToNewFile(from, W("dangling.txt")));
  EXPECT_FALSE(CopyToNewFile(from, W("kept.txt")));
  EXPECT_EQ(ReadFileBytes(victim), "someone else's");
  EXPECT_FALSE(fs::exists(outside.path() / "not-yet"));
  EXPECT_EQ(ReadFileBytes(W("kept.txt")), "kept");
  ASSERT_EQ(::mkfifo(W("pipe.txt").c_str(), 0600), 0);
  EXPECT_FALSE(CopyToNewFile(W("pipe.txt"), W("from-pipe.txt")));  // never blocks on a pipe
  EXPECT_FALSE(fs::exists(W("from-pipe.txt")));
  EXPECT_TRUE(CopyToNewFile(from, W("new.txt")));
  EXPECT_EQ(ReadFileBytes(W("new.txt")), "book");
}

TEST_F(SafeFiles, RemoveBelowNeverDeletesThroughALink) {
  outside.Write("shelf/book.txt", "not ours");
  outside.Write("victim.txt", "not ours");
  fs::create_directories(w.path() / "group");
  fs::create_directory_symlink(outside.path() / "shelf", w.path() / "group" / "linked");
  fs::create_symlink(outside.path() / "victim.txt", w.path() / "group" / "link.txt");
  w.Write("group/sub/own.txt", "ours");
  const std::string group = W("group") + "/";

  EXPECT_FALSE(RemoveBelow(group, "linked/book.txt", RemoveKind::RegularFileOrLink));
  EXPECT_FALSE(RemoveBelow(group, "link.txt", RemoveKind::RegularFile));
  EXPECT_TRUE(fs::is_symlink(w.path() / "group" / "link.txt"));
  EXPECT_FALSE(RemoveBelow(group, "sub", RemoveKind::RegularFileOrLink));  // a folder stays
  EXPECT_TRUE(RemoveBelow(group, "sub/own.txt", RemoveKind::RegularFile));
  EXPECT_TRUE(RemoveBelow(group, "link.txt", RemoveKind::RegularFileOrLink));
  EXPECT_FALSE(fs::exists(fs::symlink_status(w.path() / "group" / "link.txt")));
  EXPECT_EQ(ReadFileBytes(outside.path() / "shelf" / "book.txt"), "not ours");
  EXPECT_EQ(ReadFileBytes(outside.path() / "victim.txt"), "not ours");
}

TEST_F(SafeFiles, MakeOwnerWritableLeavesLinkTargetsAlone) {
  const std::string victim = outside.Write("victim", "x");
  ::chmod(victim.c_str(), 0400);
  fs::create_symlink(victim, W("link"));
  MakeOwnerWritable(W("link"));
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
  const std::string own = w.Write("own", "x");
  ::chmod(own.c_str(), 0400);
  MakeOwnerWritable(own);
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace libravo
