// A group's files under the working folder W, always reached from W down
// without following a link: the group folder W/GROUP<n>/, its books, and the
// compiled book W/iso/GROUP<n>/START. Folders end with '/'.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/safe_files.h"

namespace libravo {

// `path` below `folder`; empty when it does not lie below it.
std::string_view BelowFolder(std::string_view path, std::string_view folder);

// What the group folder is, looked at without following links.
platform::FolderCheck CheckGroupFolder(const std::string& workDir, const std::string& groupDir);

// Deletes a book of the group folder (made owner-writable first, as a
// read-only book is the user's to delete); nothing outside the group folder.
bool RemoveBook(const std::string& workDir, const std::string& groupDir, const std::string& path);

// Deletes the compiled book in `isoGroupDir` (or a link there); false when
// there was none or the staging folder is unknown.
bool RemoveCompiledBook(const std::string& workDir, const std::string& isoGroupDir);

}  // namespace libravo
