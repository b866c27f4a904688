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

#include "builder/app/work_layout.h"
#include "builder/group/file_record_list.h"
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

  // Drops file URLs as a file manager sends them: every byte of the name
  // percent-encoded, so names that are not UTF-8 arrive exactly.
  void Drop(const std::vector<std::string>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& p : paths)
      urls << QUrl::fromEncoded("file://" + QByteArray::fromStdString(p).toPercentEncoding("/"));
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
  Drop({Src(name, "bytes")});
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

// A book that arrives while the compiler runs (what --refresh is for) was not
// handed to it: it is neither listed as compiled nor cleared.
TEST_F(GroupPageTest, BookArrivingDuringCompileIsKeptAndNotListed) {
  ProgramInM("bindry", "ls \"$1\" > \"$2\"; echo late > \"$1/Gamma.txt\"");
  w.Write("GROUP1/Alpha.txt", std::string(1234, 'a'));
  w.Write("GROUP1/Beta.txt", std::string(56, 'b'));
  page->RefreshBookList();
  page->OnCompile();

  EXPECT_EQ(Texts(), std::vector<std::string>{"Compile completed!"});
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso/GROUP1/START"), "Alpha.txt\nBeta.txt\n");
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "Group1.txt"),
            " 002 books\r\n      1,290 bytes\r\nBeta\r\n         56\r\nAlpha\r\n      1,234\r\n");
  EXPECT_EQ(Listed(page->m_compiledList), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(GroupFiles(), std::vector<std::string>{"Gamma.txt"});
  EXPECT_EQ(Listed(page->m_bookList), std::vector<std::string>{"Gamma"});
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

// A compiler that fails, is killed or leaves no compiled book has compiled
// nothing: every book stays (Compile Clears List checked or not), no list is
// written and the group is as it was.
TEST_F(GroupPageTest, FailedCompileKeepsEveryBook) {
  w.Write("GROUP1/Alpha.txt", "a");
  w.Write("GROUP1/sub/Beta.txt", "b");
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"echo partial > \"$2\"; exit 3", "Compile failed: the book compiler reported an error. The books were kept."},
      {"echo partial > \"$2\"; kill -9 $$", "Compile failed: the book compiler was stopped before it ended. The books were kept."},
      {"exit 0", "Compile failed: the book compiler wrote no compiled book (START). The books were kept."},
      {": > \"$2\"", "Compile failed: the book compiler wrote no compiled book (START). The books were kept."},
      {"ln -s \"$PWD/elsewhere\" \"$2\"; echo x > elsewhere",
       "Compile failed: the book compiler wrote no compiled book (START). The books were kept."},
  };
  for (const Case& c : cases) {
    ProgramInM("bindry", c.body);
    messages.texts.clear();
    page->RefreshBookList();
    page->OnCompile();
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message}) << c.body;
    EXPECT_EQ(GroupFiles(), (std::vector<std::string>{"Alpha.txt", "sub"})) << c.body;
    EXPECT_TRUE(fs::exists(w.path() / "GROUP1" / "sub" / "Beta.txt")) << c.body;
    EXPECT_EQ(page->m_bookList->count(), 2) << c.body;
    EXPECT_EQ(page->m_isCompiled, 0) << c.body;
    EXPECT_EQ(page->m_compiledList->count(), 0) << c.body;
    EXPECT_FALSE(fs::exists(fs::symlink_status(w.path() / "iso/GROUP1/START"))) << c.body;
    EXPECT_FALSE(fs::exists(w.path() / "Group1.txt")) << c.body;
  }

  // A compiled group compiled again by a failing compiler keeps its compiled
  // book, its list and its state.
  page->m_compileClearsList->setChecked(false);
  ProgramInM("bindry", "echo first > \"$2\"");
  page->OnCompile();
  ASSERT_EQ(page->m_isCompiled, 1);
  const std::string list = testsupport::ReadFileBytes(w.path() / "Group1.txt");
  ProgramInM("bindry", "echo partial > \"$2\"; exit 1");
  messages.texts.clear();
  page->OnCompile();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Compile failed: the book compiler reported an error. The books were kept."});
  EXPECT_EQ(page->m_isCompiled, 1);
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso/GROUP1/START"), "first\n");
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "Group1.txt"), list);
  EXPECT_EQ(page->m_compiledList->count(), 2);
  // Nothing is left in the staging folder but the compiled book.
  std::vector<std::string> staged;
  for (const auto& e : fs::directory_iterator(w.path() / "iso/GROUP1")) staged.push_back(e.path().filename());
  EXPECT_EQ(staged, std::vector<std::string>{"START"});

  // A compiler that leaves a folder where the book goes: the previous book
  // cannot be put back, and the page says where it is kept.
  ProgramInM("bindry", "mkdir \"$2\"; touch \"$2/x\"");
  messages.texts.clear();
  page->OnCompile();
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(w.path() / "iso/GROUP1"))
    if (e.path().filename() != "START") kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(testsupport::ReadFileBytes(kept[0]), "first\n");
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Compile failed: the book compiler wrote no compiled book (START). The books were kept.",
                         "The previous compiled book could not be put back as " + w_dir +
                             "iso/GROUP1/START (Is a directory); it is kept as " + kept[0].native() + "."}));
  EXPECT_EQ(page->m_isCompiled, 1);
  EXPECT_EQ(page->m_bookList->count(), 2);
}

TEST_F(GroupPageTest, CompilerOutcomes) {
  w.Write("GROUP1/Book.txt", std::string(2500000, 'x'));
  page->RefreshBookList();
  page->m_compileClearsList->setChecked(false);

  // No compiler anywhere; one in the working folder is never run.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent", 1);
  const std::string planted = w.Write("bindry", "#!/bin/sh\ntouch \"$PWD/ran\"; echo x > \"$2\"\n");
  fs::permissions(planted, fs::perms::owner_all);
  page->OnCompile();
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"CreateProcess failed."});
  EXPECT_EQ(page->m_isCompiled, 0);
  EXPECT_FALSE(fs::exists(w.path() / "ran"));

  // A quick compiler.
  ProgramInM("bindry", "echo done > \"$2\"");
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
  ProgramInM("bindry", "echo compiled > \"$2\"");
  fs::create_directory(w.path() / "Group1.txt");  // a folder where the list file goes
  w.Write("GROUP1/Book.txt", "x");
  page->RefreshBookList();
  page->OnCompile();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Failure in file list write", "Compile completed!"}));
  EXPECT_EQ(page->m_isCompiled, 1);
}


// Links in the group folder are no books: not listed, not counted, not bound,
// and "Compile Clears List" deletes nothing behind them, read-only or not.
TEST_F(GroupPageTest, LinkedBooksAndFoldersAreNeverListedOrDeleted) {
  const std::string far = Src("far.txt", "far away");
  Src("shelf/near.txt", "near");
  Src("shelf/locked.txt", "locked");
  fs::permissions(src.path() / "shelf" / "locked.txt", fs::perms::owner_read);
  fs::create_symlink(far, w.path() / "GROUP1" / "Far.txt");
  fs::create_directory_symlink(src.path() / "shelf", w.path() / "GROUP1" / "Shelf");
  w.Write("GROUP1/Own.txt", "own");
  fs::copy_file(SCRIVO_SOURCE_DIR "/tools/bindry", m.path() / "bindry");
  page->RefreshBookList();
  EXPECT_EQ(Listed(page->m_bookList), std::vector<std::string>{"Own"});
  EXPECT_EQ(page->m_filesEdit->text(), " 001");
  EXPECT_EQ(page->m_totalSizeEdit->text(), "          3");

  page->OnCompile();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Compile completed!"});
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso/GROUP1/START"), "BINDRY2\n1\n7 3\nOwn.txtDATA\nownEND\n");
  EXPECT_EQ(testsupport::ReadFileBytes(far), "far away");
  EXPECT_EQ(testsupport::ReadFileBytes(src.path() / "shelf" / "near.txt"), "near");
  EXPECT_EQ(testsupport::ReadFileBytes(src.path() / "shelf" / "locked.txt"), "locked");
  EXPECT_EQ(fs::status(src.path() / "shelf" / "locked.txt").permissions(), fs::perms::owner_read);
  EXPECT_TRUE(fs::is_symlink(w.path() / "GROUP1" / "Far.txt"));
}

// The book list, Group1.txt and the compiled book hold the same books in the
// same order, sub-folders included; a title with a line break stays one line.
TEST_F(GroupPageTest, CompiledBookHoldsTheListedBooksInListOrder) {
  w.Write("GROUP1/b.txt", "bb");
  w.Write("GROUP1/A.TXT", "a");
  w.Write("GROUP1/notes.doc", "not a book");
  w.Write("GROUP1/sub/s.txt", "sss");
  w.Write("GROUP1/sub/deeper/d.txt", "dddd");
  w.Write("GROUP1/two\nlines.txt", "22");
  fs::copy_file(SCRIVO_SOURCE_DIR "/tools/bindry", m.path() / "bindry");
  page->m_compileClearsList->setChecked(false);
  page->RefreshBookList();
  EXPECT_EQ(page->m_bookList->count(), 5);
  page->OnCompile();
  ASSERT_EQ(Texts(), std::vector<std::string>{"Compile completed!"});

  // Titles in the order of Group1.txt.
  const std::string list = testsupport::ReadFileBytes(w.path() / "Group1.txt");
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = list.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(list.substr(at, end - at));
  std::vector<std::string> listed;
  for (std::size_t i = 2; i < lines.size(); i += 2) listed.push_back(lines[i]);
  EXPECT_EQ(listed, (std::vector<std::string>{"two lines", "b", "A", "s", "d"}));
  EXPECT_EQ(lines[0], " 005 books");

  // Names in the order the compiled book binds them.
  const std::string start = testsupport::ReadFileBytes(w.path() / "iso/GROUP1/START");
  std::vector<std::string> bound;
  std::size_t at = start.find('\n', start.find('\n') + 1) + 1;
  for (int i = 0; i < 5; ++i) {
    const std::size_t blank = start.find(' ', at), end = start.find('\n', at);
    const std::size_t length = std::stoul(start.substr(at, blank - at));
    std::string name = BookTitle(start.substr(end + 1, length));
    for (char& c : name) if (c == '\n') c = ' ';
    bound.push_back(name);
    at = end + 1 + length;
  }
  EXPECT_EQ(bound, listed);
  EXPECT_EQ(start.substr(at), "DATA\n22bbasssddddEND\n");
  EXPECT_EQ(Listed(page->m_compiledList), (std::vector<std::string>{"A", "b", "d", "s", "two lines"}));
}

// Links planted where the compiler writes (its output and the names an earlier
// bindry used for its temporary files) are replaced, never written through.
TEST_F(GroupPageTest, CompilerNeverWritesThroughPlantedLinks) {
  w.Write("GROUP1/Book.txt", "book");
  fs::copy_file(SCRIVO_SOURCE_DIR "/tools/bindry", m.path() / "bindry");
  page->RefreshBookList();
  const std::string victim = src.Write("victim", "not ours");
  for (const char* name : {"START.bindry-tmp", "START.bindry-sizes"})
    fs::create_symlink(victim, w.path() / "iso" / "GROUP1" / name);
  fs::create_symlink(src.path() / "new-victim", w.path() / "Group1.txt");
  page->OnCompile();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Compile completed!"});
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "not ours");
  EXPECT_FALSE(fs::exists(src.path() / "new-victim"));
  EXPECT_FALSE(fs::is_symlink(w.path() / "iso" / "GROUP1" / "START"));
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso/GROUP1/START"), "BINDRY2\n1\n8 4\nBook.txtDATA\nbookEND\n");
  EXPECT_FALSE(fs::is_symlink(w.path() / "Group1.txt"));
}

// Sizes are 64-bit: a book of 4 GiB and 500 bytes counts as 4,294,967,796
// bytes (not 500), and MAX SIZE stops it.
TEST_F(GroupPageTest, FourGibBookIsNotFiveHundredBytes) {
  constexpr std::uintmax_t kSize = 4294967796u;
  const std::string huge = Src("huge.txt", "");
  fs::resize_file(huge, kSize);  // sparse: no disk space used
  Drop({huge});
  EXPECT_EQ(Texts(), std::vector<std::string>{"This operation would exceed the MAX SIZE group limit"});
  EXPECT_FALSE(fs::exists(w.path() / "GROUP1" / "Huge.txt"));

  messages.texts.clear();
  fs::create_hard_link(huge, w.path() / "GROUP1" / "Huge.txt");
  page->RefreshBookList();
  EXPECT_EQ(page->TotalSize(), kSize);
  EXPECT_EQ(page->m_totalSizeEdit->text(), "4,294,967,796");
  ProgramInM("bindry", "touch ran; echo x > \"$2\"");
  page->m_maxSizeSpin->setValue(125);
  page->OnCompile();
  EXPECT_EQ(Texts(), std::vector<std::string>{"This operation would exceed the MAX SIZE group limit"});
  EXPECT_FALSE(fs::exists(w.path() / "ran"));
  EXPECT_TRUE(fs::exists(w.path() / "GROUP1" / "Huge.txt"));
}

// A group folder that is a symbolic link is never scanned, filled, bound or
// cleared, even when the link is planted after the books were listed: the page
// says what to do and every book behind the link stays.
TEST_F(GroupPageTest, LinkedGroupFolderIsNeverScannedFilledBoundOrCleared) {
  fs::copy_file(SCRIVO_SOURCE_DIR "/tools/bindry", m.path() / "bindry");
  src.Write("shelf/Own.txt", "someone else's");
  src.Write("shelf/Far.txt", "far");
  w.Write("GROUP1/Own.txt", "own");
  page->RefreshBookList();
  ASSERT_EQ(Listed(page->m_bookList), std::vector<std::string>{"Own"});
  page->m_bookList->item(0)->setSelected(true);
  fs::rename(w.path() / "GROUP1", w.path() / "moved away");
  fs::create_directory_symlink(src.path() / "shelf", w.path() / "GROUP1");
  const std::string message = LinkedFolderMessage(w_dir + "GROUP1");

  page->OnCompile();  // with "Compile Clears List" checked
  page->OnDelete();   // the book selected before the link came
  Drop({Src("new.txt", "new")});
  EXPECT_EQ(Texts(), (std::vector<std::string>{message, message}));
  EXPECT_EQ(page->m_bookList->count(), 0);
  EXPECT_EQ(page->m_filesEdit->text(), " 000");
  EXPECT_EQ(page->m_isCompiled, 0);
  EXPECT_FALSE(fs::exists(w.path() / "iso" / "GROUP1" / "START"));
  EXPECT_FALSE(fs::exists(w.path() / "Group1.txt"));
  std::vector<std::string> behind;
  for (const auto& e : fs::directory_iterator(src.path() / "shelf")) behind.push_back(e.path().filename());
  std::sort(behind.begin(), behind.end());
  EXPECT_EQ(behind, (std::vector<std::string>{"Far.txt", "Own.txt"}));
  EXPECT_EQ(testsupport::ReadFileBytes(src.path() / "shelf" / "Own.txt"), "someone else's");
}

// The compiler never writes into a linked iso/ or iso/GROUP<n>: the compile is
// refused before it runs and every book stays. With the link removed, the
// staging folder is made again and the compile goes through.
TEST_F(GroupPageTest, LinkedStagingFolderIsNeverCompiledInto) {
  fs::copy_file(SCRIVO_SOURCE_DIR "/tools/bindry", m.path() / "bindry");
  w.Write("GROUP1/Book.txt", "book");
  const std::string victim = src.Write("staging/START", "someone's START");
  const std::string deeper = src.Write("root/GROUP1/START", "someone's START");
  page->RefreshBookList();
  struct Case {
    const char* link;
    const char* target;
  } cases[] = {{"iso/GROUP1", "staging"}, {"iso", "root"}};
  for (const Case& c : cases) {
    fs::remove_all(w.path() / "iso");
    fs::create_directories(w.path() / c.link);
    fs::remove(w.path() / c.link);
    fs::create_directory_symlink(src.path() / c.target, w.path() / c.link);
    messages.texts.clear();
    page->OnCompile();
    EXPECT_EQ(Texts(), std::vector<std::string>{LinkedFolderMessage(w_dir + c.link)}) << c.link;
    EXPECT_EQ(GroupFiles(), std::vector<std::string>{"Book.txt"}) << c.link;
    EXPECT_EQ(page->m_isCompiled, 0) << c.link;
    EXPECT_FALSE(fs::exists(w.path() / "Group1.txt")) << c.link;
  }
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "someone's START");
  EXPECT_EQ(testsupport::ReadFileBytes(deeper), "someone's START");
  for (const char* folder : {"staging", "root/GROUP1"}) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(src.path() / folder)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"START"}) << folder;  // no temporary file either
  }

  fs::remove(w.path() / "iso");
  messages.texts.clear();
  page->OnCompile();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Compile completed!"});
  EXPECT_EQ(testsupport::ReadFileBytes(w.path() / "iso/GROUP1/START"), "BINDRY2\n1\n8 4\nBook.txtDATA\nbookEND\n");
}

}  // namespace
}  // namespace libravo
