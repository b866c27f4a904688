// Builds Lotus 1-2-3 record files for tests: each record a 16-bit type, a
// 16-bit body length and the body, little-endian.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tests/support/compound_file_writer.h"

namespace lotustest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Record(std::uint16_t type, const Bytes& body) {
  Bytes out;
  testsupport::AppendU16le(out, type);
  testsupport::AppendU16le(out, static_cast<std::uint16_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Format byte, column, row: the start of every cell of the two-dimensional files.
inline Bytes CellHead(std::uint8_t format, std::uint16_t column, std::uint16_t row) {
  Bytes b{format};
  testsupport::AppendU16le(b, column);
  testsupport::AppendU16le(b, row);
  return b;
}

inline Bytes Bof() { return Record(0, {0x06, 0x04}); }
inline Bytes Eof() { return Record(1, {}); }

inline Bytes Integer(std::uint8_t format, std::uint16_t column, std::uint16_t row, std::int16_t v) {
  Bytes b = CellHead(format, column, row);
  testsupport::AppendU16le(b, static_cast<std::uint16_t>(v));
  return Record(13, b);
}

inline Bytes Double(std::uint16_t type, std::uint8_t format, std::uint16_t column,
                    std::uint16_t row, double v) {
  Bytes b = CellHead(format, column, row);
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  if (type == 16) {  // formula: its size and a one-byte formula (return)
    testsupport::AppendU16le(b, 1);
    b.push_back(0x03);
  }
  return Record(type, b);
}
inline Bytes Number(std::uint8_t f, std::uint16_t c, std::uint16_t r, double v) {
  return Double(14, f, c, r, v);
}
inline Bytes Formula(std::uint8_t f, std::uint16_t c, std::uint16_t r, double v) {
  return Double(16, f, c, r, v);
}

// A label as stored: prefix included, NUL-terminated.
inline Bytes Label(std::uint16_t column, std::uint16_t row, std::string_view text,
                   std::uint8_t format = 0xFF) {
  Bytes b = CellHead(format, column, row);
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return Record(15, b);
}

// The label record of the three-dimensional files: row, sheet, column, text.
inline Bytes SheetLabel(std::uint16_t row, std::uint8_t sheet, std::uint8_t column,
                        std::string_view text) {
  Bytes b;
  testsupport::AppendU16le(b, row);
  b.push_back(sheet);
  b.push_back(column);
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return Record(22, b);
}

inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace lotustest
