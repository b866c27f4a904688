/*
 * Turns absolute paths into paths relative to the working folder and hands them to the platform's
 * below-folder checks and removals.
 */
#include "builder/group/group_folders.h"

#include "builder/group/group_rules.h"

namespace libravo {

std::string_view BelowFolder(std::string_view path, std::string_view folder) {
  // Prefix test: "/w/GROUP1/a.txt" below "/w/" gives "GROUP1/a.txt"; a path equal to the folder,
  // or outside it, gives empty.
  return path.substr(0, folder.size()) == folder ? path.substr(folder.size()) : std::string_view();
}

platform::FolderCheck CheckGroupFolder(const std::string& workDir, const std::string& groupDir) {
  return platform::CheckFolderBelow(workDir, BelowFolder(groupDir, workDir));
}

bool RemoveBook(const std::string& workDir, const std::string& groupDir, const std::string& path) {
  // A book is removed only when it lies strictly below the group folder, and it is then reached
  // relative to the work folder.
  if (BelowFolder(path, groupDir).empty()) return false;
  const std::string_view below = BelowFolder(path, workDir);
  if (below.empty()) return false;
  platform::MakeOwnerWritable(workDir, below);
  return platform::RemoveBelow(workDir, below, platform::RemoveKind::RegularFile);
}

bool RemoveCompiledBook(const std::string& workDir, const std::string& isoGroupDir) {
  // An empty staging folder means it is no real folder, so nothing is removed.
  if (isoGroupDir.empty()) return false;
  const std::string compiled = isoGroupDir + kCompiledBookName;
  const std::string_view below = BelowFolder(compiled, workDir);
  return !below.empty() &&
         platform::RemoveBelow(workDir, below, platform::RemoveKind::RegularFileOrLink);
}

}  // namespace libravo
