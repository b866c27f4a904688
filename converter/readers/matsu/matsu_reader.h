// Matsu word-processor documents (".bun"): a header, then two-byte cells of a
// character byte and a kind byte. Character cells become Shift_JIS, layout
// cells line breaks and blanks; the document's own line width can add breaks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "converter/core/reader.h"

namespace scrivo {

class MatsuReader {
 public:
  // Shift_JIS text; fails when the header is none of the known variants or
  // no cell gives text, partial when the text limit cut it.
  ReadResult Read(const InputFile& file, bool layoutBreaks);
};

// The text of the cells; nullopt for an unknown header. `full` (when given)
// is set when the text stopped at limits::kMaxTextBytes.
std::optional<std::string> DecodeCells(std::span<const std::uint8_t> data, int layoutBreaks, bool* full = nullptr);

}  // namespace scrivo
