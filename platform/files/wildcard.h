// Wildcard matching and enumeration for command lines: `*` and `?` in the last
// path component, compared case-insensitively as the original file system did.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool HasWildcard(std::string_view pattern);
// Case-insensitive (ASCII) match of a whole name against a mask of `*` and `?`;
// a mask ending in ".*" also matches names without a dot ("*.*" matches all).
bool MatchesMask(std::string_view name, std::string_view mask);
// Full (absolute) paths of the regular files matching the pattern's last component in
// its directory, sorted by name. Directories and dot-files (the stand-ins for
// hidden and system entries) are left out; no match gives an empty list.
std::vector<std::string> ExpandWildcard(std::string_view pattern);

}  // namespace platform
