#include "builder/cd/catalog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <string>

#include "tests/support/fixture_files.h"

namespace libravo::cd {
namespace {

using Groups = std::array<GroupChoice, kGroupCount>;

GroupChoice Compiled(int books, std::uint64_t size, std::string name = "") {
  return {true, true, books, size, std::move(name)};
}

std::string Field(const std::array<std::uint8_t, kCatalogFileSize>& bytes, std::size_t at,
                  std::size_t max) {
  std::string text;
  for (std::size_t i = at; i < at + max && bytes[i] != 0; ++i) text += static_cast<char>(bytes[i]);
  return text;
}

TEST(Catalog, ThreeGroupsInGroupOrderThenZeroEntries) {
  Groups groups;
  groups[1] = Compiled(3, 1000);
  groups[4] = Compiled(4, 2000, "Novels");
  groups[6] = Compiled(5, 3000, "");
  groups[0] = {true, false, 9, 9999, "not compiled"};  // checked but not compiled
  groups[2] = {false, true, 9, 9999, "unchecked"};

  const Selection selection = RecountGroups(groups);
  EXPECT_EQ(selection.selectedCount, 3);
  EXPECT_EQ(selection.selectedBooks, 12);
  EXPECT_EQ(selection.selectedSize, 6000u);

  const auto bytes = CatalogBytes(selection);
  ASSERT_EQ(bytes.size(), 336u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 3);
  for (std::size_t i = 2; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;

  struct Expected { int ordinal; const char* name; const char* dir; };
  const Expected expected[] = {{1, "Group 2", "GROUP2"}, {2, "Novels", "GROUP5"}, {3, "Group 7", "GROUP7"}};
  for (std::size_t e = 0; e < 3; ++e) {
    const std::size_t at = 16 + e * 40;
    EXPECT_EQ(bytes[at], expected[e].ordinal);
    EXPECT_EQ(bytes[at + 1], 0);
    EXPECT_EQ(Field(bytes, at + 2, 30), expected[e].name);
    EXPECT_EQ(Field(bytes, at + 32, 8), expected[e].dir);
    EXPECT_EQ(bytes[at + 38], 0);
    EXPECT_EQ(bytes[at + 39], 0);
  }
  for (std::size_t i = 16 + 3 * 40; i < 336; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(Catalog, NoGroupIsAllZeroButStill336Bytes) {
  const auto bytes = CatalogBytes(RecountGroups(Groups{}));
  for (std::uint8_t b : bytes) ASSERT_EQ(b, 0);
}

TEST(Catalog, AllEightGroupsFillTheFile) {
  Groups groups;
  for (auto& g : groups) g = Compiled(1, 1);
  const auto bytes = CatalogBytes(RecountGroups(groups));
  EXPECT_EQ(bytes[1], 8);
  EXPECT_EQ(bytes[16 + 7 * 40], 8);
  EXPECT_EQ(Field(bytes, 16 + 7 * 40 + 32, 8), "GROUP8");
}

TEST(Catalog, DisplayNameRules) {
  const std::string thirty(30, 'x');
  struct Case { std::string typed; int group; std::string expected; };
  const Case cases[] = {
      {"", 3, "Group 3"},
      {"ab", 4, "Group 4"},
      {"abc", 4, "abc"},
      {"\x93\xfa\x96\x7b", 1, "Group 1"},            // two CP932 characters
      {"\x93\xfa\x96\x7b\x8c\xea", 1, "\x93\xfa\x96\x7b\x8c\xea"},  // three
      {thirty, 2, thirty},
      {thirty + "yz", 2, thirty},
      // 29 single bytes and a two-byte character: the pair would straddle byte 30.
      {std::string(29, 'a') + "\x93\xfa", 6, std::string(29, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayName(c.typed, c.group), c.expected) << c.typed;
}

TEST(Catalog, ThirtyCharacterNameRunsIntoDirectoryName) {
  Groups groups;
  groups[5] = Compiled(1, 1, std::string(30, 'N'));
  const auto bytes = CatalogBytes(RecountGroups(groups));
  const std::string entry(bytes.begin() + 16, bytes.begin() + 16 + 40);
  EXPECT_EQ(entry.substr(2, 36), std::string(30, 'N') + "GROUP6");
  EXPECT_EQ(entry[38], '\0');
}

TEST(Catalog, WritesFileAndReportsUncreatablePath) {
  testsupport::TempDir dir;
  Groups groups;
  groups[0] = Compiled(2, 10, "Poems");
  const auto bytes = CatalogBytes(RecountGroups(groups));
  ASSERT_TRUE(WriteCatalogFile(dir.path() / "CATALOG", bytes));
  const std::string onDisk = testsupport::ReadFileBytes(dir.path() / "CATALOG");
  EXPECT_EQ(onDisk, std::string(bytes.begin(), bytes.end()));
  EXPECT_FALSE(WriteCatalogFile(dir.path() / "missing" / "CATALOG", bytes));
  // A pipe or a link planted in its place is replaced: nothing blocks, nothing
  // is written through.
  ASSERT_EQ(::mkfifo((dir.path() / "PIPE").c_str(), 0600), 0);
  EXPECT_TRUE(WriteCatalogFile(dir.path() / "PIPE", bytes));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.path() / "PIPE")));
  testsupport::TempDir outside;
  const std::string victim = outside.Write("victim", "not ours");
  std::filesystem::remove(dir.path() / "CATALOG");
  std::filesystem::create_symlink(victim, dir.path() / "CATALOG");
  EXPECT_TRUE(WriteCatalogFile(dir.path() / "CATALOG", bytes));
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "CATALOG"));
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "not ours");
}

}  // namespace
}  // namespace libravo::cd
