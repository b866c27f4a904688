/*
 * Matches names against masks of `*` and `?` with ASCII case folding, and lists the regular,
 * non-dot files of one directory whose names match the pattern's last path component.
 * ExpandWildcard splits the pattern at its last '/', makes the directory absolute and passes each
 * entry's name to MatchesMask. MatchesMask tries the whole mask first, then the dotless reading of
 * a trailing ".*".
 */
#include "platform/files/wildcard.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

// Folds only ASCII A..Z; every other byte, UTF-8 included, compares as it is.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

namespace {

bool MatchesWholeMask(std::string_view name, std::string_view mask) {
  // Iterative match with one backtrack point: linear in practice, no recursion.
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      // Remembers the star and where in name it began; a later mismatch retries with the star
      // taking one more character. For name "abc" and mask "a*c": "b" fails against "c", the star
      // takes "b", then "c" matches.
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (MatchesWholeMask(name, mask)) return true;
  // As on Windows, a mask ending in ".*" also takes names without any dot:
  // "*.*" is every file, "notes.*" takes "notes".
  return mask.ends_with(".*") && name.find('.') == std::string_view::npos &&
         MatchesWholeMask(name, mask.substr(0, mask.size() - 2));
}

std::vector<std::string> ExpandWildcard(std::string_view pattern) {
  namespace fs = std::filesystem;
  const std::string text(pattern);
  const std::size_t slash = text.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  const std::string mask = slash == std::string::npos ? text : text.substr(slash + 1);
  std::vector<std::string> found;
  std::error_code ec;
  // Matches are named by their full path, whatever the pattern's form.
  std::string base = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec).lexically_normal().string();
  if (ec) return found;
  if (base.empty() || base.back() != '/') base += '/';
  fs::directory_iterator it(base, ec);
  if (ec) return found;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeEc;
    // directory_entry follows symbolic links, so a link to a regular file counts; an entry whose
    // type cannot be read is skipped.
    if (entry.is_directory(typeEc) || !entry.is_regular_file(typeEc)) continue;
    if (MatchesMask(name, mask)) found.push_back(base + name);
  }
  // Byte order of the full paths, so "B.txt" sorts before "a.txt" even though matching ignores
  // case.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace platform
