// Where the table rows of a Word 97-and-later document end. A row ends with a
// cell mark in a paragraph whose properties say "table row end" (the TTP
// flag, or the inner-table one); the paragraph properties live in the FKP
// pages that the PlcBtePapx of the table stream lists.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace scrivo::word {

// The stream positions just after each row-end mark, ascending. Pages or
// entries that lie outside the data are passed over.
std::vector<std::uint32_t> RowEndPositions(std::span<const std::uint8_t> stream,
                                           std::span<const std::uint8_t> table,
                                           std::uint32_t fcPlcfBtePapx, std::uint32_t lcbPlcfBtePapx);

}  // namespace scrivo::word
