/*
 * Keeps the counts of finished and failed documents and of OCR pages, guarded by one mutex, and
 * rewrites a single terminal line from them. Done and Pages update the counts and then redraw
 * through Show, at most once every 200 ms, except that Pages always redraws when its page count is
 * complete. Show pads each new line with blanks over a longer earlier one. Finish, which the
 * destructor also runs, draws the last state and ends the line. A run of exactly one document
 * shows only its pages.
 */
#include "converter/main/progress_line.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace scrivo {

using Clock = std::chrono::steady_clock;

ProgressLine::ProgressLine(std::ostream* out, std::size_t total)
    : out_(out), documents_(total != 1), total_(total), start_(Clock::now()), shown_(start_) {}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::Done(bool ok) {
  std::lock_guard lock(mutex_);
  ++done_;
  if (!ok) ++failed_;
  // The page counts belong to the document that just ended and are cleared, so the next line does
  // not carry its pages over.
  pagesDone_ = pagesTotal_ = 0;
  if (out_ == nullptr || !documents_) return;
  const auto now = Clock::now();
  if (now - shown_ < std::chrono::milliseconds(200)) return;
  shown_ = now;
  Show();
}

void ProgressLine::Pages(std::size_t done, std::size_t total) {
  std::lock_guard lock(mutex_);
  pagesDone_ = done;
  pagesTotal_ = total;
  if (out_ == nullptr) return;
  const auto now = Clock::now();
  // A finished page count (done == total) skips the throttle, so the last page is always drawn.
  if (now - shown_ < std::chrono::milliseconds(200) && done != total) return;
  shown_ = now;
  Show();
}

// Takes no lock itself, so the caller must hold mutex_; both of its callers (Done, Pages) and
// Finish do.
void ProgressLine::Show() {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  // For example, 30 documents in 12 seconds gives 2.5/s.
  const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
  char line[200];
  int n = 0;
  if (!documents_) {
    n = std::snprintf(line, sizeof line, "\rOCR page %zu/%zu", pagesDone_, pagesTotal_);
  } else if (total_ > 0) {
    n = std::snprintf(line, sizeof line, "\r%zu/%zu documents, %.1f/s, %zu failed", done_, total_, rate, failed_);
  } else {
    n = std::snprintf(line, sizeof line, "\r%zu documents, %.1f/s, %zu failed", done_, rate, failed_);
  }
  // The page part is added only when the first snprintf succeeded and was not cut off; n at or
  // above the buffer size means truncation.
  if (documents_ && pagesTotal_ > 0 && n > 0 && static_cast<std::size_t>(n) < sizeof line) {
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ", OCR page %zu/%zu", pagesDone_, pagesTotal_);
  }
  // Blanks over what a longer line before left.
  const std::size_t length = std::string_view(line).size();
  *out_ << line << std::string(lastLength_ > length ? lastLength_ - length : 0, ' ') << std::flush;
  lastLength_ = length;
  anyShown_ = true;
}

void ProgressLine::Finish() {
  std::lock_guard lock(mutex_);
  // finished_ turns a second call, such as the destructor after an explicit Finish, into a no-op.
  if (finished_ || out_ == nullptr) return;
  finished_ = true;
  if (!documents_) {
    if (anyShown_) *out_ << '\n' << std::flush;
    return;
  }
  // With nothing finished and nothing drawn, no line is written at all.
  if (done_ == 0 && !anyShown_) return;
  Show();
  *out_ << '\n' << std::flush;
}

}  // namespace scrivo
