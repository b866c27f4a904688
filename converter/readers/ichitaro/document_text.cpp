#include "converter/readers/ichitaro/document_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>

#include "converter/core/limits.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/cp932/pair_scan.h"
#include "platform/memory/large_buffer.h"
#include "platform/unicode/utf8.h"

namespace scrivo::ichitaro {
namespace {

using platform::ByteSpan;

constexpr std::string_view kStreamMagic = "SsmgV.01";
constexpr std::string_view kChunkMagic = "TextV.01";
constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kChunkHeaderSize = 12;

constexpr char16_t kItemStart = 0x001C;
constexpr char16_t kItemEnd = 0x001D;
constexpr char16_t kItemEndAlt = 0x001F;
constexpr char16_t kClosingMark = 0x001E;
constexpr std::size_t kClosingMarkBytes = 10;  // the mark and its four units
constexpr std::uint16_t kBracketItem = 0x0001;
constexpr std::uint16_t kTabItem = 0x0030;

bool MagicAt(ByteSpan data, std::size_t at, std::string_view magic) {
  const auto bytes = platform::Slice(data, at, magic.size());
  return bytes && std::equal(bytes->begin(), bytes->end(), magic.begin(),
                             [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

// The next "TextV.01" at or after `from`, or data.size().
std::size_t FindChunk(ByteSpan data, std::size_t from) {
  if (from >= data.size()) return data.size();
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  return std::min(bytes.find(kChunkMagic, from), data.size());
}

// Two bytes as one 16-bit word in the machine's order.
std::uint16_t Word(const std::uint8_t* bytes) {
  std::uint16_t word;
  std::memcpy(&word, bytes, 2);
  return word;
}

// For every character from 0xA0 on but the surrogates (keyed by the Word of
// its big-endian unit) that has a two-byte Shift_JIS code, the Word of the
// code's bytes; 0 for every other unit.
const std::uint16_t* PairCodes() {
  static const std::unique_ptr<std::array<std::uint16_t, 0x10000>> table = [] {
    auto t = std::make_unique<std::array<std::uint16_t, 0x10000>>();
    t->fill(0);
    const std::uint16_t* const encode = platform::cp932::EncodeTable();
    for (unsigned u = 0xA0; u < 0x10000; ++u) {
      const std::uint16_t code = encode[u];
      if ((u >= 0xD800 && u <= 0xDFFF) || code < 0x100 || code == platform::cp932::kNoCode) continue;
      const std::uint8_t unit[2] = {static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u & 0xFF)};
      const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
      (*t)[Word(unit)] = Word(bytes);
    }
    return t;
  }();
  return table->data();
}

class TextWriter {
 public:
  // `capacity`: the most text there may be; reaching it ends the text.
  TextWriter(bool fieldMarks, bool shiftJis, std::size_t capacity)
      : fieldMarks_(fieldMarks), shiftJis_(shiftJis), capacity_(capacity) {
    platform::ReserveLarge(out_, capacity);
  }

  bool Full() const { return full_; }
  std::string Take() {
    out_.resize(size_);
    return std::move(out_);
  }

  // Runs the units of one chunk.
  void Chunk(ByteSpan units) {
    std::size_t q = 0;
    while (q + 2 <= units.size() && !full_) {
      q = Characters(units, q);
      if (q + 2 > units.size()) break;
      const char16_t u = Unit(units, q);
      if (u == kItemStart) {
        const auto next = SkipItem(units, q);
        if (!next) return;  // the item runs to the end of the chunk
        q = *next;
      } else if (u == kClosingMark) {
        CloseMark();
        q += kClosingMarkBytes;
      } else if ((u >= 0x000A && u <= 0x000E) || u == 0x0010) {
        Put("\r\n");
        q += 2;
      } else if (u >= 0x0020 && u <= 0x007E) {
        PutByte(static_cast<char>(u));
        q += 2;
      } else if (u < 0x00A0) {  // the other control units mark layout, not text
        q += 2;
      } else if (u >= 0xD800 && u <= 0xDBFF && q + 4 <= units.size() && Unit(units, q + 2) >= 0xDC00 &&
                 Unit(units, q + 2) <= 0xDFFF) {
        PutChar(0x10000 + ((char32_t{u} - 0xD800) << 10) + (Unit(units, q + 2) - 0xDC00u));
        q += 4;
      } else {
        PutChar(u);
        q += 2;
      }
    }
  }

 private:
  // Runs the characters and ASCII from `q` on, the bulk of a text, in a tight
  // loop; returns where a unit needs a closer look (control units,
  // surrogates). No unit writes more than three bytes of UTF-8 or two of
  // Shift_JIS ('?' for a character without a form).
  std::size_t Characters(ByteSpan units, std::size_t q) {
    if (shiftJis_) {
      const std::uint16_t* const encode = platform::cp932::EncodeTable();
      return RunCharacters(units, q, 2, PairCodes(), [encode](unsigned u, char* d) -> char* {
        const std::uint16_t code = encode[u];
        if (code == platform::cp932::kNoCode) {
          *d++ = platform::cp932::kReplacement;
        } else if (code < 0x100) {
          *d++ = static_cast<char>(code);
        } else {
          d[0] = static_cast<char>(code >> 8);
          d[1] = static_cast<char>(code & 0xFF);
          d += 2;
        }
        return d;
      });
    }
    return RunCharacters(units, q, 3, nullptr,
                         [](unsigned u, char* d) { return d + platform::unicode::EncodeUtf8(u, d); });
  }

  // The loop of Characters: ASCII as it is, every other character from 0xA0
  // on but the surrogates through `put` (which writes at most `maxBytes` and
  // returns the end), or straight from `pairs` (PairCodes, when given) where
  // that has a code. Takes only as many units as surely fit and leaves a
  // nearly full buffer to Chunk.
  template <typename Put>
  std::size_t RunCharacters(ByteSpan units, std::size_t q, std::size_t maxBytes, const std::uint16_t* pairs,
                            Put put) {
    platform::GrowInSteps(out_, std::min(capacity_, size_ + 4096), capacity_);
    const std::size_t fit = std::min((units.size() - q) / 2, (out_.size() - size_) / maxBytes);
    const std::uint8_t* const begin = units.data() + q;
    const std::uint8_t* const end = begin + 2 * fit;
    const std::uint8_t* s = begin;
    char* const first = out_.data() + size_;
    char* d = first;
    while (s < end) {
      const unsigned u = static_cast<unsigned>(s[0] << 8 | s[1]);
      if (u - 0x20u <= 0x7Eu - 0x20u) {
#if defined(__SSE2__)
        if (end - s >= 16) {
          // Printable ASCII, eight units at a time (a unit of its own is one
          // byte): the units up to the first that is not.
          namespace cp = platform::cp932;
          const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
          const std::uint32_t ascii = cp::BitsOf(_mm_cmpeq_epi8(block, _mm_setzero_si128())) & 0x5555 &
                                      cp::BitsOf(cp::BytesInRange(block, 0x20, 0x7E)) >> 1;
          // Each unit, big-endian, is a 16-bit lane with its character on top.
          const __m128i chars = _mm_srli_epi16(block, 8);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(chars, chars));
          const auto units = static_cast<std::size_t>(std::countr_one(ascii | 0xAAAA) / 2);
          s += 2 * units;
          d += units;
          continue;
        }
#endif
        *d++ = static_cast<char>(u);
      } else if (u >= 0xA0 && (u < 0xD800 || u > 0xDFFF)) {
        if (pairs != nullptr) {
          // Characters with a two-byte code, the bulk of a Japanese text, in
          // a loop of their own; one without goes through `put`.
          const std::uint8_t* const run = s;
          while (s < end) {
            const std::uint16_t code = pairs[Word(s)];
            if (code == 0) break;
            std::memcpy(d, &code, 2);
            d += 2;
            s += 2;
          }
          if (s != run) continue;
        }
        d = put(u, d);
      } else {
        break;
      }
      s += 2;
    }
    if (s != begin) {
      size_ += static_cast<std::size_t>(d - first);
      openMarkLast_ = false;
    }
    return q + static_cast<std::size_t>(s - begin);
  }

  static char16_t Unit(ByteSpan units, std::size_t at) {
    return static_cast<char16_t>(units[at] << 8 | units[at + 1]);
  }
  static std::uint16_t UnitOr0(ByteSpan units, std::size_t at) {
    return platform::U16be(units, at).value_or(0);
  }

  // Writes the item's mark and returns the offset after its end unit, or
  // nullopt when the chunk ends first.
  std::optional<std::size_t> SkipItem(ByteSpan units, std::size_t q) {
    const std::uint16_t type = UnitOr0(units, q + 2);
    if (fieldMarks_ && type == kBracketItem) {
      Put("[");
      openMarkLast_ = true;
    } else if (fieldMarks_ && type == kTabItem) {
      Put("\t");
    }
    // The length counts units from the start unit to the end unit; a length
    // that cannot be right sends the search for the end unit from the header.
    const std::uint64_t length = UnitOr0(units, q + 4) | std::uint64_t{UnitOr0(units, q + 6)} << 16;
    std::uint64_t at = q + (length >= 1 && length < units.size() ? 2 * length - 2 : 6);
    for (; at + 2 <= units.size(); at += 2) {
      const char16_t u = Unit(units, at);
      if (u == kItemEnd || u == kItemEndAlt) return at + 2;
    }
    return std::nullopt;
  }

  void CloseMark() {
    if (!fieldMarks_) {
      Put(" ");
    } else if (openMarkLast_) {
      // An empty item leaves no "[]".
      --size_;
      openMarkLast_ = false;
    } else {
      Put("]");
    }
  }

  // One character as UTF-8 (a lone surrogate becomes U+FFFD).
  void PutChar(char32_t cp) {
    if (shiftJis_) {
      const auto code = cp < 0x10000 ? platform::cp932::EncodeUnit(static_cast<char16_t>(cp)) : std::nullopt;
      if (!code) {
        Put(std::string_view(&platform::cp932::kReplacement, 1));
      } else if (*code < 0x100) {
        PutByte(static_cast<char>(*code));
      } else {
        const char pair[2] = {static_cast<char>(*code >> 8), static_cast<char>(*code & 0xFF)};
        Put(std::string_view(pair, 2));
      }
      return;
    }
    char utf8[4];
    Put(std::string_view(utf8, platform::unicode::EncodeUtf8(cp, utf8)));
  }

  void PutByte(char c) {
    if (size_ == capacity_) {
      full_ = true;
      return;
    }
    platform::GrowInSteps(out_, size_ + 1, capacity_);
    out_[size_++] = c;
    openMarkLast_ = false;
  }

  void Put(std::string_view bytes) {
    if (capacity_ - size_ < bytes.size()) {
      full_ = true;
      return;
    }
    platform::GrowInSteps(out_, size_ + bytes.size(), capacity_);
    std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += bytes.size();
    openMarkLast_ = false;
  }

  bool fieldMarks_;
  bool shiftJis_;
  std::size_t capacity_;  // the most text there may be; out_ grows to it in steps
  std::string out_;
  std::size_t size_ = 0;
  bool openMarkLast_ = false;
  bool full_ = false;
};

}  // namespace

std::optional<std::string> DecodeDocumentText(ByteSpan stream, bool fieldMarks, std::string* why,
                                              bool shiftJis, bool* full) {
  if (!MagicAt(stream, 0, kStreamMagic)) {
    if (why) *why = "no SsmgV.01 header";
    return std::nullopt;
  }
  // The header's A x B + 20 bounds the text; so does the stream itself.
  const std::uint64_t a = platform::U32be(stream, 12).value_or(0);
  const std::uint64_t b = platform::U32be(stream, 16).value_or(0);
  const std::uint64_t total = a * b + kHeaderSize;
  const ByteSpan data = stream.first(static_cast<std::size_t>(std::min<std::uint64_t>(total, stream.size())));
  // No two-byte unit gives more than three bytes of UTF-8, so 1.5 times the
  // stream bounds the text.
  TextWriter writer(fieldMarks, shiftJis,
                    std::min(shiftJis ? data.size() : data.size() / 2 * 3 + 4, limits::kMaxTextBytes));

  // A chunk ends at its count or at the next chunk marker, whichever comes
  // first, so no byte is walked twice and a marker is never read as text.
  std::size_t p = kHeaderSize;
  while (p < data.size() && !writer.Full()) {
    std::size_t start = p;
    if (MagicAt(data, p, kChunkMagic) && p + kChunkHeaderSize <= data.size()) start = p + kChunkHeaderSize;
    const std::size_t next = FindChunk(data, std::max(start, p + 1));
    std::size_t end = next;
    if (start != p) {
      const std::uint64_t units = *platform::U32be(data, p + 8);
      end = std::min<std::uint64_t>(end, start + std::min<std::uint64_t>(2 * units, data.size() - start));
    }
    writer.Chunk(data.subspan(start, end - start));
    p = next;
  }
  if (full) *full = writer.Full();
  return writer.Take();
}

}  // namespace scrivo::ichitaro
