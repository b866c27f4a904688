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
// Form runs and the form content bytes they interpret, per page and per
// document. Forms that each draw the next a few times multiply (twelve deep,
// four times each, is 16 million runs); past a bound no further form starts,
// and the text gathered so far and the rest of the page's own content stay.
// Forms that show no text are passed over after their first run and cost
// nothing more, so real pages stay far below these.
inline constexpr std::size_t kMaxFormRunsPerPage = std::size_t{1} << 16;
inline constexpr std::size_t kMaxFormBytesPerPage = std::size_t{64} << 20;
inline constexpr std::size_t kMaxFormRunsPerDocument = std::size_t{1} << 20;
inline constexpr std::size_t kMaxFormBytesPerDocument = std::size_t{512} << 20;
// Glyphs of one page laid out together (about 100 bytes each with the layout
// pass's own records); a page with more is laid out in parts.
inline constexpr std::size_t kMaxPageGlyphs = std::size_t{1} << 17;
// Bytes of one shown string.
inline constexpr std::size_t kMaxStringBytes = std::size_t{64} << 10;

}  // namespace scrivo::pdf::text_limits
