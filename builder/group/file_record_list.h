// Files found on disk (full path, 64-bit size) and an ordered list of them with
// folder scanning. Paths are the file system's bytes; folders end with '/'.
// Scans list each directory's entries sorted by name, so the order is the same
// on every file system. Below the folder a scan starts from, symbolic links are
// never followed: a linked file is not a book and a linked folder is never
// entered. Only regular files become records (a pipe or device named *.txt is
// skipped); no folder is entered twice or deeper than kMaxFolderDepth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace libravo {

constexpr int kMaxFolderDepth = 64;

struct CFileRecord {
  std::string path;
  std::uint64_t size = 0;
};

enum class RecordOrder { Append, ByPath };

class CFileRecordList {
 public:
  void Clear() {
    records_.clear();
    sorted_ = true;
  }
  // Append: at the end. ByPath: before the first record whose path compares
  // greater than or equal (byte-wise), else at the end. Returns the position.
  std::size_t Insert(const CFileRecord& record, RecordOrder order);
  // Looks the file up and inserts a record of its directory part plus the name
  // found, with its size. A path that cannot be found still yields a record
  // with an empty path and size 0.
  std::size_t AddFile(const std::string& path, RecordOrder order);
  // Adds the files of `folder` matching `mask` (case-insensitive); with
  // `recurse`, the files of every sub-folder first. Returns the records added.
  int AddFolder(const std::string& folder, std::string_view mask, bool recurse, RecordOrder order);

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  const CFileRecord& operator[](std::size_t i) const { return records_[i]; }
  const std::vector<CFileRecord>& records() const { return records_; }

 private:
  std::vector<CFileRecord> records_;
  bool sorted_ = true;  // paths ascending: ByPath can search by halving
};

// The file name without folder and extension ("/g/Alpha.txt" -> "Alpha").
std::string BookTitle(std::string_view path);
// The file name without folder ("/g/Alpha.txt" -> "Alpha.txt").
std::string FileNameOf(std::string_view path);

}  // namespace libravo
