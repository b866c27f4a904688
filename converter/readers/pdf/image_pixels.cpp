/*
 * Turns decoded PDF image samples into a PNM file. A one-bit gray or mask image with no turn is
 * copied byte for byte into PBM; every other image is unpacked sample by sample, mapped through
 * /Decode and its colour space to 8-bit gray or RGB, turned, and written as PGM or PPM.
 * SampleReader reads the samples of one row, Rgb maps component values to bytes, Turn rotates the
 * finished buffer and Header writes the PNM text header.
 */
#include "converter/readers/pdf/image_pixels.h"

#include <algorithm>
#include <cmath>

namespace scrivo::pdf {
namespace {

// Clamps to 0..1 before scaling and rounds to nearest, so 0.5 gives 127.5, then 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Samples of one row, read MSB first.
class SampleReader {
 public:
  SampleReader(std::string_view row, int bits) : row_(row), bits_(bits) {}
  // Every call advances pos_ by one sample even past the row's end, where it returns 0, so a short
  // row reads as zeros. Each reader starts at the first bit of a row, so rows stay byte aligned.
  std::uint32_t Next() {
    if (bits_ == 8) {
      const std::size_t at = pos_ / 8;
      pos_ += 8;
      return at < row_.size() ? static_cast<std::uint8_t>(row_[at]) : 0;
    }
    if (bits_ == 16) {
      const std::size_t at = pos_ / 8;
      pos_ += 16;
      // A 16-bit sample needs both bytes; a lone last byte reads as 0.
      if (at + 1 >= row_.size()) return 0;
      return static_cast<std::uint32_t>(static_cast<std::uint8_t>(row_[at]) << 8 | static_cast<std::uint8_t>(row_[at + 1]));
    }
    const std::size_t byte = pos_ / 8;
    // Counts from the most significant bit: with 2 bits at pos_ 6 the shift is 8 - 2 - 6 = 0, the
    // lowest two bits.
    const int shift = 8 - bits_ - static_cast<int>(pos_ % 8);
    pos_ += static_cast<std::size_t>(bits_);
    if (byte >= row_.size()) return 0;
    return (static_cast<std::uint8_t>(row_[byte]) >> shift) & ((1u << bits_) - 1);
  }

 private:
  std::string_view row_;
  int bits_;
  std::size_t pos_ = 0;
};

void Rgb(ColourKind kind, const float* c, std::uint8_t* out) {
  switch (kind) {
    case ColourKind::kGray:
    case ColourKind::kTint:
      // A tint of 1 is full ink, so it is turned round: tint 1 gives 0, black.
      out[0] = out[1] = out[2] = ToByte(kind == ColourKind::kTint ? 1 - c[0] : c[0]);
      return;
    case ColourKind::kRgb:
      out[0] = ToByte(c[0]);
      out[1] = ToByte(c[1]);
      out[2] = ToByte(c[2]);
      return;
    case ColourKind::kCmyk:
      // Each channel is what its ink and the black leave: C 0.5 with K 0.5 gives 0.25, byte 64.
      out[0] = ToByte((1 - c[0]) * (1 - c[3]));
      out[1] = ToByte((1 - c[1]) * (1 - c[3]));
      out[2] = ToByte((1 - c[2]) * (1 - c[3]));
      return;
    case ColourKind::kLab:
      // Lightness is what the engine needs of a page.
      out[0] = out[1] = out[2] = ToByte(c[0] / 100.0f);
      return;
    case ColourKind::kIndexed:
      break;
  }
  // Only an indexed kind reaches here, and it is drawn white.
  out[0] = out[1] = out[2] = 255;
}

// PBM has no maxval line, so `maxval` is false for it.
std::vector<std::uint8_t> Header(const char* magic, std::uint32_t w, std::uint32_t h, bool maxval) {
  std::string text = std::string(magic) + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n" + (maxval ? "255\n" : "");
  return {text.begin(), text.end()};
}

// Turns `pixels` (channels bytes each) clockwise by quarter turns.
std::vector<std::uint8_t> Turn(const std::vector<std::uint8_t>& pixels, std::uint32_t& w, std::uint32_t& h,
                               int channels, int quarterTurns) {
  if (quarterTurns == 0) return pixels;
  // A quarter or three-quarter turn swaps width and height.
  const std::uint32_t ow = quarterTurns == 2 ? w : h, oh = quarterTurns == 2 ? h : w;
  std::vector<std::uint8_t> out(pixels.size());
  const auto ch = static_cast<std::size_t>(channels);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t nx, ny;
      if (quarterTurns == 1) {
        // With w 3 and h 2, the top-left pixel (0,0) goes to (1,0), the top-right of the 2-wide
        // result.
        nx = h - 1 - y;
        ny = x;
      } else if (quarterTurns == 2) {
        nx = w - 1 - x;
        ny = h - 1 - y;
      } else {
        nx = y;
        ny = w - 1 - x;
      }
      const std::size_t from = (std::size_t{y} * w + x) * ch, to = (std::size_t{ny} * ow + nx) * ch;
      for (std::size_t c = 0; c < ch; ++c) out[to + c] = pixels[from + c];
    }
  }
  // The new size goes back through the references so the caller's header matches the turned
  // picture.
  w = ow;
  h = oh;
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> SamplesToPnm(const PixelFormat& f, std::string_view samples,
                                                      int quarterTurns) {
  // A stencil mask is always read as one bit and one component, whatever its dictionary says.
  const int bpc = f.imageMask ? 1 : f.bitsPerComponent;
  if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) return std::nullopt;
  if (f.width == 0 || f.height == 0 || f.components < 1 || f.components > 32) return std::nullopt;
  const int comps = f.imageMask ? 1 : f.components;
  PixelFormat format = f;
  format.bitsPerComponent = bpc;
  format.components = comps;
  const std::uint64_t rowBytes = format.RowBytes();
  // Rows past the end of the data come back empty; the last row may be short.
  const auto rowAt = [&](std::uint32_t y) -> std::string_view {
    const std::uint64_t at = rowBytes * y;
    if (at >= samples.size()) return {};
    return samples.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(std::min<std::uint64_t>(rowBytes, samples.size() - at)));
  };
  // The largest raw sample, e.g. 15 for 4 bits; /Decode ranges are spread over it.
  const float maxSample = static_cast<float>((1u << std::min(bpc, 16)) - 1);
  // A one-bit sample of 0 is black in gray and paints in a mask, unless
  // /Decode turns it round.
  const bool inverted1 = f.decode.size() >= 2 && f.decode[0] > f.decode[1];
  const bool gray1 = bpc == 1 && (f.imageMask || (f.colour == ColourKind::kGray && comps == 1));
  // PBM writes 1 for black, so each byte is inverted unless /Decode already turns it round.
  if (gray1 && quarterTurns == 0) {
    std::vector<std::uint8_t> out = Header("P4", f.width, f.height, false);
    const std::size_t pbmRow = (f.width + 7) / 8;
    for (std::uint32_t y = 0; y < f.height; ++y) {
      const std::string_view row = rowAt(y);
      for (std::size_t i = 0; i < pbmRow; ++i) {
        // Missing data is white: PBM 0.
        const std::uint8_t sample = i < row.size() ? static_cast<std::uint8_t>(row[i]) : (inverted1 ? 0x00 : 0xFF);
        out.push_back(inverted1 ? sample : static_cast<std::uint8_t>(~sample));
      }
    }
    return out;
  }

  // Lab comes out gray because Rgb keeps only its lightness.
  const bool gray = f.imageMask || f.colour == ColourKind::kGray || f.colour == ColourKind::kTint ||
                    f.colour == ColourKind::kLab ||
                    (f.colour == ColourKind::kIndexed && (f.base == ColourKind::kGray || f.base == ColourKind::kTint));
  const int channels = gray ? 1 : 3;
  std::vector<std::uint8_t> pixels(std::size_t{f.width} * f.height * static_cast<std::size_t>(channels), 255);
  std::vector<float> c(static_cast<std::size_t>(comps) + 4, 0.0f);
  std::uint8_t rgb[3];
  for (std::uint32_t y = 0; y < f.height; ++y) {
    const std::string_view row = rowAt(y);
    // A missing row keeps the 255 fill, white.
    if (row.empty()) continue;
    SampleReader reader(row, bpc);
    std::uint8_t* out = pixels.data() + std::size_t{y} * f.width * static_cast<std::size_t>(channels);
    for (std::uint32_t x = 0; x < f.width; ++x, out += channels) {
      for (int k = 0; k < comps; ++k) {
        const auto s = static_cast<float>(reader.Next());
        const auto dk = static_cast<std::size_t>(2 * k);
        if (f.colour == ColourKind::kIndexed && !f.imageMask) {
          // Without /Decode the raw sample is the index itself; with it, the sample is spread over
          // the given range.
          c[static_cast<std::size_t>(k)] = f.decode.size() > dk + 1 ? f.decode[dk] + s * (f.decode[dk + 1] - f.decode[dk]) / maxSample : s;
        } else {
          const float lo = f.decode.size() > dk + 1 ? f.decode[dk] : 0.0f;
          // Lab lightness defaults to 0..100; every other component to 0..1.
          const float hi = f.decode.size() > dk + 1 ? f.decode[dk + 1] : (f.colour == ColourKind::kLab && k == 0 ? 100.0f : 1.0f);
          c[static_cast<std::size_t>(k)] = lo + s * (hi - lo) / maxSample;
        }
      }
      if (f.imageMask) {
        *out = c[0] < 0.5f ? 0 : 255;  // 0 paints (black)
        continue;
      }
      if (f.colour == ColourKind::kIndexed) {
        // The index is clamped into 0..hival, so a sample past the table uses its last entry.
        const int index = std::clamp(static_cast<int>(std::lround(c[0])), 0, std::max(f.hival, 0));
        float base[4] = {0, 0, 0, 0};
        const std::size_t at = static_cast<std::size_t>(index) * static_cast<std::size_t>(f.baseComponents);
        for (int k = 0; k < f.baseComponents && k < 4; ++k) {
          const std::size_t i = at + static_cast<std::size_t>(k);
          // Table bytes become 0..1; entries beyond the table read as 1.0.
          base[k] = i < f.lookup.size() ? static_cast<std::uint8_t>(f.lookup[i]) / 255.0f : 1.0f;
        }
        // Rgb expects Lab lightness in 0..100, so the table's 0..1 value is scaled up.
        if (f.base == ColourKind::kLab) base[0] *= 100.0f;
        Rgb(f.base, base, rgb);
      } else {
        Rgb(f.colour, c.data(), rgb);
      }
      if (channels == 1) {
        *out = rgb[0];
      } else {
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
      }
    }
  }
  std::uint32_t w = f.width, h = f.height;
  pixels = Turn(pixels, w, h, channels, quarterTurns);
  std::vector<std::uint8_t> out = Header(channels == 1 ? "P5" : "P6", w, h, true);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

}  // namespace scrivo::pdf
