// A group page driven offscreen: drops, "<--", DIRECTORY, DELETE, opening,
// MAX SIZE, COMPILE with stand-in compilers, CLR and the group list file.
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "builder/group/folder_tree.h"
#include "gui_fixture.h"

namespace libravo {
namespace {

namespace fs = std::filesystem;

class GroupPageTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Open();
    page = &Page(0);
  }

  void Drop(const std::vector<std::string>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
    data->setUrls(urls);
    // A drop follows the drag entering the page, as from the desktop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &drop);
    delete data;
  }

  std::vector<std::string> Listed(const QListWidget* list) const {
    std::vector<std::string> titles;
    for (int i = 0; i < list->count(); ++i) titles.push_back(list->item(i)->text().toStdString());
    return titles;
  }

  std::vector<std::string> GroupFiles(int n = 1) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(w.path() / ("GROUP" + std::to_string(n)))) {
      names.push_back(e.path().filename().native());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string Src(const std::string& name, const std::string& bytes) { return src.Write(name, bytes); }

  CPropertyPage1* page = nullptr;
};

TEST_F(GroupPageTest, DroppedFilesAreCopiedUnderNormalisedNames) {
  Drop({Src("chapter.one.txt", "1"), Src("a.b", "2"), Src("notes.doc", "3"), Src("-rf.txt", "4"),
        Src("it's \"q\".txt", "5"), Src("\xe6\x97\xa5\xe6\x9c\xac.txt", "6")});
  EXPECT_EQ(GroupFiles(), (std::vector<std::string>{"-rf.txt", "A.b", "Chapter one.txt", "It's \"q\".txt",
                                                    "Notes.doc", "\xe6\x97\xa5\xe6\x9c\xac.txt"}));
  // Only the .txt books are listed, sorted.
  EXPECT_EQ(Listed(page->m_bookList),
            (std::vector<std::string>{"-rf", "Chapter one", "It's \"q\"", "\xe6\x97\xa5\xe6\x9c\xac"}));
  EXPECT_EQ(page->m_filesEdit->text(), " 004");
  EXPECT_EQ(page->m_totalSizeEdit->text(), "          4");
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(GroupPageTest, DroppedFolderAddsItsOwnBooksOnlyAndExistingBooksStay) {
  fs::create_directories(src.path() / "shelf" / "sub");
  src.Write("shelf/one.txt", "new");
  src.Write("shelf/Two.TXT", "22");
  src.Write("shelf/sub/deep.txt", "x");
  w.Write("GROUP1/One.txt", "old");
  fs::create_directory_symlink(src.path() / "loop", src.path() / "loop");  // a link to itself
  Drop({src.path().native() + "/shelf", src.path().native() + "/loop"});
  EXPECT_EQ(GroupFiles(), (std::vector<std::string>{"One.txt", "Two.TXT"}));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "GROUP1" / "One.txt"), "old");
}

TEST_F(GroupPageTest, InvalidUtf8NamesAreCopiedAndCompiled) {
  const std::string name = "\xff\xfe.bad.txt";
  page->OnDropFiles({Src(name, "bytes")});
  EXPECT_EQ(GroupFiles(), std::vector<std::string>{"\xff\xfe bad.txt"});
  fs::copy_file(SCRIVO_SOURCE_DIR "/tools/bindry", m.path() / "bindry");
  page->m_compileClearsList->setChecked(false);
  page->OnCompile();
  const std::string start = testsupport::ReadFileBytes(w.path() / "iso" / "GROUP1" / "START");
  EXPECT_EQ(start, "BINDRY2\n1\n10 5\n\xff\xfe bad.txtDATA\nbytesEND\n");
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "Group1.txt"),
            " 001 books\r\n          5 bytes\r\n\xff\xfe bad\r\n          5\r\n");
}

TEST_F(GroupPageTest, MaxSizeLimitsAddingAndResetsOnActivation) {
  w.Write("GROUP1/Listed.txt", std::string(600000, 'x'));
  page->RefreshBookList();
  page->m_maxSizeSpin->setValue(1);
  Drop({Src("big.txt", std::string(500000, 'y'))});
  EXPECT_EQ(Texts(), std::vector<std::string>{"This operation would exceed the MAX SIZE group limit"});
  EXPECT_FALSE(fs::exists(w.path() / "GROUP1" / "Big.txt"));

  Drop({Src("fits.txt", std::string(400000, 'z'))});  // exactly 1,000,000 in all
  EXPECT_TRUE(fs::exists(w.path() / "GROUP1" / "Fits.txt"));
  EXPECT_EQ(page->m_totalSizeEdit->text(), "  1,000,000");

  sheet->setCurrentIndex(3);
  sheet->setCurrentIndex(0);
  EXPECT_EQ(page->m_maxSizeSpin->value(), 25);
}

TEST_F(GroupPageTest, DeleteAndOpenWorkOnTheSelectedBooks) {
  for (const char* n : {"Zed.txt", "Alpha.txt", "Mid.txt"}) w.Write(std::string("GROUP1/") + n, n);
  page->RefreshBookList();
  page->OnDelete();
  page->OnBookListDblClk();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"No books selected!!!", "No books selected!!!"}));

  // The list is sorted differently from the scan; each line finds its own file.
  page->m_bookList->item(0)->setSelected(true);  // Alpha
  page->m_bookList->item(2)->setSelected(true);  // Zed
  page->OnBookListDblClk();
  ASSERT_EQ(desktop.opened.size(), 2u);
  std::vector<std::string> opened{desktop.opened[0].path, desktop.opened[1].path};
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{w_dir + "GROUP1/Alpha.txt", w_dir + "GROUP1/Zed.txt"}));
  page->OnDelete();
  EXPECT_EQ(GroupFiles(), std::vector<std::string>{"Mid.txt"});
  EXPECT_EQ(Listed(page->m_bookList), std::vector<std::string>{"Mid"});
}

TEST_F(GroupPageTest, DirectoryAddsSubFoldersTooAndCancelAddsNothing) {
  fs::create_directories(src.path() / "lib" / "sub");
  src.Write("lib/top.txt", "t");
  src.Write("lib/sub/inner.txt", "i");
  const std::string before = page->m_lastFolder;
  page->OnDirectory();  // cancelled
  EXPECT_EQ(page->m_lastFolder, before);
  EXPECT_TRUE(GroupFiles().empty());

  desktop.folderAnswers.push_back(src.path().native() + "/lib");
  page->OnDirectory();
  EXPECT_EQ(desktop.folderPromptsStartedAt.back(), before);
  EXPECT_EQ(page->m_lastFolder, src.path().native() + "/lib/");
  EXPECT_EQ(GroupFiles(), (std::vector<std::string>{"Inner.txt", "Top.txt"}));
}

TEST_F(GroupPageTest, TreeListsFoldersAndAddsTheSelectedOne) {
  fs::create_directories(src.path() / "b-shelf" / "inner");
  fs::create_directories(src.path() / "a-shelf");
  fs::create_directories(src.path() / ".hidden");
  src.Write("b-shelf/book.txt", "b");
  src.Write("b-shelf/inner/deep.txt", "d");
  CFolderTree* tree = page->m_tree;
  QTreeWidgetItem* volume = tree->AddVolumeItem(src.path().native(), 1);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(tree->ItemPath(volume), src.path().native());
  tree->OnItemExpanded(volume);
  ASSERT_EQ(volume->childCount(), 2);
  EXPECT_EQ(volume->child(0)->text(0), "a-shelf");
  EXPECT_EQ(volume->child(1)->text(0), "b-shelf");
  EXPECT_EQ(volume->child(0)->childCount(), 0);
  EXPECT_EQ(volume->child(1)->childCount(), 1);  // placeholder: it has a sub-folder
  EXPECT_EQ(tree->ItemPath(volume->child(1)), src.path().native() + "/b-shelf");

  tree->setCurrentItem(volume->child(1));
  page->OnAddFromTree();
  EXPECT_EQ(GroupFiles(), std::vector<std::string>{"Book.txt"});  // not the sub-folder's

  fs::remove_all(src.path() / "a-shelf");
  tree->OnItemExpanded(volume->child(0));  // vanished: dropped from the tree
  EXPECT_EQ(volume->childCount(), 1);

  tree->setCurrentItem(tree->topLevelItem(0));  // "My Computer" is no folder
  page->OnAddFromTree();
  EXPECT_EQ(GroupFiles(), std::vector<std::string>{"Book.txt"});
}

TEST_F(GroupPageTest, CompileWritesTheGroupListAndClearsTheBooks) {
  ProgramInM("bindry", "printf '%s|%s' \"$1\" \"$2\" > \"$2\"");
  w.Write("GROUP1/Alpha.txt", std::string(1234, 'a'));
  w.Write("GROUP1/Beta.txt", std::string(56, 'b'));
  page->RefreshBookList();
  page->OnCompile();

  EXPECT_EQ(Texts(), std::vector<std::string>{"Compile completed!"});
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso/GROUP1/START"),
            w_dir + "GROUP1/|" + w_dir + "iso/GROUP1/START");
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "Group1.txt"),
            " 002 books\r\n      1,290 bytes\r\nBeta\r\n         56\r\nAlpha\r\n      1,234\r\n");
  EXPECT_EQ(page->m_isCompiled, 1);
  EXPECT_EQ(page->m_compiledSize, 1290u);
  EXPECT_EQ(page->m_compiledCount, 2);
  EXPECT_EQ(Listed(page->m_compiledList), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(page->m_compiledFilesEdit->text(), " 002");
  EXPECT_EQ(page->m_compiledSizeEdit->text(), "      1,290");
  // "Compile Clears List": the books are gone, the compiled state stays.
  EXPECT_TRUE(GroupFiles().empty());
  EXPECT_EQ(page->m_bookList->count(), 0);
  EXPECT_EQ(page->m_progress->value(), page->m_progress->maximum());

  page->OnCompile();  // no books: nothing happens
  EXPECT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(page->m_isCompiled, 1);

  page->OnClear();
  EXPECT_EQ(page->m_isCompiled, 0);
  EXPECT_FALSE(fs::exists(w.path() / "iso/GROUP1/START"));
  EXPECT_FALSE(fs::exists(w.path() / "Group1.txt"));
  EXPECT_EQ(page->m_compiledList->count(), 0);
  EXPECT_EQ(page->m_compiledFilesEdit->text(), "0");
  EXPECT_EQ(page->m_compiledSize, 1290u);  // kept for the CD image page
  page->OnClear();  // uncompiled: nothing changes
  EXPECT_EQ(messages.texts.size(), 1u);
}

TEST_F(GroupPageTest, RecompileWithoutClearingClearsFirst) {
  ProgramInM("bindry", "test -e \"$2\" && exit 1; echo new > \"$2\"");
  w.Write("GROUP1/Book.txt", "x");
  page->RefreshBookList();
  page->m_compileClearsList->setChecked(false);
  page->OnCompile();
  ASSERT_EQ(page->m_isCompiled, 1);
  page->OnCompile();
  EXPECT_EQ(page->m_isCompiled, 1);
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso/GROUP1/START"), "new\n");
  EXPECT_EQ(page->m_bookList->count(), 1);
  EXPECT_TRUE(fs::exists(w.path() / "Group1.txt"));
}

TEST_F(GroupPageTest, CompilerOutcomes) {
  w.Write("GROUP1/Book.txt", std::string(2500000, 'x'));
  page->RefreshBookList();
  page->m_compileClearsList->setChecked(false);

  // No compiler anywhere.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent", 1);
  page->OnCompile();
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"CreateProcess failed."});
  EXPECT_EQ(page->m_isCompiled, 0);

  // A compiler that fails at once and writes nothing still counts as done.
  ProgramInM("bindry", "exit 3");
  messages.texts.clear();
  page->OnCompile();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Compile completed!"});
  EXPECT_EQ(page->m_isCompiled, 1);
  EXPECT_EQ(sheet->m_calibration, 10);  // quicker than the 5 polls expected
  EXPECT_TRUE(fs::exists(w.path() / "Group1.txt"));

  // A slow one (6 or 7 polls of 500 ms) recalibrates: 6 * 1,000,000 / 2,500,000 = 2, times 20.
  ProgramInM("bindry", "sleep 3.2; echo done > \"$2\"");
  page->OnCompile();
  EXPECT_EQ(sheet->m_calibration, 40);
  EXPECT_EQ(page->m_progress->maximum(), 5);
  EXPECT_EQ(page->m_progress->value(), 5);
}

TEST_F(GroupPageTest, GroupDirectoryThatIsNoFolderListsAndCopiesNothing) {
  fs::remove_all(w.path() / "GROUP1");
  w.Write("GROUP1", "a file where the group folder should be");
  page->RefreshBookList();
  Drop({Src("book.txt", "b")});
  EXPECT_EQ(page->m_bookList->count(), 0);
  EXPECT_EQ(page->m_filesEdit->text(), " 000");
  page->OnCompile();  // no books: nothing happens
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "GROUP1"), "a file where the group folder should be");
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(GroupPageTest, GroupListThatCannotBeWrittenStillCompletes) {
  ProgramInM("bindry", "exit 0");
  fs::create_directory(w.path() / "Group1.txt");  // a folder where the list file goes
  w.Write("GROUP1/Book.txt", "x");
  page->RefreshBookList();
  page->OnCompile();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Failure in file list write", "Compile completed!"}));
  EXPECT_EQ(page->m_isCompiled, 1);
}

}  // namespace
}  // namespace libravo
