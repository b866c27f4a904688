#include "builder/app/work_layout.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>

#include "builder/app/program_search.h"
#include "builder/app/safe_files.h"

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

PreparedLayout PrepareWorkDirectory(const std::string& workDir) {
  PreparedLayout layout;
  const std::string w = WithSlash(workDir);
  for (int n = 1; n <= kGroupCount; ++n) {
    GroupDirectories& g = layout.groups[static_cast<std::size_t>(n - 1)];
    const std::string digit(1, static_cast<char>('0' + n));
    g.groupDir = w + "GROUP" + digit + "/";
    g.title = "Group" + digit;
    const std::string staging = w + "iso/GROUP" + digit + "/";
    if (!CreateDirectoryPath(g.groupDir)) layout.messages.push_back("Directory creation failed");
    if (CreateDirectoryPath(staging)) {
      g.isoGroupDir = staging;
    } else {
      layout.messages.push_back("ISO Directory creation failed");
    }
    // Only the previous run's compiled book and group list, by their exact
    // names and never through a linked folder: "Grouping ideas.txt" is a user's.
    RemoveBelow(w, "iso/GROUP" + digit + "/" + kCompiledBook, RemoveKind::RegularFileOrLink);
    RemoveBelow(w, g.title + ".txt", RemoveKind::RegularFileOrLink);
  }
  return layout;
}

bool CopyLanguageFile(const std::string& programDir, const std::string& workDir) {
  const std::optional<std::string> bytes =
      ReadRegularFile(ShippedFile(kLanguageFileName, WithSlash(programDir)), kMaxLanguageFileBytes);
  // Replaced, never written through: a link planted as iso/LANGUAGE stays untouched.
  return bytes && ReplaceFileContents(WithSlash(workDir) + "iso/" + kLanguageFileName, *bytes);
}

}  // namespace libravo
