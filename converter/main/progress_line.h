// The progress line of a long run on a terminal's standard error: documents
// done (of how many, when known), documents per second and failures,
// rewritten in place a few times a second and ended with a line break.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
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
  // The pages of the document being read through OCR (from any thread): a
  // long scan shows its pages, one document alone too.
  void Pages(std::size_t done, std::size_t total);
  // Writes the last state and the line break (also done by the destructor).
  void Finish();

 private:
  void Show();

  std::mutex mutex_;
  std::ostream* out_;
  bool documents_;  // more than one document: their count is shown
  std::size_t total_, done_ = 0, failed_ = 0;
  std::size_t pagesDone_ = 0, pagesTotal_ = 0;
  std::size_t lastLength_ = 0;
  std::chrono::steady_clock::time_point start_, shown_;
  bool finished_ = false, anyShown_ = false;
};

}  // namespace scrivo
