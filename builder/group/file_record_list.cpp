/*
 * Scans folders into a file record list. ListFolder reads each directory's entries sorted by name,
 * using lstat. AddFolderBounded walks sub-folders depth-first before adding the folder's own
 * matching regular files. Insert places each record either at the end or in path order. A set of
 * device and inode pairs, shared across one AddFolder call, stops link loops and repeated folders.
 */
#include "builder/group/file_record_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/files/wildcard.h"

namespace fs = std::filesystem;

namespace libravo {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

struct Entry {
  std::string name;
  bool isFolder = false;
  bool isRegular = false;
  std::uint64_t size = 0;
};

// The folder's entries sorted by name; unreadable folders give none. Entries are
// looked at with lstat: a link is neither a folder to enter nor a book.
std::vector<Entry> ListFolder(const std::string& folder) {
  std::vector<Entry> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    Entry e;
    e.name = it->path().filename().native();
    // If lstat fails, the entry stays neither folder nor regular file, so it is skipped both as a
    // folder and as a book.
    struct stat st {};
    // The full path is a plain concatenation, so folder must end with '/'; AddFolder and the
    // recursion both guarantee that.
    const std::string full = folder + e.name;
    if (::lstat(full.c_str(), &st) == 0) {
      e.isFolder = S_ISDIR(st.st_mode);
      e.isRegular = S_ISREG(st.st_mode);
      e.size = static_cast<std::uint64_t>(st.st_size);
    }
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

int AddFolderBounded(CFileRecordList& list, const std::string& folder, std::string_view mask,
                     bool recurse, RecordOrder order, int depth, std::set<FolderId>& visited) {
  struct stat st {};
  // stat follows links here, so only the starting folder may be a link; sub-folders reach this
  // call only when lstat saw a real directory.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  if (!visited.insert({st.st_dev, st.st_ino}).second) return 0;  // already scanned: a link loop
  const std::vector<Entry> entries = ListFolder(folder);
  int added = 0;
  // At depth kMaxFolderDepth, sub-folders are no longer entered, but that folder's own files are
  // still added.
  if (recurse && depth < kMaxFolderDepth) {
    for (const Entry& e : entries) {
      if (e.isFolder && e.name != "." && e.name != "..") {
        added += AddFolderBounded(list, folder + e.name + "/", mask, recurse, order, depth + 1,
                                  visited);
      }
    }
  }
  for (const Entry& e : entries) {
    if (!e.isRegular || !platform::MatchesMask(e.name, mask)) continue;
    list.Insert({folder + e.name, e.size}, order);
    ++added;
  }
  return added;
}

}  // namespace

std::size_t CFileRecordList::Insert(const CFileRecord& record, RecordOrder order) {
  if (order == RecordOrder::ByPath) {
    // The first record whose path is >= the new one; on a sorted list that is
    // the lower bound, which keeps large folders from costing n^2 comparisons.
    auto at = sorted_ ? std::lower_bound(records_.begin(), records_.end(), record,
                                         [](const CFileRecord& r, const CFileRecord& n) { return r.path < n.path; })
                      : std::find_if(records_.begin(), records_.end(),
                                     [&](const CFileRecord& r) { return r.path >= record.path; });
    const auto position = static_cast<std::size_t>(at - records_.begin());
    records_.insert(at, record);
    return position;
  }
  // An out-of-order Append clears sorted_, and only Clear sets it again. From then on, ByPath
  // falls back to a linear scan.
  if (!records_.empty() && record.path < records_.back().path) sorted_ = false;
  records_.push_back(record);
  return records_.size() - 1;
}

std::size_t CFileRecordList::AddFile(const std::string& path, RecordOrder order) {
  struct stat st {};
  CFileRecord record;
  // A folder path, like a missing file, leaves the record with an empty path and size 0, and that
  // record is still inserted.
  if (::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    record.path = path;
    record.size = static_cast<std::uint64_t>(st.st_size);
  }
  return Insert(record, order);
}

int CFileRecordList::AddFolder(const std::string& folder, std::string_view mask, bool recurse,
                               RecordOrder order) {
  std::set<FolderId> visited;
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  return AddFolderBounded(*this, base, mask, recurse, order, 0, visited);
}

std::string FileNameOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string BookTitle(std::string_view path) {
  std::string name = FileNameOf(path);
  const auto dot = name.rfind('.');
  // Only the last dot ends the title: "a.b.txt" gives "a.b", and ".txt" gives an empty title.
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

}  // namespace libravo
