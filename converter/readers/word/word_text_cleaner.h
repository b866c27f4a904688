// The cleaning of Word's raw text (UTF-8 with Word's control characters):
// paragraph and line marks become CR LF, cell marks and tabs a tab, the cell
// mark that ends a table row a line break, fields their visible text, other
// a section or page break a line break, other control characters nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "converter/core/text_sink.h"

namespace scrivo::word {

// `rowEnds` (ascending) are the offsets in `raw` of the cell marks that end a
// table row. Writes through `sink`, which stops at the text limit.
void CleanWordText(std::span<const std::uint8_t> raw, std::span<const std::size_t> rowEnds, TextSink& sink);
// The same into a string of its own (for tests).
std::string CleanWordText(std::span<const std::uint8_t> raw, std::span<const std::size_t> rowEnds = {});

// The visible text of the field whose begin mark (0x13) is at `at`: its
// result (the text after the separator 0x14, nested fields showing their own
// results: a HYPERLINK its display text, a PAGEREF its page number), never its
// instruction. An equation field (EQ) and a field without a result show the
// equation groups of the instruction: ruby and overstrike (\o, \ad) as base
// text then reading, \ac and \x groups in parentheses. `consumed` is the
// number of bytes from `at` through the matching field end (0x15).
std::string FieldResult(std::span<const std::uint8_t> raw, std::size_t at, std::size_t& consumed);

// The text of an equation field's instruction: ruby and overstrike
// (\o\ad(\s\up 9(reading),base)) give base(reading), \ac(a,b) and \x(b)
// give (b); everything else in the instruction is no text.
std::string EquationText(std::span<const std::uint8_t> instruction);

// True when the instruction's first word is EQ: the field's result is a
// drawing of the equation, and the instruction itself holds the text.
bool IsEquation(std::span<const std::uint8_t> instruction);

}  // namespace scrivo::word
