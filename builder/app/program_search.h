// Finds an outside program or script named without a path the way the builder
// always has: its own program directory M first, then the working directory W,
// then the directories of PATH; last, the shared folder of an installed toolkit,
// so that the shipped stand-ins never hide a user's own tools. M and W end with '/'.
#pragma once

#include <optional>
#include <string>

namespace libravo {

// The shared folder of an installed toolkit (bindry, cd.sh, cdmake, cdrecord,
// LANGUAGE, help/), found from M: bin/ and share/scrivo-toolkit/ under one prefix.
std::string InstalledDataDir(const std::string& programDir);

// M + `name` when it exists, else the installed shared folder's `name` when that
// exists, else M + `name`: for the files the builder only reads or copies.
std::string ShippedFile(const std::string& name, const std::string& programDir);

// `mustBeExecutable` is false for scripts run through /bin/sh (cd.sh).
std::optional<std::string> FindProgram(const std::string& name, const std::string& programDir,
                                       const std::string& workDir, bool mustBeExecutable = true);

}  // namespace libravo
