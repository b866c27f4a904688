// Builds BIFF record streams for the workbook tests: single records, and whole
// workbooks whose sheet offsets are filled in.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace biff {

using Bytes = std::vector<std::uint8_t>;

// Writes low byte first, so 0x0204 becomes 04 02, the order of every multi-byte field in these
// records.
inline void U16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes the low 16 bits first, so 0x12345678 is written as 78 56 34 12.
inline void U32(Bytes& out, std::uint32_t v) {
  U16(out, static_cast<std::uint16_t>(v));
  U16(out, static_cast<std::uint16_t>(v >> 16));
}
// Copies the IEEE 754 bits through memcpy and writes them low word first; 1.0, whose bits are
// 0x3FF0000000000000, ends in the bytes F0 3F.
inline void F64(Bytes& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  U32(out, static_cast<std::uint32_t>(bits));
  U32(out, static_cast<std::uint32_t>(bits >> 32));
}
// Copies bytes unchanged, with no encoding, so a Latin-1 or code-page string from a test reaches
// the stream as written.
inline void Text(Bytes& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
inline void Utf16(Bytes& out, std::u16string_view s) {
  for (char16_t c : s) U16(out, c);
}

// Puts data behind a four-byte header of type and length; the length is cut to 16 bits.
inline Bytes Record(std::uint16_t type, const Bytes& data) {
  Bytes out;
  U16(out, type);
  U16(out, static_cast<std::uint16_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The six-byte row, column and XF prefix that these cell records start with.
inline Bytes Cell(std::uint16_t row, std::uint16_t column, std::uint16_t xf = 0) {
  Bytes d;
  U16(d, row);
  U16(d, column);
  U16(d, xf);
  return d;
}

// BIFF8 cell records.
inline Bytes Label(std::uint16_t row, std::uint16_t column, std::string_view text) {
  // A 16-bit character count, then flag 0 for one byte per character, then the bytes; here the
  // count equals the byte count.
  Bytes d = Cell(row, column);
  U16(d, static_cast<std::uint16_t>(text.size()));
  d.push_back(0);
  Text(d, text);
  return Record(0x0204, d);
}
inline Bytes LabelUtf16(std::uint16_t row, std::uint16_t column, std::u16string_view text) {
  Bytes d = Cell(row, column);
  U16(d, static_cast<std::uint16_t>(text.size()));
  // Flag 1 marks two bytes per character. The count is in UTF-16 units, so a surrogate pair counts
  // as two.
  d.push_back(1);
  Utf16(d, text);
  return Record(0x0204, d);
}
// LABEL of BIFF5 and older, and RSTRING: no flag byte.
inline Bytes LabelNoFlag(std::uint16_t row, std::uint16_t column, std::string_view text,
                         std::uint16_t type = 0x0204) {
  Bytes d = Cell(row, column);
  U16(d, static_cast<std::uint16_t>(text.size()));
  Text(d, text);
  return Record(type, d);
}
inline Bytes LabelSst(std::uint16_t row, std::uint16_t column, std::uint32_t index) {
  Bytes d = Cell(row, column);
  U32(d, index);
  return Record(0x00FD, d);
}
inline Bytes Number(std::uint16_t row, std::uint16_t column, double v, std::uint16_t xf = 0) {
  Bytes d = Cell(row, column, xf);
  F64(d, v);
  return Record(0x0203, d);
}
inline Bytes Rk(std::uint16_t row, std::uint16_t column, std::uint32_t rk, std::uint16_t xf = 0) {
  Bytes d = Cell(row, column, xf);
  U32(d, rk);
  return Record(0x027E, d);
}
inline Bytes MulRk(std::uint16_t row, std::uint16_t first, const std::vector<std::uint32_t>& rks) {
  Bytes d;
  U16(d, row);
  U16(d, first);
  for (std::uint32_t rk : rks) {
    U16(d, 0);
    U32(d, rk);
  }
  // The entries end with the last column, first + count - 1: MulRk(1, 1, {a, b, c}) ends with 3.
  // Every entry carries XF 0.
  U16(d, static_cast<std::uint16_t>(first + rks.size() - 1));
  return Record(0x00BD, d);
}
inline Bytes FormulaNumber(std::uint16_t row, std::uint16_t column, double v,
                           std::uint16_t xf = 0) {
  Bytes d = Cell(row, column, xf);
  F64(d, v);
  // The eight-byte result is followed by eight zero bytes, the last two being a token length of
  // zero.
  U16(d, 0);
  U32(d, 0);
  U16(d, 0);  // no tokens
  return Record(0x0006, d);
}
// A non-numeric result: kind 0 string, 1 boolean, 2 error, 3 empty.
inline Bytes FormulaSpecial(std::uint16_t row, std::uint16_t column, std::uint8_t kind,
                            std::uint8_t value) {
  Bytes d = Cell(row, column);
  // The result field's last two bytes, 0xFF 0xFF, mark it as no number. The kind sits in its first
  // byte and the boolean or error value in its third.
  const Bytes result = {kind, 0, value, 0, 0, 0, 0xFF, 0xFF};
  d.insert(d.end(), result.begin(), result.end());
  U16(d, 0);
  U32(d, 0);
  U16(d, 0);
  return Record(0x0006, d);
}
inline Bytes String(std::string_view text) {
  Bytes d;
  U16(d, static_cast<std::uint16_t>(text.size()));
  d.push_back(0);
  Text(d, text);
  return Record(0x0207, d);
}
inline Bytes StringNoFlag(std::string_view text) {
  Bytes d;
  U16(d, static_cast<std::uint16_t>(text.size()));
  Text(d, text);
  return Record(0x0207, d);
}
inline Bytes BoolErr(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool error) {
  Bytes d = Cell(row, column);
  d.push_back(value);
  d.push_back(error ? 1 : 0);
  return Record(0x0205, d);
}
inline Bytes Xf(std::uint16_t formatIndex) {
  Bytes d;
  U16(d, 0);
  U16(d, formatIndex);
  // Pads the XF to 20 data bytes; only the format index at offset 2 is set.
  d.resize(20, 0);
  return Record(0x00E0, d);
}
// The BIFF8 layout: index, 16-bit length, flag 0, text. Tests build the older layouts by hand.
inline Bytes Format(std::uint16_t index, std::string_view text) {
  Bytes d;
  U16(d, index);
  U16(d, static_cast<std::uint16_t>(text.size()));
  d.push_back(0);
  Text(d, text);
  return Record(0x041E, d);
}
inline Bytes DateMode1904() { return Record(0x0022, {1, 0}); }
// Carries bytes that belong to the record before it, as the SST and TXO tests use it.
inline Bytes Continue(const Bytes& data) { return Record(0x003C, data); }
// An SST of 8-bit strings in one record.
inline Bytes Sst(const std::vector<std::string>& strings) {
  Bytes d;
  U32(d, static_cast<std::uint32_t>(strings.size()));
  // The total and unique counts are both the vector size, so every string appears once.
  U32(d, static_cast<std::uint32_t>(strings.size()));
  for (const std::string& s : strings) {
    U16(d, static_cast<std::uint16_t>(s.size()));
    d.push_back(0);
    Text(d, s);
  }
  return Record(0x00FC, d);
}
inline Bytes Txo(std::uint16_t chars) {
  // Only the character count at offsets 10 and 11 is set. The text follows in CONTINUE records,
  // which the caller appends.
  Bytes d(18, 0);
  d[10] = static_cast<std::uint8_t>(chars);
  d[11] = static_cast<std::uint8_t>(chars >> 8);
  return Record(0x01B6, d);
}

inline Bytes Bof(std::uint16_t version, std::uint16_t kind) {
  Bytes d;
  U16(d, version);
  U16(d, kind);
  // With 16 data bytes every BOF is 20 bytes long, a size the tests' hand-counted byte offsets
  // rely on.
  d.resize(16, 0);
  return Record(0x0809, d);
}
inline Bytes Eof() { return Record(0x000A, {}); }

struct Sheet {
  std::string name;
  std::vector<Bytes> records;
};

inline void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Globals (BOF, `globals`, one BOUNDSHEET per sheet, EOF), then the sheets.
// BIFF8 by default; version 0x0500 writes Excel 5 BOUNDSHEETs (no flag byte).
inline Bytes Workbook(const std::vector<Bytes>& globals, const std::vector<Sheet>& sheets,
                      std::uint16_t version = 0x0600) {
  Bytes out = Bof(version, 0x0005);
  for (const Bytes& r : globals) Append(out, r);
  std::vector<std::size_t> offsetFields;
  for (const Sheet& s : sheets) {
    Bytes d(6, 0);
    d.push_back(static_cast<std::uint8_t>(s.name.size()));
    // BIFF8 names have a flag byte (0: 8-bit characters) after the length byte; version 0x0500
    // writes none.
    if (version >= 0x0600) d.push_back(0);
    Text(d, s.name);
    // Each BOUNDSHEET's data starts with a four-byte stream offset left at zero. Its place, four
    // bytes past the record's start, is saved for filling later; with no globals the first BOF
    // takes bytes 0 to 19, so the first field is at byte 24.
    offsetFields.push_back(out.size() + 4);
    Append(out, Record(0x0085, d));
  }
  Append(out, Eof());
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::size_t at = out.size();
    // Writes the sheet's start, the position of its BOF, into the saved field, low byte first.
    // This runs only after all BOUNDSHEETs and the globals' EOF are in place, so the positions are
    // final.
    for (int b = 0; b < 4; ++b) out[offsetFields[i] + b] = static_cast<std::uint8_t>(at >> (8 * b));
    Append(out, Bof(version, 0x0010));
    for (const Bytes& r : sheets[i].records) Append(out, r);
    Append(out, Eof());
  }
  return out;
}

}  // namespace biff
