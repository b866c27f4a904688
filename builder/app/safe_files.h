// File operations of the builder that never act through a symbolic link: a
// link planted in the working folder (by another program or user) is
// replaced or removed itself, never written, entered or deleted through.
// Paths are the file system's bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace libravo {

// Writes `bytes` to a new file beside `path` and renames it over `path`: a link,
// pipe or file at `path` is replaced, never written through, and a failed write
// leaves the old file as it was. False when any step fails.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// The bytes of a regular file of at most `limit` bytes; nullopt otherwise.
std::optional<std::string> ReadRegularFile(const std::string& path, std::uint64_t limit);

// Copies `from` (a regular file) to `to`, which must not exist yet: an existing
// file or link at `to` is left alone and the copy fails. A half-made copy is removed.
bool CopyToNewFile(const std::string& from, const std::string& to);

enum class RemoveKind { RegularFile, RegularFileOrLink };

// Removes `relative` below the folder `base` (which may itself be reached through
// a link): every folder of `relative` is opened without following links, and the
// last name is removed only when it is of `kind` (a link: the link itself).
// False when nothing was removed.
bool RemoveBelow(const std::string& base, std::string_view relative, RemoveKind kind);

// Gives a regular file owner read and write permission; a link is left alone.
void MakeOwnerWritable(const std::string& path);

// True when `path` is a symbolic link (not followed).
bool IsLink(const std::string& path);

}  // namespace libravo
