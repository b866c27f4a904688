/*
 * Decodes the byte encodings of PDF streams into plain bytes, each function working alone on one
 * input buffer. Flate goes through the platform inflate, and its status is mapped onto
 * InflateResult. LZW and run-length are decoded here under the same output cap; they report damage
 * in the same error field and keep what was decoded before it. ASCII85 and predictor undoing
 * return nullopt instead when the input cannot be decoded.
 */
#include "converter/readers/pdf/stream_filters.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/zip/inflate.h"

namespace scrivo::pdf {
namespace {

// White space as ASCII85 skips it, NUL included.
bool IsSpaceByte(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0; }

}  // namespace

InflateResult Inflate(std::string_view data, std::size_t cap) {
  InflateResult result;
  platform::zip::InflateOptions options;
  options.cap = cap;
  options.ratioAsConsumed = true;
  const platform::zip::InflateOutcome outcome = platform::zip::InflateInto(
      {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, options, result.data);
  switch (outcome.status) {
    case platform::zip::InflateStatus::kDone:
    case platform::zip::InflateStatus::kStopped:
      break;
    case platform::zip::InflateStatus::kCapped:
    case platform::zip::InflateStatus::kTooFar:
      result.truncated = true;
      break;
    case platform::zip::InflateStatus::kDamaged:
      // Every byte came out; only the checksum after them disagrees.
      if (outcome.message != "incorrect data check") result.error = "inflate: " + outcome.message;
      break;
    case platform::zip::InflateStatus::kNoMemory:
      result.error = "inflate: " + outcome.message;
      break;
  }
  return result;
}

InflateResult LzwDecode(std::string_view data, std::size_t cap, bool earlyChange) {
  InflateResult result;
  // Each entry: the code it extends, its last byte, its length.
  struct Entry {
    std::int32_t prefix;
    std::uint8_t byte;
    std::uint16_t length;
  };
  // Codes are at most 12 bits wide, so the table holds at most 4096 entries. Once it is full it
  // stops growing until a clear code.
  constexpr int kCodes = 4096;
  std::vector<Entry> table(kCodes);
  // Codes 0..255 are the single bytes, and 256 and 257 are the clear and end codes, so new entries
  // start at 258.
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = {-1, static_cast<std::uint8_t>(i), 1};
  int next = 258, width = 9, previous = -1;
  std::uint32_t bits = 0;
  int held = 0;
  std::size_t at = 0;
  std::string sequence;
  // The bytes of an entry, first to last.
  const auto spell = [&](int code) {
    sequence.resize(table[static_cast<std::size_t>(code)].length);
    // Walks the prefix chain from the last byte back, filling the sequence from its end.
    for (std::size_t i = sequence.size(); code >= 0 && i > 0; code = table[static_cast<std::size_t>(code)].prefix) {
      sequence[--i] = static_cast<char>(table[static_cast<std::size_t>(code)].byte);
    }
  };
  while (true) {
    while (held < width && at < data.size()) {
      // Bits are taken most significant first. Older bits left above the window are masked off
      // when a code is cut.
      bits = bits << 8 | static_cast<unsigned char>(data[at++]);
      held += 8;
    }
    if (held < width) break;  // the data ends without its end code: what came is the data
    const int code = static_cast<int>(bits >> (held - width)) & ((1 << width) - 1);
    held -= width;
    if (code == 256) {
      next = 258;
      width = 9;
      previous = -1;
      continue;
    }
    if (code == 257) break;
    // The only undefined code allowed is the one about to be defined, and only when there is a
    // previous code to build it from.
    if (code > next || (code == next && previous < 0)) {
      result.error = "LZW: code " + std::to_string(code) + " not yet defined";
      break;
    }
    if (code < next) {
      spell(code);
    } else {
      // The code being defined right now spells the previous sequence plus that sequence's own
      // first byte: if previous spells "ab", this gives "aba".
      spell(previous);
      sequence.push_back(sequence.front());
    }
    // Each code after the first adds an entry: the previous sequence extended by the first byte of
    // this one.
    if (previous >= 0 && next < kCodes) {
      table[static_cast<std::size_t>(next)] = {previous, static_cast<std::uint8_t>(sequence.front()),
                                                static_cast<std::uint16_t>(table[static_cast<std::size_t>(previous)].length + 1)};
      ++next;
    }
    // With earlyChange the width grows when next reaches 511 instead of 512, and likewise at 1023
    // and 2047; it never passes 12.
    if (next + (earlyChange ? 1 : 0) >= (1 << width) && width < 12) ++width;
    previous = code;
    // result.data never exceeds cap, so this cannot wrap. A sequence that does not fit is cut at
    // the cap, and decoding stops.
    const std::size_t room = cap - result.data.size();
    if (sequence.size() > room) {
      result.data.append(sequence, 0, room);
      result.truncated = true;
      break;
    }
    result.data += sequence;
  }
  return result;
}

InflateResult RunLengthDecode(std::string_view data, std::size_t cap) {
  InflateResult result;
  for (std::size_t at = 0; at < data.size();) {
    // Example: length 2 copies the next three bytes; length 254 repeats the next byte three times.
    const unsigned length = static_cast<unsigned char>(data[at++]);
    if (length == 128) break;
    const std::size_t room = cap - result.data.size();
    if (length < 128) {
      const std::size_t n = std::min<std::size_t>(length + 1, data.size() - at);
      // Data that ends inside a literal run keeps the bytes that are there; `at` then reaches the
      // end and the loop stops.
      if (n < length + 1u) result.error = "run-length: data ends early";
      result.data.append(data.substr(at, std::min(n, room)));
      at += n;
      if (n > room) result.truncated = true;
    } else {
      if (at >= data.size()) {
        result.error = "run-length: data ends early";
        break;
      }
      const std::size_t n = 257 - length;
      result.data.append(std::min(n, room), data[at++]);
      if (n > room) result.truncated = true;
    }
    if (result.truncated) break;
  }
  return result;
}

std::optional<std::string> Ascii85Decode(std::string_view data) {
  std::string out;
  out.reserve(data.size() / 5 * 4 + 4);
  std::uint32_t group[5];
  int k = 0;
  // A final group of k characters is padded with 'u' (84) and yields k-1 bytes, so two characters
  // give one byte.
  const auto flush = [&](int count) {
    std::uint64_t v = 0;
    for (int i = 0; i < 5; ++i) v = v * 85 + (i < count ? group[i] : 84);
    for (int i = 0; i < count - 1; ++i) out.push_back(static_cast<char>((v >> (24 - 8 * i)) & 0xFF));
  };
  for (const char ch : data) {
    const auto c = static_cast<unsigned char>(ch);
    // '~' begins the "~>" end marker; anything after it is ignored.
    if (c == '~') break;
    if (IsSpaceByte(c)) continue;
    // z stands for four zero bytes, but only between groups.
    if (c == 'z') {
      if (k != 0) return std::nullopt;
      out.append(4, '\0');
      continue;
    }
    if (c < '!' || c > 'u') return std::nullopt;
    // '!' is digit 0 and 'u' digit 84; five digits make one big-endian 32-bit group.
    group[k++] = c - '!';
    if (k == 5) {
      std::uint64_t v = 0;
      for (int i = 0; i < 5; ++i) v = v * 85 + group[i];
      if (v > 0xFFFFFFFFu) return std::nullopt;  // not a 32-bit group
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (24 - 8 * i)) & 0xFF));
      k = 0;
    }
  }
  if (k == 1) return std::nullopt;
  if (k > 1) flush(k);
  return out;
}

std::optional<std::string> UndoPredictor(std::string_view data, const PredictorParams& p) {
  // A predictor of 1 or less means the data was not predicted, and it is returned unchanged.
  if (p.predictor < 2) return std::string(data);
  if (p.colors < 1 || p.colors > 32 || p.columns < 1 || p.columns > (1 << 24)) return std::nullopt;
  if (p.bitsPerComponent != 1 && p.bitsPerComponent != 2 && p.bitsPerComponent != 4 &&
      p.bitsPerComponent != 8 && p.bitsPerComponent != 16) {
    return std::nullopt;
  }
  const std::size_t bitsPerPixel = static_cast<std::size_t>(p.colors) * p.bitsPerComponent;
  // Example: 3 colors at 8 bits and 100 columns give rowBytes 300 and bpp 3. Below 8 bits per
  // pixel bpp is 1, so each byte is predicted from the byte before it.
  const std::size_t rowBytes = (bitsPerPixel * static_cast<std::size_t>(p.columns) + 7) / 8;
  const std::size_t bpp = std::max<std::size_t>(1, bitsPerPixel / 8);
  std::string out;
  if (p.predictor == 2) {
    if (p.bitsPerComponent != 8) return std::nullopt;  // the only depth used for data streams
    out.assign(data);
    // TIFF rows carry no filter byte. Each byte adds the byte one pixel earlier in its row, and
    // the first pixel of each row stays as it is.
    for (std::size_t row = 0; row < out.size(); row += rowBytes) {
      for (std::size_t i = bpp; i < rowBytes && row + i < out.size(); ++i) {
        out[row + i] = static_cast<char>(out[row + i] + out[row + i - bpp]);
      }
    }
    return out;
  }
  // Values 10..15 all read a filter byte for each row, so any of them decodes rows whatever their
  // filter.
  if (p.predictor < 10 || p.predictor > 15) return std::nullopt;
  out.reserve(data.size());
  // prev starts as zeros, so the first row is predicted from an all-zero row above.
  std::vector<unsigned char> prev(rowBytes, 0), cur(rowBytes, 0);
  std::size_t at = 0;
  while (at < data.size()) {
    const unsigned filter = static_cast<unsigned char>(data[at++]);
    // A last row cut short is decoded as far as its bytes go.
    const std::size_t n = std::min(rowBytes, data.size() - at);
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned x = static_cast<unsigned char>(data[at + i]);
      // a is the byte one pixel to the left, b the byte above, and c the byte above and to the
      // left; each is zero before the row's start.
      const unsigned a = i >= bpp ? cur[i - bpp] : 0;
      const unsigned b = prev[i];
      const unsigned c = i >= bpp ? prev[i - bpp] : 0;
      unsigned v = x;
      switch (filter) {
        case 1: v = x + a; break;
        case 2: v = x + b; break;
        case 3: v = x + (a + b) / 2; break;
        case 4: {
          const int pa = std::abs(static_cast<int>(b) - static_cast<int>(c));
          const int pb = std::abs(static_cast<int>(a) - static_cast<int>(c));
          const int pc = std::abs(static_cast<int>(a) + static_cast<int>(b) - 2 * static_cast<int>(c));
          // Paeth: pa, pb and pc are the distances of a+b-c from a, b and c, and ties go to a,
          // then to b.
          v = x + ((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
          break;
        }
        default: break;  // 0 None; unknown filter bytes are taken as None
      }
      cur[i] = static_cast<unsigned char>(v & 0xFF);
    }
    out.append(reinterpret_cast<const char*>(cur.data()), n);
    at += n;
    prev.swap(cur);
  }
  return out;
}

}  // namespace scrivo::pdf
