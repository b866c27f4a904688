// Runs an outside program with bytes on its standard input and collects what
// it writes, bounded in time and in output: no shell (the words go to
// posix_spawn as they are), the program's own environment plus what the
// caller adds, standard error kept apart. A program that overruns its time or
// its output is killed; a crash is reported as such, never passed on.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProgramRun {
  std::vector<std::string> words;         // words[0]: the program's path
  std::string_view input;                 // written to its standard input, which then closes
  std::vector<std::string> environment;   // "NAME=value" added to (or replacing in) ours
  std::chrono::milliseconds timeLimit{0};  // 0: none
  std::size_t maxOutputBytes = std::size_t{64} << 20;
  std::size_t maxErrorBytes = std::size_t{16} << 10;  // more is dropped, not fatal
};

struct ProgramOutcome {
  enum class End { kExited, kCrashed, kTimedOut, kOutputTooLong, kNotStarted };
  End end = End::kNotStarted;
  int exitCode = -1;  // kExited
  int signal = 0;     // kCrashed
  std::string output;
  std::string errors;  // its standard error, cut at maxErrorBytes
  std::string why;     // kNotStarted: the system's reason

  bool Succeeded() const { return end == End::kExited && exitCode == 0; }
  // "exit status 1", "crashed: signal 11", "timed out after 30 s", ...
  std::string Describe(std::chrono::milliseconds timeLimit) const;
};

ProgramOutcome RunProgram(const ProgramRun& run);

}  // namespace platform
