#include "builder/app/work_layout.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "builder/app/program_search.h"
#include "platform/files/safe_files.h"

namespace libravo {
namespace {

constexpr const char* kCompiledBook = "START";
constexpr std::uint64_t kMaxLanguageFileBytes = 1u << 20;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool CreateDirectoryPath(std::string path) {
  // Walks up iteratively to the first existing ancestor, then creates downwards.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  std::vector<std::string> missing;
  std::string at = path;
  while (!Exists(at)) {
    missing.push_back(at);
    const auto slash = at.rfind('/');
    if (slash == std::string::npos) return false;  // relative name with no existing root
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) != 0 && !Exists(*it)) return false;
  }
  return true;
}

std::string LinkedFolderMessage(const std::string& folder) {
  return "The folder " + folder +
         " is a symbolic link; it must be a real folder. Remove the link (libravo makes the folder "
         "when it starts). Nothing was written, compiled or deleted through it.";
}

PreparedLayout PrepareWorkDirectory(const std::string& workDir) {
  PreparedLayout layout;
  const std::string w = WithSlash(workDir);
  // A link is reported once, however many groups lie behind it (iso/ holds all eight).
  const auto reportLink = [&layout](const platform::FolderCheck& check) {
    const std::string message = LinkedFolderMessage(check.path);
    if (std::find(layout.messages.begin(), layout.messages.end(), message) == layout.messages.end())
      layout.messages.push_back(message);
  };
  for (int n = 1; n <= kGroupCount; ++n) {
    GroupDirectories& g = layout.groups[static_cast<std::size_t>(n - 1)];
    const std::string digit(1, static_cast<char>('0' + n));
    g.groupDir = w + "GROUP" + digit + "/";
    g.title = "Group" + digit;
    // Made part by part inside real folders only: never behind a planted link.
    const platform::FolderCheck group = platform::MakeFolderBelow(w, "GROUP" + digit);
    if (group.state == platform::FolderState::Link) {
      reportLink(group);
    } else if (group.state == platform::FolderState::Missing) {
      layout.messages.push_back("Directory creation failed");
    }
    const platform::FolderCheck staging = platform::MakeFolderBelow(w, "iso/GROUP" + digit);
    if (staging.state == platform::FolderState::Folder) {
      g.isoGroupDir = w + "iso/GROUP" + digit + "/";
    } else if (staging.state == platform::FolderState::Link) {
      reportLink(staging);
    } else {
      layout.messages.push_back("ISO Directory creation failed");
    }
    // Only the previous run's compiled book and group list, by their exact
    // names and never through a linked folder: "Grouping ideas.txt" is a user's.
    platform::RemoveBelow(w, "iso/GROUP" + digit + "/" + kCompiledBook,
                          platform::RemoveKind::RegularFileOrLink);
    platform::RemoveBelow(w, g.title + ".txt", platform::RemoveKind::RegularFileOrLink);
  }
  return layout;
}

bool CopyLanguageFile(const std::string& programDir, const std::string& workDir) {
  const std::optional<std::string> bytes = platform::ReadRegularFile(
      ShippedFile(kLanguageFileName, WithSlash(programDir)), kMaxLanguageFileBytes);
  // Replaced, never written through: a link planted as iso/LANGUAGE stays untouched.
  return bytes && platform::ReplaceFileBelow(WithSlash(workDir),
                                             std::string("iso/") + kLanguageFileName, *bytes);
}

}  // namespace libravo
