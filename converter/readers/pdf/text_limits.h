// Bounds of the PDF reader's text pass.
#pragma once

#include <cstddef>

namespace scrivo::pdf::text_limits {

// Decoded codes waiting for one show operator.
inline constexpr std::size_t kMaxPendingCodes = std::size_t{64} << 10;
// Depth of q without Q; deeper saves overwrite the innermost.
inline constexpr std::size_t kMaxSavedStates = 64;
// Form XObjects inside form XObjects.
inline constexpr std::size_t kMaxFormDepth = 12;
// Glyphs of one page laid out together (about 100 bytes each with the layout
// pass's own records); a page with more is laid out in parts.
inline constexpr std::size_t kMaxPageGlyphs = std::size_t{1} << 17;
// Bytes of one shown string.
inline constexpr std::size_t kMaxStringBytes = std::size_t{64} << 10;

}  // namespace scrivo::pdf::text_limits
