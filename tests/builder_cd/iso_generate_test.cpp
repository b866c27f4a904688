// Image generation and burning with stand-in tools that record their arguments.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>

#include "builder/app/work_layout.h"
#include "builder/cd/iso_rules.h"
#include "tests/builder_cd/iso_page_fixture.h"

namespace libravo {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

const char kList1[] = " 002 books\r\n         30 bytes\r\nB\r\n         10\r\nA\r\n         20\r\n";

class GenerateTest : public IsoPageTest {
 protected:
  // One small compiled group, writers in cdinfo.txt, the page on top.
  void Ready(const std::string& cdinfo = "\t0,1,0\t  1) 'ACME' 'WRITER' Removable CD-ROM\n"
                                         "\t1,10,0\t  2) 'WIDE' Removable CD-ROM\n"
                                         "\t10,0,0\t  3) 'ODD' Removable CD-ROM\n") {
    w_.Write("cdinfo.txt", cdinfo);
    MakeSheet();
    FakeCompiled(1, 2, 30, kList1);
    ShowPage();
  }
  void Generate() { Page().m_generateButton->click(); }
  void Burn() { Page().m_burnButton->click(); }
  // Selects the writer whose item starts with `prefix`.
  void SelectWriter(const QString& prefix) {
    QComboBox& box = *Page().m_driveSelector;
    for (int i = 0; i < box.count(); ++i)
      if (box.itemText(i).startsWith(prefix)) box.setCurrentIndex(i);
  }
  std::string DateLabel() const {
    const QDate today = QDate::currentDate();
    return cd::DateLabel(today.year(), today.month(), today.day());
  }
};

const char kMakesImage[] = ": > \"$3\"";

TEST_F(GenerateTest, NoBooksDoesNothing) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  StandInTool("cdmake", kMakesImage);
  ShowPage();
  Generate();
  EXPECT_TRUE(Texts().empty());
  EXPECT_FALSE(fs::exists(w_.path() / "iso" / "CATALOG"));
  EXPECT_FALSE(fs::exists(m_.path() / "cdmake.args"));
}

TEST_F(GenerateTest, SizeQuestionAboveLimit) {
  Ready();
  StandInTool("cdmake", kMakesImage);
  sheet_->GroupPage(0).m_compiledSize = 190'000'001;
  ShowPage();
  box_.answers = {false};
  Generate();
  EXPECT_EQ(Texts(), std::vector<QString>{
      "ISO size will exceed 190Million byte limit. Do you wish to generate ISO?"});
  EXPECT_FALSE(fs::exists(w_.path() / "iso" / "CATALOG"));

  // Exactly the limit does not ask; a vanished ISO directory has no free space.
  box_.texts.clear();
  sheet_->GroupPage(0).m_compiledSize = 190'000'000;
  ShowPage();
  const fs::path gone = w_.path() / "gone";
  fs::create_directory(gone);
  desktop_.folderAnswers.push_back(gone.string());
  Page().m_isoDirButton->click();
  fs::remove(gone);
  Generate();
  EXPECT_EQ(Texts(), std::vector<QString>{"Insufficient space on hard drive"});
  EXPECT_TRUE(fs::exists(w_.path() / "iso" / "CATALOG"));  // written before the check
  EXPECT_FALSE(fs::exists(m_.path() / "cdmake.args"));
}

TEST_F(GenerateTest, FileNameBlanksLabelRulesAndBooklist) {
  Ready();
  StandInTool("cdmake", kMakesImage);
  CPropertyPageIso& page = Page();
  page.m_isoFileNameEdit->setText("my cd.iso");
  page.m_labelEdit->setText("ab");  // too short: the date label stays
  Generate();

  EXPECT_EQ(Texts(), std::vector<QString>{"ISO finished!"});
  EXPECT_EQ(page.m_isoFileNameEdit->text(), "my_cd.iso");
  EXPECT_EQ(page.m_isoPath, W() + "my_cd.iso");
  EXPECT_EQ(RecordedArguments("cdmake"), (Args{W() + "iso/", DateLabel(), W() + "my_cd.iso"}));
  EXPECT_EQ(page.m_isoProgress->value(), 0);
  EXPECT_EQ(page.m_isoProgress->maximum(), 5);
  EXPECT_EQ(testsupport::ReadFileBytes(w_.path() / (DateLabel() + ".txt")),
            std::string("Group 1:") + kList1);
  EXPECT_EQ(testsupport::ReadFileBytes(w_.path() / "iso" / "CATALOG").size(), 336u);

  // A label with blanks, quotes and a leading dash is one argument as typed.
  box_.texts.clear();
  page.m_labelEdit->setText("-v \"Poetry\" CD");
  Generate();
  EXPECT_EQ(Texts(), std::vector<QString>{"ISO finished!"});
  EXPECT_EQ(RecordedArguments("cdmake"), (Args{W() + "iso/", "-v \"Poetry\" CD", W() + "my_cd.iso"}));
  EXPECT_TRUE(fs::exists(w_.path() / "-v \"Poetry\" CD.txt"));

  // Too short again: the last accepted label stays.
  page.m_labelEdit->setText("");
  Generate();
  EXPECT_EQ(RecordedArguments("cdmake").at(1), "-v \"Poetry\" CD");

  // Create Booklist now follows the accepted label.
  fs::remove(w_.path() / "-v \"Poetry\" CD.txt");
  page.m_booklistButton->click();
  EXPECT_TRUE(fs::exists(w_.path() / "-v \"Poetry\" CD.txt"));
}

TEST_F(GenerateTest, ChosenDirectoryGetsItsSlashAndCancelKeepsIt) {
  Ready();
  StandInTool("cdmake", kMakesImage);
  const fs::path chosen = w_.path() / "iso out";
  fs::create_directory(chosen);
  desktop_.folderAnswers.push_back(chosen.string());
  Page().m_isoDirButton->click();
  EXPECT_EQ(Page().m_isoDirEdit->text().toStdString(), chosen.string());
  EXPECT_EQ(desktop_.folderPromptsStartedAt, Args{W()});
  Page().m_isoDirButton->click();  // cancelled: nothing changes
  EXPECT_EQ(Page().m_isoDirEdit->text().toStdString(), chosen.string());

  Generate();
  EXPECT_EQ(RecordedArguments("cdmake").at(2), chosen.string() + "/myIso.iso");
  EXPECT_TRUE(fs::exists(chosen / "myIso.iso"));
}

// An image made inside the staging tree would be part of the next image: such
// a folder is refused with a message naming the staging folder.
TEST_F(GenerateTest, ImageInsideTheStagingTreeIsRefused) {
  Ready();
  StandInTool("cdmake", kMakesImage);
  fs::create_directory_symlink(w_.path() / "iso", w_.path() / "staging link");
  for (const fs::path& inside : {w_.path() / "iso", w_.path() / "iso" / "GROUP1", w_.path() / "staging link"}) {
    box_.texts.clear();
    desktop_.folderAnswers.push_back(inside.string());
    Page().m_isoDirButton->click();
    Generate();
    EXPECT_EQ(Texts(), std::vector<QString>{QString::fromStdString(
                           "The ISO image cannot be written inside the folder " + W() +
                           "iso/, from which the image is made. Choose another DIRECTORY for ISO.")})
        << inside;
    EXPECT_FALSE(fs::exists(m_.path() / "cdmake.args")) << inside;
    EXPECT_FALSE(fs::exists(w_.path() / "iso" / "CATALOG")) << inside;
  }
  // A folder beside it whose name only begins the same is fine.
  fs::create_directory(w_.path() / "isos");
  desktop_.folderAnswers.push_back((w_.path() / "isos").string());
  Page().m_isoDirButton->click();
  box_.texts.clear();
  Generate();
  EXPECT_EQ(Texts(), std::vector<QString>{"ISO finished!"});
}

// Links planted as the catalog and the book list are replaced, never written
// through; a label holding "/" still gets its book list.
TEST_F(GenerateTest, CatalogAndBooklistNeverWriteThroughLinks) {
  Ready();
  StandInTool("cdmake", kMakesImage);
  testsupport::TempDir outside;
  const std::string victim = outside.Write("victim", "not ours");
  fs::create_symlink(victim, w_.path() / "iso" / "CATALOG");
  fs::create_symlink(victim, w_.path() / "a_b c.txt");
  Page().m_labelEdit->setText("a/b c");
  Generate();
  EXPECT_EQ(Texts(), std::vector<QString>{"ISO finished!"});
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "not ours");
  EXPECT_FALSE(fs::is_symlink(w_.path() / "iso" / "CATALOG"));
  EXPECT_EQ(testsupport::ReadFileBytes(w_.path() / "iso" / "CATALOG").size(), 336u);
  EXPECT_FALSE(fs::is_symlink(w_.path() / "a_b c.txt"));
  EXPECT_EQ(testsupport::ReadFileBytes(w_.path() / "a_b c.txt"), std::string("Group 1:") + kList1);
  EXPECT_EQ(RecordedArguments("cdmake").at(1), "a/b c");
}

// Nothing is written into or imaged from a staging folder that is a symbolic
// link, iso/ itself or one of its groups: the catalog behind it stays and the
// image tool is not run.
TEST_F(GenerateTest, LinkedStagingFoldersAreNeverWrittenOrImaged) {
  Ready();
  StandInTool("cdmake", kMakesImage);
  testsupport::TempDir outside;
  const std::string catalog = outside.Write("root/CATALOG", "not ours");
  outside.Write("shelf/START", "not ours");
  fs::create_directory(outside.path() / "images");
  desktop_.folderAnswers.push_back((outside.path() / "images").string());
  Page().m_isoDirButton->click();

  fs::remove_all(w_.path() / "iso" / "GROUP1");
  fs::create_directory_symlink(outside.path() / "shelf", w_.path() / "iso" / "GROUP1");
  Generate();
  EXPECT_EQ(Texts(), std::vector<QString>{QString::fromStdString(LinkedFolderMessage(W() + "iso/GROUP1"))});
  EXPECT_FALSE(fs::exists(w_.path() / "iso" / "CATALOG"));

  box_.texts.clear();
  fs::remove_all(w_.path() / "iso");
  fs::create_directory_symlink(outside.path() / "root", w_.path() / "iso");
  Generate();
  EXPECT_EQ(Page().WriteCatalog(), 0);
  const QString linked = QString::fromStdString(LinkedFolderMessage(W() + "iso"));
  EXPECT_EQ(Texts(), (std::vector<QString>{linked, linked}));
  EXPECT_EQ(testsupport::ReadFileBytes(catalog), "not ours");
  EXPECT_EQ(testsupport::ReadFileBytes(outside.path() / "shelf" / "START"), "not ours");
  EXPECT_FALSE(fs::exists(m_.path() / "cdmake.args"));
  EXPECT_TRUE(fs::is_empty(outside.path() / "images"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(outside.path() / "root")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"CATALOG"});  // no temporary file either
}

// The image tool is never taken from the working folder.
TEST_F(GenerateTest, ToolsInTheWorkingFolderAreNeverRun) {
  Ready();
  for (const char* tool : {"cdmake", "cdrecord"}) {
    const std::string path = w_.Write(tool, "#!/bin/sh\ntouch \"$PWD/ran\"\n: > \"$3\"\n");
    ::chmod(path.c_str(), 0755);
  }
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ("::.:" + oldPath).c_str(), 1);
  Generate();
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(Texts(), std::vector<QString>{"CreateProcess failed."});
  EXPECT_FALSE(fs::exists(w_.path() / "ran"));
}

TEST_F(GenerateTest, ToolFailuresAreReported) {
  struct Case { const char* body; const char* message; };
  const Case cases[] = {
      {nullptr, "CreateProcess failed."},  // no cdmake in M, W or PATH
      {"exit 3", "ISO generation failed: no image was written. Check the ISO directory and the file name."},
      {"exit 0", "ISO generation failed: no image was written. Check the ISO directory and the file name."},
  };
  Ready();
  for (const Case& c : cases) {
    fs::remove(m_.path() / "cdmake");
    if (c.body) StandInTool("cdmake", c.body);
    box_.texts.clear();
    Generate();
    EXPECT_EQ(Texts(), std::vector<QString>{c.message}) << (c.body ? c.body : "missing");
    EXPECT_FALSE(fs::exists(w_.path() / (DateLabel() + ".txt")));
  }
  // Nothing to burn: not even an image an earlier run left at that path.
  w_.Write("myIso.iso", "old image");
  StandInTool("cdmake", "exit 3");
  Generate();
  EXPECT_EQ(Page().m_isoPath, "");
  SelectWriter("0,1,0");
  box_.texts.clear();
  Burn();
  EXPECT_EQ(Texts(), std::vector<QString>{"ISO file doesn't exist yet!"});
}

// A group whose compile failed stays uncompiled: its box stays off, GENERATE
// ISO with nothing else compiled does nothing, and with another group compiled
// the catalog, the image's staging tree and the book list hold that group only.
TEST_F(GenerateTest, FailedCompileKeepsTheGroupOffTheImage) {
  w_.Write("cdinfo.txt", "");
  w_.Write("GROUP1/alpha.txt", "first book");
  w_.Write("GROUP2/beta.txt", "second book");
  StandInTool("bindry", "case \"$1\" in */GROUP2/) echo partial > \"$2\"; exit 3 ;; esac\n"
                        "echo bound > \"$2\"");
  StandInTool("cdmake", kMakesImage);
  MakeSheet();
  const auto compile = [&](int index) {
    sheet_->setCurrentIndex(index);
    sheet_->GroupPage(index).OnCompile();
  };

  compile(1);
  ASSERT_EQ(Texts(), std::vector<QString>{
      "Compile failed: the book compiler reported an error. The books were kept."});
  ASSERT_EQ(sheet_->GroupPage(1).m_isCompiled, 0);
  box_.texts.clear();
  ShowPage();
  EXPECT_FALSE(Page().m_groupCheck[1]->isEnabled());
  EXPECT_FALSE(Page().m_groupCheck[1]->isChecked());
  Generate();
  EXPECT_TRUE(Texts().empty());
  EXPECT_FALSE(fs::exists(m_.path() / "cdmake.args"));
  EXPECT_FALSE(fs::exists(w_.path() / "iso" / "CATALOG"));
  EXPECT_FALSE(fs::exists(w_.path() / (DateLabel() + ".txt")));

  compile(0);
  ASSERT_EQ(sheet_->GroupPage(0).m_isCompiled, 1);
  box_.texts.clear();
  ShowPage();
  EXPECT_TRUE(Page().m_groupCheck[0]->isChecked());
  EXPECT_FALSE(Page().m_groupCheck[1]->isEnabled());
  EXPECT_EQ(Page().m_booksEdit->text(), "0001");
  Generate();
  EXPECT_EQ(Texts(), std::vector<QString>{"ISO finished!"});
  const std::string catalog = testsupport::ReadFileBytes(w_.path() / "iso" / "CATALOG");
  ASSERT_EQ(catalog.size(), 336u);
  EXPECT_EQ(catalog[1], 1);
  EXPECT_EQ(catalog.substr(16, 40), std::string("\x01\0Group 1", 9) + std::string(23, '\0') + "GROUP1" + std::string(2, '\0'));
  EXPECT_EQ(catalog.substr(56), std::string(280, '\0'));
  EXPECT_EQ(testsupport::ReadFileBytes(w_.path() / "iso" / "GROUP1" / "START"), "bound\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(w_.path() / "iso" / "GROUP2" / "START")));
  EXPECT_FALSE(fs::exists(w_.path() / "Group2.txt"));
  const std::string booklist = testsupport::ReadFileBytes(w_.path() / (DateLabel() + ".txt"));
  EXPECT_EQ(booklist, "Group 1:" + testsupport::ReadFileBytes(w_.path() / "Group1.txt"));
  // The failed group's books are where they were.
  EXPECT_EQ(testsupport::ReadFileBytes(w_.path() / "GROUP2" / "beta.txt"), "second book");
}

TEST_F(GenerateTest, BurnChecksWriterThenImage) {
  Ready();
  StandInTool("cdrecord", "exit 0");
  Burn();
  EXPECT_EQ(Texts(), std::vector<QString>{"Please select CDR Drive"});

  // Second character not a comma: silent, even with no image.
  box_.texts.clear();
  SelectWriter("10,0,0");
  Burn();
  EXPECT_TRUE(Texts().empty());

  // An image from an earlier run does not count.
  w_.Write("myIso.iso", "old");
  SelectWriter("0,1,0");
  Burn();
  EXPECT_EQ(Texts(), std::vector<QString>{"ISO file doesn't exist yet!"});
  EXPECT_FALSE(fs::exists(m_.path() / "cdrecord.args"));
}

TEST_F(GenerateTest, BurnPassesAddressOptionsAndImage) {
  Ready();
  StandInTool("cdmake", kMakesImage);
  Generate();
  struct Case { QString writer; const char* body; std::string dev; const char* message; };
  const Case cases[] = {
      {"0,1,0", "sleep 0.2", "dev=0,1,0", "Burn finished!"},
      {"1,10,0", "exit 0", "dev=1,10,", "Burn finished!"},
      {"0,1,0", "exit 1", "dev=0,1,0", "Write to CDR failed"},  // no disc, write error
  };
  for (const Case& c : cases) {
    StandInTool("cdrecord", c.body);
    SelectWriter(c.writer);
    box_.texts.clear();
    Burn();
    EXPECT_EQ(Texts(), std::vector<QString>{c.message}) << c.body;
    EXPECT_EQ(RecordedArguments("cdrecord"),
              (Args{c.dev, "-multi", "-v", "speed=2", W() + "myIso.iso"}));
    EXPECT_EQ(Page().m_burnProgress->value(), 0);
    EXPECT_EQ(Page().m_burnProgress->maximum(), 100);
  }

  // The image removed meanwhile, then no burn tool at all.
  fs::remove(w_.path() / "myIso.iso");
  box_.texts.clear();
  Burn();
  EXPECT_EQ(Texts(), std::vector<QString>{"ISO file doesn't exist yet!"});
  w_.Write("myIso.iso", "image");
  fs::remove(m_.path() / "cdrecord");
  box_.texts.clear();
  Burn();
  EXPECT_EQ(Texts(), std::vector<QString>{"Write to CDR failed"});
}

}  // namespace
}  // namespace libravo
