// Finds an outside program named without a path: the calling program's own
// directory M first, then the shared folder of an installed toolkit, then the
// absolute directories of PATH. The working directory is never searched on
// its own (only as M, for a portable copy run where it lies): a program found
// in whatever folder the user starts in is not to be run, for the reason "."
// is not in PATH. M ends with '/'.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The shared folder of an installed toolkit (bindry, cd.sh, cdmake, cdrecord,
// LANGUAGE, help/), found from M: bin/ and share/scrivo-toolkit/ under one prefix.
std::string InstalledDataDir(const std::string& programDir);

// `mustBeExecutable` is false for scripts run through /bin/sh (cd.sh).
std::optional<std::string> FindProgram(const std::string& name, const std::string& programDir,
                                       bool mustBeExecutable = true);

// The directory of the running program, ending with '/'; empty when unknown.
std::string ThisProgramDir();

}  // namespace platform
