// What the character properties of a Word 97-and-later document change in
// its text: runs of hidden text (sprmCFVanish) and of tracked deletions
// (sprmCFRMarkDel), which are not shown, and runs of symbol characters (a
// sprmCSymbol's character, or text set in the Symbol font by sprmCRgFtc0,
// whose private-use codes stand for Greek letters, arrows and math signs).
// The properties live in the CHPX pages that a bin table (PlcfBteChpx) lists;
// the font names in the font table (SttbfFfn).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace scrivo::word {

struct CharacterRun {
  std::uint32_t start = 0;  // stream positions [start, end)
  std::uint32_t end = 0;
  bool dropped = false;     // hidden or deleted: not shown
  char32_t symbol = 0;      // every character of the run is this one (sprmCSymbol)
  bool symbolFont = false;  // set in the Symbol font
};

// For each font of the font table, whether it is the Symbol font. A table
// that runs past the data ends where it does.
std::vector<bool> SymbolFonts(std::span<const std::uint8_t> table, std::uint32_t fcSttbfFfn,
                              std::uint32_t lcbSttbfFfn);

// The runs that change the text, ascending and not overlapping. Pages or
// entries that lie outside the data are passed over.
std::vector<CharacterRun> CharacterRuns(std::span<const std::uint8_t> stream,
                                        std::span<const std::uint8_t> table,
                                        std::uint32_t fcPlcfBteChpx, std::uint32_t lcbPlcfBteChpx,
                                        const std::vector<bool>& symbolFonts);

}  // namespace scrivo::word
