#include "converter/readers/oasys/oasys_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "converter/core/compound_stream_loader.h"
#include "converter/core/limits.h"
#include "converter/core/paths.h"
#include "converter/core/text_sink.h"
#include "converter/encoding/japanese_encodings.h"
#include "converter/readers/oasys/extended_chars.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/cp932/pair_scan.h"
#include "platform/memory/large_buffer.h"

namespace scrivo {
namespace {

constexpr std::uint16_t kWhiteSquare = 0x81A0;
constexpr std::uint16_t kIdeographicSpace = 0x8140;

// The name of the record group that holds a record file's text.
constexpr std::array<std::uint8_t, 9> kTextRecordName = {0x35, 0xC4, 0xD6, 0xE2, 0xE3,
                                                         0xE7, 0xE3, 0x40, 0x40};

bool Printable(unsigned c) { return c >= 0x20 && c <= 0x7E; }
bool JisByte(unsigned c) { return c >= 0x21 && c <= 0x7E; }

// Writes into a buffer sized beforehand: no code writes more bytes than it
// consumes, so the input's length bounds the output.
struct Sink {
  char* at;
  void Put(std::uint8_t b) { *at++ = static_cast<char>(b); }
  void Put(std::uint8_t a, std::uint8_t b) {
    at[0] = static_cast<char>(a);
    at[1] = static_cast<char>(b);
    at += 2;
  }
  void Put(std::uint16_t code) { Put(static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)); }
  void CrLf() { Put('\r', '\n'); }
};

// A buffer of `bound` bytes for a sink; Finish trims it to what was written.
struct SinkBuffer {
  explicit SinkBuffer(std::size_t bound) {
    platform::ReserveLarge(text, bound);
    text.resize(bound);
    sink.at = text.data();
  }
  std::string Finish() {
    text.resize(static_cast<std::size_t>(sink.at - text.data()));
    return std::move(text);
  }
  std::string text;
  Sink sink{nullptr};
};

// How DecodeOasysText's plain-character loop takes a byte; anything else goes
// through the full table of codes.
enum ByteKind : std::uint8_t {
  kSpecial,   // a control code, the end of the text, or a pair to look at closely
  kSingle,    // a single-byte character, copied
  kSkipped,   // a control byte that writes nothing
  kPair,      // a lead byte whose pair is always copied (0x82..0x9F, 0xE0..0xEB)
  kPair81,    // 0x81: copied when its second byte is at least 0x40
};

constexpr std::array<ByteKind, 256> MakeByteKinds() {
  std::array<ByteKind, 256> kinds{};
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (b == 0x00 || b == 0x0D || b == 0x1A) {
      kinds[b] = kSpecial;
    } else if (b < 0x20) {
      kinds[b] = kSkipped;
    } else if (!platform::cp932::IsLeadByte(byte)) {
      kinds[b] = kSingle;
    } else if (b == 0x81) {
      kinds[b] = kPair81;
    } else if (b < 0xEC) {
      kinds[b] = kPair;
    } else {
      kinds[b] = kSpecial;
    }
  }
  return kinds;
}

constexpr std::array<ByteKind, 256> kByteKinds = MakeByteKinds();

#if defined(__SSE2__)
// Copies 16 bytes at a time from `s` to `o` while they are plain text, as
// the run loop of DecodeOasysTextInto would copy them: characters of their
// own from 0x20 on and pairs led by 0x81 (with a second byte from 0x40 on),
// 0x82..0x9F or 0xE0..0xEB. Takes no byte at or after `end`, and writes only
// while 16 bytes fit before `roomy`. Returns the first byte it leaves to the
// caller, on a character boundary; `o` moves on with it. `o` may be `s`
// itself or behind it in the same buffer: a block is loaded before it is
// stored, and a whole block's store changes no byte not yet taken.
const std::uint8_t* CopyPlainBlocks(const std::uint8_t* s, const std::uint8_t* end, char*& o, const char* roomy) {
  namespace cp = platform::cp932;
  if (end - s < 16 || roomy - o < 16 || kByteKinds[*s] == kSpecial || kByteKinds[*s] == kSkipped) return s;
  // s and o move on together: one bound covers the input and the room.
  const std::uint8_t* const lastBlock = s + std::min(end - s - 16, roomy - o - 16);
  while (s <= lastBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const cp::BlockPairs pairs = cp::PairsOfBlock(cp::BitsOf(cp::LeadBytes(block)));
    const std::uint32_t own = ~(pairs.firsts | pairs.seconds) & 0xFFFF;
    // A lead in byte 15 is left for the next block: its second is not here.
    const std::uint32_t leads = pairs.firsts & 0x7FFF;
    // Own characters below 0x20; leads from 0xEC on, or 0x81 before a byte below 0x40.
    const std::uint32_t notOwn = cp::BitsOf(cp::BytesInRange(block, 0x00, 0x1F));
    const std::uint32_t notLead = cp::BitsOf(_mm_or_si128(
        cp::BytesInRange(block, 0xEC, 0xFF),
        _mm_and_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0x81))),
                      _mm_srli_si128(cp::BytesInRange(block, 0x00, 0x3F), 1))));
    const std::uint32_t other = (own & notOwn) | (leads & notLead);
    if (other != 0) {
      // The characters before the first one that is not plain text.
      const auto step = static_cast<std::size_t>(std::countr_zero(other));
      std::memmove(o, s, step);
      s += step;
      o += step;
      break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
    const std::size_t step = (pairs.firsts & 0x8000) != 0 ? 15 : 16;
    s += step;
    o += step;
  }
  return s;
}
#endif

// The extended-character entry of the code b a (lead 0xEC..0xEF), or 0.
std::uint16_t ExtendedEntry(std::uint8_t b, std::uint8_t a) {
  int row = 2 * (b - 0xEC);
  int column;
  if (a < 0x80) {
    column = a - 0x40;
  } else if (a < 0x9F) {
    column = a - 0x41;
  } else {
    row += 1;
    column = a - 0x9F;
  }
  return oasys::ExtendedChar(oasys::kFirstExtendedRow + row, column);
}

int HexDigit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view LastThree(std::string_view name) {
  return name.size() <= 3 ? name : name.substr(name.size() - 3);
}

// Two bytes as one 16-bit word in the machine's order: the key and the
// entries of PlainCells, so that a cell is looked up and its text stored
// with one load and one store.
std::uint16_t Word(const std::uint8_t* bytes) {
  std::uint16_t word;
  std::memcpy(&word, bytes, 2);
  return word;
}

// The text of every cell (keyed by Word of its bytes x y) that is simply
// text, as the Word of its two bytes, or 0 for cells that need the full
// conversion (layout codes, the blank cell, extended rows): a JIS pair, or
// two single-byte characters (the second with its top bit set). One table
// with and one without the extended rows.
const std::uint16_t* PlainCells(bool extra) {
  using Table = std::array<std::uint16_t, 0x10000>;
  auto build = [](bool withExtended) {
    auto table = std::make_unique<Table>();
    table->fill(0);
    const std::uint16_t* const jis = encoding::JisPairTable();
    for (unsigned x = 0x20; x <= 0x7E; ++x) {
      for (unsigned y = 0; y < 0x100; ++y) {
        std::uint16_t text = 0;
        const bool layoutCode = x == '/' || (x == '!' && y == '!') || (withExtended && x >= 0x28 && x <= 0x2F);
        if (JisByte(x) && JisByte(y) && !layoutCode) {
          text = jis[(x - 0x21) * 94 + (y - 0x21)];
        } else if (y >= 0xA0 && y <= 0xFE) {
          text = static_cast<std::uint16_t>(x << 8 | (y & 0x7F));
        }
        const std::uint8_t cell[2] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
        const std::uint8_t textBytes[2] = {static_cast<std::uint8_t>(text >> 8), static_cast<std::uint8_t>(text & 0xFF)};
        (*table)[Word(cell)] = Word(textBytes);
      }
    }
    return table;
  };
  if (extra) {
    static const std::unique_ptr<Table> withExtended = build(true);
    return withExtended->data();
  }
  static const std::unique_ptr<Table> without = build(false);
  return without->data();
}

}  // namespace

ReadResult OasysReader::Read(const InputFile& file, int layoutBreaks, int oasysExtraChars) {
  why_.clear();
  damage_.clear();
  full_ = false;
  auto text = ReadText(file, layoutBreaks, oasysExtraChars);
  if (!text) return ReadResult::Failure(why_);
  ReadResult result;
  if (!damage_.empty()) result.MarkPartial(damage_);
  if (full_) result.MarkPartial(TextLimitReason());
  TextSink sink(TextEncoding::kShiftJis);
  sink.Adopt(std::move(*text));
  return sink.Finish(std::move(result));
}

ExtractedText OasysReader::ReadText(const InputFile& file, int layoutBreaks, int oasysExtraChars) {
  const std::string kind = ToLowerAscii(LastThree(file.FileName()));
  if (kind == "oa3") {
    CompoundStreamLoader loader;
    const auto list = loader.ReadStream(file, "OasysStreamFileList");
    if (!list) {
      why_ = loader.Compound(file) ? "not an OASYS document: no OasysStreamFileList stream"
                                   : "damaged compound file: " + loader.LastError();
      return std::nullopt;
    }
    std::string_view rest(reinterpret_cast<const char*>(list->data()), list->size());
    constexpr std::string_view kKey = "StreamName=";
    while (!rest.empty()) {
      const std::size_t lf = rest.find('\n');
      std::string_view line = rest.substr(0, lf);
      rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!line.starts_with(kKey) || !line.ends_with(".DOC")) continue;
      const std::string_view name = line.substr(kKey.size());
      const auto text = loader.StreamView(file, name);
      if (!text) {
        why_ = "damaged: the text stream " + std::string(name) + " cannot be read (" + loader.LastError() + ")";
        return std::nullopt;
      }
      return DecodeOasysText(*text, layoutBreaks, oasysExtraChars);
    }
    why_ = "not an OASYS document: OasysStreamFileList names no .DOC stream";
    return std::nullopt;
  }
  if (kind == "oas") {
    if (file.Bytes().size() < 0x300) {
      why_ = "not an OASYS document: shorter than the 768-byte header of a cell file";
      return std::nullopt;
    }
    return DecodeOasCells(file.Bytes(), layoutBreaks, oasysExtraChars);
  }
  if (kind == "oa2") return DecodeOa2Records(file.Bytes(), layoutBreaks, oasysExtraChars);
  return DecodeOasysText(file.Bytes(), layoutBreaks, oasysExtraChars);
}

std::string OasysReader::DecodeOasysText(Bytes data, int layoutBreaks, int oasysExtraChars) {
  std::string text;
  platform::ReserveLarge(text, std::min(data.size(), limits::kMaxTextBytes));
  text.resize(std::min(data.size(), limits::kMaxTextBytes));
  text.resize(DecodeOasysTextInto(data, text.data(), layoutBreaks, oasysExtraChars));
  return text;
}

std::size_t OasysReader::DecodeOasysTextInto(Bytes data, char* text, int layoutBreaks, int oasysExtraChars) {
  const bool layout = layoutBreaks != 0;
  const bool extra = oasysExtraChars != 0;
  const std::size_t n = data.size();
  Sink out{text};
  const char* const last = text + std::min(n, limits::kMaxTextBytes);
  // Within the limit the buffer holds everything; beyond it, stop when full.
  const bool capped = n > limits::kMaxTextBytes;
  // Where a capped buffer has no room left for a pair; an uncapped one never fills.
  const char* const roomy = capped ? last - 2 : last;
  const std::uint8_t* const bytes = data.data();
  breakDone = false;
  std::size_t i = 0;
  while (i < n && (!capped || last - out.at >= 2)) {
#if defined(__SSE2__)
    if (const std::uint8_t* const past = CopyPlainBlocks(bytes + i, bytes + n - 1, out.at, roomy); past != bytes + i) {
      i = static_cast<std::size_t>(past - bytes);
      breakDone = false;
      if (i >= n || (capped && last - out.at < 2)) break;
    }
#endif
    // Runs of plain characters, the bulk of a text, in a tight loop; it leaves
    // codes, line ends and the last byte to the full table below. No byte
    // writes more than one byte, so the run stays within the buffer's room.
    // The run stops now and then to give the blocks above another try.
    const std::uint8_t* const start = bytes + i;
    const std::uint8_t* const end =
        bytes + std::min({n - 1, i + static_cast<std::size_t>(roomy - out.at) + 1, i + 64});
    const std::uint8_t* c = start;
    char* o = out.at;
    while (c < end) {
      const ByteKind kind = kByteKinds[*c];
      if (kind == kPair || (kind == kPair81 && c[1] >= 0x40)) {
        o[0] = static_cast<char>(c[0]);
        o[1] = static_cast<char>(c[1]);
        o += 2;
        c += 2;
      } else if (kind == kSingle) {
        *o++ = static_cast<char>(*c);
        c += 1;
      } else if (kind == kSkipped) {
        c += 1;
      } else {
        break;
      }
    }
    if (c != start) {
      out.at = o;
      i = static_cast<std::size_t>(c - bytes);
      breakDone = false;
      continue;
    }
    const std::uint8_t b = data[i];
    const bool haveTrail = i + 1 < n;
    const std::uint8_t a = haveTrail ? data[i + 1] : 0;
    const unsigned d = b * 256u + a;
    if (b == 0x1A || d == 0) break;
    if (d == 0x0D0A) {
      i += 2;
      if (layout && !breakDone) out.CrLf();
      breakDone = false;
    } else if (d == 0xEFA0 || d == 0xEFA1) {
      // A forced break; the rest of its line is layout data.
      out.CrLf();
      i += 2;
      while (i < n && data[i] != 0x0D) ++i;
      breakDone = true;
    } else if (d == 0xEFA2) {
      i += 2;
      breakDone = false;
    } else if (d == 0xEFA3) {
      i += 2;
      if (layout && !breakDone) out.CrLf();
      breakDone = true;
    } else if (d == 0xEFAF || d == 0xEFBF) {
      i += 5;
      breakDone = false;
    } else if (d == 0xEFC0) {
      i += 3;
      breakDone = false;
    } else if (d == 0xEFCC) {
      // Two hex digits give the length of the skipped field, counted from the
      // first digit; a field without digits skips nothing more.
      i += 2;
      const int h1 = i < n ? HexDigit(data[i]) : -1;
      const int h2 = i + 1 < n ? HexDigit(data[i + 1]) : -1;
      if (h1 >= 0 && h2 >= 0) i += static_cast<std::size_t>(16 * h1 + h2);
      breakDone = false;
    } else if (platform::cp932::IsLeadByte(b)) {
      if (!haveTrail) break;  // a lead byte cut off by the end of the data
      i += 2;
      if (d >= 0x8140 && d < 0xEC40) {
        out.Put(b, a);
      } else if (b >= 0xEC && b <= 0xEF && extra) {
        const std::uint16_t entry = ExtendedEntry(b, a);
        if ((entry >> 8) != 0 && (entry & 0xFF) != 0) out.Put(entry);
      } else {
        out.Put(kWhiteSquare);
      }
      breakDone = false;
    } else {
      i += 1;
      if (b >= 0x20) out.Put(b);
      breakDone = false;
    }
  }
  if (capped && i < n && last - out.at < 2) full_ = true;
  return static_cast<std::size_t>(out.at - text);
}

void OasysReader::Cell(std::uint8_t x, std::uint8_t y, bool layout, bool extra, char*& at) {
  Sink out{at};
  if (Printable(x & 0x7F) && Printable(y)) x &= 0x7F;
  if (Printable(x) && Printable(y & 0x7F) && (y & 0x80) != 0) {
    out.Put(x, static_cast<std::uint8_t>(y & 0x7F));
    breakDone = false;
    at = out.at;
    return;
  }
  if (x == '/' && (y == '"' || y == '#')) {
    out.CrLf();
    breakDone = true;
    at = out.at;
    return;
  }
  if (x == '/' && y == '$') {
    breakDone = false;
    return;
  }
  if (x == '/' && y == '%') {
    if (layout && !breakDone) out.CrLf();
    breakDone = true;
    at = out.at;
    return;
  }
  if (x == '!' && y == '!') {
    if (!breakDone) out.Put(kIdeographicSpace);
    at = out.at;
    return;
  }
  breakDone = false;
  if (extra && x >= 0x28 && x <= 0x2F && JisByte(y)) {
    const std::uint16_t entry = oasys::ExtendedChar(x, y - 0x21);
    if ((entry >> 8) != 0 && (entry & 0xFF) != 0) out.Put(entry);
    at = out.at;
    return;
  }
  if (JisByte(x) && JisByte(y)) out.Put(encoding::JisPairTable()[(x - 0x21) * 94 + (y - 0x21)]);
  at = out.at;
}

std::string OasysReader::DecodeOasCells(Bytes data, int layoutBreaks, int oasysExtraChars) {
  constexpr std::size_t kFirstCell = 0x300;
  SinkBuffer buffer(data.size() > kFirstCell ? std::min(data.size() - kFirstCell, limits::kMaxTextBytes) : 0);
  char* at = buffer.text.data();
  const char* const last = at + buffer.text.size();
  const bool capped = data.size() - std::min(data.size(), kFirstCell) > limits::kMaxTextBytes;
  const bool layout = layoutBreaks != 0;
  const bool extra = oasysExtraChars != 0;
  const std::uint16_t* const plain = PlainCells(extra);
  const std::uint8_t* const bytes = data.data();
  const std::size_t n = data.size();
  // Where a capped buffer has no room left for a cell; an uncapped one never fills.
  const char* const roomy = capped ? last - 2 : last;
  bool broke = false;
  std::size_t i = kFirstCell;
  while (i < n && at <= roomy) {
    // Four cells at a time while they are all simply text, the bulk of a
    // document; a cell of any other kind goes through the loop below.
    while (n - i >= 8 && roomy - at >= 8) {
      const std::uint16_t t0 = plain[Word(bytes + i)];
      const std::uint16_t t1 = plain[Word(bytes + i + 2)];
      const std::uint16_t t2 = plain[Word(bytes + i + 4)];
      const std::uint16_t t3 = plain[Word(bytes + i + 6)];
      if (std::min({t0, t1, t2, t3}) == 0) break;
      std::memcpy(at, &t0, 2);
      std::memcpy(at + 2, &t1, 2);
      std::memcpy(at + 4, &t2, 2);
      std::memcpy(at + 6, &t3, 2);
      at += 8;
      i += 8;
      broke = false;
    }
    if (i >= n || at > roomy) break;
    const std::uint8_t x = bytes[i];
    if (x < 0x20) {
      i += 1;
      continue;
    }
    if (i + 1 >= n) break;  // half a cell at the end
    const std::uint8_t y = bytes[i + 1];
    i += 2;
    if (const std::uint16_t text = plain[Word(bytes + i - 2)]; text != 0) {
      std::memcpy(at, &text, 2);
      at += 2;
      broke = false;
    } else {
      breakDone = broke;
      char* cellEnd = at;
      Cell(x, y, layout, extra, cellEnd);
      at = cellEnd;
      broke = breakDone;
    }
  }
  breakDone = broke;
  if (capped && i < n && at > roomy) full_ = true;
  buffer.sink.at = at;
  return buffer.Finish();
}

ExtractedText OasysReader::DecodeOa2Records(Bytes data, int layoutBreaks, int oasysExtraChars) {
  why_.clear();
  std::vector<std::uint8_t> name;
  std::optional<std::uint32_t> total;
  std::size_t at = 0;
  while (at + 4 <= data.size()) {
    const std::uint8_t kind = data[at];
    const std::uint8_t subtype = data[at + 1];
    const std::size_t length = *platform::U16be(data, at + 2);
    const std::size_t body = at + 4;
    const std::size_t bodyEnd = std::min(body + length, data.size());
    if (kind < 0xF0) break;
    if (kind == 0xF4) {
      if (subtype == 6) {
        if (auto size = platform::U32be(data.first(bodyEnd), body)) total = *size;
      } else if (subtype == 0) {
        name.assign(data.begin() + body, data.begin() + std::min(body + std::min<std::size_t>(length, 9), bodyEnd));
      }
      at = body + length;
    } else if (kind == 0xF0) {
      if (std::ranges::equal(name, kTextRecordName)) {
        // The text runs on through the data records that follow directly.
        const std::size_t want = total ? *total : length;
        std::string text;
        platform::ReserveLarge(text, std::min(want, data.size() - body));
        std::size_t len = length;
        std::size_t pos = body;
        while (true) {
          const std::size_t avail = pos <= data.size() ? data.size() - pos : 0;
          const std::size_t take = std::min({len, want - text.size(), avail});
          text.append(reinterpret_cast<const char*>(data.data()) + pos, take);
          pos += take;
          if (take < len || text.size() >= want || pos + 4 > data.size() || data[pos] != 0xF0) break;
          len = *platform::U16be(data, pos + 2);
          pos += 4;
        }
        if (total && text.size() < *total && pos + 4 > data.size()) {
          damage_ = "truncated: the text records hold " + std::to_string(text.size()) + " of their " +
                    std::to_string(*total) + " bytes";
        }
        // Decoded within the gathered bytes: no code writes more than it reads.
        text.resize(DecodeOasysTextInto(platform::AsBytes(text), text.data(), layoutBreaks, oasysExtraChars));
        return text;
      }
      at = body + length;
    } else {
      at = body;
    }
  }
  why_ = "not an OASYS document: no text record";
  return std::nullopt;
}

}  // namespace scrivo
