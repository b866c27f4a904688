// Runs the conversion scripts. A script is a shell script found by name in the
// program's directory, then the working directory, then each PATH folder; it
// runs under /bin/sh with the document as its one argument (no shell parses
// the path), standard input and output closed, in the working directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivodrop {

class ScriptRunner {
 public:
  virtual ~ScriptRunner() = default;
  // Runs `script` on `document` and waits for it without a time limit.
  // False when it could not be started (not found, or the shell would not run).
  virtual bool Run(std::string_view script, const std::string& document) = 0;
};

// The folders a script is looked for in, in order: program directory, working
// directory, the folders of `path_variable` (relative ones resolved against
// the working directory), and last the shared folder of an installed toolkit
// (share/scrivo-toolkit beside the program's bin folder).
std::vector<std::filesystem::path> ScriptSearchFolders(const std::filesystem::path& program_dir,
                                                       const std::filesystem::path& work_dir,
                                                       std::string_view path_variable);

// The first regular file named `script` in `folders`.
std::optional<std::filesystem::path> FindScript(std::string_view script,
                                                const std::vector<std::filesystem::path>& folders);

class ProcessScriptRunner : public ScriptRunner {
 public:
  ProcessScriptRunner(std::vector<std::filesystem::path> folders, std::filesystem::path work_dir)
      : folders_(std::move(folders)), work_dir_(std::move(work_dir)) {}

  bool Run(std::string_view script, const std::string& document) override;

 private:
  std::vector<std::filesystem::path> folders_;
  std::filesystem::path work_dir_;
};

}  // namespace scrivodrop
