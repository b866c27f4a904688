// End to end: two groups compiled with the shipped bindry, ticked and named on
// the CD tab, the image made by the shipped cdmake (xorriso) and read back.
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdio>
#include <filesystem>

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

TEST_F(IsoPageTest, ImageHoldsCatalogLanguageAndTheTickedGroups) {
  if (Output("command -v xorriso").empty()) GTEST_SKIP() << "xorriso is not installed";
  Install("bindry");
  Install("cdmake");
  m_.Write("LANGUAGE", "JAPANESE\r\n");
  w_.Write("cdinfo.txt", "");
  w_.Write("GROUP1/alpha.txt", "first book\r\n");
  w_.Write("GROUP1/beta.txt", "second book\r\n");
  w_.Write("GROUP3/gamma.txt", "third book\r\n");
  w_.Write("GROUP2/delta.txt", "never compiled\r\n");
  MakeSheet();
  for (int index : {0, 2}) {
    sheet_->setCurrentIndex(index);
    sheet_->GroupPage(index).OnCompile();
    ASSERT_EQ(sheet_->GroupPage(index).m_isCompiled, 1) << index;
  }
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
  EXPECT_EQ(testsupport::ReadFileBytes(back / "GROUP1" / "START"),
            testsupport::ReadFileBytes(w_.path() / "iso" / "GROUP1" / "START"));
  EXPECT_FALSE(testsupport::ReadFileBytes(back / "GROUP3" / "START").empty());
  EXPECT_FALSE(fs::exists(back / "GROUP2" / "START"));

  // The book list follows the label used for the image.
  const std::string booklist = testsupport::ReadFileBytes(w_.path() / "BOOKS 1.txt");
  EXPECT_EQ(booklist.rfind("Group 1: 002 books\r\n", 0), 0u) << booklist;
  EXPECT_NE(booklist.find("Third Shelf:Group 3: 001 books\r\n"), std::string::npos) << booklist;
}

}  // namespace
}  // namespace libravo
