// The book list: for every group on the CD a heading that runs straight into
// the bytes of the group's list file "Group<n>.txt", written as
// "<label>.txt" in the working directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "builder/cd/catalog.h"

namespace libravo::cd {

// A group list file larger than this is treated as unreadable and skipped.
inline constexpr std::uintmax_t kMaxGroupListBytes = 16u << 20;

// "<name>:Group <n>:" when the UTF-8 name is longer than 2 characters, else
// "Group <n>:"; no line break (the list file's first line follows).
std::string BooklistHeading(std::string_view typed, int groupNumber);

// "<label>.txt", every "/" of the label as "_".
std::string BooklistFileName(std::string_view label);

// Writes workDir/<label>.txt. A group qualifies when it is checked, compiled,
// has a non-zero size and its "Group<n>.txt" can be read; other groups are
// skipped silently. False when the folder holds no "Group*.txt" at all, when
// the list would replace a file the builder keeps in the folder (a group list
// or "cdinfo.txt"), or when it cannot be created or written.
bool WriteBooklist(const std::filesystem::path& workDir, std::string_view label,
                   std::span<const GroupChoice, kGroupCount> groups);

}  // namespace libravo::cd
