// Bounds of the PDF reader on top of the converter's shared limits.
#pragma once

#include <cstddef>

#include "converter/core/limits.h"

namespace scrivo::pdf::limits {

// Decoded stream bytes of one document, all streams together.
inline constexpr std::size_t kMaxDecodedPerDocument = scrivo::limits::kMaxDecodedBytes;
// Object numbers a document may use (cross-reference entries).
inline constexpr std::size_t kMaxObjects = std::size_t{1} << 22;
// Cross-reference sections followed through /Prev.
inline constexpr int kMaxXrefSections = 256;
// Depth of the page tree and of objects loaded while loading another object
// (an indirect /Length, an object stream).
inline constexpr int kMaxDepth = 500;
// Decoded bytes of the strings waiting for one show operator.
inline constexpr std::size_t kMaxPendingText = std::size_t{64} << 10;

}  // namespace scrivo::pdf::limits
