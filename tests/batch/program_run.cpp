/*
 * Starts the program directly with posix_spawn (no shell): argv is SCRIVO_PATH plus `args`, and
 * the environment is this process's with `setup.env` appended. Standard input is a pipe, and
 * standard output and error are pipes unless the setup gives descriptors. A poll loop writes the
 * input while draining both outputs until each reaches end of file, then the child is reaped for
 * its exit status.
 */
#include "tests/batch/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

extern char** environ;

namespace batchtest {

ProgramRun RunScrivo(const std::vector<std::string>& args, const ProgramSetup& setup) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // O_CLOEXEC leaves the child only the descriptors duplicated onto 0, 1 and 2. Stray write ends
  // inherited by the child would keep the outputs from ever reaching end of file.
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return {};
  std::vector<std::string> words = {SCRIVO_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> envWords;
  for (char** e = environ; *e; ++e) envWords.emplace_back(*e);
  envWords.insert(envWords.end(), setup.env.begin(), setup.env.end());
  std::vector<char*> envp;
  for (std::string& w : envWords) envp.push_back(w.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  // When a descriptor is supplied, the unused pipe's write end is still closed below, so its read
  // end reports end of file at once.
  posix_spawn_file_actions_adddup2(&actions, setup.stdoutFd >= 0 ? setup.stdoutFd : out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, setup.stderrFd >= 0 ? setup.stderrFd : err[1], 2);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, SCRIVO_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ProgramRun run;
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }
  // Feed standard input and drain both outputs together, so that no pipe fills.
  std::string_view input = setup.input;
  // Empty input closes stdin's pipe at once so the child reads end of file. The -1 entry is
  // ignored by poll.
  if (input.empty()) ::close(in[1]);
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {input.empty() ? -1 : in[1], POLLOUT, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // Failed polls, such as ones interrupted by a signal, are retried.
    if (::poll(fds, 3, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buffer[65536];
      // After a hang-up, read returns 0, which closes that stream.
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      } else {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents) {
      // A write may be partial, and the rest waits for the next round. A failed write, such as
      // EPIPE once the child stops reading, gives up on the input.
      const ssize_t n = ::write(fds[2].fd, input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      if (n <= 0 || input.empty()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  // The input may still be open when both outputs close first.
  if (fds[2].fd >= 0) ::close(fds[2].fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A run ended by a signal reports -1.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace batchtest
