/*
 * Identifies an image format from its leading bytes and reads the width and height its header
 * claims, without decoding any pixels. RecogniseImage picks an ImageKind; ReadImageSize dispatches
 * on it to a reader for each format. The readers take an empty result from the platform byte
 * readers, or a failed length check, as a header that is cut short. Sized rejects zero dimensions
 * and those that do not fit 32 bits. JpegIsComplete separately checks that a JPEG reaches its end
 * marker.
 */
#include "converter/ocr/image_kind.h"

#include "platform/bytes/byte_reader.h"

namespace scrivo::ocr {
namespace {

using platform::ByteSpan;

bool StartsWith(ByteSpan bytes, std::string_view prefix) {
  // A buffer shorter than the prefix never matches.
  if (bytes.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (bytes[i] != static_cast<std::uint8_t>(prefix[i])) return false;
  }
  return true;
}

std::optional<ImageSize> Sized(std::uint64_t width, std::uint64_t height) {
  // The upper bound matters for the 64-bit values that PNM parsing and the "+1" in WebP and VP8L
  // can produce.
  if (width == 0 || height == 0 || width > 0xFFFFFFFFu || height > 0xFFFFFFFFu) return std::nullopt;
  return ImageSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::optional<ImageSize> JpegSize(ByteSpan b) {
  // Starts after the two-byte start-of-image marker FF D8.
  std::size_t p = 2;
  // Markers until a start of frame; each segment states its length.
  for (int segments = 0; segments < 10000 && p + 4 <= b.size(); ++segments) {
    if (b[p] != 0xFF) return std::nullopt;
    const std::uint8_t marker = b[p + 1];
    // FF FF is padding: advance one byte so that the next FF is read as the marker's start.
    if (marker == 0xFF) {  // fill byte
      ++p;
      continue;
    }
    // SOI, TEM and RST0–RST7 stand alone without a length field, so only the marker's two bytes
    // are skipped.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      p += 2;
      continue;
    }
    // Start-of-frame markers C0–CF, excluding C4, C8 and CC, which are not frames. The frame
    // header is length (2 bytes), precision (1), then height and width, hence p + 5 and p + 7.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      const auto height = platform::U16be(b, p + 5);
      const auto width = platform::U16be(b, p + 7);
      if (!height || !width) return std::nullopt;
      return Sized(*width, *height);
    }
    const auto length = platform::U16be(b, p + 2);
    if (!length || *length < 2) return std::nullopt;
    // The length counts its own two bytes but not the marker: an APP0 segment of length 16 at p =
    // 2 moves p to 20.
    p += 2 + *length;
  }
  return std::nullopt;
}

std::optional<ImageSize> BmpSize(ByteSpan b) {
  const auto header = platform::U32le(b, 14);
  if (!header) return std::nullopt;
  // A 12-byte header keeps 16-bit dimensions at offsets 18 and 20; larger headers keep 32-bit ones
  // at 18 and 22.
  if (*header == 12) {
    const auto w = platform::U16le(b, 18), h = platform::U16le(b, 20);
    if (!w || !h) return std::nullopt;
    return Sized(*w, *h);
  }
  const auto w = platform::U32le(b, 18), h = platform::U32le(b, 22);
  if (!w || !h) return std::nullopt;
  const auto width = static_cast<std::int32_t>(*w);
  const auto height = static_cast<std::int32_t>(*h);  // negative: rows top to bottom
  // A negative height means the rows run top to bottom; INT32_MIN is rejected because negating it
  // would overflow.
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  return Sized(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height < 0 ? -height : height));
}

std::optional<ImageSize> WebpSize(ByteSpan b) {
  // The chunk's four-character code is at offset 12. Lossy VP8 keeps 14-bit dimensions at 26 and
  // 28, with scaling bits above them that the mask removes.
  if (StartsWith(b.subspan(std::min<std::size_t>(12, b.size())), "VP8 ")) {
    const auto w = platform::U16le(b, 26), h = platform::U16le(b, 28);
    if (!w || !h) return std::nullopt;
    return Sized(*w & 0x3FFF, *h & 0x3FFF);
  }
  if (StartsWith(b.subspan(std::min<std::size_t>(12, b.size())), "VP8L")) {
    const auto bits = platform::U32le(b, 21);
    if (!bits) return std::nullopt;
    // Width − 1 sits in the low 14 bits and height − 1 in the next 14: a 640×480 image stores 639
    // and 479.
    return Sized((*bits & 0x3FFF) + 1, ((*bits >> 14) & 0x3FFF) + 1);
  }
  if (StartsWith(b.subspan(std::min<std::size_t>(12, b.size())), "VP8X")) {
    if (b.size() < 30) return std::nullopt;
    // Canvas width − 1 and height − 1 are 24-bit little-endian values at offsets 24 and 27.
    const std::uint32_t w = b[24] | b[25] << 8 | b[26] << 16;
    const std::uint32_t h = b[27] | b[28] << 8 | b[29] << 16;
    return Sized(std::uint64_t{w} + 1, std::uint64_t{h} + 1);
  }
  return std::nullopt;
}

std::optional<ImageSize> TiffSize(ByteSpan b) {
  // "II" marks little-endian and "MM" big-endian; RecogniseImage has already matched four bytes,
  // so b[0] exists.
  const bool little = b[0] == 'I';
  const auto u16 = [&](std::size_t at) { return little ? platform::U16le(b, at) : platform::U16be(b, at); };
  const auto u32 = [&](std::size_t at) { return little ? platform::U32le(b, at) : platform::U32be(b, at); };
  // Offset 4 holds the first directory's offset; the directory is a 2-byte entry count followed by
  // 12-byte entries.
  const auto ifd = u32(4);
  if (!ifd) return std::nullopt;
  const auto count = u16(*ifd);
  if (!count) return std::nullopt;
  std::uint64_t width = 0, height = 0;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::size_t entry = *ifd + 2 + std::size_t{i} * 12;
    const auto tag = u16(entry), type = u16(entry + 2);
    if (!tag || !type) return std::nullopt;
    // Only tags 256 (width) and 257 (height) are read.
    if (*tag != 256 && *tag != 257) continue;
    std::optional<std::uint32_t> value = u32(entry + 8);
    // A type-3 (16-bit) value fills only the first two bytes of the 4-byte value field, so it is
    // read as u16 in the file's byte order.
    if (*type == 3) {
      const auto v16 = u16(entry + 8);
      value = v16 ? std::optional<std::uint32_t>(*v16) : std::nullopt;
    }
    if (!value) return std::nullopt;
    (*tag == 256 ? width : height) = *value;
  }
  // A missing tag leaves its dimension at 0, which Sized rejects.
  return Sized(width, height);
}

std::optional<ImageSize> Jpeg2000Size(ByteSpan b) {
  // A raw codestream: SOC then SIZ, with Xsiz and Ysiz at 8 and 12 and the image offsets at 16 and
  // 20; the size is the extent minus the offset.
  if (StartsWith(b, "\xFF\x4F\xFF\x51")) {
    const auto x = platform::U32be(b, 8), y = platform::U32be(b, 12);
    const auto x0 = platform::U32be(b, 16), y0 = platform::U32be(b, 20);
    if (!x || !y || !x0 || !y0 || *x0 > *x || *y0 > *y) return std::nullopt;
    return Sized(*x - *x0, *y - *y0);
  }
  // A JP2 file: the header box's "ihdr" states height, then width.
  for (std::size_t p = 0; p + 16 <= b.size() && p < 4096; ++p) {
    if (b[p] == 'i' && b[p + 1] == 'h' && b[p + 2] == 'd' && b[p + 3] == 'r') {
      const auto h = platform::U32be(b, p + 4), w = platform::U32be(b, p + 8);
      if (!h || !w) return std::nullopt;
      return Sized(*w, *h);
    }
  }
  return std::nullopt;
}

// "P4\n# comment\n640 480\n": two decimal numbers after the magic.
std::optional<ImageSize> PnmSize(ByteSpan b) {
  // Starts after the two-byte magic, such as "P4".
  std::size_t p = 2;
  std::uint64_t values[2] = {0, 0};
  for (std::uint64_t& v : values) {
    for (;;) {
      while (p < b.size() && (b[p] == ' ' || b[p] == '\t' || b[p] == '\r' || b[p] == '\n')) ++p;
      // A '#' comment runs to the end of its line; whitespace is then skipped again.
      if (p < b.size() && b[p] == '#') {
        while (p < b.size() && b[p] != '\n') ++p;
        continue;
      }
      break;
    }
    const std::size_t start = p;
    while (p < b.size() && b[p] >= '0' && b[p] <= '9' && p - start < 10) v = v * 10 + (b[p++] - '0');
    // A missing number fails. Each number takes at most 10 digits, which bounds v; "640 480" gives
    // 640 and 480.
    if (p == start) return std::nullopt;
  }
  return Sized(values[0], values[1]);
}

}  // namespace

ImageKind RecogniseImage(std::span<const std::uint8_t> b) {
  if (StartsWith(b, "\xFF\xD8\xFF")) return ImageKind::kJpeg;
  if (StartsWith(b, "\x89PNG\r\n\x1A\n")) return ImageKind::kPng;
  if (StartsWith(b, std::string_view("II*\0", 4)) || StartsWith(b, std::string_view("MM\0*", 4))) return ImageKind::kTiff;
  if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) return ImageKind::kGif;
  // At least 30 bytes guarantee that the header size, planes and bit-count fields can all be read.
  if (StartsWith(b, "BM") && b.size() >= 30) {
    // "BM" starts many a text: the header's own fields must agree too.
    const std::uint32_t header = platform::U32le(b, 14).value_or(0);
    // The header size must be one of the known sizes, from 12 up to 124 bytes.
    const bool known = header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 || header == 124;
    // The planes and bit-count fields sit 4 bytes earlier in the 12-byte header.
    const std::uint16_t planes = platform::U16le(b, header == 12 ? 22 : 26).value_or(0);
    const std::uint16_t bits = platform::U16le(b, header == 12 ? 24 : 28).value_or(0);
    const bool depth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (known && planes == 1 && depth) return ImageKind::kBmp;
  }
  // A RIFF container whose form type at offset 8 is "WEBP".
  if (StartsWith(b, "RIFF") && b.size() >= 16 && StartsWith(b.subspan(8), "WEBP")) return ImageKind::kWebp;
  // Either the JP2 signature box or a bare codestream starting SOC, SIZ.
  if (StartsWith(b, std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12)) || StartsWith(b, "\xFF\x4F\xFF\x51")) {
    return ImageKind::kJpeg2000;
  }
  // P1 to P6 must be followed by whitespace.
  if (b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' &&
      (b[2] == ' ' || b[2] == '\n' || b[2] == '\r' || b[2] == '\t')) {
    return ImageKind::kPnm;
  }
  return ImageKind::kUnknown;
}

std::string_view ImageKindName(ImageKind kind) {
  switch (kind) {
    case ImageKind::kJpeg: return "JPEG";
    case ImageKind::kPng: return "PNG";
    case ImageKind::kTiff: return "TIFF";
    case ImageKind::kBmp: return "BMP";
    case ImageKind::kGif: return "GIF";
    case ImageKind::kWebp: return "WebP";
    case ImageKind::kJpeg2000: return "JPEG 2000";
    case ImageKind::kPnm: return "PNM";
    case ImageKind::kUnknown: break;
  }
  // kUnknown, and any value not listed in the switch, gives "image".
  return "image";
}

std::optional<ImageSize> ReadImageSize(ImageKind kind, std::span<const std::uint8_t> b) {
  switch (kind) {
    case ImageKind::kJpeg: return JpegSize(b);
    case ImageKind::kPng: {
      // The signature (8 bytes), chunk length (4) and "IHDR" (4) come first, so width and height
      // start at 16 and 20.
      const auto w = platform::U32be(b, 16), h = platform::U32be(b, 20);
      if (!w || !h) return std::nullopt;
      return Sized(*w, *h);
    }
    case ImageKind::kTiff: return TiffSize(b);
    case ImageKind::kGif: {
      // The logical screen width and height follow the 6-byte signature.
      const auto w = platform::U16le(b, 6), h = platform::U16le(b, 8);
      if (!w || !h) return std::nullopt;
      return Sized(*w, *h);
    }
    case ImageKind::kBmp: return BmpSize(b);
    case ImageKind::kWebp: return WebpSize(b);
    case ImageKind::kJpeg2000: return Jpeg2000Size(b);
    case ImageKind::kPnm: return PnmSize(b);
    case ImageKind::kUnknown: break;
  }
  return std::nullopt;
}

bool JpegIsComplete(std::span<const std::uint8_t> b) {
  std::size_t end = b.size();
  // Writers pad after the end marker with zeros or line breaks.
  while (end > 0 && (b[end - 1] == 0 || b[end - 1] == '\r' || b[end - 1] == '\n' || b[end - 1] == ' ')) --end;
  // At least four bytes are needed: a start marker plus an end marker FF D9 after trimming.
  return end >= 4 && b[end - 2] == 0xFF && b[end - 1] == 0xD9;
}

}  // namespace scrivo::ocr
