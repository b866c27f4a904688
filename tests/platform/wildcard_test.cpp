#include "platform/files/wildcard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/fixture_files.h"

namespace {

TEST(Wildcard, MatchesMasksCaseInsensitively) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"report.doc", "*.doc", true},   {"REPORT.DOC", "*.doc", true},  {"report.docx", "*.doc", false},
      {"a.txt", "?.txt", true},        {"ab.txt", "?.txt", false},     {"Group1.txt", "Group*.txt", true},
      {"x", "*", true},                {"", "*", true},                {"abc", "a*b*c", true},
      {"aXbYc", "a*b*c", true},        {"acb", "a*b*c", false},        {"abc", "abc*", true},
      // "*.*" is every file, as on Windows, names without a dot included
      {"README", "*.*", true},         {"a.b.c", "*.*", true},         {".profile", "*.*", true},
      {"notes", "notes.*", true},      {"notes.txt", "notes.*", true}, {"notesX", "notes.*", false},
      {"README", "*.", false},         {"README", "*.txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(Wildcard, PathologicalMaskStaysLinear) {
  const std::string name(5000, 'a');
  EXPECT_FALSE(platform::MatchesMask(name, "*a*a*a*a*a*a*a*a*b"));
}

TEST(Wildcard, SkipsFoldersAndDotFilesAndSortsMatches) {
  testsupport::TempDir dir;
  dir.Write("b.doc", "x");
  dir.Write("A.DOC", "x");
  dir.Write(".hidden.doc", "x");
  dir.Write("c.txt", "x");
  std::filesystem::create_directory(dir.path() / "folder.doc");
  const std::string base = dir.path().string() + "/";
  const auto found = platform::ExpandWildcard(base + "*.doc");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], base + "A.DOC");
  EXPECT_EQ(found[1], base + "b.doc");
  EXPECT_TRUE(platform::ExpandWildcard(base + "*.xls").empty());

  // A relative pattern still names matches by their full path.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const auto relative = platform::ExpandWildcard("*.DOC");
  std::filesystem::current_path(cwd);
  ASSERT_EQ(relative.size(), 2u);
  EXPECT_EQ(relative[0], std::filesystem::canonical(dir.path()).string() + "/A.DOC");
  EXPECT_TRUE(platform::ExpandWildcard(base + "missing/*.doc").empty());
}

}  // namespace
