/*
 * Spawns words[0] with three close-on-exec pipes duplicated onto its descriptors 0, 1 and 2. One
 * poll loop then feeds the input without blocking and drains standard output and standard error
 * until both reach end of file, the deadline passes or the output cap is exceeded. Afterwards
 * every pipe end closes, the child gets the rest of the deadline to exit, is killed if it overran,
 * and is reaped. The outcome's end comes from those flags before the wait status.
 */
#include "platform/process/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor, -1 when none, and closes it on destruction, so every early return in
// RunProgram closes the pipes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool MakePipe(Fd& readEnd, Fd& writeEnd) {
  int fds[2];
  // O_CLOEXEC keeps our ends out of the child, while the dup2 copies on 0, 1 and 2 stay open
  // there. Were inWrite inherited, the child's input would never reach end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.Reset(fds[0]);
  writeEnd.Reset(fds[1]);
  return true;
}

// Our environment with the caller's entries in place of ours of the same name.
std::vector<std::string> Environment(const std::vector<std::string>& added) {
  std::vector<std::string> all;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // Names are compared up to the first '=': for ours A=1 and B=2 and added B=3, the result is
    // A=1, B=3.
    for (const std::string& a : added) replaced = replaced || std::string_view(a).substr(0, a.find('=')) == name;
    if (!replaced) all.emplace_back(entry);
  }
  all.insert(all.end(), added.begin(), added.end());
  return all;
}

// The pointers aim into the strings' buffers, so words must outlive the result and must not be
// resized; the final null ends the argv or envp list.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (std::string& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string ProgramOutcome::Describe(std::chrono::milliseconds timeLimit) const {
  switch (end) {
    case End::kExited:
      return "exit status " + std::to_string(exitCode);
    case End::kCrashed:
      return "crashed: signal " + std::to_string(signal);
    case End::kTimedOut: {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeLimit).count();
      return "timed out after " + std::to_string(seconds) + " s";
    }
    case End::kOutputTooLong:
      return "wrote more output than allowed";
    case End::kNotStarted:
      return "could not be started: " + why;
  }
  return {};
}

ProgramOutcome RunProgram(const ProgramRun& run) {
  ProgramOutcome outcome;
  if (run.words.empty()) {
    outcome.why = "no program";
    return outcome;
  }
  // A program that stops reading early makes our writes fail with EPIPE
  // instead of ending this process.
  ::signal(SIGPIPE, SIG_IGN);
  Fd inRead, inWrite, outRead, outWrite, errRead, errWrite;
  if (!MakePipe(inRead, inWrite) || !MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite)) {
    outcome.why = std::strerror(errno);
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inRead.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.get(), 2);
  // The child starts with the default signal actions and no blocked signal,
  // whatever this process ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> words = run.words;
  std::vector<std::string> environment = Environment(run.environment);
  std::vector<char*> argv = Pointers(words);
  std::vector<char*> envp = Pointers(environment);
  pid_t pid = -1;
  // posix_spawn, not posix_spawnp: words[0] is taken as a path with no PATH search. rc is the
  // error number itself, not errno.
  const int rc = ::posix_spawn(&pid, words[0].c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Our copies of the child's ends close at once. outRead and errRead then see end of file when
  // the child closes its side, and the child sees end of input when inWrite closes.
  inRead.Close();
  outWrite.Close();
  errWrite.Close();
  if (rc != 0) {
    outcome.why = std::strerror(rc);
    return outcome;
  }
  ::fcntl(inWrite.get(), F_SETFL, ::fcntl(inWrite.get(), F_GETFL) | O_NONBLOCK);

  const auto deadline = Clock::now() + run.timeLimit;
  std::size_t written = 0;
  if (run.input.empty()) inWrite.Close();
  bool timedOut = false, tooLong = false;
  char buffer[1 << 16];
  while (outRead.get() >= 0 || errRead.get() >= 0) {
    int wait = -1;
    if (run.timeLimit.count() > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        timedOut = true;
        break;
      }
      // poll takes an int of milliseconds; the -1 above waits without limit when there is no
      // deadline.
      wait = static_cast<int>(std::min<long long>(left, INT_MAX));
    }
    // A closed Fd holds -1, which poll skips with revents 0, so a finished pipe drops out of the
    // set.
    pollfd fds[3] = {{outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}, {inWrite.get(), POLLOUT, 0}};
    const int ready = ::poll(fds, 3, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (fds[2].revents != 0) {
      const ssize_t n = ::write(inWrite.get(), run.input.data() + written, run.input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A program that closed its input has taken all it wants.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == run.input.size()) inWrite.Close();
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      Fd& fd = i == 0 ? outRead : errRead;
      const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // Zero is end of file; a failed read closes the pipe too.
      if (n <= 0) {
        fd.Close();
        continue;
      }
      std::string& sink = i == 0 ? outcome.output : outcome.errors;
      const std::size_t cap = i == 0 ? run.maxOutputBytes : run.maxErrorBytes;
      // With a cap of 100 and 95 bytes kept, a read of 10 keeps 5. Past the output cap the run
      // stops; past the error cap the rest is dropped.
      const std::size_t room = cap > sink.size() ? cap - sink.size() : 0;
      sink.append(buffer, std::min(room, static_cast<std::size_t>(n)));
      if (i == 0 && static_cast<std::size_t>(n) > room) tooLong = true;
    }
    if (tooLong) break;
  }
  inWrite.Close();
  outRead.Close();
  errRead.Close();
  // A program that closed its output may still be running: it ends by the
  // same deadline.
  int status = 0;
  pid_t got = 0;
  // Checks for exit every 5 ms until the deadline. Without a time limit, the blocking waitpid
  // below does the waiting.
  while (!timedOut && !tooLong && run.timeLimit.count() > 0) {
    got = ::waitpid(pid, &status, WNOHANG);
    if (got != 0 && !(got < 0 && errno == EINTR)) break;
    if (Clock::now() >= deadline) {
      timedOut = true;
      break;
    }
    ::usleep(5000);
  }
  // Killed before the blocking wait, so that wait returns.
  if (timedOut || tooLong) ::kill(pid, SIGKILL);
  if (got <= 0) {
    do {
      got = ::waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
  }
  // The flags come first: a killed child's status would report SIGKILL.
  if (timedOut) {
    outcome.end = ProgramOutcome::End::kTimedOut;
  } else if (tooLong) {
    outcome.end = ProgramOutcome::End::kOutputTooLong;
  } else if (got > 0 && WIFSIGNALED(status)) {
    outcome.end = ProgramOutcome::End::kCrashed;
    outcome.signal = WTERMSIG(status);
  } else if (got > 0 && WIFEXITED(status)) {
    outcome.end = ProgramOutcome::End::kExited;
    outcome.exitCode = WEXITSTATUS(status);
  } else {
    outcome.end = ProgramOutcome::End::kCrashed;
  }
  return outcome;
}

}  // namespace platform
