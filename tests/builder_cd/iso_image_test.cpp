// End to end: two groups compiled with the shipped bindry, ticked and named on
// the CD tab, the image made by the shipped cdmake (xorriso) and read back:
// START, CATALOG, the group lists and the image agree.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/builder_cd/iso_page_fixture.h"

namespace libravo {
namespace {

namespace fs = std::filesystem;

// Standard output of a command run through the shell (paths are quoted).
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk;
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) out.append(chunk.data(), n);
    ::pclose(pipe);
  }
  return out;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct Bound {
  std::string name;
  std::string bytes;
  bool operator==(const Bound&) const = default;
};

// The books of a compiled book made by the shipped bindry, in bound order.
std::vector<Bound> BooksOf(const std::string& start) {
  std::vector<Bound> books;
  std::size_t at = start.find('\n');
  if (start.substr(0, at) != "BINDRY2") return books;
  const std::size_t countEnd = start.find('\n', at + 1);
  const int count = std::stoi(start.substr(at + 1, countEnd - at - 1));
  at = countEnd + 1;
  std::vector<std::size_t> sizes;
  for (int i = 0; i < count; ++i) {
    const std::size_t blank = start.find(' ', at), end = start.find('\n', at);
    const std::size_t nameLength = std::stoul(start.substr(at, blank - at));
    sizes.push_back(std::stoul(start.substr(blank + 1, end - blank - 1)));
    books.push_back({start.substr(end + 1, nameLength), ""});
    at = end + 1 + nameLength;
  }
  EXPECT_EQ(start.substr(at, 5), "DATA\n");
  at += 5;
  for (std::size_t i = 0; i < books.size(); ++i) {
    books[i].bytes = start.substr(at, sizes[i]);
    at += sizes[i];
  }
  EXPECT_EQ(start.substr(at), "END\n");
  return books;
}

// The titles a group list names, in its order ("Group<n>.txt" lines 3, 5, ...).
std::vector<std::string> TitlesOf(const std::string& groupList) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = groupList.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(groupList.substr(at, end - at));
  std::vector<std::string> titles;
  for (std::size_t i = 2; i < lines.size(); i += 2) titles.push_back(lines[i]);
  return titles;
}

TEST_F(IsoPageTest, ImageHoldsCatalogLanguageAndTheTickedGroups) {
  if (Output("command -v xorriso").empty()) GTEST_SKIP() << "xorriso is not installed";
  Install("bindry");
  Install("cdmake");
  m_.Write("LANGUAGE", "JAPANESE\r\n");
  w_.Write("cdinfo.txt", "");
  w_.Write("GROUP1/alpha.txt", "first book\r\n");
  w_.Write("GROUP1/beta.txt", "second book\r\n");
  w_.Write("GROUP1/part two/epsilon.TXT", "a book in a sub-folder\r\n");
  w_.Write("GROUP3/gamma.txt", "third book\r\n");
  w_.Write("GROUP2/delta.txt", "never compiled\r\n");
  MakeSheet();
  const std::map<int, std::vector<Bound>> expectedBooks = {
      {1, {{"beta.txt", "second book\r\n"}, {"alpha.txt", "first book\r\n"},
           {"epsilon.TXT", "a book in a sub-folder\r\n"}}},
      {3, {{"gamma.txt", "third book\r\n"}}}};
  for (int index : {0, 2}) {
    sheet_->setCurrentIndex(index);
    EXPECT_EQ(sheet_->GroupPage(index).m_bookList->count(), index == 0 ? 3 : 1);
    sheet_->GroupPage(index).OnCompile();
    ASSERT_EQ(sheet_->GroupPage(index).m_isCompiled, 1) << index;
    // Compile Clears List: the bound books are gone from the group folder.
    EXPECT_FALSE(fs::exists(w_.path() / ("GROUP" + std::to_string(index + 1)) / "alpha.txt"));
  }
  EXPECT_TRUE(fs::exists(w_.path() / "GROUP2" / "delta.txt"));
  box_.texts.clear();

  ShowPage();
  CPropertyPageIso& page = Page();
  page.m_groupName[2]->setText("Third Shelf");
  page.m_labelEdit->setText("BOOKS 1");
  page.m_isoFileNameEdit->setText("my books.iso");
  const fs::path isoDir = w_.path() / "out dir";
  fs::create_directory(isoDir);
  desktop_.folderAnswers.push_back(isoDir.string());
  page.m_isoDirButton->click();
  page.m_generateButton->click();
  ASSERT_EQ(Texts(), std::vector<QString>{"ISO finished!"});

  const fs::path image = isoDir / "my_books.iso";
  ASSERT_TRUE(fs::is_regular_file(image));
  EXPECT_EQ(page.m_isoPath, image.string());
  EXPECT_NE(Output("xorriso -indev " + Quoted(image) + " -pvd_info 2>/dev/null").find("Volume Id    : BOOKS 1"),
            std::string::npos);

  const fs::path back = w_.path() / "read back";
  Output("xorriso -osirrox on -indev " + Quoted(image) + " -extract / " + Quoted(back) + " 2>/dev/null");
  const std::string catalog = testsupport::ReadFileBytes(back / "CATALOG");
  ASSERT_EQ(catalog.size(), 336u);
  EXPECT_EQ(catalog[1], 2);
  EXPECT_EQ(catalog.substr(16, 40), std::string("\x01\0Group 1", 9) + std::string(23, '\0') + "GROUP1" + std::string(2, '\0'));
  EXPECT_EQ(catalog.substr(56, 40), std::string("\x02\0Third Shelf", 13) + std::string(19, '\0') + "GROUP3" + std::string(2, '\0'));
  EXPECT_EQ(catalog.substr(96), std::string(240, '\0'));
  EXPECT_EQ(testsupport::ReadFileBytes(back / "LANGUAGE"), "JAPANESE\r\n");
  EXPECT_FALSE(fs::exists(back / "GROUP2" / "START"));
  // The image holds nothing but what was staged: no image, no temporary files.
  std::vector<std::string> top;
  for (const auto& e : fs::directory_iterator(back)) top.push_back(e.path().filename());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"CATALOG", "GROUP1", "GROUP2", "GROUP3", "GROUP4", "GROUP5",
                                           "GROUP6", "GROUP7", "GROUP8", "LANGUAGE"}));

  // Every catalog entry names a folder whose START in the image is the staged
  // one and binds exactly the books its group list names, in that order.
  const std::string booklist = testsupport::ReadFileBytes(w_.path() / "BOOKS 1.txt");
  for (std::size_t entry = 0; entry < 2; ++entry) {
    const std::string dir = catalog.substr(16 + entry * 40 + 32, 6);
    const int n = dir[5] - '0';
    const std::string start = testsupport::ReadFileBytes(back / dir / "START");
    EXPECT_EQ(start, testsupport::ReadFileBytes(w_.path() / "iso" / dir / "START")) << dir;
    const std::vector<Bound> bound = BooksOf(start);
    EXPECT_EQ(bound, expectedBooks.at(n)) << dir;
    const std::string groupList = testsupport::ReadFileBytes(w_.path() / ("Group" + std::to_string(n) + ".txt"));
    std::vector<std::string> boundTitles;
    for (const Bound& b : bound) boundTitles.push_back(b.name.substr(0, b.name.rfind('.')));
    EXPECT_EQ(TitlesOf(groupList), boundTitles) << dir;
    // The disc's book list carries the same group list.
    EXPECT_NE(booklist.find(groupList), std::string::npos) << dir;
  }

  // The book list follows the label used for the image.
  EXPECT_EQ(booklist.rfind("Group 1: 003 books\r\n", 0), 0u) << booklist;
  EXPECT_NE(booklist.find("Third Shelf:Group 3: 001 books\r\n"), std::string::npos) << booklist;
}

}  // namespace
}  // namespace libravo
