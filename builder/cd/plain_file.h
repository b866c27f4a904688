// Files the CD tab writes are plain files: opening a pipe in their place for
// writing would block the window until some reader appeared.
#pragma once

#include <filesystem>
#include <system_error>

namespace libravo::cd {

inline bool IsPlainOrMissing(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

}  // namespace libravo::cd
