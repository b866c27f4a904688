// File operations against links, pipes and folders planted in
// a working folder: nothing is written, entered or deleted through a link.
#include "platform/files/safe_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixture_files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;

class SafeFiles : public ::testing::Test {
 protected:
  // A path inside the working folder w. W("") is w with a trailing separator, which the tests use
  // as a base that relative names are appended to.
  std::string W(const std::string& name) const { return (w.path() / name).native(); }
  // w is the folder the operations act in; outside holds the files and folders that links planted
  // in w point to, so any write through a link would show up there.
  testsupport::TempDir w, outside;
};

TEST_F(SafeFiles, ReplaceNeverWritesThroughWhatIsPlanted) {
  const std::string victim = outside.Write("victim", "someone else's");
  // Plants a link to a file outside, a link to a missing name outside, and a named pipe.
  fs::create_symlink(victim, W("linked"));
  fs::create_symlink(outside.path() / "not-yet", W("dangling"));
  ASSERT_EQ(::mkfifo(W("pipe").c_str(), 0600), 0);
  // Each planted kind, and a fresh name as well, is expected to end up as a regular file holding
  // the new contents.
  for (const char* name : {"linked", "dangling", "pipe", "new"}) {
    ASSERT_TRUE(ReplaceFileContents(W(name), "ours")) << name;
    // The link itself is replaced, not followed.
    EXPECT_FALSE(fs::is_symlink(W(name))) << name;
    EXPECT_EQ(ReadFileBytes(W(name)), "ours") << name;
  }
  // Neither the link's target nor the dangling link's missing target was written.
  EXPECT_EQ(ReadFileBytes(victim), "someone else's");
  EXPECT_FALSE(fs::exists(outside.path() / "not-yet"));
  // A folder in the way cannot be replaced; nothing is left behind.
  fs::create_directory(W("folder"));
  // A folder at the name and a missing parent folder both make the call return false.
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
  // CopyToNewFile refuses every existing name, including a link whose target is missing, and
  // leaves each target and file as it was.
  EXPECT_FALSE(CopyToNewFile(from, W("linked.txt")));
  EXPECT_FALSE(CopyToNewFile(from, W("dangling.txt")));
  EXPECT_FALSE(CopyToNewFile(from, W("kept.txt")));
  EXPECT_EQ(ReadFileBytes(victim), "someone else's");
  EXPECT_FALSE(fs::exists(outside.path() / "not-yet"));
  EXPECT_EQ(ReadFileBytes(W("kept.txt")), "kept");
  ASSERT_EQ(::mkfifo(W("pipe.txt").c_str(), 0600), 0);
  EXPECT_FALSE(CopyToNewFile(W("pipe.txt"), W("from-pipe.txt")));  // never blocks on a pipe
  EXPECT_FALSE(fs::exists(W("from-pipe.txt")));
  // Only a name that does not exist yet receives the copy.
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
  // RemoveBelow takes a base with a trailing separator and a name relative to it.
  const std::string group = W("group") + "/";

  // A path through a linked folder is refused even when a link would be accepted at the last part,
  // so the book on the shelf stays.
  EXPECT_FALSE(RemoveBelow(group, "linked/book.txt", RemoveKind::RegularFileOrLink));
  // The RegularFile kind refuses a link, and the link stays in place.
  EXPECT_FALSE(RemoveBelow(group, "link.txt", RemoveKind::RegularFile));
  EXPECT_TRUE(fs::is_symlink(w.path() / "group" / "link.txt"));
  EXPECT_FALSE(RemoveBelow(group, "sub", RemoveKind::RegularFileOrLink));  // a folder stays
  EXPECT_TRUE(RemoveBelow(group, "sub/own.txt", RemoveKind::RegularFile));
  // With RegularFileOrLink the link itself is removed; symlink_status looks at the link, and its
  // target is checked as unchanged below.
  EXPECT_TRUE(RemoveBelow(group, "link.txt", RemoveKind::RegularFileOrLink));
  EXPECT_FALSE(fs::exists(fs::symlink_status(w.path() / "group" / "link.txt")));
  EXPECT_EQ(ReadFileBytes(outside.path() / "shelf" / "book.txt"), "not ours");
  EXPECT_EQ(ReadFileBytes(outside.path() / "victim.txt"), "not ours");
}

TEST_F(SafeFiles, MakeOwnerWritableLeavesLinkTargetsAlone) {
  const std::string victim = outside.Write("victim", "x");
  ::chmod(victim.c_str(), 0400);
  fs::create_symlink(victim, W("link"));
  // Called on a link, it leaves the target's mode at 0400.
  MakeOwnerWritable(W("link"));
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
  const std::string own = w.Write("own", "x");
  ::chmod(own.c_str(), 0400);
  // On a regular file the owner's write bit is added: 0400 becomes 0600.
  MakeOwnerWritable(own);
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Folders below the base are looked at part by part: a link there is named,
// never entered, and nothing is made behind it; the base itself may be a link.
TEST_F(SafeFiles, FolderChecksNameTheFirstLinkAndMakeNothingBehindIt) {
  fs::create_directories(outside.path() / "target");
  fs::create_directories(w.path() / "iso" / "real");
  fs::create_directory_symlink(outside.path() / "target", w.path() / "iso" / "linked");
  fs::create_directory_symlink(outside.path() / "target", w.path() / "top");
  w.Write("file", "x");
  // base ends in a separator, so base + at names the expected path directly.
  const std::string base = W("");
  struct Case {
    const char* relative;
    FolderState state;
    const char* at;  // below base
  } cases[] = {
      {"iso/real", FolderState::Folder, "iso/real"},
      {"iso/real/", FolderState::Folder, "iso/real"},
      {"iso/linked", FolderState::Link, "iso/linked"},
      {"iso/linked/GROUP1", FolderState::Link, "iso/linked"},
      {"top/iso/GROUP1", FolderState::Link, "top"},
      {"file", FolderState::Other, "file"},
      {"file/below", FolderState::Other, "file"},
  };
  // Each case runs through both the check form and the make form, and both must stop at the same
  // part with the same state. A trailing separator is dropped, a linked folder is reported at the
  // link itself, and a file in the way is reported at the file.
  for (const Case& c : cases) {
    for (const bool make : {false, true}) {
      const FolderCheck check = make ? MakeFolderBelow(base, c.relative) : CheckFolderBelow(base, c.relative);
      EXPECT_EQ(check.state, c.state) << c.relative << " make=" << make;
      EXPECT_EQ(check.path, base + c.at) << c.relative << " make=" << make;
    }
  }
  // MakeFolderBelow created nothing through the links, so the shared target is still empty.
  EXPECT_TRUE(fs::is_empty(outside.path() / "target"));  // nothing made behind a link

  // A missing folder is reported at its first absent part, and checking creates nothing.
  const FolderCheck missing = CheckFolderBelow(base, "new/deeper");
  EXPECT_EQ(missing.state, FolderState::Missing);
  EXPECT_EQ(missing.path, base + "new");
  EXPECT_FALSE(fs::exists(w.path() / "new"));
  // Making creates every missing level and reports the full path.
  const FolderCheck made = MakeFolderBelow(base, "new/deeper");
  EXPECT_EQ(made.state, FolderState::Folder);
  EXPECT_EQ(made.path, base + "new/deeper");
  EXPECT_TRUE(fs::is_directory(w.path() / "new" / "deeper"));

  // The base is followed: a working folder that is itself a link is the user's choice.
  const std::string linkedBase = (outside.path() / "w-link").native();
  fs::create_directory_symlink(w.path(), linkedBase);
  // The base itself is resolved even when it is a link.
  EXPECT_EQ(MakeFolderBelow(linkedBase, "iso/GROUP2").state, FolderState::Folder);
  EXPECT_TRUE(fs::is_directory(w.path() / "iso" / "GROUP2"));
  // Here the link iso/linked is part of the base, so it is followed and the result is a folder.
  EXPECT_EQ(CheckFolderBelow(linkedBase + "/iso/linked", "").state, FolderState::Folder);
}

// Writing, copying, removing and opening up permissions below a base never
// pass through a linked folder on the way; the same operations through a real
// folder (and a base that is a link) work.
TEST_F(SafeFiles, BelowFormsNeverActThroughALinkedFolder) {
  // Made read-only, so any mode change through a link would show.
  const std::string victim = outside.Write("shelf/START", "not ours");
  ::chmod(victim.c_str(), 0400);
  const std::string book = outside.Write("book.txt", "book");
  fs::create_directories(w.path() / "iso");
  fs::create_directory_symlink(outside.path() / "shelf", w.path() / "iso" / "GROUP1");
  fs::create_directory_symlink(outside.path() / "shelf", w.path() / "GROUP2");
  const std::string base = W("");

  // Replacing an existing file and creating a new one are both refused when the path crosses the
  // linked GROUP1 folder.
  EXPECT_FALSE(ReplaceFileBelow(base, "iso/GROUP1/START", "ours"));
  EXPECT_FALSE(ReplaceFileBelow(base, "iso/GROUP1/LANGUAGE", "ours"));
  // A copy through the linked GROUP2 folder at the top level is refused as well.
  EXPECT_FALSE(CopyToNewFileBelow(book, base, "GROUP2/Book.txt"));
  // Called only for its effect; the victim's mode is checked below.
  MakeOwnerWritable(base, "iso/GROUP1/START");
  EXPECT_FALSE(RemoveBelow(base, "GROUP2/START", RemoveKind::RegularFile));
  EXPECT_EQ(ReadFileBytes(victim), "not ours");
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
  std::vector<std::string> names;
  // The shelf still holds only START, so no file was created through either link.
  for (const auto& e : fs::directory_iterator(outside.path() / "shelf")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"START"});

  // Through real folders, below a base reached through a link.
  const std::string linkedBase = (outside.path() / "w-link").native() + "/";
  fs::create_directory_symlink(w.path(), outside.path() / "w-link");
  fs::create_directories(w.path() / "GROUP3" / "sub");
  // Through real folders below a linked base, replacing creates the new file.
  EXPECT_TRUE(ReplaceFileBelow(linkedBase, "iso/LANGUAGE", "en"));
  EXPECT_EQ(ReadFileBytes(W("iso/LANGUAGE")), "en");
  EXPECT_TRUE(CopyToNewFileBelow(book, linkedBase, "GROUP3/sub/Book.txt"));
  EXPECT_EQ(ReadFileBytes(W("GROUP3/sub/Book.txt")), "book");
  ::chmod(W("GROUP3/sub/Book.txt").c_str(), 0400);
  // The owner's write bit is restored through the linked base.
  MakeOwnerWritable(linkedBase, "GROUP3/sub/Book.txt");
  ASSERT_EQ(::stat(W("GROUP3/sub/Book.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Removal through real folders below the linked base succeeds.
  EXPECT_TRUE(RemoveBelow(linkedBase, "GROUP3/sub/Book.txt", RemoveKind::RegularFile));
  EXPECT_FALSE(fs::exists(W("GROUP3/sub/Book.txt")));
}

}  // namespace
}  // namespace platform
