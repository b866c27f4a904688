// File operations that never act through a symbolic link: a link planted in
// a working folder (by another program or user) is replaced or removed
// itself, never written, entered or deleted through.
// Paths are the file system's bytes. The "Below" forms take a folder `base`
// that is followed (the working folder may be a link, a user's choice) and a
// `relative` path below it whose every part is opened without following.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a new file beside `path` and renames it over `path`: a link,
// pipe or file at `path` is replaced, never written through, and a failed write
// leaves the old file as it was. False when any step fails.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);
// The same for `relative` below `base`; false when a folder on the way is a link.
bool ReplaceFileBelow(const std::string& base, std::string_view relative, std::string_view bytes);

// The bytes of a regular file of at most `limit` bytes; nullopt otherwise.
std::optional<std::string> ReadRegularFile(const std::string& path, std::uint64_t limit);

// Copies `from` (a regular file) to `to`, which must not exist yet: an existing
// file or link at `to` is left alone and the copy fails. A half-made copy is removed.
bool CopyToNewFile(const std::string& from, const std::string& to);
// The same for `relative` below `base`; false when a folder on the way is a link.
bool CopyToNewFileBelow(const std::string& from, const std::string& base, std::string_view relative);

enum class RemoveKind { RegularFile, RegularFileOrLink };

// Removes `relative` below the folder `base` (which may itself be reached through
// a link): every folder of `relative` is opened without following links, and the
// last name is removed only when it is of `kind` (a link: the link itself).
// False when nothing was removed.
bool RemoveBelow(const std::string& base, std::string_view relative, RemoveKind kind);

// Gives a regular file owner read and write permission; a link is left alone.
// The folders of `path` are followed; those of `relative` below `base` are not.
void MakeOwnerWritable(const std::string& path);
void MakeOwnerWritable(const std::string& base, std::string_view relative);

// True when `path` is a symbolic link (not followed).
bool IsLink(const std::string& path);

// What was found at a folder below `base`, looked at part by part without
// following links. `path` is base plus the parts up to the first one that is
// not a real folder (the whole folder when it is one).
enum class FolderState { Folder, Link, Missing, Other };
struct FolderCheck {
  FolderState state = FolderState::Missing;
  std::string path;
};
FolderCheck CheckFolderBelow(const std::string& base, std::string_view relative);
// As CheckFolderBelow, creating each missing part (mode 0777 less the umask)
// inside the real folder above it: nothing is ever made behind a link.
FolderCheck MakeFolderBelow(const std::string& base, std::string_view relative);

}  // namespace platform
