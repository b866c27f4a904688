/*
 * Builds the ordered list of script folders, finds a script as the first regular file of that name
 * in them, and runs it by spawning /bin/sh with the script's absolute path and the document, with
 * standard input and output on /dev/null and the given working folder, then waits for the child.
 * Every failure before the spawn succeeds returns kNotStarted; once the child is running, only a
 * normal exit with status 0 counts as kSucceeded.
 */
#include "dropwindow/script_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "packaging/version.h"

extern char** environ;

namespace scrivodrop {
namespace {

constexpr const char* kShell = "/bin/sh";

// Closes the spawn attributes however Run() leaves.
class SpawnActions {
 public:
  // The actions are destroyed only when init succeeded, so callers must check ok() before using
  // get().
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

}  // namespace

std::vector<std::filesystem::path> ScriptSearchFolders(const std::filesystem::path& program_dir,
                                                       std::string_view path_variable) {
  std::vector<std::filesystem::path> folders = {
      program_dir,
      (program_dir / scrivo_toolkit::kDataDirFromProgramDir).lexically_normal().parent_path()};
  while (!path_variable.empty()) {
    const std::size_t colon = path_variable.find(':');
    // Splits the variable on ':' and skips empty or relative entries, e.g. "/usr/bin::bin" adds
    // only /usr/bin.
    const std::filesystem::path folder = path_variable.substr(0, colon);
    if (folder.is_absolute()) folders.push_back(folder);
    if (colon == std::string_view::npos) break;
    path_variable.remove_prefix(colon + 1);
  }
  return folders;
}

std::optional<std::filesystem::path> FindScript(std::string_view script,
                                                const std::vector<std::filesystem::path>& folders) {
  for (const std::filesystem::path& folder : folders) {
    std::filesystem::path candidate = folder / script;
    std::error_code error;
    // An error while checking a candidate counts as not found, so the search moves on to the next
    // folder.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

ScriptResult ProcessScriptRunner::Run(std::string_view script, const std::string& document,
                                      const std::filesystem::path& working_dir) {
  const std::optional<std::filesystem::path> found = FindScript(script, folders_);
  if (!found) return ScriptResult::kNotStarted;
  // An absolute script path can never read as a shell option; the document
  // follows it as a positional argument.
  std::error_code error;
  const std::string script_path = std::filesystem::absolute(*found, error).string();
  if (error) return ScriptResult::kNotStarted;

  SpawnActions actions;
  if (!actions.ok()) return ScriptResult::kNotStarted;
  // Standard error is not redirected, so the child inherits it and the script's messages still
  // reach it.
  if (posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
          0 ||
      posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0) !=
          0 ||
      posix_spawn_file_actions_addchdir_np(actions.get(), working_dir.c_str()) != 0) {
    return ScriptResult::kNotStarted;
  }
  std::vector<char*> argv = {const_cast<char*>(kShell), const_cast<char*>(script_path.c_str()),
                             const_cast<char*>(document.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, kShell, actions.get(), nullptr, argv.data(), environ) != 0)
    return ScriptResult::kNotStarted;

  int status = 0;
  pid_t waited = 0;
  // Retries waitpid while a signal interrupts it; any other failure to reap the child is reported
  // as a failed run.
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != pid) return ScriptResult::kFailed;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ScriptResult::kSucceeded
                                                       : ScriptResult::kFailed;
}

}  // namespace scrivodrop
