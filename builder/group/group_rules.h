// The group page's rules that need no window: book name normalisation, the
// MAX SIZE limit, the free-space checks, the compile estimate with its
// self-calibration, and the outside book compiler's arguments. Sizes are 64-bit
// byte counts (a 4 GiB book never wraps); free space is in 1024-byte units.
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
std::uint64_t MaxSizeLimit(int spinPosition);
// Shown when adding or compiling books would pass that limit.
inline constexpr const char* kMaxSizeMessage =
    "This operation would exceed the MAX SIZE group limit";

// Free space available to the caller on the folder's file system, in 1024-byte
// units; 0 when it cannot be determined.
std::uint64_t FreeSpaceK(const std::string& folder);

enum class CopyCheck { Copy, ExceedsMaxSize, NothingWithoutMessage, InsufficientSpace };
// Whether `incoming` more bytes may be copied into a group already holding `listed`.
CopyCheck CheckCopy(std::uint64_t maxSize, std::uint64_t incoming, std::uint64_t listed,
                    std::uint64_t freeK);

enum class CompileCheck { Compile, ExceedsMaxSize, ExceedsFreeSpace };
CompileCheck CheckCompile(std::uint64_t maxSize, std::uint64_t totalSize, std::uint64_t freeK);

inline constexpr std::uint64_t kMinimumExpectedPolls = 5;

// Expected 500 ms polls of a compile: whole millions of bytes times
// calibration / 10, at least kMinimumExpectedPolls.
std::uint64_t ExpectedPolls(std::uint64_t totalSize, int calibration);

// The calibration after a run: unchanged unless the run took more polls than
// expected; then (polls * 1,000,000 / totalSize) * 20 in 64-bit arithmetic,
// held within an int. An empty group (totalSize 0) keeps the calibration it had.
int Recalibrate(int calibration, std::uint64_t polls, std::uint64_t expected,
                std::uint64_t totalSize);

// argv of the book compiler: the group directory and the compiled book's path.
std::vector<std::string> BindryArguments(const std::string& groupDir, const std::string& isoGroupDir);

// How a compile ended. Only a compiler that ended by itself with status 0 and
// left a non-empty regular file (not a link) as its output has compiled.
enum class CompileOutcome { Compiled, CompilerFailed, CompilerStopped, NoCompiledBook };
CompileOutcome JudgeCompile(bool crashed, int exitCode, const std::string& compiledBook);
// The message for a failed compile ("Compile failed: ... The books were kept.").
std::string CompileFailureMessage(CompileOutcome outcome);

inline constexpr const char* kBookCompilerName = "bindry";
inline constexpr const char* kCompiledBookName = "START";

}  // namespace libravo
