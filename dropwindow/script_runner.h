// Runs the conversion scripts. A script is a shell script found by name in the
// program's directory, then the shared folder of an installed toolkit, then
// the absolute folders of PATH; never in the folder scrivodrop was started in
// (for the reason "." is not in PATH). It runs under /bin/sh with the document
// as its one argument (no shell parses the path), standard input and output
// closed, in the working folder it is given.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivodrop {

enum class ScriptResult {
  kNotStarted,  // not found, or the shell would not run
  kSucceeded,   // ended by itself with status 0
  kFailed,      // ended with another status or was killed
};

class ScriptRunner {
 public:
  virtual ~ScriptRunner() = default;
  // Runs `script` on `document` in `working_dir` and waits for it without a time limit.
  virtual ScriptResult Run(std::string_view script, const std::string& document,
                           const std::filesystem::path& working_dir) = 0;
};

// The folders a script is looked for in, in order: the program directory, the
// shared folder of an installed toolkit (share/scrivo-toolkit beside the
// program's bin folder), then the absolute folders of `path_variable` (empty
// and relative entries, which name the current folder, are left out).
std::vector<std::filesystem::path> ScriptSearchFolders(const std::filesystem::path& program_dir,
                                                       std::string_view path_variable);

// The first regular file named `script` in `folders`.
std::optional<std::filesystem::path> FindScript(std::string_view script,
                                                const std::vector<std::filesystem::path>& folders);

class ProcessScriptRunner : public ScriptRunner {
 public:
  explicit ProcessScriptRunner(std::vector<std::filesystem::path> folders)
      : folders_(std::move(folders)) {}

  ScriptResult Run(std::string_view script, const std::string& document,
                   const std::filesystem::path& working_dir) override;

 private:
  std::vector<std::filesystem::path> folders_;
};

}  // namespace scrivodrop
