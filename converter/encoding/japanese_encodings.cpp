#include "converter/encoding/japanese_encodings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"
#include "platform/memory/chunk_writer.h"
#include "platform/memory/large_buffer.h"

namespace scrivo::encoding {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool IsJisByte(std::uint8_t b) { return b >= 0x21 && b <= 0x7E; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// The encoding named by an XML declaration at the start of the data, or 0 when
// the declaration decides nothing.
int EncodingFromXmlDeclaration(Bytes data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const std::size_t end = text.find("?>", 5);
  if (end == std::string_view::npos) return 0;
  const std::string_view decl = text.substr(0, end);
  const std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return kUtf8;
  std::size_t i = at + 8;
  while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\r' || decl[i] == '\n' || decl[i] == '\t')) ++i;
  if (i >= decl.size() || decl[i] != '=') return 0;
  ++i;
  while (i < decl.size() && (decl[i] == '\r' || decl[i] == '\n' || decl[i] == '\t')) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return 0;
  const std::string_view name = decl.substr(i + 1);
  if (StartsWithNoCase(name, "UTF-8")) return kUtf8;
  if (StartsWithNoCase(name, "Shift_JIS") || StartsWithNoCase(name, "Windows-31J")) return kShiftJis;
  if (StartsWithNoCase(name, "ISO-2022-JP")) return kJis;
  if (StartsWithNoCase(name, "EUC-JP")) return kEucJp;
  return 0;
}

int ByteScan(Bytes data, DetectSwitches sw) {
  const std::size_t n = data.size();
  const std::uint8_t userArea = sw.userAreaLead ? 0xEF : 0xFC;
  bool odd = false, lead = false;
  std::size_t kana = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = data[i];
    if (b == kEsc) {
      if (i + 2 < n) {
        const std::uint8_t b1 = data[i + 1], b2 = data[i + 2];
        if ((b1 == '$' && (b2 == '@' || b2 == 'B')) || (b1 == '(' && (b2 == 'J' || b2 == 'B'))) {
          return kJis;
        }
      }
      continue;
    }
    if (b >= 0x80) {
      if (b < 0xA1) return kShiftJis;
      odd = !odd;
      if (b > 0xFC) return kEucJp;
      if (lead && b > userArea) return kEucJp;
      if (b >= 0xE0) {
        lead = !lead;
      } else {  // 0xA1..0xDF
        if (!lead) ++kana;
        lead = false;
      }
    } else {
      if (odd) return kShiftJis;
      if (lead && b < 0x40) return kEucJp;
      lead = false;
    }
  }
  return (kana > 0 && sw.halfWidthKana) ? kEucJp : kShiftJis;
}

// How much of a text the candidate decodings are checked on.
constexpr std::size_t kCheckWindow = std::size_t{64} << 10;

bool IsAsciiLetter(std::uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

// How much a decoded character speaks for its decoding: kana, Japanese
// punctuation and common kanji for Japanese text; accented letters next to
// ASCII letters and Western punctuation for UTF-8; rarely used blocks
// (what a wrong decoding usually gives) against it.
int Points(char32_t cp, bool besideLetter) {
  if (cp < 0x80) return 0;
  if ((cp >= 0x3041 && cp <= 0x3096) || (cp >= 0x30A1 && cp <= 0x30FC) || (cp >= 0x3000 && cp <= 0x3011) ||
      (cp >= 0xFF01 && cp <= 0xFF5E)) {
    return 2;
  }
  if (cp >= 0x4E00 && cp <= 0x9FFF) {
    // JIS level-1 kanji (Shift_JIS 0x889F..0x9872) are the common ones.
    const std::uint16_t code = platform::cp932::EncodeTable()[cp];
    return code >= 0x889F && code <= 0x9872 ? 1 : 0;
  }
  if (cp >= 0xFF61 && cp <= 0xFF9F) return 0;  // half-width katakana
  if ((cp >= 0xC0 && cp <= 0x17F && cp != 0xD7 && cp != 0xF7)) return besideLetter ? 2 : 0;
  if ((cp >= 0xA0 && cp <= 0xBF) || (cp >= 0x2010 && cp <= 0x2027) || cp == 0x20AC) return 1;
  return -1;
}

struct Candidate {
  bool valid = true;
  int points = 0;
};

// A UTF-8 reading may hold one invalid byte for every this many valid
// multi-byte characters: a UTF-8 file with a damaged byte or a pasted Latin-1
// letter, which Shift_JIS and EUC-JP text never comes close to (their high
// bytes seldom form UTF-8 at all). The bad bytes become U+FFFD or "?".
constexpr std::size_t kValidPerInvalidByte = 16;

Candidate CheckUtf8(Bytes data, bool cut) {
  Candidate c;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::size_t multibyte = 0, invalid = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    const char32_t cp = platform::unicode::NextCodePoint(text, i);
    if (cp == platform::unicode::kReplacementCharacter && i - at != 3) {
      if (cut && text.size() - at < 4 && static_cast<std::uint8_t>(text[at]) >= 0xC2) break;  // the window's end
      ++invalid;
      // Even a rest of nothing but two-byte characters would not outweigh them.
      if (multibyte + (text.size() - i) / 2 < invalid * kValidPerInvalidByte) {
        c.valid = false;
        return c;
      }
    } else if (i - at > 1) {
      ++multibyte;
    }
    const bool beside = (at > 0 && IsAsciiLetter(data[at - 1])) || (i < data.size() && IsAsciiLetter(data[i]));
    c.points += Points(cp, beside);
  }
  c.valid = multibyte >= invalid * kValidPerInvalidByte;
  return c;
}

Candidate CheckShiftJis(Bytes data) {
  Candidate c;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::uint8_t b = data[i];
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
    if (!platform::cp932::IsLeadByte(b)) {
      c.valid = false;
      return c;
    }
    if (i + 1 >= data.size()) break;  // cut at the window's end
    const auto unit = platform::cp932::DecodeCode(static_cast<std::uint16_t>(b << 8 | data[++i]));
    if (!unit) {
      c.valid = false;
      return c;
    }
    c.points += Points(*unit, false);
  }
  return c;
}

Candidate CheckEuc(Bytes data) {
  Candidate c;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::uint8_t b = data[i];
    if (b < 0x80) continue;
    if (i + 1 >= data.size()) break;  // cut at the window's end
    const std::uint8_t next = data[i + 1];
    if (b == 0x8E && next >= 0xA1 && next <= 0xDF) {  // half-width katakana
      ++i;
      continue;
    }
    if (b == 0x8F) {  // JIS X 0212: two more bytes
      if (i + 2 < data.size() && (next < 0xA1 || next == 0xFF || data[i + 2] < 0xA1 || data[i + 2] == 0xFF)) {
        c.valid = false;
        return c;
      }
      i += 2;
      continue;
    }
    if (b < 0xA1 || b == 0xFF || next < 0xA1 || next == 0xFF) {
      c.valid = false;
      return c;
    }
    std::uint8_t lead = b & 0x7F, trail = next & 0x7F;
    JisPairToSjis(lead, trail);
    const auto unit = platform::cp932::DecodeCode(static_cast<std::uint16_t>(lead << 8 | trail));
    if (!unit) {
      c.valid = false;
      return c;
    }
    // Rows 0x75.. (NEC-selected IBM extensions) are rare in EUC-JP: Windows
    // writes those characters as IBM extensions, which EUC-JP has no rows for.
    c.points += (b & 0x7F) >= 0x75 ? -1 : Points(*unit, false);
    ++i;
  }
  return c;
}

// The byte scan decides a Japanese text by its first telling byte, which a
// short text may not have, and takes UTF-8 only when all of it is valid; the
// readings are then checked for validity (UTF-8 allowing a rare invalid byte)
// and, when several are valid, for how Japanese (or Western) the text they
// give looks. The scan's answer wins ties.
int Reconsider(Bytes data, int scanned) {
  const Bytes window = data.first(std::min(data.size(), kCheckWindow));
  const Candidate utf8 = CheckUtf8(window, window.size() < data.size());
  const Candidate sjis = CheckShiftJis(window), euc = CheckEuc(window);
  const std::pair<int, Candidate> candidates[] = {{kUtf8, utf8}, {kShiftJis, sjis}, {kEucJp, euc}};
  int best = 0, bestPoints = 0;
  for (const auto& [code, candidate] : candidates) {
    if (!candidate.valid) continue;
    const bool better = best == 0 || candidate.points > bestPoints ||
                        (candidate.points == bestPoints && code == scanned);
    if (better) {
      best = code;
      bestPoints = candidate.points;
    }
  }
  return best == 0 ? scanned : best;
}

// The JIS code (row << 8 | cell) of an IBM extension (leads 0xFA..0xFC): the
// code of the same character in JIS X 0208 or the NEC rows (row 13, the
// NEC-selected rows 89..92), as nkf writes it; 0 when it has none.
std::uint16_t IbmExtensionJisCode(std::uint8_t lead, std::uint8_t trail) {
  if (lead < 0xFA || lead > 0xFC) return 0;
  static const auto table = [] {
    // Every character of the leads 0x81..0xEF by its UTF-16 unit (the first
    // code wins, so JIS X 0208 comes before the NEC rows).
    std::vector<std::uint16_t> byUnit(0x10000, 0);
    for (unsigned l = 0x81; l <= 0xEF; ++l) {
      if (l >= 0xA0 && l < 0xE0) continue;
      for (unsigned t = 0x40; t <= 0xFC; ++t) {
        const auto unit = platform::cp932::DecodeCode(static_cast<std::uint16_t>(l << 8 | t));
        if (unit && byUnit[*unit] == 0) byUnit[*unit] = static_cast<std::uint16_t>(l << 8 | t);
      }
    }
    std::array<std::uint16_t, 3 * 256> t{};
    for (unsigned code = 0xFA00; code <= 0xFCFF; ++code) {
      const auto unit = platform::cp932::DecodeCode(static_cast<std::uint16_t>(code));
      if (!unit || byUnit[*unit] == 0) continue;
      const std::uint16_t nec = byUnit[*unit];
      t[code - 0xFA00] = platform::cp932::SjisToJis(static_cast<std::uint8_t>(nec >> 8), static_cast<std::uint8_t>(nec));
    }
    return t;
  }();
  return table[(lead - 0xFAu) << 8 | trail];
}

// The JIS X 0208 code each Shift_JIS pair (lead << 8 | trail) goes out as in
// EUC-JP and JIS, or 0 when it has none.
// Every pair's code in one table, so the encoders' loops take one look-up.
const std::uint16_t* OutputJisTable() {
  static const auto table = [] {
    std::vector<std::uint16_t> t(0x10000);
    for (unsigned code = 0x8000; code <= 0xFFFF; ++code) {
      const auto lead = static_cast<std::uint8_t>(code >> 8), trail = static_cast<std::uint8_t>(code);
      const std::uint16_t jis = platform::cp932::SjisToJis(lead, trail);
      t[code] = jis != 0 ? jis : IbmExtensionJisCode(lead, trail);
    }
    return t;
  }();
  return table.data();
}

}  // namespace

bool LooksLikeBomlessUtf16(Bytes data, bool* bigEndian) {
  const std::size_t pairs = std::min<std::size_t>(data.size(), 8192) / 2;
  if (pairs < 2) return false;
  std::size_t zeroFirst = 0, zeroSecond = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    if (data[2 * i] == 0) ++zeroFirst;
    if (data[2 * i + 1] == 0) ++zeroSecond;
  }
  // Nearly every pair has its NUL on the same side, and the other side almost never.
  const bool le = zeroSecond * 4 >= pairs * 3 && zeroFirst * 10 <= pairs;
  const bool be = zeroFirst * 4 >= pairs * 3 && zeroSecond * 10 <= pairs;
  if (bigEndian) *bigEndian = be;
  return le || be;
}

bool IsMultibyteUtf8(Bytes data) {
  bool multibyte = false;
  std::size_t i = 0;
  while (i < data.size()) {
    const std::uint8_t b = data[i];
    if (b < 0x80) {
      ++i;
      // Runs of ASCII go eight bytes at a time.
      while (data.size() - i >= 8) {
        std::uint64_t word;
        std::memcpy(&word, data.data() + i, 8);
        if (word & 0x8080808080808080u) break;
        i += 8;
      }
      continue;
    }
    // Most Japanese text: three-byte characters whose lead rules out overlong
    // forms and surrogates, so only the continuation bytes need a look.
    if (((b >= 0xE1 && b <= 0xEC) || b >= 0xEE) && b <= 0xEF && data.size() - i > 2 &&
        (data[i + 1] & 0xC0) == 0x80 && (data[i + 2] & 0xC0) == 0x80) {
      multibyte = true;
      i += 3;
      continue;
    }
    std::size_t k;
    char32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
      k = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      k = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      k = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (data.size() - i <= k) return false;
    for (std::size_t j = 1; j <= k; ++j) {
      if ((data[i + j] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (data[i + j] & 0x3F);
    }
    if ((k == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (k == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    multibyte = true;
    i += k + 1;
  }
  return multibyte;
}

int CharacterPoints(char32_t cp, bool besideLetter) { return Points(cp, besideLetter); }

int DetectEncoding(Bytes data, DetectSwitches switches) {
  const std::size_t n = data.size();
  if (n >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
    return kUtf16;
  }
  if (n >= 4 && ((data[0] == 0x3C && data[1] == 0 && data[2] == 0x3F && data[3] == 0) ||
                 (data[0] == 0 && data[1] == 0x3C && data[2] == 0 && data[3] == 0x3F))) {
    return kUtf16;
  }
  if (n > 7 && std::memcmp(data.data(), "<?xml", 5) == 0) {
    if (const int code = EncodingFromXmlDeclaration(data)) return code;
  }
  if (n == 0) return kShiftJis;
  if (n >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return kUtf8;
  if (LooksLikeBomlessUtf16(data)) return kUtf16;
  const int scanned = IsMultibyteUtf8(data) ? kUtf8 : ByteScan(data, switches);
  // Switched rules ask for the byte scan alone.
  if (scanned == kJis || !switches.userAreaLead || !switches.halfWidthKana) return scanned;
  // A long text that is valid UTF-8 throughout is UTF-8.
  if (scanned == kUtf8 && data.size() > kCheckWindow) return scanned;
  return Reconsider(data, scanned);
}

void JisPairToSjis(std::uint8_t& j1, std::uint8_t& j2) {
  if (!IsJisByte(j1) || !IsJisByte(j2)) {
    j1 = 0x81;
    j2 = 0xA1;
    return;
  }
  if (j1 & 1) {
    j2 = static_cast<std::uint8_t>(j2 < 0x60 ? j2 + 0x1F : j2 + 0x20);
  } else {
    j2 = static_cast<std::uint8_t>(j2 + 0x7E);
  }
  j1 = static_cast<std::uint8_t>(((j1 - 0x21) >> 1) + (j1 < 0x5F ? 0x81 : 0xC1));
}

const std::uint16_t* JisPairTable() {
  static const auto table = [] {
    std::array<std::uint16_t, 94 * 94> t{};
    for (unsigned row = 0; row < 94; ++row) {
      for (unsigned cell = 0; cell < 94; ++cell) {
        auto first = static_cast<std::uint8_t>(row + 0x21), second = static_cast<std::uint8_t>(cell + 0x21);
        JisPairToSjis(first, second);
        t[row * 94 + cell] = static_cast<std::uint16_t>(first << 8 | second);
      }
    }
    return t;
  }();
  return table.data();
}

namespace {

enum class JisMode { kAscii, kDoubleByte, kKana };

// The length of the escape sequence at data[i] (an ESC, intermediate bytes
// 0x20..0x2F, a final byte 0x30..0x7E), or 0 when none is complete there.
std::size_t EscapeLength(Bytes data, std::size_t i) {
  std::size_t k = i + 1;
  while (k < data.size() && data[k] >= 0x20 && data[k] <= 0x2F) ++k;
  if (k >= data.size() || data[k] < 0x30 || data[k] > 0x7E) return 0;
  return k - i + 1;
}

// The mode an escape sequence selects; `mode` itself for one we do not know.
JisMode ModeAfterEscape(Bytes seq, JisMode mode) {
  const std::string_view s(reinterpret_cast<const char*>(seq.data()), seq.size());
  if (s == "\x1B(B" || s == "\x1B(J" || s == "\x1B(H" || s == "\x1BH") return JisMode::kAscii;
  if (s == "\x1B$@" || s == "\x1B$B" || s == "\x1B$(B" || s == "\x1B$(@" || s == "\x1B$(Q" || s == "\x1BK") {
    return JisMode::kDoubleByte;
  }
  if (s == "\x1B(I") return JisMode::kKana;
  return mode;
}

}  // namespace

std::string JisToSjis(Bytes data) {
  std::string out;
  platform::ReserveLarge(out, data.size());
  platform::ChunkWriter w(out);
  char* p = w.Begin();
  JisMode mode = JisMode::kAscii;
  const std::size_t n = data.size();
  std::size_t i = 0;
  while (i < n && data[i] != 0) {
    const std::uint8_t b = data[i];
    if (b == kEsc) {
      // Every complete escape sequence is read as one, in any mode, so an
      // unknown one never takes the bytes after it along.
      if (const std::size_t length = EscapeLength(data, i)) {
        mode = ModeAfterEscape(data.subspan(i, length), mode);
        i += length;
        continue;
      }
    }
    p = w.Room(p);
    if (mode == JisMode::kDoubleByte && IsJisByte(b)) {
      if (i + 1 >= n || data[i + 1] == 0) break;
      std::uint8_t j1 = b, j2 = data[i + 1];
      JisPairToSjis(j1, j2);
      *p++ = static_cast<char>(j1);
      *p++ = static_cast<char>(j2);
      i += 2;
    } else if (mode == JisMode::kKana && b >= 0x21 && b <= 0x5F) {
      *p++ = static_cast<char>(b + 0x80);  // half-width katakana
      ++i;
    } else {
      *p++ = static_cast<char>(b);
      ++i;
    }
  }
  w.Finish(p);
  return out;
}

namespace {

// JisPairToSjis as two tables: the Shift_JIS lead byte of each JIS row byte,
// and the trail byte of each cell byte for odd and even rows (0: not a JIS byte).
struct JisPairTables {
  std::uint8_t lead[128] = {};
  std::uint8_t trail[256] = {};
};

constexpr JisPairTables BuildJisPairTables() {
  JisPairTables t;
  for (int b = 0x21; b <= 0x7E; ++b) {
    t.lead[b] = static_cast<std::uint8_t>(((b - 0x21) >> 1) + (b < 0x5F ? 0x81 : 0xC1));
    t.trail[128 | b] = static_cast<std::uint8_t>(b < 0x60 ? b + 0x1F : b + 0x20);  // odd rows
    t.trail[b] = static_cast<std::uint8_t>(b + 0x7E);                               // even rows
  }
  return t;
}

constexpr JisPairTables kJisPairs = BuildJisPairTables();

}  // namespace

std::string EucToSjis(Bytes data) {
  std::string out;
  platform::ReserveLarge(out, data.size());
  platform::ChunkWriter w(out);
  char* p = w.Begin();
  const std::size_t n = data.size();
  std::size_t i = 0;
  bool ended = false;  // a NUL, or a lead byte cut off by the end
  // Each group reads at most 32 bytes (one pair may run one past) and writes no
  // more than it reads, so one Room check serves the whole group.
  constexpr std::size_t kGroup = 32;
  static_assert(kGroup + 1 <= platform::ChunkWriter::kMaxRoom);
  while (i < n && !ended) {
    p = w.Room(p);
    const std::size_t stop = std::min(n, i + kGroup);
    while (i < stop) {
      const std::uint8_t b = data[i];
      if (b < 0x80) {
        if (i + 8 <= stop) {
          std::uint64_t eight;
          std::memcpy(&eight, data.data() + i, 8);
          // Eight ASCII bytes, none of them NUL, go over as they are.
          constexpr std::uint64_t kLow = 0x0101010101010101, kHigh = 0x8080808080808080;
          if ((eight & kHigh) == 0 && ((eight - kLow) & ~eight & kHigh) == 0) {
            std::memcpy(p, &eight, 8);
            p += 8;
            i += 8;
            continue;
          }
        }
        if (b == 0) {
          ended = true;
          break;
        }
        *p++ = static_cast<char>(b);
        ++i;
      } else if (b == 0x8E && i + 1 < n && data[i + 1] >= 0xA1 && data[i + 1] <= 0xDF) {
        *p++ = static_cast<char>(data[i + 1]);
        i += 2;
      } else if (b >= 0xA0) {
        if (i + 1 >= n) {
          ended = true;
          break;
        }
        const std::uint8_t j1 = b & 0x7F, j2 = data[i + 1] & 0x7F;
        std::uint8_t lead = kJisPairs.lead[j1];
        std::uint8_t trail = kJisPairs.trail[(j1 & 1) << 7 | j2];
        if ((lead == 0) | (trail == 0)) [[unlikely]] {
          if (data[i + 1] == 0) {
            ended = true;
            break;
          }
          lead = 0x81;  // outside the JIS rows: the black square
          trail = 0xA1;
        }
        *p++ = static_cast<char>(lead);
        *p++ = static_cast<char>(trail);
        i += 2;
      } else {
        *p++ = static_cast<char>(b);
        ++i;
      }
    }
  }
  w.Finish(p);
  return out;
}

namespace {

// Decodes UTF-8 leniently, handing each UTF-16 unit to `emit`; returns true
// when the data ends inside a character (that character is left out).
template <typename Emit>
bool DecodeUtf8(Bytes data, Emit&& emit) {
  static constexpr char32_t kWidthMask[6] = {0, 0x7FF, 0xFFFF, 0x1FFFFF, 0x3FFFFFF, 0x7FFFFFFF};
  const std::size_t n = data.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = data[i];
    if (b < 0x80) {
      emit(static_cast<char16_t>(b));
      ++i;
      continue;
    }
    if ((b & 0xC0) == 0x80) {  // stray continuation byte
      emit(static_cast<char16_t>(b & 0x3F));
      ++i;
      continue;
    }
    if ((b & 0xF0) == 0xE0 && n - i > 2) {  // the common three-byte form
      emit(static_cast<char16_t>(((b & 0x0F) << 12) | ((data[i + 1] & 0x3F) << 6) | (data[i + 2] & 0x3F)));
      i += 3;
      continue;
    }
    std::size_t k = 0;
    for (int bit = 6; bit >= 0 && (b >> bit) & 1 && k < 5; --bit) ++k;
    if (n - i - 1 < k) return true;
    char32_t v = b;
    for (std::size_t j = 1; j <= k; ++j) v = (v << 6) | (data[i + j] & 0x3F);
    v &= kWidthMask[k];
    if (v >= 0x10000) {
      emit(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
      emit(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
    } else {
      emit(static_cast<char16_t>(v));
    }
    i += k + 1;
  }
  return false;
}

}  // namespace

Utf16Text Utf8ToUtf16(Bytes data) {
  Utf16Text result;
  result.units.reserve(data.size());
  result.truncated = DecodeUtf8(data, [&](char16_t u) { result.units.push_back(u); });
  return result;
}

std::string Utf8ToSjis(Bytes data) {
  const std::uint16_t* table = platform::cp932::EncodeTable();
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::string out;
  platform::ReserveLarge(out, data.size());
  platform::ChunkWriter w(out);
  char* p = w.Begin();
  std::size_t i = 0;
  while (i < text.size()) {
    p = w.Room(p);
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x80) {  // ASCII is itself in both, eight bytes at a time while they are
      if (text.size() - i >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, text.data() + i, 8);
        if ((eight & 0x8080808080808080u) == 0) {
          std::memcpy(p, &eight, 8);
          p += 8;
          i += 8;
          continue;
        }
      }
      *p++ = static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t cp;
    if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && text.size() - i > 2 &&
        (text[i + 1] & 0xC0) == 0x80 && (text[i + 2] & 0xC0) == 0x80) {
      // Most Japanese text: three-byte forms whose lead rules out overlong
      // forms and surrogates.
      cp = static_cast<char32_t>((b & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F));
      i += 3;
    } else {
      cp = platform::unicode::NextCodePoint(text, i);
    }
    // Characters beyond the BMP and invalid sequences have no form: one '?' each.
    const std::uint16_t code = cp < 0x10000 ? table[cp] : platform::cp932::kNoCode;
    if (code == platform::cp932::kNoCode) {
      *p++ = platform::cp932::kReplacement;
    } else {
      if (code > 0xFF) *p++ = static_cast<char>(code >> 8);
      *p++ = static_cast<char>(code & 0xFF);
    }
  }
  w.Finish(p);
  return out;
}

std::string ToEuc(std::string_view s) {
  const std::uint16_t* const jisOf = OutputJisTable();
  std::string out;
  platform::ReserveLarge(out, 2 * s.size());  // the most a text can grow
  platform::ChunkWriter w(out);
  char* p = w.Begin();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    p = w.Room(p);
    if (b < 0x80) {
      *p++ = static_cast<char>(b);
    } else if (platform::cp932::IsLeadByte(b)) {
      if (i + 1 >= s.size()) break;
      const std::uint16_t jis = jisOf[b << 8 | static_cast<std::uint8_t>(s[++i])];
      if (jis == 0) {
        *p++ = platform::cp932::kReplacement;
        continue;
      }
      *p++ = static_cast<char>(static_cast<std::uint8_t>((jis >> 8) | 0x80));
      *p++ = static_cast<char>(static_cast<std::uint8_t>((jis & 0xFF) | 0x80));
    } else if (b >= 0xA1 && b <= 0xDF) {
      *p++ = static_cast<char>(static_cast<std::uint8_t>(0x8E));
      *p++ = static_cast<char>(b);
    } else {
      *p++ = static_cast<char>(b);
    }
  }
  w.Finish(p);
  return out;
}

std::string ToJis(std::string_view s) {
  const std::uint16_t* const jisOf = OutputJisTable();
  std::string out;
  platform::ReserveLarge(out, 4 * s.size() + 3);  // the most a text can grow
  platform::ChunkWriter w(out);
  char* p = w.Begin();
  // ESC $ B selects JIS X 0208, ESC ( B ASCII (as ISO-2022-JP and nkf
  // write it: JIS-Roman's ESC ( J makes readers show \ and ~ as yen and
  // overline).
  auto escape = [&p](bool kanji) {
    *p++ = static_cast<char>('\x1B');
    *p++ = kanji ? '$' : '(';
    *p++ = 'B';
  };
  bool doubleByte = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    p = w.Room(p);
    if (platform::cp932::IsLeadByte(b)) {
      if (i + 1 >= s.size()) {
        if (!doubleByte) escape(true);
        doubleByte = true;
        break;
      }
      const std::uint16_t jis = jisOf[b << 8 | static_cast<std::uint8_t>(s[++i])];
      if (jis == 0) {  // no JIS form: a '?' in ASCII
        if (doubleByte) escape(false);
        doubleByte = false;
        *p++ = platform::cp932::kReplacement;
        continue;
      }
      if (!doubleByte) {
        escape(true);
        doubleByte = true;
      }
      *p++ = static_cast<char>(static_cast<std::uint8_t>(jis >> 8));
      *p++ = static_cast<char>(static_cast<std::uint8_t>(jis & 0xFF));
    } else {
      if (doubleByte) {
        escape(false);
        doubleByte = false;
      }
      *p++ = static_cast<char>(b);
    }
  }
  p = w.Room(p);
  if (doubleByte) escape(false);
  w.Finish(p);
  return out;
}

}  // namespace scrivo::encoding
