/*
 * Pure rule functions for the group page: name normalisation, size limits, free-space checks, the
 * compile poll estimate and its recalibration, and judging the compiler's result. All size
 * arithmetic is unsigned 64-bit, and each product that could overflow is capped instead.
 */
#include "builder/group/group_rules.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <climits>
#include <cstdint>

namespace libravo {

std::string NormaliseBookName(std::string_view name) {
  std::string out(name);
  // "chapter.one.txt" has 15 bytes, so only indexes 0-9 are scanned and the dot at index 7 becomes
  // a blank; "a.b" scans nothing.
  const std::size_t keep = out.size() > 5 ? out.size() - 5 : 0;
  for (std::size_t i = 0; i < keep; ++i) {
    if (out[i] == '.') out[i] = ' ';
  }
  // Only ASCII a-z is raised; other first bytes stay as they are.
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::uint64_t MaxSizeLimit(int spinPosition) {
  // A negative position clamps to 0; position 25 gives 25,000,000 bytes.
  return static_cast<std::uint64_t>(spinPosition < 0 ? 0 : spinPosition) * 1000000u;
}

std::uint64_t FreeSpaceK(const std::string& folder) {
  struct statvfs vfs {};
  if (folder.empty() || ::statvfs(folder.c_str(), &vfs) != 0) return 0;
  const std::uint64_t blocks = vfs.f_bavail;
  const std::uint64_t unit = vfs.f_frsize;
  // When blocks times unit would overflow, the result is capped at the largest 64-bit value
  // divided by 1024.
  if (unit != 0 && blocks > UINT64_MAX / unit) return UINT64_MAX / 1024;
  return blocks * unit / 1024;
}

namespace {

// a + b, or the largest value when the sum would not fit.
std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

}  // namespace

CopyCheck CheckCopy(std::uint64_t maxSize, std::uint64_t incoming, std::uint64_t listed,
                    std::uint64_t freeK) {
  if (maxSize < SaturatingSum(incoming, listed)) return CopyCheck::ExceedsMaxSize;
  // Zero free space means it could not be determined, so nothing is copied and no message is
  // shown.
  if (freeK == 0) return CopyCheck::NothingWithoutMessage;
  // Copying 5,000,000 bytes needs more than 5,100 units free; exactly 5,100 is refused.
  if (freeK <= incoming / 1000 + 100) return CopyCheck::InsufficientSpace;
  return CopyCheck::Copy;
}

CompileCheck CheckCompile(std::uint64_t maxSize, std::uint64_t totalSize, std::uint64_t freeK) {
  if (totalSize > maxSize) return CompileCheck::ExceedsMaxSize;
  // Unknown free space (0) does not block a compile, unlike CheckCopy.
  if (freeK != 0 && freeK < totalSize / 1000 + 100) return CompileCheck::ExceedsFreeSpace;
  return CompileCheck::Compile;
}

std::uint64_t ExpectedPolls(std::uint64_t totalSize, int calibration) {
  const std::uint64_t cal = calibration > 0 ? static_cast<std::uint64_t>(calibration) : 0;
  const std::uint64_t millions = totalSize / 1000000u;
  // 25,500,000 bytes at calibration 10 give 25 whole millions, times 10 over 10, so 25 polls; a
  // calibration of 0 or less gives 0, then the minimum 5.
  const std::uint64_t expected = cal != 0 && millions > UINT64_MAX / cal ? UINT64_MAX : millions * cal / 10u;
  return expected < kMinimumExpectedPolls ? kMinimumExpectedPolls : expected;
}

int Recalibrate(int calibration, std::uint64_t polls, std::uint64_t expected,
                std::uint64_t totalSize) {
  if (polls <= expected || totalSize == 0) return calibration;
  // Example: 60 polls for 25,000,000 bytes give 60,000,000 / 25,000,000 = 2 (truncated), scaled by
  // 20 to a calibration of 40.
  const std::uint64_t perMillion =
      polls > UINT64_MAX / 1000000u ? UINT64_MAX / totalSize : polls * 1000000u / totalSize;
  const std::uint64_t scaled = perMillion > INT_MAX / 20 ? INT_MAX : perMillion * 20u;
  return static_cast<int>(scaled);
}

CompileOutcome JudgeCompile(bool crashed, int exitCode, const std::string& compiledBook) {
  if (crashed) return CompileOutcome::CompilerStopped;
  if (exitCode != 0) return CompileOutcome::CompilerFailed;
  struct stat st {};
  // lstat does not follow a link, so a link counts as no compiled book, and so does an empty file.
  if (::lstat(compiledBook.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
    return CompileOutcome::NoCompiledBook;
  return CompileOutcome::Compiled;
}

std::string CompileFailureMessage(CompileOutcome outcome) {
  const char* reason = "the book compiler reported an error";
  if (outcome == CompileOutcome::CompilerStopped) reason = "the book compiler was stopped before it ended";
  if (outcome == CompileOutcome::NoCompiledBook) reason = "the book compiler wrote no compiled book (START)";
  return std::string("Compile failed: ") + reason + ". The books were kept.";
}

std::vector<std::string> BindryArguments(const std::string& groupDir, const std::string& isoGroupDir) {
  return {groupDir, isoGroupDir + kCompiledBookName};
}

}  // namespace libravo
