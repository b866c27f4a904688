// Runs the real scrivo as a user would (no shell): arguments, extra
// environment, standard input text; gathers standard output, standard error
// and the exit status. `stdoutFd`/`stderrFd` >= 0 replace the captured streams.
#pragma once

#include <string>
#include <vector>

namespace batchtest {

struct ProgramRun {
  int code = -1;    // exit status, or -1 when ended by a signal
  std::string out;  // standard output
  std::string err;  // standard error
};

struct ProgramSetup {
  std::vector<std::string> env;  // NAME=VALUE, added to this process's environment
  std::string input;             // standard input
  int stdoutFd = -1;
  int stderrFd = -1;
};

ProgramRun RunScrivo(const std::vector<std::string>& args, const ProgramSetup& setup = {});

}  // namespace batchtest
