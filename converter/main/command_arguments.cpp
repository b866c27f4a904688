/*
 * Reads the command line's run-wide long options and expands --files-from lists into document
 * arguments. ReadRunSettings checks every argument against each option, so a later occurrence of
 * an option overwrites an earlier one. ExpandFileLists reads each named list whole and splits it
 * with SplitFileList. Names from a list are marked listed, while every other argument passes
 * through unchanged and in order.
 */
#include "converter/main/command_arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "converter/main/driver.h"
#include "converter/ocr/ocr_arguments.h"

namespace scrivo {
namespace {

constexpr std::string_view kFilesFrom = "--files-from=";

// A non-negative number after `key`, or nullopt.
std::optional<int> NumberAfter(std::string_view arg, std::string_view key) {
  if (!arg.starts_with(key)) return std::nullopt;
  const std::string_view digits = arg.substr(key.size());
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A value must be the whole remainder: "--timeout=10s" stops at 's' and "--timeout=-5" parses to
  // -5, so both give nullopt, as does a value too large for int.
  if (ec != std::errc{} || end != digits.data() + digits.size() || value < 0) return std::nullopt;
  return value;
}

// Reads until end of file and retries reads interrupted by a signal. On a read error it returns
// false with errno left for the caller to report.
bool ReadWhole(int fd, std::string& contents) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

RunSettings ReadRunSettings(const std::vector<std::string>& args) {
  RunSettings settings;
  settings.jobs = JobsFromArguments(args);
  for (const std::string& arg : args) {
    if (arg == "--json") settings.json = true;
    if (arg == "--isolate") settings.isolate = true;
    if (arg == "--null") settings.nulSeparated = true;
    if (arg == "--raw") settings.rawPdfOrder = true;
    if (arg == "--no-embedded") settings.readEmbedded = false;
    if (arg == "--verbose") settings.verbose = true;
    if (auto v = NumberAfter(arg, "--timeout=")) settings.timeoutSeconds = *v;
    if (auto v = NumberAfter(arg, "--max-memory=")) settings.maxMemoryMb = *v;
    ocr::ApplyOcrArgument(arg, settings.ocr, settings.error);
  }
  // Pages of one document are read side by side as documents are, and one
  // engine run may take as long as one document.
  settings.ocr.jobs = settings.jobs;
  // Copied after the loop, so the OCR limits follow the final --jobs and --timeout values wherever
  // those options stand.
  settings.ocr.timeoutSeconds = settings.timeoutSeconds;
  return settings;
}

std::vector<std::string> SplitFileList(std::string_view contents, bool nulSeparated) {
  std::vector<std::string> names;
  const char separator = nulSeparated ? '\0' : '\n';
  while (!contents.empty()) {
    // find gives npos when no separator is left, and min clamps it so the last name is taken
    // whole.
    const std::size_t end = std::min(contents.find(separator), contents.size());
    std::string_view name = contents.substr(0, end);
    // Skips the separator without passing the end: for "a\nb", end=1 removes 2 bytes, leaving "b";
    // then end clamps to 1 and only 1 byte is removed.
    contents.remove_prefix(std::min(end + 1, contents.size()));
    // Lists written on Windows end their lines with CR LF.
    if (!nulSeparated && name.ends_with('\r')) name.remove_suffix(1);
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

std::optional<std::vector<Argument>> ExpandFileLists(const std::vector<std::string>& args, bool nulSeparated,
                                                     std::string& error) {
  std::vector<Argument> expanded;
  expanded.reserve(args.size());
  for (const std::string& arg : args) {
    if (!arg.starts_with(kFilesFrom)) {
      expanded.push_back({arg, false});
      continue;
    }
    const std::string list = arg.substr(kFilesFrom.size());
    const bool standardInput = list == "-";
    // "-" reads descriptor 0, which is already open, so nothing is opened for it.
    const int fd = standardInput ? 0 : ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
    std::string contents;
    const bool ok = fd >= 0 && ReadWhole(fd, contents);
    // errno is saved before close, which could overwrite the reason for a failed open or read.
    const int why = errno;
    // fd > 0 leaves standard input open and skips a failed open (-1).
    if (fd > 0) ::close(fd);
    if (!ok) {
      error = "cannot read " + (standardInput ? std::string("standard input") : list) + ": " + std::strerror(why);
      return std::nullopt;
    }
    for (std::string& name : SplitFileList(contents, nulSeparated)) expanded.push_back({std::move(name), true});
  }
  return expanded;
}

}  // namespace scrivo
