// The text of a Word 97-and-later document, gathered through its piece table
// (the Clx in the table stream) from the "WordDocument" stream, as UTF-8 with
// Word's control characters still in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter/readers/word/word_character_runs.h"

namespace scrivo::word {

struct PieceText {
  std::string text;
  // Offsets in `text` of the cell marks that end a table row, ascending.
  std::vector<std::size_t> rowEnds;
  // The Clx held an entry of a kind this reader does not know (a fast-saved
  // layout); the text is then empty.
  bool unknownEntry = false;
  // Why the text ends early or is empty, for tests and diagnostics.
  std::string problem;
};

// Walks the Clx at [fcClx, fcClx + lcbClx) of `table` and copies the pieces'
// text in order: 8-bit pieces are Windows-1252, the others UTF-16LE, both
// turned into UTF-8. A piece whose stored bytes would take the total to
// `limit` or beyond, or that lies outside `stream`, ends the text there.
// `rowEnds` (ascending) holds the stream positions just after each row-end
// mark; the marks found there are listed in the result. `runs` (ascending,
// not overlapping) leave hidden and deleted text out and give symbols their
// characters.
PieceText ReadPieces(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> table,
                     std::uint32_t fcClx, std::uint32_t lcbClx, std::size_t limit,
                     std::span<const std::uint32_t> rowEnds = {}, std::span<const CharacterRun> runs = {});

}  // namespace scrivo::word
