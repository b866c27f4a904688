#include "converter/main/progress_line.h"

#include <cstdio>

namespace scrivo {

using Clock = std::chrono::steady_clock;

ProgressLine::ProgressLine(std::ostream* out, std::size_t total)
    : out_(total == 1 ? nullptr : out), total_(total), start_(Clock::now()), shown_(start_) {}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::Done(bool ok) {
  ++done_;
  if (!ok) ++failed_;
  if (out_ == nullptr) return;
  const auto now = Clock::now();
  if (now - shown_ < std::chrono::milliseconds(200)) return;
  shown_ = now;
  Show();
}

void ProgressLine::Show() {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
  char line[160];
  if (total_ > 0) {
    std::snprintf(line, sizeof line, "\r%zu/%zu documents, %.1f/s, %zu failed", done_, total_, rate, failed_);
  } else {
    std::snprintf(line, sizeof line, "\r%zu documents, %.1f/s, %zu failed", done_, rate, failed_);
  }
  *out_ << line << std::flush;
  anyShown_ = true;
}

void ProgressLine::Finish() {
  if (finished_ || out_ == nullptr) return;
  finished_ = true;
  if (done_ == 0 && !anyShown_) return;
  Show();
  *out_ << '\n' << std::flush;
}

}  // namespace scrivo
