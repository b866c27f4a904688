// Start-up of the sheet, its tabs, Escape, F1 and the refresh message.
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "builder/app/startup.h"
#include "builder/app/work_layout.h"
#include "gui_fixture.h"

namespace libravo {
namespace {

namespace fs = std::filesystem;

TEST_F(SheetTest, StartUpBuildsTheLayoutAndTheTabs) {
  fs::create_directories(w.path() / "iso" / "GROUP2");
  w.Write("iso/GROUP2/START", "old");
  w.Write("Group2.txt", "old");
  w.Write("GROUP2/Kept.txt", "book");
  w.Write("cdinfo.txt", "present, so cd.sh is not run");
  ProgramInM("cd.sh", "touch ran");
  CFirstPropertySheet& s = Open();

  ASSERT_EQ(s.count(), 9);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.tabText(i).toStdString(), "Group" + std::to_string(i + 1));
    EXPECT_EQ(Page(i).m_groupNumber, i + 1);
    EXPECT_EQ(Page(i).m_isCompiled, 0);
    EXPECT_TRUE(fs::is_directory(w.path() / ("iso/GROUP" + std::to_string(i + 1))));
  }
  EXPECT_EQ(s.m_calibration, 10);
  EXPECT_EQ(Page(2).GroupListPath(), w_dir + "Group3.txt");
  EXPECT_FALSE(fs::exists(w.path() / "iso/GROUP2/START"));
  EXPECT_FALSE(fs::exists(w.path() / "Group2.txt"));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso" / "LANGUAGE"), "en\r\n");
  EXPECT_FALSE(fs::exists(w.path() / "ran"));
  EXPECT_TRUE(messages.texts.empty());

  s.setCurrentIndex(1);
  EXPECT_EQ(Page(1).m_bookList->count(), 1);
  EXPECT_EQ(Page(1).m_bookList->item(0)->text(), "Kept");
}

// Start-up writes iso/LANGUAGE through a new file and deletes only the previous
// run's START and Group<n>.txt: links planted in the working folder and a
// cd.sh there are left alone, and nothing is run from the working folder.
TEST_F(SheetTest, HostileWorkingFolderIsLeftAlone) {
  const std::string victim = src.Write("victim", "not ours");
  src.Write("books/Book.txt", "book");
  fs::create_directories(w.path() / "iso");
  fs::create_symlink(victim, w.path() / "iso" / "LANGUAGE");
  fs::create_symlink(victim, w.path() / "Group5.txt");
  fs::create_directory_symlink(src.path() / "books", w.path() / "iso" / "GROUP6");
  src.Write("books/START", "someone's START");
  for (const char* mine : {"Grouping ideas.txt", "group-photos.TXT"}) w.Write(mine, "mine");
  w.Write("cd.sh", "touch ran\n");  // no cdinfo.txt: cd.sh is wanted, but not this one
  Open();
  EXPECT_EQ(Texts(), std::vector<std::string>{LinkedFolderMessage(w_dir + "iso/GROUP6")});
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "not ours");
  EXPECT_FALSE(fs::is_symlink(w.path() / "iso" / "LANGUAGE"));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso" / "LANGUAGE"), "en\r\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(w.path() / "Group5.txt")));
  EXPECT_EQ(testsupport::ReadFileBytes(src.path() / "books" / "START"), "someone's START");
  for (const char* mine : {"Grouping ideas.txt", "group-photos.TXT"})
    EXPECT_EQ(testsupport::ReadFileBytes(w.path() / mine), "mine") << mine;
  EXPECT_FALSE(fs::exists(w.path() / "ran"));
}

TEST_F(SheetTest, MissingLanguageFileIsTheOnlyComplaint) {
  fs::remove(m.path() / "LANGUAGE");
  ProgramInM("cd.sh", "echo '0,1,0 CD-ROM' > cdinfo.txt");
  Open(500);  // the script must have run: a loaded machine may take more than the usual steps
  EXPECT_EQ(Texts(), std::vector<std::string>{"Language file copy failed"});
  EXPECT_TRUE(fs::exists(w.path() / "cdinfo.txt"));  // cd.sh ran in W
}

TEST_F(SheetTest, EscapeIsSwallowedAndF1OpensTheGroupTopic) {
  CFirstPropertySheet& s = Open();
  s.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  s.setCurrentIndex(4);
  QTest::keyClick(Page(4).m_bookList, Qt::Key_Escape);
  QTest::keyClick(&s, Qt::Key_Escape);
  EXPECT_TRUE(s.isVisible());

  s.WinHelp();
  ASSERT_EQ(desktop.opened.size(), 1u);
  EXPECT_EQ(desktop.opened[0].path, m_dir + "help/LIBRAVO HELP.htm");
  EXPECT_EQ(desktop.opened[0].fragment, "H07");
}

TEST_F(SheetTest, RefreshReListsTheVisibleGroupOnly) {
  CFirstPropertySheet& s = Open();
  s.setCurrentIndex(2);
  w.Write("GROUP3/Arrived.txt", "x");
  EXPECT_EQ(Page(2).m_bookList->count(), 0);
  s.OnRefreshMessage();
  EXPECT_EQ(Page(2).m_bookList->count(), 1);

  s.setCurrentIndex(8);  // the CD image tab
  w.Write("GROUP3/Later.txt", "x");
  s.OnRefreshMessage();
  EXPECT_EQ(Page(2).m_bookList->count(), 1);
}

TEST_F(SheetTest, RefreshChannelDeliversRequests) {
  const QString name = QString::fromStdString(w_dir + "refresh-channel");
  int refreshes = 0;
  RefreshChannel channel(name, [&] { ++refreshes; });
  ASSERT_TRUE(channel.IsListening());
  EXPECT_TRUE(SendRefresh(name));
  EXPECT_TRUE(QTest::qWaitFor([&] { return refreshes == 1; }, 3000));
  EXPECT_FALSE(SendRefresh(QString::fromStdString(w_dir + "nobody")));
}

// Start-up reports a group or staging folder that is a symbolic link and makes,
// writes and deletes nothing behind it; a working folder reached through a
// link is used as it is.
TEST_F(SheetTest, LinkedFoldersOfTheWorkingFolderAreReportedAtStartUp) {
  src.Write("root/START", "someone's");
  src.Write("books/Book.txt", "someone's book");
  fs::create_directory_symlink(src.path() / "root", w.path() / "iso");
  fs::create_directory_symlink(src.path() / "books", w.path() / "GROUP2");
  w.Write("cdinfo.txt", "");
  Open();
  EXPECT_EQ(Texts(), (std::vector<std::string>{LinkedFolderMessage(w_dir + "iso"),
                                               LinkedFolderMessage(w_dir + "GROUP2"),
                                               "Language file copy failed"}));
  EXPECT_EQ(Page(1).m_bookList->count(), 0);
  sheet->setCurrentIndex(1);
  EXPECT_EQ(Page(1).m_bookList->count(), 0);
  std::vector<std::string> behind;
  for (const auto& e : fs::recursive_directory_iterator(src.path())) behind.push_back(e.path().lexically_relative(src.path()));
  std::sort(behind.begin(), behind.end());
  EXPECT_EQ(behind, (std::vector<std::string>{"books", "books/Book.txt", "root", "root/START"}));

  sheet.reset();
  messages.texts.clear();
  testsupport::TempDir real, links;
  real.Write("cdinfo.txt", "");
  fs::create_directory_symlink(real.path(), links.path() / "w-link");
  w_dir = (links.path() / "w-link").native() + "/";
  Open();
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(testsupport::ReadFileBytes(real.path() / "iso" / "LANGUAGE"), "en\r\n");
  EXPECT_TRUE(fs::is_directory(real.path() / "iso" / "GROUP8"));
  EXPECT_TRUE(fs::is_directory(real.path() / "GROUP8"));
  sheet.reset();
}

}  // namespace
}  // namespace libravo
