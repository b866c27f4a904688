// Number texts, book names, size and free-space rules, the compile estimate,
// the group list file, folder scans and tree paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "builder/group/drive_tree.h"
#include "builder/group/file_record_list.h"
#include "builder/group/group_list_file.h"
#include "builder/group/group_rules.h"
#include "builder/group/number_text.h"
#include "tests/support/fixture_files.h"

namespace libravo {
namespace {

namespace fs = std::filesystem;

// CountText gives a space then three zero-padded digits; 1234 gives " 234", so a count above 999
// keeps only its last three digits.
TEST(NumberText, CountAndSizeTexts) {
  struct Case {
    int count;
    const char* text;
  } counts[] = {{0, " 000"}, {7, " 007"}, {42, " 042"}, {999, " 999"}, {1234, " 234"}};
  for (const auto& c : counts) EXPECT_EQ(CountText(c.count), c.text) << c.count;

  struct SizeCase {
    std::uint64_t value;
    const char* text;
  } sizes[] = {
      {0, "           "},          {5, "          5"},         {999, "        999"},
      {1000, "      1,000"},        {12345, "     12,345"},     {999999, "    999,999"},
      {1000000, "  1,000,000"},     {1234567, "  1,234,567"},   {123456789, "123,456,789"},
      {999999999, "999,999,999"},
      // Beyond nine digits every digit is shown, never a wrapped or cut value.
      {1000000000, "1,000,000,000"},  {4294967796u, "4,294,967,796"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  // SizeText right-aligns into eleven characters with a comma every three digits. Zero comes out
  // as eleven spaces, not "0", and a longer value simply runs past the eleven.
  for (const auto& c : sizes) EXPECT_EQ(SizeText(c.value), c.text) << c.value;
}

TEST(BookName, NormalisedForTheGroupDirectory) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"chapter.one.txt", "Chapter one.txt"},
      {"my.first.book.txt", "My first book.txt"},
      {"a.b", "A.b"},
      {"x.y.z", "X.y.z"},  // five characters keep their dots
      {"Zeta.txt", "Zeta.txt"},
      {"it's \"x\".txt", "It's \"x\".txt"},
      {"-rf.txt", "-rf.txt"},
      {"\xe6\x97\xa5.\xe6\x9c\xac.txt", "\xe6\x97\xa5 \xe6\x9c\xac.txt"},
      {"\xff\xfe.a.txt", "\xff\xfe a.txt"},
      {"", ""},
  };
  // NormaliseBookName capitalises the first character and turns dots before the extension into
  // spaces, so "my.first.book.txt" becomes "My first book.txt". Bytes outside ASCII are left as
  // they are apart from the dots, a leading dash is kept, and an empty name stays empty.
  for (const auto& c : cases) EXPECT_EQ(NormaliseBookName(c.name), c.expected) << c.name;
}

TEST(GroupRules, CopyAndCompileChecks) {
  struct Case {
    int maxSizeMb;
    std::uint64_t incoming, listed, freeK;
    CopyCheck expected;
  } copies[] = {
      {1, 500000, 600000, 1000000, CopyCheck::ExceedsMaxSize},
      {1, 400000, 600000, 1000000, CopyCheck::Copy},  // exactly 1,000,000
      {25, 1000, 0, 0, CopyCheck::NothingWithoutMessage},
      {25, 1000000, 0, 1100, CopyCheck::InsufficientSpace},  // free <= 1000 + 100
      {25, 1000000, 0, 1101, CopyCheck::Copy},
      // 64-bit sums: a 4 GiB book never wraps to a few hundred bytes.
      {125, 4294967796u, 0, 1u << 30, CopyCheck::ExceedsMaxSize},
      {125, 4000000000u, 400000000u, 1u << 30, CopyCheck::ExceedsMaxSize},
      {125, UINT64_MAX, 1, 1u << 30, CopyCheck::ExceedsMaxSize},
      {25, 1000000, 0, 5000000000ull, CopyCheck::Copy},  // more than 4 TiB free
  };
  for (const auto& c : copies) {
    // CheckCopy adds the incoming and listed sizes and compares the sum with the limit: 500,000 +
    // 600,000 exceeds 1,000,000, while 400,000 + 600,000 lands exactly on it and still copies.
    // Free space in K must be above incoming/1000 + 100, so 1,000,000 bytes is refused at 1,100 K
    // and copies at 1,101 K.
    EXPECT_EQ(CheckCopy(MaxSizeLimit(c.maxSizeMb), c.incoming, c.listed, c.freeK), c.expected)
        << c.incoming << "+" << c.listed;
  }
  struct CompileCase {
    std::uint64_t total, freeK;
    CompileCheck expected;
  } compiles[] = {
      {25000001, 1u << 20, CompileCheck::ExceedsMaxSize},
      {25000000, 1u << 20, CompileCheck::Compile},
      {1000000, 1099, CompileCheck::ExceedsFreeSpace},  // free < 1000 + 100
      {1000000, 1100, CompileCheck::Compile},
      {1000000, 0, CompileCheck::Compile},  // unknown free space lets it go on
      {4294967796u, 1ull << 40, CompileCheck::ExceedsMaxSize},
  };
  for (const auto& c : compiles) {
    // CheckCompile refuses 25,000,001 against the 25,000,000 limit. It needs free K of at least
    // total/1000 + 100, so 1,099 fails and 1,100 passes. Zero free K is treated as unknown and
    // lets the compile go on.
    EXPECT_EQ(CheckCompile(MaxSizeLimit(25), c.total, c.freeK), c.expected) << c.total;
  }
  // MaxSizeLimit converts megabytes to bytes in decimal units, and FreeSpaceK returns zero for a
  // path that does not exist, which is the unknown case above.
  EXPECT_EQ(MaxSizeLimit(125), 125000000u);
  EXPECT_GT(FreeSpaceK("/"), 0u);
  EXPECT_EQ(FreeSpaceK("/no/such/folder/here"), 0u);
}

TEST(GroupRules, EstimateAndCalibration) {
  struct Case {
    std::uint64_t total;
    int calibration;
    std::uint64_t polls;
    std::uint64_t expected;
    int after;
  } cases[] = {
      {2500000, 10, 0, 5, 10},     // 2 * 10 / 10 = 2, raised to 5; a quick run keeps 10
      {2500000, 10, 12, 5, 80},    // 12 * 1,000,000 / 2,500,000 = 4, times 20
      {25000000, 80, 150, 200, 80},
      {25000000, 80, 201, 200, 160},  // 201e6 / 25e6 = 8 -> 160
      {0, 10, 9, 5, 10},           // an empty group keeps the calibration
      {125000000, 10, 126, 125, 20},
      {1000000, 10, 5000, 5, 100000},  // 64-bit: 5000 * 1,000,000 no longer wraps
      {4294967796u, 10, 4300, 4294, 20},  // a 4 GiB group: 4294 expected, not 0
  };
  for (const auto& c : cases) {
    // ExpectedPolls is millions of bytes times calibration over ten, never below five. For
    // example, 25,000,000 at calibration 80 gives 25 x 80 / 10 = 200, and 4,294,967,796 at 10
    // gives 4294.
    const std::uint64_t expected = ExpectedPolls(c.total, c.calibration);
    EXPECT_EQ(expected, c.expected) << c.total;
    // Recalibrate changes the calibration only when a non-empty group took more polls than
    // expected. The new value is polls per million bytes times 20: 201e6 / 25e6 = 8 gives 160, and
    // 126e6 / 125e6 = 1 gives 20. A run at or under the estimate keeps the old value.
    EXPECT_EQ(Recalibrate(c.calibration, c.polls, expected, c.total), c.after) << c.total << " " << c.polls;
  }
  // BindryArguments passes the group folder unchanged and appends START to the staging folder to
  // make the output path.
  EXPECT_EQ(BindryArguments("/w/GROUP1/", "/w/iso/GROUP1/"),
            (std::vector<std::string>{"/w/GROUP1/", "/w/iso/GROUP1/START"}));
}

TEST(GroupListFile, HeaderThenBooksFromLastToFirst) {
  CFileRecordList books;
  books.Insert({"/w/GROUP1/Alpha.txt", 1234}, RecordOrder::Append);
  books.Insert({"/w/GROUP1/Beta.txt", 56}, RecordOrder::Append);
  // GroupListText writes CRLF lines: the count text with " books", the size text with " bytes",
  // then each record from last to first as its title and its size text. An empty list leaves the
  // size line as eleven spaces before " bytes".
  EXPECT_EQ(GroupListText(2, 1290, books),
            " 002 books\r\n      1,290 bytes\r\nBeta\r\n         56\r\nAlpha\r\n      1,234\r\n");
  EXPECT_EQ(GroupListText(0, 0, CFileRecordList()), " 000 books\r\n            bytes\r\n");
  // A title holding line breaks stays on one line.
  CFileRecordList odd;
  odd.Insert({"/w/GROUP1/two\nlines\r.txt", 5}, RecordOrder::Append);
  // Both kinds of line break inside a title become spaces, so "two\nlines\r" is listed as "two
  // lines ".
  EXPECT_EQ(GroupListText(1, 5, odd), " 001 books\r\n          5 bytes\r\ntwo lines \r\n          5\r\n");

  testsupport::TempDir dir;
  const std::string path = (dir.path() / "Group1.txt").native();
  ASSERT_TRUE(WriteGroupListFile(path, "abc"));
  EXPECT_EQ(testsupport::ReadFileBytes(path), "abc");
  // A link planted as the list is replaced, not written through.
  testsupport::TempDir outside;
  const std::string victim = outside.Write("victim", "not ours");
  fs::remove(path);
  fs::create_symlink(victim, path);
  // WriteGroupListFile replaces a symlink found at the path rather than writing through it, so the
  // file it pointed to keeps its bytes. It returns false when the folder does not exist.
  ASSERT_TRUE(WriteGroupListFile(path, "abc"));
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "not ours");
  EXPECT_FALSE(WriteGroupListFile((dir.path() / "missing" / "Group1.txt").native(), "abc"));
}

TEST(FileRecordList, InsertOrdersAndTitles) {
  CFileRecordList list;
  for (const char* p : {"/b", "/a", "/c", "/a"}) list.Insert({p, 0}, RecordOrder::ByPath);
  std::vector<std::string> paths;
  for (const auto& r : list.records()) paths.push_back(r.path);
  // ByPath keeps equal paths next to each other. Insert returns the index where the record landed,
  // so appending a fifth record returns 4.
  EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/a", "/b", "/c"}));
  EXPECT_EQ(list.Insert({"/0", 0}, RecordOrder::Append), 4u);
  // Out of order after an append: the new record goes before the first greater path.
  EXPECT_EQ(list.Insert({"/b", 0}, RecordOrder::ByPath), 2u);
  CFileRecordList mixed;
  mixed.Insert({"/c", 0}, RecordOrder::Append);
  mixed.Insert({"/a", 0}, RecordOrder::Append);
  // Append ignores order, so a later ByPath insert can land at the front of an unsorted list: "/b"
  // goes in before "/c" at index 0.
  EXPECT_EQ(mixed.Insert({"/b", 0}, RecordOrder::ByPath), 0u);
  EXPECT_EQ(mixed.Insert({"/0", 0}, RecordOrder::ByPath), 0u);

  struct Case {
    const char* path;
    const char* title;
  } titles[] = {{"/g/Alpha.txt", "Alpha"}, {"/g/a.b.c.txt", "a.b.c"}, {"/g/noext", "noext"},
                {"/g/.txt", ""}, {"Plain.txt", "Plain"}};
  // BookTitle drops the folders and only the last extension: "a.b.c.txt" keeps "a.b.c", ".txt"
  // leaves nothing, and a name without a dot stays whole.
  for (const auto& c : titles) EXPECT_EQ(BookTitle(c.path), c.title) << c.path;
}

// The fixture makes two .txt names differing in case, a .doc that must not match, and .txt files
// one and two levels down, under a root that ends in a slash.
class FolderScan : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.path().native() + "/";
    dir.Write("b.txt", "bb");
    dir.Write("A.TXT", "a");
    dir.Write("notes.doc", "doc");
    fs::create_directories(dir.path() / "sub" / "deeper");
    dir.Write("sub/s.txt", "sss");
    dir.Write("sub/deeper/d.txt", "dddd");
  }
  static std::vector<std::string> Names(const CFileRecordList& list) {
    std::vector<std::string> names;
    for (const auto& r : list.records()) names.push_back(FileNameOf(r.path));
    return names;
  }
  testsupport::TempDir dir;
  std::string root;
};

TEST_F(FolderScan, FlatAndRecursiveOrders) {
  CFileRecordList flat;
  // "*.txt" also matches "A.TXT", so the pattern ignores case; only the two root files are
  // counted, and each record carries its full path and byte size.
  EXPECT_EQ(flat.AddFolder(root, "*.txt", false, RecordOrder::Append), 2);
  EXPECT_EQ(Names(flat), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(flat[1].path, root + "b.txt");
  EXPECT_EQ(flat[1].size, 2u);

  CFileRecordList deep;
  EXPECT_EQ(deep.AddFolder(root, "*.txt", true, RecordOrder::Append), 4);
  // Files of sub-folders come before the folder's own files.
  EXPECT_EQ(Names(deep), (std::vector<std::string>{"d.txt", "s.txt", "A.TXT", "b.txt"}));

  CFileRecordList missing;
  // A folder that does not exist adds nothing and returns zero.
  EXPECT_EQ(missing.AddFolder(root + "nothing/", "*.txt", true, RecordOrder::Append), 0);
}

TEST_F(FolderScan, LinksPipesAndMissingFilesAreNoBooks) {
  fs::create_directory_symlink(dir.path(), dir.path() / "sub" / "loop");
  fs::create_symlink(dir.path() / "self.txt", dir.path() / "self.txt");  // a link to itself
  ASSERT_EQ(::mkfifo((root + "pipe.txt").c_str(), 0600), 0);
  // Links to books and to folders of books elsewhere are neither books nor entered.
  testsupport::TempDir outside;
  outside.Write("far.txt", "far");
  outside.Write("shelf/near.txt", "near");
  fs::create_symlink(outside.path() / "far.txt", dir.path() / "far.txt");
  fs::create_directory_symlink(outside.path() / "shelf", dir.path() / "shelf");
  CFileRecordList deep;
  // Even with a folder loop, a self-link, a pipe and links leading outside, only the four real
  // files are counted. ByPath orders them by full path, so "sub/deeper/d.txt" comes before
  // "sub/s.txt".
  EXPECT_EQ(deep.AddFolder(root, "*.txt", true, RecordOrder::ByPath), 4);
  EXPECT_EQ(Names(deep), (std::vector<std::string>{"A.TXT", "b.txt", "d.txt", "s.txt"}));

  CFileRecordList files;
  files.AddFile(root + "b.txt", RecordOrder::ByPath);
  files.AddFile(root + "gone.txt", RecordOrder::ByPath);
  ASSERT_EQ(files.size(), 2u);
  // The record for the missing file has an empty path, which ByPath sorts ahead of "b.txt".
  EXPECT_EQ(files[0].path, "");  // a file that is not found still gives a record
  EXPECT_EQ(files[1].path, root + "b.txt");
}

TEST(DriveTree, ItemPathsAndVolumeKinds) {
  struct Case {
    std::vector<std::string> texts;
    const char* path;
  } cases[] = {
      {{"My Computer"}, "My Computer"},
      {{"/", "My Computer"}, "/"},
      {{"Old", "Books", "/", "My Computer"}, "/Books/Old"},
      {{"Books", "/home/ann", "My Computer"}, "/home/ann/Books"},
      {{"Books", "/media/usb/", "My Computer"}, "/media/usb/Books"},
  };
  // The texts run from the item up to the root. The "My Computer" root adds nothing to a path
  // under "/", and a mount text ending in a slash is not doubled.
  for (const auto& c : cases) EXPECT_EQ(TreeItemPath(c.texts), c.path);

  struct KindCase {
    const char* mount;
    const char* fs;
    bool removable;
    VolumeKind kind;
  } kinds[] = {
      {"/", "ext4", false, VolumeKind::Fixed},
      {"/media/ann/USB", "vfat", false, VolumeKind::Removable},
      {"/data", "ext4", true, VolumeKind::Removable},
      {"/media/cdrom", "iso9660", false, VolumeKind::CdRom},
      {"/mnt/share", "cifs", false, VolumeKind::Network},
      {"/srv/nfs", "nfs4", false, VolumeKind::Network},
  };
  // The removable flag alone makes "/data" ext4 Removable, and vfat under /media is Removable even
  // with the flag false. iso9660 maps to CdRom, and both cifs and nfs4 map to Network.
  for (const auto& c : kinds) EXPECT_EQ(ClassifyVolume(c.mount, c.fs, c.removable), c.kind) << c.mount;
  EXPECT_TRUE(IsPseudoFileSystem("proc"));
  EXPECT_FALSE(IsPseudoFileSystem("ext4"));
  const auto volumes = ReachableVolumes();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front().mountPoint, "/");
}

TEST(DriveTree, SubFoldersSortedWithoutDotFolders) {
  testsupport::TempDir dir;
  for (const char* d : {"zeta", "Alpha", "beta/inner", ".hidden/x"}) fs::create_directories(dir.path() / d);
  dir.Write("file.txt", "x");
  const std::string root = dir.path().native() + "/";
  // Only folders are listed, sorted, and names starting with a dot are left out. HasSubFolder is
  // true only when the folder holds a child folder, which "zeta" and ".hidden/x" do not.
  EXPECT_EQ(ListSubFolders(root), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
  EXPECT_TRUE(HasSubFolder(root + "beta"));
  EXPECT_FALSE(HasSubFolder(root + "zeta"));
  EXPECT_FALSE(HasSubFolder(root + ".hidden/x"));
}

}  // namespace
}  // namespace libravo
