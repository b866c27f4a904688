#include "builder/cd/booklist.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/files/safe_files.h"
#include "platform/files/wildcard.h"

namespace libravo::cd {

namespace {

std::string GroupListName(int n) { return "Group" + std::to_string(n) + ".txt"; }

bool HasAnyGroupList(const std::filesystem::path& workDir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(workDir, ec);
  if (ec) return false;
  for (const auto end = std::filesystem::directory_iterator(); it != end; it.increment(ec)) {
    if (ec) return false;
    if (platform::MatchesMask(it->path().filename().string(), "Group*.txt")) return true;
  }
  return false;
}

// The whole file, or nullopt when it is missing, unreadable or too large.
std::optional<std::string> ReadGroupList(const std::filesystem::path& path) {
  // Only a plain file: a pipe or device in its place could block or never end.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  std::array<char, 8192> chunk;
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxGroupListBytes) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Names the list must never take over: losing a group list loses the record of
// a compiled group, and "cdinfo.txt" lists the CD writers.
bool IsReservedName(std::string_view fileName) {
  if (platform::MatchesMask(fileName, "cdinfo.txt")) return true;
  for (int n = 1; n <= kGroupCount; ++n)
    if (platform::MatchesMask(fileName, GroupListName(n))) return true;
  return false;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

std::string BooklistHeading(std::string_view typed, int groupNumber) {
  const std::string group = "Group " + std::to_string(groupNumber) + ":";
  if (Utf8Length(typed) > 2) return std::string(typed) + ":" + group;
  return group;
}

std::string BooklistFileName(std::string_view label) {
  // A "/" would name a folder; it is replaced as a blank is in the image name.
  std::string name(label);
  std::replace(name.begin(), name.end(), '/', '_');
  return name + ".txt";
}

bool WriteBooklist(const std::filesystem::path& workDir, std::string_view label,
                   std::span<const GroupChoice, kGroupCount> groups) {
  if (!HasAnyGroupList(workDir)) return false;
  const std::string fileName = BooklistFileName(label);
  if (IsReservedName(fileName)) return false;

  // Read everything first so that creating the list can never cut short a
  // file it is about to copy.
  std::string text;
  for (int n = 1; n <= kGroupCount; ++n) {
    const GroupChoice& group = groups[static_cast<std::size_t>(n - 1)];
    if (!group.checked || !group.compiled || group.size == 0) continue;
    const std::optional<std::string> list = ReadGroupList(workDir / GroupListName(n));
    if (!list) continue;
    text += BooklistHeading(group.name, n);
    text += *list;
  }

  return platform::ReplaceFileContents((workDir / fileName).string(), text);
}

}  // namespace libravo::cd
