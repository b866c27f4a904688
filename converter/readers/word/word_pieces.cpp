#include "converter/readers/word/word_pieces.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/memory/large_buffer.h"

namespace scrivo::word {
namespace {

using platform::ByteSpan;

constexpr std::uint32_t kCompressedBit = 0x40000000;
constexpr std::size_t kPieceDescriptorBytes = 8;

// Windows-1252 0x80..0x9F, the only range of an 8-bit piece that is not
// Latin-1; 0 marks the codes Windows leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendCode(std::optional<std::uint16_t> code, std::string& out) {
  if (!code) {
    out.push_back(platform::cp932::kReplacement);
    return;
  }
  if (*code > 0xFF) out.push_back(static_cast<char>(*code >> 8));
  out.push_back(static_cast<char>(*code & 0xFF));
}

void AppendCp1252(ByteSpan bytes, std::string& out) {
  for (const std::uint8_t b : bytes) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    const char16_t unit = b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
    AppendCode(unit ? platform::cp932::EncodeUnit(unit) : std::nullopt, out);
  }
}

// Through a small reused buffer, so that a long piece never needs a second
// copy of itself in memory.
void AppendUtf16(ByteSpan bytes, std::string& out) {
  constexpr std::size_t kChunkUnits = 4096;
  char16_t units[kChunkUnits];
  const std::size_t total = bytes.size() / 2;
  for (std::size_t done = 0; done < total;) {
    const std::size_t n = std::min(kChunkUnits, total - done);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(units, bytes.data() + 2 * done, 2 * n);
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = 2 * (done + k);
        units[k] = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
      }
    }
    platform::cp932::AppendFromUtf16(out, {units, n});
    done += n;
  }
}

}  // namespace

PieceText ReadPieces(ByteSpan stream, ByteSpan table, std::uint32_t fcClx, std::uint32_t lcbClx,
                     std::size_t limit) {
  PieceText result;
  if (fcClx > table.size()) {
    result.problem = "the piece table starts beyond the table stream";
    return result;
  }
  const std::size_t clxEnd = fcClx + std::min<std::size_t>(lcbClx, table.size() - fcClx);
  const ByteSpan clx = table.subspan(fcClx, clxEnd - fcClx);

  // Entries before the piece list: type 0 (two bytes) and type 1 (property
  // runs with a 16-bit size) are skipped; type 2 holds the pieces.
  std::size_t pos = 0;
  std::optional<ByteSpan> pieceList;
  while (pos < clx.size()) {
    const std::uint8_t type = clx[pos];
    if (type == 0) {
      pos += 2;
    } else if (type == 1) {
      pos += 3 + platform::U16le(clx, pos + 1).value_or(0);
    } else if (type == 2) {
      const auto lcb = platform::U32le(clx, pos + 1);
      pieceList = lcb ? platform::Slice(clx, pos + 5, *lcb) : std::nullopt;
      if (!pieceList) result.problem = "the piece list runs past the piece table";
      break;
    } else {
      result.unknownEntry = true;
      result.problem = "unknown piece table entry " + std::to_string(type) + " at " +
                       std::to_string(fcClx + pos);
      return result;
    }
  }
  if (!pieceList) {
    if (result.problem.empty()) result.problem = "no piece list in the piece table";
    return result;
  }

  const std::size_t count = pieceList->size() < 4 ? 0 : (pieceList->size() - 4) / 12;
  const ByteSpan descriptors = pieceList->subspan(4 * (count + 1));
  // Room for the whole text at once: at most two Shift_JIS bytes for each
  // character, and never more than the pieces could hold.
  std::uint64_t most = 0;
  for (std::size_t i = 0; i < count && most < limit; ++i) {
    const std::uint32_t cpStart = *platform::U32le(*pieceList, 4 * i);
    const std::uint32_t cpEnd = *platform::U32le(*pieceList, 4 * (i + 1));
    most += 2 * std::uint64_t{static_cast<std::uint32_t>(cpEnd - cpStart)};
  }
  platform::ReserveLarge(result.text, std::min<std::uint64_t>({most, limit, 2 * stream.size()}));
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t cpStart = *platform::U32le(*pieceList, 4 * i);
    const std::uint32_t cpEnd = *platform::U32le(*pieceList, 4 * (i + 1));
    const std::uint32_t fc = *platform::U32le(descriptors, kPieceDescriptorBytes * i + 2);
    // A backwards piece wraps to a huge count and ends the text like any
    // other piece that does not fit.
    const std::uint64_t chars = static_cast<std::uint32_t>(cpEnd - cpStart);
    const bool compressed = (fc & kCompressedBit) != 0;
    const std::uint64_t outBytes = compressed ? chars : 2 * chars;
    if (result.text.size() + outBytes >= limit) {
      result.problem = "piece " + std::to_string(i) + " would pass the text limit";
      break;
    }
    const std::uint64_t start = compressed ? (fc & ~kCompressedBit) / 2 : fc;
    const auto bytes = platform::Slice(stream, start, compressed ? chars : 2 * chars);
    if (!bytes) {
      result.problem = "piece " + std::to_string(i) + " lies outside the text stream";
      break;
    }
    if (compressed) AppendCp1252(*bytes, result.text);
    else AppendUtf16(*bytes, result.text);
  }
  return result;
}

}  // namespace scrivo::word
