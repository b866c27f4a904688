// The text of a Word 97-and-later document, gathered through its piece table
// (the Clx in the table stream) from the "WordDocument" stream, as raw
// Shift_JIS with Word's control characters still in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace scrivo::word {

struct PieceText {
  std::string text;
  // The Clx held an entry of a kind this reader does not know (a fast-saved
  // layout); the text is then empty.
  bool unknownEntry = false;
  // Why the text ends early or is empty, for tests and diagnostics.
  std::string problem;
};

// Walks the Clx at [fcClx, fcClx + lcbClx) of `table` and copies the pieces'
// text in order: 8-bit pieces are Windows-1252, the others UTF-16LE, both
// turned into Shift_JIS. A piece that would take the text to `limit` bytes or
// beyond, or that lies outside `stream`, ends the text there.
PieceText ReadPieces(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> table,
                     std::uint32_t fcClx, std::uint32_t lcbClx, std::size_t limit);

}  // namespace scrivo::word
