/*
 * Builds Matsu test documents as raw bytes. Header makes a zero-filled buffer exactly as long as
 * the text offset TextStart gives, then writes the variant tag and the two widths at offsets that
 * depend on the variant. Document appends each Cell as its character byte followed by its kind
 * byte. SjisToCells makes those cells from Shift_JIS text, so a test can go from text to cells to
 * a whole file.
 */
#include "tests/readers/matsu/matsu_builder.h"

#include "platform/cp932/cp932.h"
#include "tests/support/compound_file_writer.h"

namespace testsupport::matsu {

std::size_t TextStart(Variant variant, std::uint16_t startField) {
  switch (variant) {
    case Variant::k4D00:
      // A 4D00 start field of 0x192 or 0x20A is used as given; any other value, 0 included, falls
      // back to 0x192, so 0x100 gives 0x192.
      return startField == 0x192 || startField == 0x20A ? startField : 0x192;
    case Variant::k4D01:
      return 0x19E;
    case Variant::k4D1A:
      return 0x10A;
  }
  return 0x192;
}

Bytes Header(Variant variant, std::uint16_t lineWidth, std::uint16_t tabWidth, std::uint16_t startField) {
  Bytes out(TextStart(variant, startField), 0);
  PutU16le(out, 0, static_cast<std::uint16_t>(variant));
  const bool late = variant == Variant::k4D1A;
  // 4D1A keeps its widths at 0x58 and 0x82; the other two variants share 0x5C and 0xFC.
  PutU16le(out, late ? 0x58 : 0x5C, lineWidth);
  PutU16le(out, late ? 0x82 : 0xFC, tabWidth);
  // The field is written even when TextStart rejected it, so 0x100 is recorded at 0x44 while the
  // text still begins at 0x192.
  if (variant == Variant::k4D00 && startField != 0) PutU16le(out, 0x44, startField);
  return out;
}

std::vector<Cell> SjisToCells(std::string_view sjis) {
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(sjis[i]);
    if (platform::cp932::IsLeadByte(b) && i + 1 < sjis.size()) {
      const std::uint16_t jis = platform::cp932::SjisToJis(b, static_cast<std::uint8_t>(sjis[++i]));
      // The cell takes the JIS code's low byte as its character and its high byte as its kind. A
      // lead byte in the last position falls through to the single-byte branch instead.
      cells.push_back({static_cast<std::uint8_t>(jis & 0xFF), static_cast<std::uint8_t>(jis >> 8)});
    } else if (b == '\n') {
      cells.push_back({0, kLineEnd});
    } else if (b == '\t') {
      cells.push_back({0, kTab});
    } else {
      cells.push_back({b, 0x00});
    }
  }
  return cells;
}

Bytes Document(Variant variant, std::uint16_t lineWidth, std::uint16_t tabWidth, const std::vector<Cell>& cells,
               std::uint16_t startField) {
  Bytes out = Header(variant, lineWidth, tabWidth, startField);
  for (const Cell& cell : cells) {
    out.push_back(cell.c);
    out.push_back(cell.kind);
  }
  return out;
}

}  // namespace testsupport::matsu
