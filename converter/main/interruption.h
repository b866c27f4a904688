// Ending scrivo on SIGINT, SIGTERM or SIGHUP without leaving anything behind:
// the isolated workers are killed (a worker converting a hanging document
// would otherwise run on after scrivo), the temporary file of a -f write is
// removed, and scrivo exits with 128 plus the signal's number.
//
// The signals are blocked in every thread and taken by one thread of their
// own, which may lock, so that no worker is started and no temporary file
// made between its look and the exit.
#pragma once

#include <sys/types.h>

#include <functional>

#include "platform/files/temporary_files.h"

namespace scrivo::interruption {

// Blocks the signals in the calling thread (and so in every thread it starts
// later) and starts the thread that waits for them. Call it in main before
// any other thread starts.
void Install();

// For a run with nothing to clean up: the signals end scrivo at once with
// the same exit status, 128 plus the signal, and no thread waits for them.
void ExitOnSignals();

// Runs `start`, which starts a child process and returns its id (or -1), so
// that an interruption finds the child either not started or remembered.
pid_t StartChild(const std::function<pid_t()>& start);
// Before the child is reaped: its id may then be reused.
void ForgetChild(pid_t pid);

// The temporary files of -f writes.
platform::TemporaryFiles& Temporaries();

}  // namespace scrivo::interruption
