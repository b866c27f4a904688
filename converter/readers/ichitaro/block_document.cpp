#include "converter/readers/ichitaro/block_document.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/cp932/pair_scan.h"
#include "platform/memory/large_buffer.h"
#include "converter/readers/ichitaro/ruled_lines.h"

namespace scrivo::ichitaro {
namespace {

using platform::ByteSpan;

constexpr std::uint32_t kSignature = 0x22028919;
constexpr std::size_t kSignatureAt = 0x3C;
constexpr std::size_t kDirectoryAt = 0xE2;
constexpr std::size_t kEntryCountAt = 0xE4;
constexpr std::size_t kFirstBlockAt = 0xE6;
constexpr std::size_t kBlockSizeAt = 0xE8;
constexpr std::size_t kFirstIndexAt = 0x100;
constexpr std::size_t kDirectoryEntrySize = 64;
constexpr std::size_t kFallbackLengthAt = 0x800;
constexpr std::size_t kFallbackTextAt = 0x804;

// How DecodeBlockText's character loop takes a byte.
enum class TextByte : std::uint8_t {
  kCode,     // a control code (0x11, 0x12, 0x1C, 0x1E, 0x1F, 0xFD, 0xFE)
  kCopied,   // printable ASCII, CR, LF
  kLead,     // a Shift_JIS lead byte: the pair is copied
  kDropped,  // any other byte
};

constexpr std::array<TextByte, 256> MakeTextBytes() {
  std::array<TextByte, 256> kinds{};
  for (unsigned b = 0; b < 256; ++b) {
    if (b == 0x11 || b == 0x12 || b == 0x1C || b == 0x1E || b == 0x1F || b == 0xFD || b == 0xFE) {
      kinds[b] = TextByte::kCode;
    } else if (platform::cp932::IsLeadByte(static_cast<std::uint8_t>(b))) {
      kinds[b] = TextByte::kLead;
    } else if ((b >= 0x20 && b <= 0x7E) || b == '\r' || b == '\n') {
      kinds[b] = TextByte::kCopied;
    } else {
      kinds[b] = TextByte::kDropped;
    }
  }
  return kinds;
}

constexpr std::array<TextByte, 256> kTextBytes = MakeTextBytes();

bool EndMark(std::uint32_t v) { return (v & 0xFFFF) == 0xFFFF; }

std::optional<std::uint32_t> Field(ByteSpan data, std::size_t at, std::size_t width) {
  if (width == 4) return platform::U32le(data, at);
  const auto v = platform::U16le(data, at);
  return v ? std::optional<std::uint32_t>(*v) : std::nullopt;
}

std::size_t BlockOffset(const BlockLayout& layout, std::uint32_t block) {
  return layout.firstBlock + layout.blockSize * (block - 1);
}

// The number of the first text block from the directory, if it has a text entry.
std::optional<std::uint32_t> FindTextEntry(ByteSpan file, std::size_t directory, std::size_t entries) {
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = directory + kDirectoryEntrySize * i;
    const auto kind = platform::U16le(file, at);
    const auto id = platform::U16le(file, at + 2);
    if (!kind || !id) break;
    if (*kind == 1 && *id == 2) return platform::U32le(file, at + 8);
  }
  return std::nullopt;
}

struct Extent {
  std::size_t at;
  std::size_t size;
};

// The file ranges of one chain's blocks, in chain order, adjacent blocks
// merged; a loop or a block outside the file ends the chain. Stops once the
// length field at the chain's start and that many text bytes are covered.
std::vector<Extent> ChainExtents(ByteSpan file, const BlockLayout& layout, const BlockMap& map, std::uint32_t first) {
  std::vector<Extent> extents;
  std::vector<bool> seen(layout.blockCount + 1, false);
  std::optional<std::uint32_t> block = first;
  std::uint64_t joined = 0;
  std::optional<std::uint64_t> enough;
  while (block && *block >= 1 && *block <= layout.blockCount && !seen[*block]) {
    seen[*block] = true;
    const std::size_t at = BlockOffset(layout, *block);
    const std::size_t take = std::min(layout.blockSize, file.size() - at);
    if (!extents.empty() && extents.back().at + extents.back().size == at) {
      extents.back().size += take;
    } else {
      extents.push_back({at, take});
    }
    joined += take;
    if (!enough && joined >= 4) {
      // The length field may itself straddle two blocks.
      std::uint8_t field[4];
      std::size_t got = 0;
      for (const Extent& e : extents) {
        for (std::size_t i = 0; i < e.size && got < 4; ++i) field[got++] = file[e.at + i];
      }
      enough = 4 + platform::U32le(field, 0).value_or(0);
    }
    if (enough && joined >= *enough) break;
    block = map.Next(*block);
  }
  return extents;
}

#if defined(__SSE2__)
// Copies 16 bytes at a time from `s` to `o` while they are plain text:
// characters of their own that the text keeps (printable ASCII, CR, LF) and
// pairs, whatever their second byte. Returns the first byte it leaves to the
// caller, on a character boundary; `o` moves on with it. `o` never runs ahead
// of `s`, and stops short of `room` by what the caller writes after it.
constexpr std::ptrdiff_t kRoomAfterBlocks = 80;
const std::uint8_t* CopyPlainBlocks(const std::uint8_t* s, const std::uint8_t* end, char*& o, const char* room) {
  namespace cp = platform::cp932;
  if (end - s < 16 || room - o < 16 + kRoomAfterBlocks || kTextBytes[*s] == TextByte::kCode) return s;
  // s and o move on together: one bound covers the input and the room.
  const std::uint8_t* const lastBlock = s + std::min(end - s - 16, room - o - 16 - kRoomAfterBlocks);
  while (s <= lastBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const cp::BlockPairs pairs = cp::PairsOfBlock(cp::BitsOf(cp::LeadBytes(block)));
    const std::uint32_t kept = cp::BitsOf(_mm_or_si128(
        cp::BytesInRange(block, 0x20, 0x7E),
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')))));
    const std::uint32_t other = ~(pairs.firsts | pairs.seconds | kept) & 0xFFFF;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
    // The characters before the first one that is not plain text are kept;
    // a pair that starts in the last byte is left for the next block.
    const int step = other != 0 ? std::countr_zero(other) : (pairs.firsts & 0x8000) != 0 ? 15 : 16;
    s += step;
    o += step;
    if (other != 0) break;
  }
  return s;
}
#endif

}  // namespace

BlockMap BlockMap::Build(ByteSpan file, const BlockLayout& layout) {
  BlockMap map;
  const std::size_t width = platform::U32le(file, kFirstIndexAt) == 1u ? 4 : 2;
  // Blocks narrower than an index entry exist only in damaged files; capping
  // the map there keeps it no larger than the file.
  map.next_.assign(std::min(layout.blockCount, file.size() / width) + 1, 0);
  // A sound index stores each entry once, so the file's size bounds the work
  // even when hostile index blocks overlap.
  std::size_t budget = file.size() / width + 1;
  std::vector<bool> seen(layout.blockCount + 1, false);
  std::size_t at = kFirstIndexAt;
  while (true) {
    const auto first = Field(file, at, width);
    const auto last = Field(file, at + width, width);
    const auto nextIndex = Field(file, at + 2 * width, width);
    if (!first || !last || !nextIndex) break;
    map.covered_ = *last;
    if (*first <= *last) {
      const std::uint64_t upTo = std::min<std::uint64_t>(*last, map.next_.size() - 1);
      for (std::uint64_t k = *first; k <= upTo && budget > 0; ++k, --budget) {
        const auto next = Field(file, at + 8 * width + width * (k - *first), width);
        if (!next) break;
        if (k >= 1) map.next_[k] = *next;
      }
    }
    if (EndMark(*nextIndex) || *nextIndex < 1 || *nextIndex > layout.blockCount || seen[*nextIndex] ||
        budget == 0) {
      break;
    }
    seen[*nextIndex] = true;
    at = BlockOffset(layout, *nextIndex);
  }
  return map;
}

std::optional<std::uint32_t> BlockMap::Next(std::uint32_t block) const {
  if (block == 0 || block > covered_ || block >= next_.size()) return std::nullopt;
  const std::uint32_t next = next_[block];
  if (next == 0 || EndMark(next)) return std::nullopt;
  return next;
}

std::optional<std::string> DecodeBlockDocument(ByteSpan file, std::string* why, std::string* damage) {
  auto fail = [why](const char* text) -> std::optional<std::string> {
    if (why) *why = text;
    return std::nullopt;
  };
  if (file.size() < 4 || file[0] != 'D' || file[1] != 'O' || file[2] != 'C' || file[3] != 0 ||
      platform::U32le(file, kSignatureAt) != kSignature) {
    return fail("not an Ichitaro block document: no DOC signature");
  }
  const auto directory = platform::U16le(file, kDirectoryAt);
  const auto entries = platform::U16le(file, kEntryCountAt);
  const auto firstBlock = platform::U16le(file, kFirstBlockAt);
  const auto blockSize = platform::U16le(file, kBlockSizeAt);
  if (!directory || !entries || !firstBlock || !blockSize) return fail("truncated: the header ends before its block layout");

  std::vector<std::uint8_t> joined;
  ByteSpan text;
  if (const auto firstText = FindTextEntry(file, *directory, *entries)) {
    BlockLayout layout{*firstBlock, *blockSize, 0};
    if (layout.blockSize != 0 && file.size() > layout.firstBlock) {
      layout.blockCount = (file.size() - layout.firstBlock - 1) / layout.blockSize + 1;
    }
    const auto extents = ChainExtents(file, layout, BlockMap::Build(file, layout), *firstText);
    ByteSpan chain;
    if (extents.size() == 1) {
      chain = file.subspan(extents.front().at, extents.front().size);  // the usual case: blocks in file order
    } else {
      for (const Extent& e : extents) joined.insert(joined.end(), file.begin() + e.at, file.begin() + e.at + e.size);
      chain = joined;
    }
    const std::uint64_t length = platform::U32le(chain, 0).value_or(0);
    if (chain.size() >= 4) {
      text = chain.subspan(4, static_cast<std::size_t>(std::min<std::uint64_t>(length, chain.size() - 4)));
    }
    if (damage && text.size() < length) {
      *damage = "truncated: the text block chain holds " + std::to_string(text.size()) + " of its " +
                std::to_string(length) + " bytes";
    }
  } else if (file.size() > kFallbackTextAt) {
    const std::uint64_t length = platform::U32le(file, kFallbackLengthAt).value_or(0);
    text = file.subspan(kFallbackTextAt,
                        static_cast<std::size_t>(std::min<std::uint64_t>(length, file.size() - kFallbackTextAt)));
    if (damage && text.size() < length) {
      *damage = "truncated: the file holds " + std::to_string(text.size()) + " of the text's " +
                std::to_string(length) + " bytes";
    }
  }
  return DecodeBlockText(text);
}

std::string DecodeBlockText(ByteSpan text) {
  // Every code writes at most as many bytes as it consumes, so the text's
  // length bounds the output.
  std::string out;
  platform::ReserveLarge(out, text.size());
  char* const begin = out.data();  // out grows within what is reserved: it stays put
  char* o = begin;
  auto put = [&o](std::uint8_t a, std::uint8_t b) {
    *o++ = static_cast<char>(a);
    *o++ = static_cast<char>(b);
  };
  const std::uint8_t* const bytes = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  const char* room = begin;  // the end of what out holds so far
  while (i < n) {
    // Room for the blocks and for one round of the loops below them (a run
    // of at most 64 bytes, one code).
    if (room - o < 4096 && out.size() < n) {
      platform::GrowInSteps(out, std::min(n, static_cast<std::size_t>(o - begin) + 4096), n);
      room = begin + out.size();
    }
    const std::uint8_t* s = bytes + i;
#if defined(__SSE2__)
    s = CopyPlainBlocks(s, bytes + n, o, room);
#endif
    // Runs of characters, the bulk of a text, in a tight loop; control codes
    // and a lead byte at the very end go through the full table below. The
    // loop stops now and then to give the blocks above another try.
    const std::uint8_t* const last = bytes + n - 1;  // a pair starts before it
    const std::uint8_t* const stop = last - s > 64 ? s + 64 : last;
    while (s < stop) {
      const std::uint8_t c = *s;
      const TextByte kind = kTextBytes[c];
      if (kind == TextByte::kLead) {
        o[0] = static_cast<char>(c);
        o[1] = static_cast<char>(s[1]);
        o += 2;
        s += 2;
      } else if (kind == TextByte::kCopied) {
        *o++ = static_cast<char>(c);
        s += 1;
      } else if (kind == TextByte::kDropped) {
        s += 1;
      } else {
        break;
      }
    }
    i = static_cast<std::size_t>(s - bytes);
    if (i >= n) break;
    const std::uint8_t b = text[i];
    switch (b) {
      case 0x11: case 0x12: case 0x1C:
        i += 3;
        continue;
      case 0x1E:
        i += 1;
        continue;
      case 0x1F:
        // A field whose length byte is cut off runs to the end of the text.
        i = i + 2 < n ? i + std::max<std::size_t>(text[i + 2], 1) : n;
        continue;
      default:
        break;
    }
    if (b == 0xFE || b == 0xFD || platform::cp932::IsLeadByte(b)) {
      if (i + 1 >= n) break;  // half a code at the end
      const std::uint8_t second = text[i + 1];
      if (b == 0xFE) {
        const bool lineEnd = (second >= 0x41 && second <= 0x43) || (second >= 0x45 && second <= 0x47) ||
                             (second >= 0x49 && second <= 0x4B);
        if (lineEnd) put('\r', '\n');
      } else if (b == 0xFD) {
        const std::uint16_t line = RuledLineChar(second);
        put(static_cast<std::uint8_t>(line >> 8), static_cast<std::uint8_t>(line & 0xFF));
      } else {
        put(b, second);
      }
      i += 2;
      continue;
    }
    if ((b >= 0x20 && b <= 0x7E) || b == '\r' || b == '\n') *o++ = static_cast<char>(b);
    i += 1;
  }
  out.resize(static_cast<std::size_t>(o - begin));
  return out;
}

}  // namespace scrivo::ichitaro
