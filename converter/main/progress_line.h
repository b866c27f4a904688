// The progress line of a long run on a terminal's standard error: documents
// done (of how many, when known), documents per second and failures,
// rewritten in place a few times a second and ended with a line break.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>

namespace scrivo {

class ProgressLine {
 public:
  // No output at all when `out` is null. `total` 0: not known in advance.
  ProgressLine(std::ostream* out, std::size_t total);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Done(bool ok);
  // Writes the last state and the line break (also done by the destructor).
  void Finish();

 private:
  void Show();

  std::ostream* out_;
  std::size_t total_, done_ = 0, failed_ = 0;
  std::chrono::steady_clock::time_point start_, shown_;
  bool finished_ = false, anyShown_ = false;
};

}  // namespace scrivo
