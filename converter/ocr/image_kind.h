// Image files by their content, and the size their headers claim: what the
// engine is handed, checked before it is handed over. Nothing here decodes
// pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace scrivo::ocr {

enum class ImageKind : std::uint8_t { kUnknown, kJpeg, kPng, kTiff, kBmp, kGif, kWebp, kJpeg2000, kPnm };

ImageKind RecogniseImage(std::span<const std::uint8_t> bytes);
// "JPEG", "PNG", ...; "image" for kUnknown.
std::string_view ImageKindName(ImageKind kind);

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t Pixels() const { return std::uint64_t{width} * height; }
};

// The size the header states (for a TIFF, its first page), or nullopt when
// the header is cut short or states none.
std::optional<ImageSize> ReadImageSize(ImageKind kind, std::span<const std::uint8_t> bytes);

// A JPEG whose data runs to its end marker; false for one cut short.
bool JpegIsComplete(std::span<const std::uint8_t> bytes);

}  // namespace scrivo::ocr
