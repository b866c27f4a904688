// tagshed: HTML on standard input, text on standard output.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "htmlfilter/command_line.h"
#include "htmlfilter/html_text_filter.h"
#include "packaging/version.h"

namespace {

// Large enough that the system calls cost little next to the copying.
constexpr std::size_t kReadChunk = 1 << 20;

// Loops because write may take only part of the bytes; EINTR is retried, and any other error gives
// false.
bool WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reports the action with the message for the current errno; its result is the exit status 1.
int Fail(const char* what) {
  std::fprintf(stderr, "tagshed: cannot %s: %s\n", what, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Only a first argument of --version is taken this way, before the command line is parsed.
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    std::printf("tagshed %s\n", scrivo_toolkit::kVersion);
    return 0;
  }
  // Drops the program name; argc of zero gives an empty list.
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tagshed::CommandLine line = tagshed::ParseCommandLine(args);

  std::string out;
  if (line.show_usage) {
    // Standard output is in text mode: every LF goes out as CR LF.
    for (char c : tagshed::UsageText()) {
      if (c == '\n') out += '\r';
      out += c;
    }
    WriteAll(out);
    return 1;
  }

  tagshed::HtmlTextFilter filter(line.mode);
  std::vector<char> in(kReadChunk);
  // Two bytes per input byte (an LF goes out as CR LF) plus twice the entity candidate limit.
  out.reserve(2 * kReadChunk + 2 * tagshed::HtmlTextFilter::kMaxCandidate);
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, in.data(), in.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("read standard input");
    }
    if (n == 0) break;
    // Feed appends, so the previous chunk's text is cleared first.
    out.clear();
    filter.Feed(std::string_view(in.data(), static_cast<std::size_t>(n)), out);
    if (!WriteAll(out)) return Fail("write standard output");
  }
  out.clear();
  // Writes what the filter still holds at end of input.
  filter.Finish(out);
  if (!WriteAll(out)) return Fail("write standard output");
  return 0;
}
