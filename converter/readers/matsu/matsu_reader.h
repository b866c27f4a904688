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
  // nullopt when the header is none of the known variants or no cell gives text.
  ExtractedText Read(const InputFile& file, int layoutBreaks);
  const std::string& Why() const { return why_; }

 private:
  std::string why_;
};

// The text of the cells; nullopt for an unknown header.
std::optional<std::string> DecodeCells(std::span<const std::uint8_t> data, int layoutBreaks);

}  // namespace scrivo
