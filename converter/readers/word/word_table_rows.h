// Where the table rows of a native Word document end. A row ends with a cell
// mark in a paragraph whose properties say "table row end" (the TTP flag, or
// in Word 97 and later the inner-table one); the paragraph properties live in
// the FKP pages that a bin table (PlcBtePapx) lists.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace scrivo::word {

// Word 97 and later: the bin table lies in the table stream, with 32-bit page
// numbers, and the properties are sprms with two-byte codes. The stream
// positions just after each row-end mark, ascending. Pages or entries that
// lie outside the data are passed over.
std::vector<std::uint32_t> RowEndPositions(std::span<const std::uint8_t> stream,
                                           std::span<const std::uint8_t> table,
                                           std::uint32_t fcPlcfBtePapx, std::uint32_t lcbPlcfBtePapx);

// Word 6 and 95: the bin table lies in the text stream itself, with 16-bit
// page numbers; the pages have shorter paragraph entries and the sprms
// one-byte codes. The same positions, passed over the same way.
std::vector<std::uint32_t> Word6RowEndPositions(std::span<const std::uint8_t> stream,
                                                std::uint32_t fcPlcfBtePapx, std::uint32_t lcbPlcfBtePapx);

}  // namespace scrivo::word
