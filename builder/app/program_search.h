// Finds the builder's outside programs and shipped files. The search itself
// (M, the installed shared folder, PATH; never the working directory on its
// own) is the platform's: platform/process/program_search.h.
#pragma once

#include <optional>
#include <string>

#include "platform/process/program_search.h"

namespace libravo {

using platform::FindProgram;
using platform::InstalledDataDir;

// M + `name` when it exists, else the installed shared folder's `name` when that
// exists, else M + `name`: for the files the builder only reads or copies.
std::string ShippedFile(const std::string& name, const std::string& programDir);

}  // namespace libravo
