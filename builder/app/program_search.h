// Finds an outside program or script named without a path the way the builder
// always has: its own program directory M first, then the working directory W,
// then the directories of PATH. M and W end with '/'.
#pragma once

#include <optional>
#include <string>

namespace libravo {

// `mustBeExecutable` is false for scripts run through /bin/sh (cd.sh).
std::optional<std::string> FindProgram(const std::string& name, const std::string& programDir,
                                       const std::string& workDir, bool mustBeExecutable = true);

}  // namespace libravo
