// The group page's rules that need no window: book name normalisation, the
// MAX SIZE limit, the free-space checks, the compile estimate with its
// self-calibration, and the outside book compiler's arguments. Sizes are the
// builder's unsigned 32-bit byte counts; free space is in 1024-byte units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace libravo {

// The name a book gets in the group directory: every '.' before the last
// five bytes becomes a blank, and a leading a-z becomes upper case
// ("chapter.one.txt" -> "Chapter one.txt", "a.b" -> "A.b").
std::string NormaliseBookName(std::string_view name);

inline constexpr int kMaxSizeMinimum = 1;
inline constexpr int kMaxSizeMaximum = 125;
inline constexpr int kMaxSizeDefault = 25;

// The MAX SIZE spin position (millions of bytes) as bytes.
std::uint32_t MaxSizeLimit(int spinPosition);

// Free space available to the caller on the folder's file system, in 1024-byte
// units, truncated to 32 bits; 0 when it cannot be determined.
std::uint32_t FreeSpaceK(const std::string& folder);

enum class CopyCheck { Copy, ExceedsMaxSize, NothingWithoutMessage, InsufficientSpace };
// Whether `incoming` more bytes may be copied into a group already holding `listed`.
CopyCheck CheckCopy(std::uint32_t maxSize, std::uint32_t incoming, std::uint32_t listed,
                    std::uint32_t freeK);

enum class CompileCheck { Compile, ExceedsMaxSize, ExceedsFreeSpace };
CompileCheck CheckCompile(std::uint32_t maxSize, std::uint32_t totalSize, std::uint32_t freeK);

inline constexpr std::uint32_t kMinimumExpectedPolls = 5;

// Expected 500 ms polls of a compile: whole millions of bytes times
// calibration / 10, at least kMinimumExpectedPolls.
std::uint32_t ExpectedPolls(std::uint32_t totalSize, int calibration);

// The calibration after a run: unchanged unless the run took more polls than
// expected; then (polls * 1,000,000 / totalSize) * 20 in unsigned 32-bit
// arithmetic. An empty group (totalSize 0) keeps the calibration it had.
int Recalibrate(int calibration, std::uint32_t polls, std::uint32_t expected,
                std::uint32_t totalSize);

// argv of the book compiler: the group directory and the compiled book's path.
std::vector<std::string> BindryArguments(const std::string& groupDir, const std::string& isoGroupDir);

inline constexpr const char* kBookCompilerName = "bindry";
inline constexpr const char* kCompiledBookName = "START";

}  // namespace libravo
