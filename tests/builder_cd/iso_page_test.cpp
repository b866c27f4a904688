// The CD image page: writer list, activation, group selection, catalog and book list.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QFontInfo>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>

#include "builder/cd/iso_rules.h"
#include "tests/builder_cd/iso_page_fixture.h"

namespace libravo {
namespace {

namespace fs = std::filesystem;

// Group list bodies for FakeCompiled; the booklist test expects them copied unchanged after each
// group's name prefix.
const char kList2[] = " 003 books\r\n      1,000 bytes\r\nC\r\n        100\r\n";
const char kList5[] = " 004 books\r\n      2,000 bytes\r\nD\r\n        200\r\n";
const char kList7[] = " 005 books\r\n      3,000 bytes\r\nE\r\n        300\r\n";

TEST_F(IsoPageTest, InitialisationFillsLabelFileNameDirectoryAndSortedWriters) {
  std::string cdinfo = "scsibus0:\nCD-ROM line at the start is no writer\n";
  // Writers are written 9 down to 0, so the page keeps the first eight (9 to 2) and must sort them
  // itself.
  for (int i = 9; i >= 0; --i) cdinfo += "\t0," + std::to_string(i) + ",0\t  " + std::to_string(i) + ") 'ACME' Removable CD-ROM\n";
  w_.Write("cdinfo.txt", cdinfo);
  MakeSheet();
  ShowPage();
  CPropertyPageIso& page = Page();

  // The expected label comes from the same cd::DateLabel call with today's date, so the test holds
  // on any day.
  const QDate today = QDate::currentDate();
  EXPECT_EQ(page.m_cdLabel, cd::DateLabel(today.year(), today.month(), today.day()));
  EXPECT_EQ(page.m_labelEdit->text().toStdString(), page.m_cdLabel);
  EXPECT_EQ(page.m_isoFileNameEdit->text(), "myIso.iso");
  EXPECT_EQ(page.m_isoDirEdit->text().toStdString(), W());
  EXPECT_EQ(page.m_labelEdit->maxLength(), 30);
  EXPECT_EQ(page.m_groupName[7]->maxLength(), 30);

  // The first eight lines of the file (writers 9..2), sorted, nothing selected.
  ASSERT_EQ(page.m_driveSelector->count(), 8);
  EXPECT_EQ(page.m_driveNames.size(), 8u);
  // Each entry is its line with all whitespace removed: "\t0,2,0\t  2) 'ACME' Removable CD-ROM"
  // becomes "0,2,02)'ACME'RemovableCD-ROM".
  EXPECT_EQ(page.m_driveSelector->itemText(0), "0,2,02)'ACME'RemovableCD-ROM");
  EXPECT_EQ(page.m_driveSelector->itemText(7), "0,9,09)'ACME'RemovableCD-ROM");
  EXPECT_EQ(page.m_driveSelector->currentIndex(), -1);
  EXPECT_TRUE(page.m_burnButton->isEnabled());
}

TEST_F(IsoPageTest, BurnButtonFollowsTheWriterFile) {
  // present says whether cdinfo.txt exists, text is its content, enabled and items are the
  // expected burn button state and writer count.
  struct Case { bool present; std::string text; bool enabled; int items; };
  const Case cases[] = {
      {false, "", true, 0},                              // no file: left enabled
      {true, "", false, 0},                              // a file without writers
      {true, std::string(5000, '\xff'), false, 0},  // one long binary line
      {true, "0,1,0 CD-ROM\n", true, 1},
  };
  for (const Case& c : cases) {
    fs::remove(w_.path() / "cdinfo.txt");
    if (c.present) w_.Write("cdinfo.txt", c.text);
    MakeSheet();
    // Dropped so that Page() builds a page against the sheet just made, not the one from the last
    // case.
    ownPage_.reset();
    ShowPage();
    EXPECT_EQ(Page().m_burnButton->isEnabled(), c.enabled) << c.text;
    EXPECT_EQ(Page().m_driveSelector->count(), c.items);
  }
  // Not one of the cases, including the binary line, raises a message box.
  EXPECT_TRUE(Texts().empty());
}

TEST_F(IsoPageTest, ActivationCopiesCompiledGroupsAndTotals) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  FakeCompiled(2, 3, 1000, kList2);
  // 3 + 999 + 232 = 1234 books, which the four-place books box shows as "0234".
  FakeCompiled(5, 999, 2'000'000, kList5);
  FakeCompiled(7, 232, 3000, kList7);
  // Group 1 is not compiled, so its 5555 bytes show in its own box but stay out of the total: 1000
  // + 2,000,000 + 3000 = 2,004,000.
  sheet_->GroupPage(0).m_compiledSize = 5555;  // discarded compile: size still shown
  ShowPage();
  CPropertyPageIso& page = Page();

  EXPECT_EQ(page.m_booksEdit->text(), "0234");  // 1234 books
  EXPECT_EQ(page.m_totalSizeEdit->text(), "  2,004,000");
  EXPECT_EQ(page.m_groupSizeEdit[0]->text(), "      5,555");
  EXPECT_EQ(page.m_groupSizeEdit[1]->text(), "      1,000");
  // A group that was never compiled shows eleven blanks, the width of the size boxes.
  EXPECT_EQ(page.m_groupSizeEdit[2]->text(), QString(11, ' '));
  for (int n = 1; n <= 8; ++n) {
    const bool compiled = n == 2 || n == 5 || n == 7;
    EXPECT_EQ(page.m_groupCheck[n - 1]->isEnabled(), compiled) << n;
    EXPECT_EQ(page.m_groupCheck[n - 1]->isChecked(), compiled) << n;
  }
}

TEST_F(IsoPageTest, CatalogOfThreeGroupsWithOneTypedName) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  FakeCompiled(2, 3, 1000, kList2);
  FakeCompiled(5, 4, 2000, kList5);
  FakeCompiled(7, 5, 3000, kList7);
  ShowPage();
  CPropertyPageIso& page = Page();
  page.m_groupName[4]->setText("Novels");
  // A name this short is replaced by the default "Group 7".
  page.m_groupName[6]->setText("ab");  // too short: default name
  ASSERT_EQ(page.WriteCatalog(), 1);

  // The catalog is 336 bytes: a header of 16 bytes, then eight 40-byte entries at 16, 56, 96 and
  // on; byte 1 holds the number of selected groups.
  const std::string catalog = testsupport::ReadFileBytes(w_.path() / "iso" / "CATALOG");
  ASSERT_EQ(catalog.size(), 336u);
  EXPECT_EQ(catalog[1], 3);
  // Each entry holds its 1-based place, a zero, the name padded with zeros to 30 bytes, and the
  // folder name padded to 8.
  EXPECT_EQ(catalog.substr(16, 40), std::string("\x01\0Group 2", 9) + std::string(23, '\0') + "GROUP2" + std::string(2, '\0'));
  EXPECT_EQ(catalog.substr(56, 40), std::string("\x02\0Novels", 8) + std::string(24, '\0') + "GROUP5" + std::string(2, '\0'));
  EXPECT_EQ(catalog.substr(96, 40), std::string("\x03\0Group 7", 9) + std::string(23, '\0') + "GROUP7" + std::string(2, '\0'));
  EXPECT_EQ(catalog.substr(136), std::string(200, '\0'));
  EXPECT_EQ(page.m_selectedCount, 3);
}

TEST_F(IsoPageTest, JapaneseNameGoesToTheCatalogAsCp932) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  FakeCompiled(1, 1, 10, kList2);
  ShowPage();
  Page().m_groupName[0]->setText(QString::fromUtf8("日本語"));
  ASSERT_EQ(Page().WriteCatalog(), 1);
  const std::string catalog = testsupport::ReadFileBytes(w_.path() / "iso" / "CATALOG");
  // The name field starts at 18, two bytes into the first entry; the encoded name fills six bytes
  // and a zero ends it.
  EXPECT_EQ(catalog.substr(18, 7), std::string("\x93\xfa\x96\x7b\x8c\xea\0", 7));
}

// Sizes are 64-bit: two groups of three thousand million bytes total six
// thousand million, shown in full.
TEST_F(IsoPageTest, TotalsAreSixtyFourBit) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  // Each size passes the 32-bit range; their 6,000,000,000 sum needs thirteen characters, more
  // than the eleven-wide boxes.
  FakeCompiled(1, 1, 3'000'000'000u, "list");
  FakeCompiled(2, 1, 3'000'000'000u, "list");
  ShowPage();
  EXPECT_EQ(Page().m_selectedSize, 6'000'000'000u);
  EXPECT_EQ(Page().m_totalSizeEdit->text(), "6,000,000,000");
  EXPECT_EQ(Page().m_groupSizeEdit[0]->text(), "3,000,000,000");
}

// The number boxes use the group pages' fixed font; the bars are progress bars
// that read as such while idle.
TEST_F(IsoPageTest, NumberBoxesUseTheFixedFontAndBarsAreBars) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  ShowPage();
  CPropertyPageIso& page = Page();
  const QFont fixed = sheet_->GroupPage(0).m_totalSizeEdit->font();
  // Each number box must carry the group page's font, and that font must really be fixed pitch.
  for (QLineEdit* box : {page.m_totalSizeEdit, page.m_booksEdit, page.m_groupSizeEdit[0], page.m_groupSizeEdit[7]}) {
    EXPECT_EQ(box->font(), fixed) << box->objectName().toStdString();
    EXPECT_TRUE(QFontInfo(box->font()).fixedPitch()) << box->objectName().toStdString();
  }
  for (const char* name : {"isoProgress", "burnProgress"}) {
    auto* bar = page.findChild<QProgressBar*>(QLatin1String(name));
    ASSERT_NE(bar, nullptr) << name;
    EXPECT_TRUE(bar->isTextVisible()) << name;
    EXPECT_EQ(bar->text(), "0%") << name;
    // No line edit may share the bar's object name, so the name resolves only to the progress bar.
    EXPECT_EQ(page.findChild<QLineEdit*>(QLatin1String(name)), nullptr) << name;
  }
}

TEST_F(IsoPageTest, CatalogThatCannotBeWrittenIsReported) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  ShowPage();
  // Without the iso folder the catalog file cannot be created, so WriteCatalog gives 0 and shows
  // one message.
  fs::remove_all(w_.path() / "iso");
  EXPECT_EQ(Page().WriteCatalog(), 0);
  EXPECT_EQ(Texts(), std::vector<QString>{"Failure in catalog write"});
}

TEST_F(IsoPageTest, UncheckingTakesTheGroupOffAndDiscardsItsCompile) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  FakeCompiled(2, 3, 1000, kList2);
  FakeCompiled(5, 4, 2000, kList5);
  ShowPage();
  CPropertyPageIso& page = Page();

  // Unchecking group 2 drops its 3 books, leaving group 5's 4, clears its compiled flag and
  // deletes both its group list and its staged START.
  page.m_groupCheck[1]->click();
  EXPECT_FALSE(page.m_groupCheck[1]->isChecked());
  EXPECT_FALSE(page.m_groupCheck[1]->isEnabled());
  EXPECT_EQ(page.m_selectedBooks, 4);
  EXPECT_EQ(page.m_booksEdit->text(), "0004");
  EXPECT_EQ(sheet_->GroupPage(1).m_isCompiled, 0);
  EXPECT_FALSE(fs::exists(w_.path() / "Group2.txt"));
  EXPECT_FALSE(fs::exists(w_.path() / "iso" / "GROUP2" / "START"));
  // The other group is untouched; the next activation shows group 2 unavailable.
  EXPECT_TRUE(fs::exists(w_.path() / "Group5.txt"));
  // Activating again reads the cleared compile, so group 2 stays unavailable and the total is
  // still 4.
  ShowPage();
  EXPECT_FALSE(page.m_groupCheck[1]->isEnabled());
  EXPECT_EQ(page.m_booksEdit->text(), "0004");
}

TEST_F(IsoPageTest, CreateBooklistUsesTheDateLabelUntilAnImageIsMade) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  FakeCompiled(2, 3, 1000, kList2);
  FakeCompiled(5, 4, 2000, kList5);
  ShowPage();
  CPropertyPageIso& page = Page();
  page.m_groupName[4]->setText("Novels");
  page.m_labelEdit->setText("Typed label");  // not read by Create Booklist

  page.m_booklistButton->click();
  const std::string name = page.m_cdLabel + ".txt";
  // A group with a typed name gets "Name:" in front of its default "Group n:" prefix; one without
  // a typed name gets only the default.
  EXPECT_EQ(testsupport::ReadFileBytes(w_.path() / name),
            std::string("Group 2:") + kList2 + "Novels:Group 5:" + kList5);
  ASSERT_EQ(desktop_.opened.size(), 1u);
  EXPECT_EQ(desktop_.opened[0].path, W() + name);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(IsoPageTest, CreateBooklistWithoutGroupListsFails) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  ShowPage();
  // With no compiled group there are no group lists, so the button shows an error and opens
  // nothing.
  Page().m_booklistButton->click();
  EXPECT_EQ(Texts(), std::vector<QString>{"Error:Failed to generate List"});
  EXPECT_TRUE(desktop_.opened.empty());
}

TEST_F(IsoPageTest, HelpOpensTopicH09) {
  w_.Write("cdinfo.txt", "");
  MakeSheet();
  ShowPage();
  Page().WinHelp();
  ASSERT_EQ(desktop_.opened.size(), 1u);
  // Help opens the page in M's help folder at fragment H09.
  EXPECT_EQ(desktop_.opened[0].fragment, "H09");
  EXPECT_EQ(desktop_.opened[0].path, M() + "help/LIBRAVO HELP.htm");
}

}  // namespace
}  // namespace libravo
