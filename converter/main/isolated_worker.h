// Converting documents in a worker process, so that a document that crashes
// or hangs a reader, or takes all memory, costs only its own record.
//
// The parent side, IsolatedWorker, starts scrivo itself in worker mode (no
// shell: the program and its arguments are handed to posix_spawn) with a pipe
// for requests and one for replies. A worker that dies, overruns the time
// limit (it is killed) or runs out of memory (its address space is bounded
// with setrlimit) gives that document a failed PreparedText whose error says
// so, and is replaced for the next document.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "converter/main/driver.h"

namespace scrivo {

struct IsolationSettings {
  int timeoutSeconds = 60;  // 0: no limit
  int maxMemoryMb = 2048;   // 0: no limit
  bool rawPdfOrder = false;
  std::string program;      // the scrivo to run; empty: this program
  OcrSettings ocr;          // handed to the worker on its command line
  bool readEmbedded = true;  // false: --no-embedded
};

// The first argument that starts worker mode.
inline constexpr const char* kWorkerModeArgument = "--isolated-worker";

class IsolatedWorker {
 public:
  explicit IsolatedWorker(IsolationSettings settings);
  ~IsolatedWorker();
  IsolatedWorker(const IsolatedWorker&) = delete;
  IsolatedWorker& operator=(const IsolatedWorker&) = delete;

  PreparedText Convert(const std::string& path, OutputMode mode);

 private:
  bool Start(std::string& why);
  // Closes the pipes and reaps the worker (killing it when it does not end).
  void Stop();
  // Kills the worker, reaps it and says why it ended.
  std::string EndReason(bool timedOut);

  IsolationSettings settings_;
  pid_t pid_ = -1;
  int toWorker_ = -1;
  int fromWorker_ = -1;
};

// Worker mode: answers requests on standard input until it closes. `args` are
// the arguments after kWorkerModeArgument.
int RunWorker(const std::vector<std::string>& args);

}  // namespace scrivo
