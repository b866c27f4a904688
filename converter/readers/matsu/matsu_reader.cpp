#include "converter/readers/matsu/matsu_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "converter/core/limits.h"
#include "converter/core/text_sink.h"
#include "converter/encoding/japanese_encodings.h"
#include "converter/encoding/jis_pairs_sse2.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/pair_scan.h"
#include "platform/memory/large_buffer.h"

namespace scrivo {
namespace {

struct Layout {
  std::size_t textStart = 0;
  unsigned lineWidth = 0;  // in full-width characters; 0: none known
  unsigned tabWidth = 8;
};

std::optional<Layout> ReadHeader(std::span<const std::uint8_t> data) {
  const auto variant = platform::U16le(data, 0);
  if (!variant) return std::nullopt;
  std::size_t widthAt = 0x5C, tabAt = 0xFC;
  Layout layout;
  switch (*variant) {
    case 0x4D00: {
      const auto start = platform::U16le(data, 0x44).value_or(0);
      layout.textStart = start == 0x192 || start == 0x20A ? start : 0x192;
      break;
    }
    case 0x4D01:
      layout.textStart = 0x19E;
      break;
    case 0x4D1A:
      layout.textStart = 0x10A;
      widthAt = 0x58;
      tabAt = 0x82;
      break;
    default:
      return std::nullopt;
  }
  layout.lineWidth = platform::U16le(data, widthAt).value_or(0);
  const unsigned tab = platform::U16le(data, tabAt).value_or(0);
  layout.tabWidth = tab == 0 || tab > 16 ? 8 : tab;
  return layout;
}

bool JisByte(std::uint8_t c) { return c >= 0x21 && c <= 0x7E; }

// Two bytes as one 16-bit word in the machine's order.
std::uint16_t Word(const std::uint8_t* bytes) {
  std::uint16_t word;
  std::memcpy(&word, bytes, 2);
  return word;
}

// For every cell (keyed by Word of its bytes: character, kind) that is a
// character, its text as the Word of two bytes (the second unused for a
// one-byte character) with the length above it; 0 for every other cell.
const std::uint32_t* CharacterCells() {
  static const std::unique_ptr<std::array<std::uint32_t, 0x10000>> table = [] {
    auto t = std::make_unique<std::array<std::uint32_t, 0x10000>>();
    t->fill(0);
    const std::uint16_t* const jis = encoding::JisPairTable();
    for (unsigned k = 0; k < 0x100; ++k) {
      for (unsigned c = 0; c < 0x100; ++c) {
        const std::uint8_t cell[2] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(k)};
        if (JisByte(cell[1]) && JisByte(cell[0])) {
          const std::uint16_t sjis = jis[(k - 0x21) * 94 + (c - 0x21)];
          const std::uint8_t text[2] = {static_cast<std::uint8_t>(sjis >> 8), static_cast<std::uint8_t>(sjis & 0xFF)};
          (*t)[Word(cell)] = Word(text) | 2u << 16;
        } else if ((k <= 0x02 || k == 0xC5) && c != 0) {
          const std::uint8_t text[2] = {cell[0], 0};
          (*t)[Word(cell)] = Word(text) | 1u << 16;
        }
      }
    }
    return t;
  }();
  return table->data();
}

}  // namespace

std::optional<std::string> DecodeCells(std::span<const std::uint8_t> data, int layoutBreaks, bool* full) {
  const auto layout = ReadHeader(data);
  if (!layout) return std::nullopt;
  // A header without a line width gives no layout breaks, rather than one
  // after every character.
  const std::size_t lineBytes = layoutBreaks != 0 && layout->lineWidth != 0 ? 2u * layout->lineWidth : SIZE_MAX;
  const std::size_t tabWidth = layout->tabWidth;
  const std::uint16_t* const jis = encoding::JisPairTable();
  // Every cell writes at most 16 blanks and a line end.
  constexpr std::size_t kMostPerCell = 18;

  // The text is written straight into `out`; `roomy` is the last place a cell
  // can start without checking for room, so one comparison per cell covers
  // both the buffer's end and the text limit.
  std::string out;
  platform::ReserveLarge(out, std::min(data.size(), limits::kMaxTextBytes));
  const std::size_t reserved = std::min(out.capacity(), limits::kMaxTextBytes);
  platform::GrowInSteps(out, kMostPerCell, std::max(reserved, kMostPerCell));
  char* p = out.data();
  const char* roomy = p + (out.size() - kMostPerCell);
  // Beyond the room: stop at the limit, or give the text more room, in steps
  // within what was reserved and twice as much beyond it.
  auto makeRoom = [&]() -> bool {
    const std::size_t written = static_cast<std::size_t>(p - out.data());
    if (written + kMostPerCell > limits::kMaxTextBytes) return false;
    if (out.size() < reserved) {
      platform::GrowInSteps(out, out.size() + 1, reserved);
    } else {
      out.resize(std::min(2 * out.size(), limits::kMaxTextBytes));
    }
    p = out.data() + written;
    roomy = out.data() + (out.size() - kMostPerCell);
    return true;
  };

  std::size_t col = 0;
  auto lineEnd = [&] {
    p[0] = '\r';
    p[1] = '\n';
    p += 2;
    col = 0;
  };
  const std::uint8_t* const cells = data.data();
  const std::size_t n = data.size();
  const std::uint32_t* const characters = CharacterCells();
  for (std::size_t i = layout->textStart; i < n; i += 2) {
    // Runs of character cells, the bulk of a text, where no line ends among
    // them: eight at a time while they are all two-byte characters or all
    // single bytes of kind 0, four at a time while they are characters of
    // any kind. Any other cell goes through the loop below.
    while (n - i >= 8 && roomy - p >= 16) {
#if defined(__SSE2__)
      if (n - i >= 16) {
        namespace cp = platform::cp932;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        if (cp::BitsOf(cp::BytesInRange(block, 0x21, 0x7E)) == 0xFFFF && col + 16 < lineBytes) {
          // Each cell is a 16-bit lane: the character byte low, the kind (the row) high.
          const __m128i sjis = encoding::JisPairsToSjis(_mm_srli_epi16(block, 8),
                                                        _mm_and_si128(block, _mm_set1_epi16(0xFF)));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(p), sjis);
          p += 16;
          col += 16;
          i += 16;
          continue;
        }
        const std::uint32_t zero = cp::BitsOf(_mm_cmpeq_epi8(block, _mm_setzero_si128()));
        if ((zero & 0xAAAA) == 0xAAAA && (zero & 0x5555) == 0 && col + 8 < lineBytes) {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(block, block));
          p += 8;
          col += 8;
          i += 16;
          continue;
        }
      }
#endif
      const std::uint32_t c0 = characters[Word(cells + i)];
      const std::uint32_t c1 = characters[Word(cells + i + 2)];
      const std::uint32_t c2 = characters[Word(cells + i + 4)];
      const std::uint32_t c3 = characters[Word(cells + i + 6)];
      if (std::min({c0, c1, c2, c3}) == 0) break;
      const std::size_t width = (c0 >> 16) + (c1 >> 16) + (c2 >> 16) + (c3 >> 16);
      if (col + width >= lineBytes) break;
      const auto put = [&p](std::uint32_t c) {
        const auto text = static_cast<std::uint16_t>(c);
        std::memcpy(p, &text, 2);
        p += c >> 16;
      };
      put(c0);
      put(c1);
      put(c2);
      put(c3);
      col += width;
      i += 8;
    }
    if (i >= n) break;
    if (p > roomy && !makeRoom()) {
      if (full) *full = true;
      break;
    }
    const std::uint8_t c = cells[i];
    const std::uint8_t k = i + 1 < n ? cells[i + 1] : 0;
    if (JisByte(k) && JisByte(c)) {
      const std::uint16_t sjis = jis[(k - 0x21) * 94 + (c - 0x21)];
      p[0] = static_cast<char>(sjis >> 8);
      p[1] = static_cast<char>(sjis & 0xFF);
      p += 2;
      col += 2;
      if (col >= lineBytes) lineEnd();
      continue;
    }
    switch (k) {
      case 0x84:
        i = n;  // the end of the text
        break;
      case 0xFE:
        // A skipped region runs to the next cell of kind 0xFE.
        for (i += 2; i < n && (i + 1 < n ? cells[i + 1] : 0) != 0xFE; i += 2) {
        }
        break;
      case 0x00: case 0x01: case 0x02: case 0xC5:
        // A zero character byte fills empty cells; it is no text.
        if (c != 0) {
          *p++ = static_cast<char>(c);
          if (++col >= lineBytes) lineEnd();
        }
        break;
      case 0x80: case 0x81: case 0x85: case 0x86: case 0x87: case 0xD2:
        lineEnd();
        break;
      case 0x82: case 0x83:
        for (std::size_t blanks = tabWidth - col % tabWidth; blanks > 0; --blanks) {
          *p++ = ' ';
          if (++col >= lineBytes) {
            lineEnd();
            break;
          }
        }
        break;
      default:
        break;
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

ReadResult MatsuReader::Read(const InputFile& file, bool layoutBreaks) {
  bool full = false;
  auto text = DecodeCells(file.Bytes(), layoutBreaks ? 1 : 0, &full);
  if (!text) return ReadResult::Failure("not a Matsu document: unknown header");
  if (text->empty()) return ReadResult::Failure("not a Matsu document: no text cells");
  ReadResult result;
  if (full) result.MarkPartial(TextLimitReason());
  TextSink sink(TextEncoding::kShiftJis);
  sink.Adopt(std::move(*text));
  return sink.Finish(std::move(result));
}

}  // namespace scrivo
