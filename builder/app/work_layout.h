// The working directory layout of the builder under W (ends with '/'):
// GROUP1/..GROUP8/ for the books, iso/GROUP1/..iso/GROUP8/ for the compiled
// books (START), Group<n>.txt group list files and iso/LANGUAGE.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace libravo {

inline constexpr int kGroupCount = 8;
inline constexpr const char* kLanguageFileName = "LANGUAGE";
inline constexpr const char* kCdInfoFileName = "cdinfo.txt";
inline constexpr const char* kStartupScriptName = "cd.sh";

// Creates a directory and any missing parents. True when the path exists
// afterwards as anything (an existing file counts, as it always has).
bool CreateDirectoryPath(std::string path);

// The message for a folder of W that libravo writes into or deletes from but
// found to be a symbolic link: such a folder is never used.
std::string LinkedFolderMessage(const std::string& folder);

struct GroupDirectories {
  std::string groupDir;     // W/GROUP<n>/
  std::string isoGroupDir;  // W/iso/GROUP<n>/, empty when it is no real folder
  std::string title;        // Group<n>
};

struct PreparedLayout {
  std::array<GroupDirectories, kGroupCount> groups;
  std::vector<std::string> messages;  // in the order they occurred
};

// Creates the group and staging directories and deletes the previous run's
// files: exactly iso/GROUP1..8/START and Group1.txt..Group8.txt, never through
// a link (a link itself is removed). Books in W/GROUP<n>/ are kept. A group or
// staging folder (or iso/) that is a symbolic link is reported, once, and
// nothing is made or deleted behind it; W itself may be a link.
PreparedLayout PrepareWorkDirectory(const std::string& workDir);

// Copies M/LANGUAGE (an installed toolkit's shared LANGUAGE when M has none) over
// W/iso/LANGUAGE through a new file renamed into place; false when that fails
// (W/iso a link included).
bool CopyLanguageFile(const std::string& programDir, const std::string& workDir);

// W plus a trailing '/'.
std::string WithSlash(std::string dir);

}  // namespace libravo
