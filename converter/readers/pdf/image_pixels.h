// Raw image samples (after their stream filters) as a PNM file for the
// engine: BitsPerComponent 1, 2, 4, 8 or 16; gray, RGB, CMYK, Lab, indexed and
// separation colour; /Decode arrays; stencil masks. One-bit gray images stay
// one bit (PBM); the rest become 8-bit gray (PGM) or RGB (PPM). Missing rows
// are white.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivo::pdf {

enum class ColourKind : std::uint8_t { kGray, kRgb, kCmyk, kLab, kIndexed, kTint };

struct PixelFormat {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitsPerComponent = 8;
  ColourKind colour = ColourKind::kGray;
  int components = 1;  // samples per pixel in the data
  // Indexed: the base space, its components and the colour table.
  ColourKind base = ColourKind::kRgb;
  int baseComponents = 3;
  int hival = 0;
  std::string lookup;
  std::vector<float> decode;  // two numbers per component; empty: the default
  bool imageMask = false;

  // Bytes of one row of samples.
  std::uint64_t RowBytes() const {
    return (std::uint64_t{width} * static_cast<std::uint64_t>(components) * static_cast<std::uint64_t>(bitsPerComponent) + 7) / 8;
  }
};

// nullopt when the format cannot be drawn (a bit depth or component count out
// of range); `quarterTurns` turns the picture clockwise.
std::optional<std::vector<std::uint8_t>> SamplesToPnm(const PixelFormat& format, std::string_view samples,
                                                      int quarterTurns);

}  // namespace scrivo::pdf
