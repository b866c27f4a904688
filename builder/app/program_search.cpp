/*
 * Looks for a shipped file first beside the program, then in the installed data folder, and falls
 * back to the path beside the program.
 */
#include "builder/app/program_search.h"

#include <filesystem>

namespace libravo {

std::string ShippedFile(const std::string& name, const std::string& programDir) {
  std::error_code ec;
  const std::string beside = programDir + name;
  if (std::filesystem::exists(beside, ec)) return beside;
  const std::string installed = InstalledDataDir(programDir);
  if (!installed.empty() && std::filesystem::exists(installed + name, ec)) return installed + name;
  return beside;
}

}  // namespace libravo
