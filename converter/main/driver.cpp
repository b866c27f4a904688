#include "converter/main/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>
#include <thread>

#include "converter/core/document_converter.h"
#include "converter/encoding/japanese_encodings.h"
#include "converter/main/parallel_batch.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"
#include "platform/files/wildcard.h"

namespace scrivo {
namespace {

void PrintUsage(std::ostream& out) {
  out << "Usage: scrivo [-s|-e|-j][-f] <filename...>\n"
      << "\t-s : convert to ShiftJIS(default)\n"
      << "\t-e : convert to EUC\n"
      << "\t-j : convert to JIS\n"
      << "\t-u : convert to UTF-8\n"
      << "\t-f : output to file\n"
      << "\n";
}

// umask can only be read by setting it; reading it once keeps parallel writers
// from racing on the process-wide value.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

// Writes `bytes` to `target` through a temporary file in the same folder, so
// that a failed write never destroys what was there (a .txt source included).
bool WriteFileReplacing(const std::string& target, const std::string& bytes, std::string& why) {
  const std::filesystem::path dir = std::filesystem::path(target).parent_path();
  std::string tmp = (dir.empty() ? std::string(".") : dir.string()) + "/.scrivo-XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0666 & ~ProcessUmask());
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (!ok) why = std::strerror(errno);
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace

std::string OutputNameFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot that starts the file name (".profile") names no extension either.
  if (dot == std::string::npos || dot <= nameStart) return path + ".txt";
  return path.substr(0, dot) + ".txt";
}

std::string EncodeOutput(DocumentText text, OutputMode mode) {
  if (text.encoding == TextEncoding::kUtf8) {
    if (mode == OutputMode::kUtf8) return platform::unicode::RepairUtf8(std::move(text.bytes));
    text.bytes = encoding::Utf8ToSjis(platform::AsBytes(text.bytes));
  }
  switch (mode) {
    case OutputMode::kEuc:
      return encoding::ToEuc(text.bytes);
    case OutputMode::kJis:
      return encoding::ToJis(text.bytes);
    case OutputMode::kUtf8:
      return platform::cp932::ToUtf8(text.bytes);
    case OutputMode::kShiftJis:
      break;
  }
  return std::move(text.bytes);
}

PreparedText PrepareText(const std::string& path, OutputMode mode) {
  try {
    ConvertOptions options;
    options.unicodeOutput = mode == OutputMode::kUtf8;
    DocumentConverter converter;
    std::optional<DocumentText> text = converter.Convert(path, options);
    if (!text) return {};
    return {true, EncodeOutput(std::move(*text), mode)};
  } catch (const std::bad_alloc&) {
    // A document too large for the memory left fails alone; the batch goes on.
    return {};
  }
}

void ConvertFile(const std::string& path, OutputMode mode, bool toFile, std::ostream& out) {
  DeliverText(path, toFile, PrepareText(path, mode), out);
}

void DeliverText(const std::string& path, bool toFile, PreparedText prepared, std::ostream& out) {
  if (!prepared.converted) {
    out << "error in " << path << "\n";
    return;
  }
  const std::string& bytes = prepared.bytes;
  if (!toFile) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return;
  }
  const std::string target = OutputNameFor(path);
  std::string why;
  if (!WriteFileReplacing(target, bytes, why)) {
    out << "error in " << path << ": cannot write " << target << " (" << why << ")\n";
    return;
  }
  out << path << " ==> " << target << "\n";
}

bool ApplyOption(const std::string& arg, OutputSettings& settings) {
  const char option = arg.size() > 1 ? arg[1] : '\0';
  switch (option) {
    case '?':
    case 'h':
      return true;
    case 's':
    case 'e':
    case 'j':
    case 'u':
      settings.mode = static_cast<OutputMode>(option);
      break;
    case 'f':
      settings.toFile = true;
      break;
    default:
      break;
  }
  return false;
}

int JobsFromArguments(const std::vector<std::string>& args) {
  constexpr std::string_view kKey = "--jobs=";
  int jobs = 1;
  for (const std::string& arg : args) {
    if (!arg.starts_with(kKey)) continue;
    const std::string_view digits = std::string_view(arg).substr(kKey.size());
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size() || value < 0) continue;
    jobs = value == 0 ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) : value;
  }
  return std::min(jobs, kMaxJobs);
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out) {
  if (args.empty()) {
    PrintUsage(out);
    return 1;
  }
  if (const int jobs = JobsFromArguments(args); jobs > 1) {
    if (auto plan = PlanBatch(args)) {
      RunBatch(*plan, jobs, out);
      return 0;
    }
  }
  OutputSettings settings;
  for (const std::string& arg : args) {
    if (!arg.empty() && arg[0] == '-') {
      if (ApplyOption(arg, settings)) out << kShortUsage;
      continue;
    }
    const auto [mode, toFile] = settings;
    if (platform::HasWildcard(arg)) {
      for (const std::string& path : platform::ExpandWildcard(arg)) ConvertFile(path, mode, toFile, out);
    } else {
      ConvertFile(arg, mode, toFile, out);
    }
    out.flush();
  }
  return 0;
}

}  // namespace scrivo
