// The one way the builder runs an outside program: argv (no shell), standard
// input closed, output discarded, the given working directory; then waits in
// steps of `pollMs`, calling `onPoll` after every step that timed out. User
// input is not processed meanwhile (callers repaint in onPoll). How the
// process ended is reported; callers decide what counts as success.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace libravo {

constexpr int kPollMilliseconds = 500;

struct PolledRun {
  bool started = false;
  int polls = 0;  // steps that timed out before the process ended
  bool exitedCleanly = false;  // ended by itself with exit code 0
  bool crashed = false;        // killed by a signal
  int exitCode = 0;            // when it ended by itself
};

PolledRun RunPolled(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& workDir, const std::function<void()>& onPoll,
                    int pollMs = kPollMilliseconds);

}  // namespace libravo
