#include "converter/readers/word/word_pieces.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/bytes/byte_reader.h"
#include "converter/readers/word/code_pages.h"
#include "platform/unicode/symbol_font.h"
#include "platform/unicode/utf8.h"
#include "platform/memory/large_buffer.h"

namespace scrivo::word {
namespace {

using platform::ByteSpan;

constexpr std::uint32_t kCompressedBit = 0x40000000;
constexpr std::size_t kPieceDescriptorBytes = 8;
constexpr std::uint8_t kCellMark = 0x07;

// Through a small reused buffer, so that a long piece never needs a second
// copy of itself in memory. A chunk never ends between the two halves of a
// surrogate pair.
void AppendUtf16(ByteSpan bytes, std::string& out) {
  constexpr std::size_t kChunkUnits = 4096;
  char16_t units[kChunkUnits];
  const std::size_t total = bytes.size() / 2;
  for (std::size_t done = 0; done < total;) {
    std::size_t n = std::min(kChunkUnits, total - done);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(units, bytes.data() + 2 * done, 2 * n);
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = 2 * (done + k);
        units[k] = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
      }
    }
    if (n > 1 && done + n < total && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF) --n;
    platform::unicode::AppendUtf16AsUtf8(out, {units, n});
    done += n;
  }
}

void AppendPieceText(ByteSpan bytes, bool compressed, std::string& out) {
  if (compressed) AppendSingleByte(bytes, SingleByteHighHalf(kWesternCodePage), out);
  else AppendUtf16(bytes, out);
}

// Appends the text of the bytes of one piece at stream position `start`,
// split at the row-end marks so that their places in the text are known.
void AppendWithRowEnds(ByteSpan bytes, std::uint64_t start, bool compressed,
                       std::span<const std::uint32_t> rowEnds, PieceText& result) {
  const std::uint64_t width = compressed ? 1 : 2;
  std::uint64_t done = 0;
  for (auto r = std::lower_bound(rowEnds.begin(), rowEnds.end(), start + width);
       r != rowEnds.end() && *r <= start + bytes.size(); ++r) {
    const std::uint64_t mark = *r - width - start;  // the mark's offset in the bytes
    if (mark % width != 0 || bytes[mark] != kCellMark || (width == 2 && bytes[mark + 1] != 0)) continue;
    AppendPieceText(bytes.subspan(done, mark - done), compressed, result.text);
    result.rowEnds.push_back(result.text.size());
    done = mark;
  }
  AppendPieceText(bytes.subspan(done), compressed, result.text);
}

// Appends a run of symbol characters: each character of the bytes (control
// marks excepted) is `symbol`.
void AppendSymbols(ByteSpan bytes, bool compressed, char32_t symbol, std::string& out) {
  const std::size_t width = compressed ? 1 : 2;
  for (std::size_t at = 0; at + width <= bytes.size(); at += width) {
    const unsigned unit = compressed ? bytes[at] : bytes[at] | (bytes[at + 1] << 8);
    if (unit < 0x20) out += static_cast<char>(unit);
    else platform::unicode::AppendUtf8(out, symbol);
  }
}

// Appends a piece's bytes at stream position `start`, as the character runs
// over them say: hidden and deleted text left out, symbols given their
// characters.
void AppendPiece(ByteSpan bytes, std::uint64_t start, bool compressed, std::span<const std::uint32_t> rowEnds,
                 std::span<const CharacterRun> runs, PieceText& result) {
  const std::uint64_t width = compressed ? 1 : 2;
  const std::uint64_t end = start + bytes.size();
  auto run = std::upper_bound(runs.begin(), runs.end(), start,
                              [](std::uint64_t at, const CharacterRun& r) { return at < r.end; });
  std::uint64_t at = start;
  while (at < end) {
    const bool inside = run != runs.end() && run->start <= at;
    std::uint64_t next = inside ? std::min<std::uint64_t>(end, run->end)
                                : (run != runs.end() ? std::min<std::uint64_t>(end, run->start) : end);
    // Whole characters only, whatever the runs say.
    next = std::min(end, at + (next - at + width - 1) / width * width);
    const ByteSpan part = bytes.subspan(at - start, next - at);
    if (!inside) {
      AppendWithRowEnds(part, at, compressed, rowEnds, result);
    } else if (run->dropped) {
      // Not shown.
    } else if (run->symbol != 0) {
      AppendSymbols(part, compressed, run->symbol, result.text);
    } else if (run->symbolFont && !compressed) {
      std::string text;
      AppendPieceText(part, compressed, text);
      platform::unicode::AppendSymbolFontText(result.text, text);
    } else {
      AppendWithRowEnds(part, at, compressed, rowEnds, result);
    }
    at = next;
    while (run != runs.end() && run->end <= at) ++run;
  }
}

}  // namespace

PieceText ReadPieces(ByteSpan stream, ByteSpan table, std::uint32_t fcClx, std::uint32_t lcbClx,
                     std::size_t limit, std::span<const std::uint32_t> rowEnds,
                     std::span<const CharacterRun> runs) {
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
  // Room for the whole text at once: at most three UTF-8 bytes per character,
  // and never more than the pieces could hold.
  std::uint64_t most = 0;
  for (std::size_t i = 0; i < count && most < limit; ++i) {
    const std::uint32_t cpStart = *platform::U32le(*pieceList, 4 * i);
    const std::uint32_t cpEnd = *platform::U32le(*pieceList, 4 * (i + 1));
    most += 3 * std::uint64_t{static_cast<std::uint32_t>(cpEnd - cpStart)};
  }
  platform::ReserveLarge(result.text, std::min<std::uint64_t>({most, 2 * std::uint64_t{limit}, 2 * stream.size()}));
  std::uint64_t taken = 0;  // stored bytes of the pieces read so far
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t cpStart = *platform::U32le(*pieceList, 4 * i);
    const std::uint32_t cpEnd = *platform::U32le(*pieceList, 4 * (i + 1));
    const std::uint32_t fc = *platform::U32le(descriptors, kPieceDescriptorBytes * i + 2);
    // A backwards piece wraps to a huge count and ends the text like any
    // other piece that does not fit.
    const std::uint64_t chars = static_cast<std::uint32_t>(cpEnd - cpStart);
    const bool compressed = (fc & kCompressedBit) != 0;
    const std::uint64_t outBytes = compressed ? chars : 2 * chars;
    if (taken + outBytes >= limit) {
      result.problem = "piece " + std::to_string(i) + " would pass the text limit";
      break;
    }
    taken += outBytes;
    const std::uint64_t start = compressed ? (fc & ~kCompressedBit) / 2 : fc;
    const auto bytes = platform::Slice(stream, start, compressed ? chars : 2 * chars);
    if (!bytes) {
      result.problem = "piece " + std::to_string(i) + " lies outside the text stream";
      break;
    }
    AppendPiece(*bytes, start, compressed, rowEnds, runs, result);
  }
  return result;
}

}  // namespace scrivo::word
