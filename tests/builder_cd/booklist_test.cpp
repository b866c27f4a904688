#include "builder/cd/booklist.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>

#include "tests/support/fixture_files.h"

namespace libravo::cd {
namespace {

using Groups = std::array<GroupChoice, kGroupCount>;

const char kList1[] = " 002 books\r\n      1,290 bytes\r\nBeta\r\n         56\r\n";
const char kList3[] = " 001 books\r\n         10 bytes\r\nPoem\r\n         10\r\n";

TEST(Booklist, HeadingRules) {
  struct Case { const char* typed; int group; const char* expected; };
  const Case cases[] = {
      {"", 1, "Group 1:"},
      {"ab", 2, "Group 2:"},
      {"abc", 3, "abc:Group 3:"},
      {"My Novels", 8, "My Novels:Group 8:"},
      {"\xe5\xb0\x8f\xe8\xaa\xac", 5, "Group 5:"},  // two characters of UTF-8
      {"\xe5\xb0\x8f\xe8\xaa\xacs", 5, "\xe5\xb0\x8f\xe8\xaa\xacs:Group 5:"},
  };
  for (const Case& c : cases) EXPECT_EQ(BooklistHeading(c.typed, c.group), c.expected);
}

TEST(Booklist, HeadingsRunIntoTheGroupListsOfQualifyingGroups) {
  testsupport::TempDir w;
  w.Write("Group1.txt", kList1);
  w.Write("Group3.txt", kList3);
  w.Write("Group5.txt", "never copied\r\n");
  Groups groups;
  groups[0] = {true, true, 2, 1290, "ab"};
  groups[2] = {true, true, 1, 10, "Poetry"};
  groups[4] = {true, true, 1, 0, "zero size"};   // size 0 does not qualify
  groups[6] = {true, true, 1, 5, "no list"};     // Group7.txt missing: skipped
  groups[7] = {false, true, 1, 5, "unchecked"};

  ASSERT_TRUE(WriteBooklist(w.path(), "020315", groups));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "020315.txt"),
            std::string("Group 1:") + kList1 + "Poetry:Group 3:" + kList3);
}

TEST(Booklist, FailsWithoutAnyGroupListOrWhenItCannotBeCreated) {
  testsupport::TempDir w;
  Groups groups;
  groups[0] = {true, true, 1, 1, ""};
  EXPECT_FALSE(WriteBooklist(w.path(), "020315", groups));
  EXPECT_FALSE(std::filesystem::exists(w.path() / "020315.txt"));

  // Any "Group*.txt" (any case) is enough to go on, even one of no group.
  w.Write("group9.TXT", "x");
  EXPECT_TRUE(WriteBooklist(w.path(), "020315", groups));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "020315.txt"), "");

  EXPECT_FALSE(WriteBooklist(w.path() / "vanished", "020315", groups));
  // A label holding "/" still gives its list, the "/" written as "_".
  EXPECT_EQ(BooklistFileName("no/such/folder"), "no_such_folder.txt");
  EXPECT_TRUE(WriteBooklist(w.path(), "no/such/folder", groups));
  EXPECT_TRUE(std::filesystem::exists(w.path() / "no_such_folder.txt"));
}

TEST(Booklist, NeverReplacesAGroupListOrTheWriterList) {
  testsupport::TempDir w;
  w.Write("Group1.txt", kList1);
  w.Write("cdinfo.txt", "0,1,0 CD-ROM\n");
  Groups groups;
  groups[0] = {true, true, 2, 1290, ""};
  for (const char* label : {"Group1", "GROUP1", "cdinfo"})
    EXPECT_FALSE(WriteBooklist(w.path(), label, groups)) << label;
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "Group1.txt"), kList1);
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "cdinfo.txt"), "0,1,0 CD-ROM\n");
}

TEST(Booklist, UnreadableGroupListsAreSkippedWithoutBlocking) {
  testsupport::TempDir w;
  w.Write("Group1.txt", kList1);
  std::filesystem::create_directory(w.path() / "Group2.txt");  // not a readable file
  ASSERT_EQ(::mkfifo((w.path() / "Group3.txt").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", w.path() / "Group4.txt");
  Groups groups;
  for (int i = 0; i < 4; ++i) groups[static_cast<std::size_t>(i)] = {true, true, 2, 1290, ""};
  ASSERT_TRUE(WriteBooklist(w.path(), "label", groups));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "label.txt"), std::string("Group 1:") + kList1);

  // A pipe or a link in the list's own place is replaced, never opened for
  // writing or written through.
  ASSERT_EQ(::mkfifo((w.path() / "piped.txt").c_str(), 0600), 0);
  EXPECT_TRUE(WriteBooklist(w.path(), "piped", groups));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "piped.txt"), std::string("Group 1:") + kList1);
  testsupport::TempDir outside;
  const std::string victim = outside.Write("victim", "not ours");
  std::filesystem::create_symlink(victim, w.path() / "linked.txt");
  EXPECT_TRUE(WriteBooklist(w.path(), "linked", groups));
  EXPECT_FALSE(std::filesystem::is_symlink(w.path() / "linked.txt"));
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "not ours");
}

}  // namespace
}  // namespace libravo::cd
