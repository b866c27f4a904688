#include "builder/group/group_rules.h"

#include <sys/statvfs.h>

namespace libravo {

std::string NormaliseBookName(std::string_view name) {
  std::string out(name);
  const std::size_t keep = out.size() > 5 ? out.size() - 5 : 0;
  for (std::size_t i = 0; i < keep; ++i) {
    if (out[i] == '.') out[i] = ' ';
  }
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::uint32_t MaxSizeLimit(int spinPosition) {
  return static_cast<std::uint32_t>(spinPosition) * 1000000u;
}

std::uint32_t FreeSpaceK(const std::string& folder) {
  struct statvfs vfs {};
  if (folder.empty() || ::statvfs(folder.c_str(), &vfs) != 0) return 0;
  const unsigned long long bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  return static_cast<std::uint32_t>(bytes / 1024);
}

CopyCheck CheckCopy(std::uint32_t maxSize, std::uint32_t incoming, std::uint32_t listed,
                    std::uint32_t freeK) {
  if (maxSize < static_cast<std::uint32_t>(incoming + listed)) return CopyCheck::ExceedsMaxSize;
  if (freeK == 0) return CopyCheck::NothingWithoutMessage;
  if (freeK <= incoming / 1000 + 100) return CopyCheck::InsufficientSpace;
  return CopyCheck::Copy;
}

CompileCheck CheckCompile(std::uint32_t maxSize, std::uint32_t totalSize, std::uint32_t freeK) {
  if (totalSize > maxSize) return CompileCheck::ExceedsMaxSize;
  if (freeK != 0 && freeK < totalSize / 1000 + 100) return CompileCheck::ExceedsFreeSpace;
  return CompileCheck::Compile;
}

std::uint32_t ExpectedPolls(std::uint32_t totalSize, int calibration) {
  const std::uint32_t expected = totalSize / 1000000u * static_cast<std::uint32_t>(calibration) / 10u;
  return expected < kMinimumExpectedPolls ? kMinimumExpectedPolls : expected;
}

int Recalibrate(int calibration, std::uint32_t polls, std::uint32_t expected,
                std::uint32_t totalSize) {
  if (polls <= expected || totalSize == 0) return calibration;
  const std::uint32_t perMillion = polls * 1000000u / totalSize;
  return static_cast<int>(perMillion * 20u);
}

std::vector<std::string> BindryArguments(const std::string& groupDir, const std::string& isoGroupDir) {
  return {groupDir, isoGroupDir + kCompiledBookName};
}

}  // namespace libravo
