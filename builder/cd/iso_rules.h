// The numbers and texts of the CD image page that need no window: the size
// question, the free-space rule, the progress range, the count text, the
// date label and how the typed label and file name are taken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace libravo::cd {

inline constexpr std::uint64_t kIsoSizeQuestionBytes = 190'000'000;
// The image needs size / 950 units of 1024 bytes (about 7.8 % over the books).
inline constexpr std::uint64_t kIsoBytesPerFreeUnit = 950;
inline constexpr int kMinProgressSteps = 5;
// Where the bar stops when a tool has ended, before the closing message.
inline constexpr int kFinishedProgress = 96;
inline constexpr int kBurnProgressSteps = 100;
inline constexpr std::size_t kMaxLabelLength = 30;
inline constexpr std::size_t kMinLabelLength = 3;

// More than 190,000,000 bytes asks before generating.
bool IsoNeedsSizeQuestion(std::uint64_t selectedSize);
// freeK is the free space in 1024-byte units, 0 when unknown (which refuses
// any selection of 950 bytes or more).
bool HasRoomForIso(std::uint64_t selectedSize, std::uint64_t freeK);
// max(5, (size / 1,000,000) * calibration / 10), held within an int.
int IsoProgressRange(std::uint64_t selectedSize, int calibration);

// "0" and the last three digits of the count, zero padded: 12 -> "0012".
std::string IsoCountText(int count);
// YYMMDD: 15 March 2002 -> "020315".
std::string DateLabel(int year, int month, int day);
// A typed label is taken when it has 3 to 30 characters.
bool IsAcceptableLabel(std::size_t characters);
// Every blank becomes "_".
std::string IsoFileNameFromBox(std::string_view typed);
// True when `folder` is `root` or lies below it, links and "." / ".." resolved
// (as far as the folders exist).
bool IsInsideFolder(const std::string& folder, const std::string& root);
// A folder text with exactly one trailing "/" ("/" itself stays "/").
std::string WithTrailingSlash(std::string_view folder);

}  // namespace libravo::cd
