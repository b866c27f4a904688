// Bounds of OCR: what one page and one document may ask of the engine. A page
// past a bound is not read and its reason is kept; the rest of the document goes on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scrivo::ocr::limits {

// Pixels of one page image: a 600 dpi A3 scan is 70 million.
inline constexpr std::uint64_t kMaxPagePixels = std::uint64_t{1} << 27;
// Pixels of all the page images of one document: about a thousand A4 pages
// scanned at 300 dpi.
inline constexpr std::uint64_t kMaxDocumentPixels = std::uint64_t{1} << 33;
// Pages of one document given to the engine.
inline constexpr std::size_t kMaxPages = 2000;
// Bytes of one image handed to the engine (a decoded page included).
inline constexpr std::size_t kMaxImageBytes = std::size_t{256} << 20;
// Text the engine may write for one page.
inline constexpr std::size_t kMaxPageTextBytes = std::size_t{4} << 20;
// Images narrower or lower than this hold no line of text the engine can read.
inline constexpr std::uint32_t kMinSide = 16;
// One engine run when the user set no time limit: an engine that hangs still ends.
inline constexpr int kEngineCeilingSeconds = 600;

}  // namespace scrivo::ocr::limits
