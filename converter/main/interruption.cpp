/*
 * Keeps what an interruption must clean up, the started children's ids and the temporary files, in
 * objects that are never freed. Install ends a run on a handled signal through a waiting thread
 * that kills the children and removes the temporaries first; ExitOnSignals only exits. StartChild
 * holds the children's lock while the child starts, and the signal thread takes that lock without
 * ever releasing it.
 */
#include "converter/main/interruption.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <thread>

#include "converter/main/test_fault.h"

namespace scrivo::interruption {
namespace {

sigset_t Handled() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

struct Children {
  std::mutex mutex;
  std::set<pid_t> ids;
};

// Never destroyed: the waiting thread may use them while the program exits.
Children& TheChildren() {
  static Children* children = new Children;
  return *children;
}

class WriteTemporaries : public platform::TemporaryFiles {
 protected:
  // Every temporary file that is created passes through ApplyWriteFault.
  void Created(const std::string& name) override { ApplyWriteFault(name); }
};

[[noreturn]] void EndAfter(int signal) {
  Children& children = TheChildren();
  // Because the lock is never released, StartChild blocks until the exit, and ForgetChild cannot
  // change the set during the kill loop.
  children.mutex.lock();  // held: no worker starts after this
  for (const pid_t pid : children.ids) ::kill(pid, SIGKILL);
  Temporaries().RemoveAllAndHold();
  ::_exit(128 + signal);
}

}  // namespace

void Install() {
  const sigset_t set = Handled();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // Both objects are created before the waiting thread starts, so it never constructs them itself.
  TheChildren();
  Temporaries();
  std::thread([set] {
    int signal = 0;
    // sigwait is retried until it returns a signal.
    while (::sigwait(&set, &signal) != 0) {
    }
    EndAfter(signal);
  }).detach();
}

void ExitOnSignals() {
  struct sigaction action {};
  action.sa_handler = [](int signal) { ::_exit(128 + signal); };  // _exit is safe in a handler
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored from the start (a script's background job, nohup) stays ignored.
    struct sigaction current {};
    // A signal whose state cannot be read is still given the handler.
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

pid_t StartChild(const std::function<pid_t()>& start) {
  Children& children = TheChildren();
  // The lock is held across `start`, so the signal thread sees the child either not yet started or
  // already in the set.
  std::lock_guard lock(children.mutex);
  const pid_t pid = start();
  if (pid > 0) children.ids.insert(pid);
  return pid;
}

void ForgetChild(pid_t pid) {
  Children& children = TheChildren();
  std::lock_guard lock(children.mutex);
  children.ids.erase(pid);
}

platform::TemporaryFiles& Temporaries() {
  static platform::TemporaryFiles* temporaries = new WriteTemporaries;
  return *temporaries;
}

}  // namespace scrivo::interruption
